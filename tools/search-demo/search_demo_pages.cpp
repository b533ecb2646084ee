/*
 * Builds a fixed corpus of question titles from templates, ranks it against a query by how many
 * distinct query characters each title contains, and renders one page of results as a one-line
 * JSON body with HTML inside. Entries() decodes and case-folds the corpus once into a
 * function-local static that ranking, ResultTitles and SearchPageBody all share. Equal scores are
 * ordered by a hash of the title mixed with a hash of the case-folded query, so the order looks
 * shuffled per query yet repeats exactly for the same query. QueryValue decodes request
 * parameters, and JsonEscape keeps the body pure ASCII.
 */
#include "tools/search-demo/search_demo_pages.h"

#include <algorithm>
#include <cstdint>
#include <string>
#include <unordered_set>
#include <utility>

namespace tandrel::searchdemo {

namespace {

// ---- UTF-8 ----

std::u32string DecodeUtf8(std::string_view text) {
  std::u32string out;
  out.reserve(text.size());
  std::size_t i = 0;
  while (i < text.size()) {
    const auto b = static_cast<unsigned char>(text[i]);
    int extra = 0;
    char32_t c = 0;
    // The lead byte sets how many continuation bytes follow: 110xxxxx one, 1110xxxx two, 11110xxx
    // three; a stray continuation byte or any other lead becomes U+FFFD, and decoding resumes at
    // the next byte.
    if (b < 0x80) {
      c = b;
    } else if ((b & 0xE0) == 0xC0) {
      c = b & 0x1F, extra = 1;
    } else if ((b & 0xF0) == 0xE0) {
      c = b & 0x0F, extra = 2;
    } else if ((b & 0xF8) == 0xF0) {
      c = b & 0x07, extra = 3;
    } else {
      out.push_back(U'\uFFFD');
      ++i;
      continue;
    }
    // A sequence whose last byte would lie past the end gives one U+FFFD and stops, dropping what
    // is left: for the two bytes E4 B8, extra is 2 and 0 + 2 >= 2.
    if (i + static_cast<std::size_t>(extra) >= text.size()) {
      out.push_back(U'\uFFFD');
      break;
    }
    bool valid = true;
    for (int k = 1; k <= extra; ++k) {
      const auto t = static_cast<unsigned char>(text[i + static_cast<std::size_t>(k)]);
      if ((t & 0xC0) != 0x80) {
        valid = false;
        break;
      }
      c = (c << 6) | (t & 0x3F);
    }
    // Only the lead byte is replaced, and decoding resumes one byte on, so the continuation bytes
    // already read are examined again as possible leads.
    if (!valid) {
      out.push_back(U'\uFFFD');
      ++i;
      continue;
    }
    out.push_back(c);
    i += static_cast<std::size_t>(extra) + 1;
  }
  return out;
}

// Emits 1 to 4 bytes, chosen by the code point's size; e.g. U+4E2D is below 0x10000 and gives E4
// B8 AD.
void AppendUtf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

// ---- hashing (FNV-1a, 64 bit): the same on every build ----

std::uint64_t Fnv(std::string_view text, std::uint64_t hash = 1469598103934665603ull) {
  // Each byte is XORed in as unsigned and then multiplied with 64-bit wrap-around, so the result
  // depends only on the bytes and not on char signedness or the library's std::hash.
  for (const char c : text) {
    hash ^= static_cast<unsigned char>(c);
    hash *= 1099511628211ull;
  }
  return hash;
}

// ---- corpus ----

struct Group {
  std::vector<std::string_view> subjects;
  std::vector<std::string_view> problems;
  std::vector<std::string_view> forms;  // "{S}" and "{P}" are replaced
};

// Scans the form once, replacing each "{S}" and "{P}"; near the end, compare sees fewer than three
// bytes and cannot match, so a trailing "{" is copied as is.
std::string Fill(std::string_view form, std::string_view subject, std::string_view problem) {
  std::string out;
  for (std::size_t i = 0; i < form.size();) {
    if (form.compare(i, 3, "{S}") == 0) {
      out += subject;
      i += 3;
    } else if (form.compare(i, 3, "{P}") == 0) {
      out += problem;
      i += 3;
    } else {
      out += form[i++];
    }
  }
  return out;
}

std::vector<std::string> MakeCorpus() {
  const std::vector<std::string_view> commonForms = {"{S}{P}怎么办？", "{S}{P}是什么原因？", "为什么{S}{P}？",
                                                     "{S}{P}怎么解决？"};
  // Each of the first four groups gets the shared forms plus one form of its own; the last three
  // list their own forms instead.
  auto withForm = [&](std::string_view extra) {
    std::vector<std::string_view> forms = commonForms;
    forms.push_back(extra);
    return forms;
  };
  const std::vector<Group> groups = {
      {{"手机", "苹果手机", "华为手机", "笔记本电脑", "台式电脑", "平板电脑", "Windows 10 电脑", "路由器"},
       {"充不进电", "开不了机", "总是自动关机", "突然黑屏", "连不上WiFi", "发热严重", "越来越卡", "没有声音"},
       withForm("{S}{P}，还能修好吗？")},
      {{"冰箱", "空调", "洗衣机", "热水器", "油烟机", "电饭煲"},
       {"不制冷", "漏水", "噪音很大", "有异味", "突然不工作了", "显示故障代码E4"},
       withForm("{S}{P}，找售后还是自己修？")},
      {{"孩子", "宝宝", "家里老人", "上初中的孩子"},
       {"晚上睡不着", "不爱吃饭", "总是咳嗽", "注意力不集中", "沉迷玩手机", "记忆力下降"},
       withForm("{S}{P}，需要去医院看看吗？")},
      {{"猫咪", "狗狗", "仓鼠", "鹦鹉"},
       {"不吃东西", "一直掉毛", "呕吐拉稀", "晚上乱叫", "精神不好"},
       withForm("{S}{P}，是生病了吗？")},
      {{"提高"},
       {"英语口语", "写作水平", "数学成绩", "睡眠质量", "工作效率"},
       {"如何{S}{P}？", "怎样才能快速{S}{P}？", "{S}{P}有什么好方法？", "零基础怎么{S}{P}？"}},
      {{"学好"},
       {"Python 编程", "Excel 表格", "素描", "吉他"},
       {"如何{S}{P}？", "怎样才能快速{S}{P}？", "{S}{P}有什么好方法？", "零基础怎么{S}{P}？"}},
      {{"保养"},
       {"皮肤", "头发", "汽车", "真皮沙发"},
       {"如何{S}{P}？", "冬天怎样{S}{P}？", "{S}{P}有什么好方法？", "{S}{P}要注意什么？"}},
  };
  std::vector<std::string> titles;
  std::unordered_set<std::string> seen;
  // Titles come out in group, subject, problem and form order; the set drops repeats and keeps the
  // first, which fixes each title's index in Entries().
  for (const Group& group : groups) {
    for (std::string_view subject : group.subjects) {
      for (std::string_view problem : group.problems) {
        for (std::string_view form : group.forms) {
          std::string title = Fill(form, subject, problem);
          if (seen.insert(title).second) titles.push_back(std::move(title));
        }
      }
    }
  }
  return titles;
}

struct CorpusEntry {
  std::string utf8;
  std::u32string chars;      // as typed
  std::u32string folded;     // ASCII letters lowered, for matching
  std::uint64_t id;
};

char32_t Fold(char32_t c) { return (c >= U'A' && c <= U'Z') ? c - U'A' + U'a' : c; }

std::u32string FoldAll(std::u32string text) {
  for (char32_t& c : text) c = Fold(c);
  return text;
}

// Initialised on first use in a function-local static, which C++ runs exactly once even when
// several threads call at the same time; later calls return the same vector, so indices held in
// Ranked stay valid.
const std::vector<CorpusEntry>& Entries() {
  static const std::vector<CorpusEntry> entries = [] {
    std::vector<CorpusEntry> out;
    for (std::string& title : MakeCorpus()) {
      CorpusEntry entry;
      entry.chars = DecodeUtf8(title);
      entry.folded = FoldAll(entry.chars);
      // id hashes the original UTF-8 bytes, before folding; it drives the tie order, the cut
      // decision and the made-up question number, answer count and date.
      entry.id = Fnv(title);
      entry.utf8 = std::move(title);
      out.push_back(std::move(entry));
    }
    return out;
  }();
  return entries;
}

// Characters of a query that take part in matching: no blanks, no punctuation.
std::u32string QueryChars(std::string_view queryUtf8) {
  std::u32string chars;
  for (const char32_t c : FoldAll(DecodeUtf8(queryUtf8))) {
    const bool ignored = c == U' ' || c == U'\t' || c == U'？' || c == U'，' || c == U'?' || c == U',' ||
                         c == U'.' || c == U'\uFFFD' || c == U'\u3000';
    // Each character is kept once, after folding, so "Aa" counts as the single character 'a' and
    // adds at most 1 to any score.
    if (!ignored && chars.find(c) == std::u32string::npos) chars.push_back(c);
  }
  return chars;
}

struct Ranked {
  std::size_t index;
  std::size_t score;
  std::uint64_t tie;
};

// Letters in any case give the same order and the same cuts.
std::uint64_t QueryHash(std::string_view queryUtf8) {
  // Lowers bytes, not characters: every byte of a multi-byte UTF-8 sequence is 0x80 or above, so
  // only ASCII letters change, as Fold does for QueryChars.
  std::string folded(queryUtf8);
  for (char& c : folded) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return Fnv(folded);
}

std::vector<Ranked> Rank(std::string_view queryUtf8) {
  const std::u32string chars = QueryChars(queryUtf8);
  const std::uint64_t queryHash = QueryHash(queryUtf8);
  const std::vector<CorpusEntry>& entries = Entries();
  std::vector<Ranked> ranked;
  for (std::size_t i = 0; i < entries.size(); ++i) {
    // The score is the number of distinct query characters found anywhere in the folded title;
    // e.g. the query "wifi" gives w, i, f, and a title containing "WiFi" scores 3.
    std::size_t score = 0;
    for (const char32_t c : chars) {
      if (entries[i].folded.find(c) != std::u32string::npos) ++score;
    }
    // An empty query lists everything; otherwise a title must share a character.
    if (!chars.empty() && score == 0) continue;
    // tie mixes the title id with the query hash and multiplies it by an odd constant, spreading
    // equal-score titles in an order that changes with the query but is fixed for it.
    ranked.push_back({i, score, (entries[i].id ^ queryHash) * 0x9E3779B97F4A7C15ull});
  }
  // Higher score first, then the tie value, then the corpus index, so even two equal tie values
  // sort the same on every run.
  std::sort(ranked.begin(), ranked.end(), [](const Ranked& a, const Ranked& b) {
    if (a.score != b.score) return a.score > b.score;
    if (a.tie != b.tie) return a.tie < b.tie;
    return a.index < b.index;
  });
  return ranked;
}

// The title as shown: query characters in <b>...</b>, now and then cut short.
std::string ShownTitle(const CorpusEntry& entry, std::u32string_view queryChars, std::uint64_t queryHash) {
  constexpr std::size_t kCutLength = 10;
  std::u32string_view chars = entry.chars;
  // Only titles of 12 or more characters can be cut, so a cut removes at least two characters
  // before "..." is added; the mixed value, shifted right by 7, being a multiple of 5 picks which
  // ones.
  const bool cut = chars.size() > kCutLength + 1 && ((entry.id ^ queryHash) >> 7) % 5 == 0;
  if (cut) chars = chars.substr(0, kCutLength);
  std::string out;
  bool open = false;
  // Neighbouring hits share one <b>...</b> pair: it opens on a hit after a miss and closes on a
  // miss after a hit; e.g. the query "ab" over "xaby" gives x<b>ab</b>y.
  for (const char32_t c : chars) {
    const bool hit = queryChars.find(Fold(c)) != std::u32string_view::npos;
    if (hit && !open) out += "<b>";
    if (!hit && open) out += "</b>";
    open = hit;
    AppendUtf8(out, c);
  }
  // A run that reaches the end is closed before "..." is added, so the ellipsis stays outside the
  // bold.
  if (open) out += "</b>";
  if (cut) out += "...";
  return out;
}

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

const std::vector<std::string>& CorpusTitles() {
  static const std::vector<std::string> titles = [] {
    std::vector<std::string> out;
    for (const CorpusEntry& entry : Entries()) out.push_back(entry.utf8);
    return out;
  }();
  return titles;
}

std::optional<std::string> QueryValue(std::string_view query, std::string_view key) {
  std::size_t start = 0;
  // Walks the '&'-separated pairs; start may equal the size, so a trailing '&' still yields an
  // empty last pair, and setting start to end + 1 past the end stops the loop.
  while (start <= query.size()) {
    std::size_t end = query.find('&', start);
    if (end == std::string_view::npos) end = query.size();
    const std::string_view pair = query.substr(start, end - start);
    const std::size_t equals = pair.find('=');
    // A pair without '=' is compared whole against the key and yields an empty value, so "q" gives
    // q = ""; the first matching pair wins.
    if (pair.substr(0, equals) == key) {
      const std::string_view raw = equals == std::string_view::npos ? std::string_view{} : pair.substr(equals + 1);
      std::string value;
      for (std::size_t i = 0; i < raw.size(); ++i) {
        // '%' becomes one byte only when two hex digits follow and is kept literally otherwise:
        // "%E4%B8" gives two bytes, and "%G1" stays "%G1".
        if (raw[i] == '%' && i + 2 < raw.size() && HexDigit(raw[i + 1]) >= 0 && HexDigit(raw[i + 2]) >= 0) {
          value += static_cast<char>(HexDigit(raw[i + 1]) * 16 + HexDigit(raw[i + 2]));
          i += 2;
        } else {
          value += raw[i] == '+' ? ' ' : raw[i];
        }
      }
      return value;
    }
    start = end + 1;
  }
  return std::nullopt;
}

std::vector<std::string> ResultTitles(std::string_view queryUtf8, int page) {
  std::vector<std::string> titles;
  // Page 2 covers ranks 20 to 29; a page past the end gives an empty list because first is then at
  // or beyond ranked.size().
  if (page < 0) return titles;
  const std::vector<Ranked> ranked = Rank(queryUtf8);
  const std::size_t first = static_cast<std::size_t>(page) * kResultsPerPage;
  for (std::size_t i = first; i < ranked.size() && i < first + kResultsPerPage; ++i) {
    titles.push_back(Entries()[ranked[i].index].utf8);
  }
  return titles;
}

std::string JsonEscape(std::string_view utf8) {
  static constexpr char kHex[] = "0123456789abcdef";
  std::string out;
  out.reserve(utf8.size() * 2);
  auto unit = [&](unsigned value) {
    out += "\\u";
    for (int shift = 12; shift >= 0; shift -= 4) out += kHex[(value >> shift) & 0xF];
  };
  for (const char32_t c : DecodeUtf8(utf8)) {
    // '/' is escaped too, so a "</" in the HTML never appears literally in the body.
    if (c == U'"' || c == U'/' || c == U'\\') {
      out += '\\';
      out += static_cast<char>(c);
    } else if (c < 0x20 || c >= 0x7F) {
      if (c >= 0x10000) {
        const char32_t v = c - 0x10000;
        unit(0xD800 + static_cast<unsigned>(v >> 10));
        unit(0xDC00 + static_cast<unsigned>(v & 0x3FF));
      } else {
        unit(static_cast<unsigned>(c));
      }
    } else {
      out += static_cast<char>(c);
    }
  }
  return out;
}

std::string SearchPageBody(std::string_view queryUtf8, int page) {
  const std::vector<Ranked> ranked = Rank(queryUtf8);
  const std::u32string queryChars = QueryChars(queryUtf8);
  const std::uint64_t queryHash = QueryHash(queryUtf8);
  // A negative page sets first to the end, so the loop adds nothing and hasMore is false, while pn
  // is reported as 0.
  const std::size_t first = page < 0 ? ranked.size() : static_cast<std::size_t>(page) * kResultsPerPage;

  std::string html;
  for (std::size_t i = first; i < ranked.size() && i < first + kResultsPerPage; ++i) {
    const CorpusEntry& entry = Entries()[ranked[i].index];
    // These fields come from different bit ranges of the title id, so each title shows the same
    // ones for every query: the number always has nine digits, there are 1 to 58 answers, and the
    // day stays at 28 or below so that every month is valid.
    const std::uint64_t questionId = 100000000 + entry.id % 900000000;
    const unsigned answers = 1 + static_cast<unsigned>((entry.id >> 20) % 58);
    const unsigned month = 1 + static_cast<unsigned>((entry.id >> 30) % 12);
    const unsigned day = 1 + static_cast<unsigned>((entry.id >> 36) % 28);
    // data-pos is the 1-based rank across pages; e.g. the third item of page 1 has data-pos 13.
    html += "<div class=\"search-item\" data-pos=\"" + std::to_string(i + 1) + "\">";
    html += "<a href=\"/question/" + std::to_string(questionId) + ".html\" class=\"search-line2 g-lineclamp\">";
    html += ShownTitle(entry, queryChars, queryHash);
    html += "</a><div class=\"search-line3\"><span>" + std::to_string(answers) + "个回答</span><span>2023-" +
            (month < 10 ? "0" : "") + std::to_string(month) + "-" + (day < 10 ? "0" : "") + std::to_string(day) +
            "</span></div></div>";
  }
  // total counts every matching title, not only those on this page.
  const bool more = first + kResultsPerPage < ranked.size();
  std::string body = "{\"errno\":0,\"errmsg\":\"\",\"data\":{\"pn\":" + std::to_string(page < 0 ? 0 : page) +
                     ",\"total\":" + std::to_string(ranked.size()) + ",\"hasMore\":" + (more ? "true" : "false") +
                     ",\"html\":\"" + JsonEscape(html) + "\"}}";
  return body;
}

}  // namespace tandrel::searchdemo
