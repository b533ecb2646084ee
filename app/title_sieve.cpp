#include "app/title_sieve.h"

#include <windows.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <iterator>
#include <optional>

#include "base/no_destructor.h"
#include "base/text_conversion.h"
#include "web/encodings.h"
#include "web/escape_decoder.h"
#include "web/sse2.h"

namespace tandrel {
namespace {

// Nothing found.
constexpr std::size_t kNone = std::string_view::npos;

// The places of '>' after '"' or 'b', in order: the only places where a
// title lead ("...\">") or a bold tag ("<b>", "</b>") can end. Sixteen bytes
// at a time with SSE2: pages are long, such places sparse.
template <class Char>
class TagEndScanner {
 public:
  explicit TagEndScanner(std::basic_string_view<Char> text) noexcept : text_(text) {}

  // The next place, or kNone.
  std::size_t Next() noexcept {
#if TANDREL_SSE2
    constexpr std::size_t lanes = 16 / sizeof(Char);
    while (found_ == 0) {
      if (next_ + lanes > text_.size()) break;
      const __m128i here = Load(next_);
      const __m128i before = Load(next_ - 1);
      const __m128i ends = _mm_and_si128(Equal(here, '>'), _mm_or_si128(Equal(before, '"'), Equal(before, 'b')));
      found_ = static_cast<unsigned>(_mm_movemask_epi8(ends));  // sizeof(Char) bits a unit
      base_ = next_;
      next_ += lanes;
    }
    if (found_ != 0) {
      const auto bit = static_cast<unsigned>(std::countr_zero(found_));
      found_ &= ~(((1u << sizeof(Char)) - 1) << bit);
      return base_ + bit / sizeof(Char);
    }
#endif
    for (; next_ < text_.size(); ++next_) {
      const Char before = text_[next_ - 1];
      if (text_[next_] == '>' && (before == '"' || before == 'b')) return next_++;
    }
    return kNone;
  }

 private:
#if TANDREL_SSE2
  [[nodiscard]] __m128i Load(std::size_t at) const noexcept {
    return _mm_loadu_si128(reinterpret_cast<const __m128i*>(text_.data() + at));
  }
  static __m128i Equal(__m128i units, char c) noexcept {
    if constexpr (sizeof(Char) == 1) return _mm_cmpeq_epi8(units, _mm_set1_epi8(c));
    else return _mm_cmpeq_epi16(units, _mm_set1_epi16(c));
  }
#endif

  std::basic_string_view<Char> text_;
  std::size_t next_ = 1;     // the first unit not yet looked at; none ends a tag at 0
  std::size_t base_ = 0;     // where the block in found_ starts
  unsigned found_ = 0;       // its places not yet returned
};

// The first `c` at or after `from`, or kNone; sixteen bytes at a time with
// SSE2 (the runtime's memchr looks at one byte at a time).
std::size_t FindByte(std::string_view text, char c, std::size_t from) noexcept {
#if TANDREL_SSE2
  const __m128i wanted = _mm_set1_epi8(c);
  for (; from + 16 <= text.size(); from += 16) {
    const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text.data() + from));
    if (const auto hits = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(block, wanted))); hits != 0) {
      return from + static_cast<std::size_t>(std::countr_zero(hits));
    }
  }
#endif
  for (; from < text.size(); ++from) {
    if (text[from] == c) return from;
  }
  return kNone;
}

// The fixed text before every title (kTitlePattern without its group and end).
constexpr std::string_view kTitleLead = "search-line2 g-lineclamp\">";

template <class Char>
Char AsciiLower(Char c) noexcept {
  return c >= 'A' && c <= 'Z' ? static_cast<Char>(c - 'A' + 'a') : c;
}

// The title lead at `at`, letters in either case; read from its end, where
// most other tags already differ.
template <class Char>
bool LoweredTextAt(std::basic_string_view<Char> text, std::size_t at, std::string_view lowered) noexcept {
  if (text.size() - at < lowered.size()) return false;
  for (std::size_t k = lowered.size(); k-- > 0;) {
    if (AsciiLower(text[at + k]) != static_cast<Char>(lowered[k])) return false;
  }
  return true;
}

template <class Char>
bool LeadAt(std::basic_string_view<Char> text, std::size_t at) noexcept {
  return LoweredTextAt(text, at, kTitleLead);
}

// Every UTF-16 unit starts a character.
bool StartsCharacter(std::wstring_view, std::size_t) noexcept { return true; }

// A byte below 0x40 is never a trail byte, so a character starts after it:
// the walk by characters from there tells whether one starts at `at`.
bool StartsCharacter(std::string_view text, std::size_t at) noexcept {
  std::size_t i = at;
  while (i > 0 && static_cast<unsigned char>(text[i - 1]) >= 0x40) --i;
  while (i < at) i += GbkCharLength(text, i);
  return i == at;
}

// '<', CR and LF are below 0x40: never a trail byte, so a plain search finds
// them at character boundaries. The position of the "</" that ends a title
// starting at `begin`, or kNone when a line end or the text's end comes first.
template <class Char>
std::size_t TitleEnd(std::basic_string_view<Char> text, std::size_t begin) noexcept {
  for (std::size_t j = begin; j < text.size(); ++j) {
    const Char c = text[j];
    if (c == '\r' || c == '\n') break;
    if (c == '<' && j + 1 < text.size() && text[j + 1] == '/') return j;
  }
  return kNone;
}

// The lead ends in "\">": only the places TagEndScanner gives are looked at.
// Gives up, false, at the first of them that `refuse` turns down.
template <class Char, class Refuse>
bool ExtractTitlesOf(std::basic_string_view<Char> text, std::vector<std::basic_string_view<Char>>& titles,
                     Refuse&& refuse) {
  constexpr std::size_t leadEnd = kTitleLead.size() - 1;
  titles.clear();
  std::size_t from = 0;  // where the next match may start
  TagEndScanner<Char> tagEnds(text);
  for (std::size_t gt = tagEnds.Next(); gt != kNone; gt = tagEnds.Next()) {
    if (refuse(text, gt)) return false;
    if (gt < leadEnd) continue;
    const std::size_t at = gt - leadEnd;
    if (at < from || !LeadAt(text, at) || !StartsCharacter(text, at)) continue;
    // The lazy group ends at the first "</"; a line end before it means no
    // match here, and the search goes on after the lead's first character.
    const std::size_t end = TitleEnd(text, gt + 1);
    if (end == kNone) {
      from = at + 1;
      continue;
    }
    titles.push_back(text.substr(gt + 1, end - gt - 1));
    from = end + 2;
  }
  return true;
}

// Removes every occurrence of `what` found from left to right in the text as
// it was, never one that a removal brings together.
template <class Char>
void RemoveAll(std::basic_string<Char>& text, std::basic_string_view<Char> what) {
  constexpr std::size_t npos = std::basic_string<Char>::npos;
  std::size_t found = text.find(what);
  if (found == npos) return;
  std::size_t out = found;
  std::size_t in = found + what.size();
  // Occurrences are taken from the text not yet moved, which lies ahead of `out`.
  while ((found = text.find(what, in)) != npos) {
    std::copy(text.begin() + in, text.begin() + found, text.begin() + out);
    out += found - in;
    in = found + what.size();
  }
  std::copy(text.begin() + in, text.end(), text.begin() + out);
  text.resize(out + text.size() - in);
}

// For ExtractTitlesOf: no place is turned down.
constexpr auto kRefuseNone = [](auto, std::size_t) noexcept { return false; };

// True when the '>' at `gt` ends a bold tag, "<b>" or "</b>".
template <class Char>
bool EndsBoldTag(std::basic_string_view<Char> text, std::size_t gt) noexcept {
  return gt >= 2 && text[gt - 1] == 'b' &&
         (text[gt - 2] == '<' || (gt >= 3 && text[gt - 2] == '/' && text[gt - 3] == '<'));
}

// The titles of the text once the bold tags around the words the search
// service highlights are taken out (as the text is left: the titles point
// into it). Most pages have none, and the walk for titles tells: only then
// are they taken out and the titles looked for again.
template <class Char>
void ExtractUnboldedTitles(std::basic_string<Char>& text, std::vector<std::basic_string_view<Char>>& titles) {
  if (ExtractTitlesOf(std::basic_string_view<Char>(text), titles, EndsBoldTag<Char>)) return;
  static constexpr Char open[] = {'<', 'b', '>'};
  static constexpr Char close[] = {'<', '/', 'b', '>'};
  RemoveAll(text, std::basic_string_view<Char>(open, 3));
  RemoveAll(text, std::basic_string_view<Char>(close, 4));
  ExtractTitlesOf(std::basic_string_view<Char>(text), titles, kRefuseNone);
}

// The system's lower-case mapping of every UTF-16 unit, asked for once: a
// look-up costs far less than a call for every page. It maps unit by unit;
// surrogates keep their value (only a pair has a case, and no pair is a GBK
// character). Kept until exit: a stopped worker may still use it then.
using UnitTable = std::array<wchar_t, 0x10000>;

void FillLowerCaseUnits(UnitTable& table) {
  constexpr int kSurrogates = 0xD800;
  constexpr int kAfterSurrogates = 0xE000;
  for (int u = 0; u < 0x10000; ++u) table[u] = static_cast<wchar_t>(u);
  LCMapStringW(LOCALE_INVARIANT, LCMAP_LOWERCASE, table.data(), kSurrogates, table.data(), kSurrogates);
  LCMapStringW(LOCALE_INVARIANT, LCMAP_LOWERCASE, table.data() + kAfterSurrogates,
               0x10000 - kAfterSurrogates, table.data() + kAfterSurrogates,
               0x10000 - kAfterSurrogates);
}

const wchar_t* LowerCaseUnits() {
  static const wchar_t* const units = [] {
    static NoDestructor<UnitTable> table;  // 128 KB: filled in place
    FillLowerCaseUnits(*table);
    return table->data();
  }();
  return units;
}

// The system's lower-case mapping, in place.
void LowerInPlace(std::wstring& text) {
  const wchar_t* const lower = LowerCaseUnits();
  for (wchar_t& c : text) c = lower[static_cast<std::uint16_t>(c)];
}

// The text before the next LF at `at`; `at` moves past that LF.
template <class Char>
std::basic_string_view<Char> NextLine(std::basic_string_view<Char> text, std::size_t& at) {
  const std::size_t end = static_cast<std::size_t>(std::find(text.begin() + at, text.end(), Char('\n')) - text.begin());
  const std::basic_string_view<Char> line = text.substr(at, end - at);
  at = end + 1;
  return line;
}

// Appends the text and an LF.
template <class Char>
void AppendLine(std::basic_string_view<Char> text, std::basic_string<Char>& lines) {
  lines += text;
  lines += Char('\n');
}

// ---- titles found in the raw page ----
//
// Most pages are ASCII bytes whose only escapes are \" and \/ in the markup
// and \uXXXX for each character beyond ASCII. Decoding such a page changes
// no markup: its text is the raw text with those escapes read. Their titles
// are found in the raw bytes and only they are decoded; every other page
// takes the whole decoding.

// The titles of a plain page (see FindInPlainText), each as the byte range
// of its raw text; false for any other page, or one with bold tags (taken
// out by the whole decoding first). A plain page's decoded text is its raw
// text with its escapes read, the same markup, so the same titles in the
// same order as ExtractTitlesOf finds in the decoded text. `stops` is room
// for the places of its '>'.
bool FindRawTitles(std::string_view text, std::vector<std::size_t>& stops,
                   std::vector<std::pair<std::size_t, std::size_t>>& titles) {
  constexpr std::string_view words = kTitleLead.substr(0, kTitleLead.size() - 2);  // without "\">"
  titles.clear();
  if (text.empty() || !FindInPlainText(text, '>', stops)) return false;
  std::size_t from = 0;  // where the next lead may start, raw
  for (const std::size_t gt : stops) {
    const PlainUnit before = PlainUnitBefore(text, gt);
    if (before.unit == 'b') {
      // A bold tag, "<b>" or "</b>".
      const PlainUnit second = PlainUnitBefore(text, before.at);
      if (second.unit == '<') return false;
      if (second.unit == '/' && PlainUnitBefore(text, second.at).unit == '<') return false;
      continue;
    }
    // No escape ends inside the words: they start with no hex digit, 'u' or '\'.
    if (before.unit != '"' || before.at < words.size()) continue;
    const std::size_t at = before.at - words.size();
    if (at < from || !LoweredTextAt(text, at, words)) continue;
    // The first "</" after it ends the title; the page has no line end.
    std::size_t end = gt + 1;
    std::size_t after = kNone;
    while ((end = FindByte(text, '<', end)) != kNone) {
      if (const PlainUnit slash = PlainUnitAt(text, end + 1); slash.unit == '/') {
        after = slash.at + slash.length;
        break;
      }
      ++end;
    }
    if (after == kNone) {
      from = at + 1;
    } else {
      titles.emplace_back(gt + 1, end);
      from = after;
    }
  }
  return true;
}

}  // namespace

void ExtractTitles(std::string_view text, std::vector<std::string_view>& titles) {
  ExtractTitlesOf(text, titles, kRefuseNone);
}

void ExtractTitles(std::wstring_view text, std::vector<std::wstring_view>& titles) {
  ExtractTitlesOf(text, titles, kRefuseNone);
}

void TitleSieve::StartLine(std::string_view keyword) {
  seen_.Clear();
  seen_.Add(encoding_ == OutputEncoding::kUtf8 ? GbkToUtf8(keyword) : std::string(keyword));
  keywordChars_ = GbkToWide(MendStrayLeadBytes(keyword));
  LowerInPlace(keywordChars_);
}

bool TitleSieve::TakeWideTitles() {
  wideTitles_.clear();
  if (keywordChars_.empty()) {
    for (const std::wstring_view title : wideFound_) AppendLine(title, wideTitles_);
    keptWide_ = wideFound_;
    return AppendTitles(wideTitles_);
  }
  // Every title lowered, blanks left out as the filter leaves them.
  const wchar_t* const lower = LowerCaseUnits();
  lowered_.clear();
  for (const std::wstring_view title : wideFound_) {
    for (const wchar_t c : title) {
      if (c != L' ') lowered_ += lower[static_cast<std::uint16_t>(c)];
    }
    lowered_ += L'\n';
  }
  // On the way to GBK a character can only become "?", never another one,
  // so a title that lacks a keyword character other than "?" here lacks it
  // in GBK too: only the others go on to GBK.
  std::size_t at = 0;
  for (const std::wstring_view title : wideFound_) {
    const std::wstring_view lowered = NextLine(std::wstring_view(lowered_), at);
    if (!HoldsKeyword(lowered, L'?')) continue;
    AppendLine(title, wideTitles_);
    keptWide_.push_back(title);
    checks_.push_back(lowered);
  }
  return AppendTitles(wideTitles_);
}

bool TitleSieve::AppendTitles(std::wstring_view wide) {
  if (encoding_ == OutputEncoding::kGbk) return AppendWideToGbk(wide, titles_);
  titles_ += WideToUtf8(wide);
  return true;
}

std::string TitleSieve::ShownText(std::size_t n, std::string_view title) const {
  if (encoding_ == OutputEncoding::kUtf8) return std::string(title);
  if (n >= keptWide_.size()) return GbkToUtf8(title);
  std::wstring wide(keptWide_[n]);
  std::erase(wide, L' ');
  return WideToUtf8(wide);
}

void TitleSieve::TakeGbkTitles(std::string_view body) {
  std::string text = UnescapeText(body);  // the fallback's text
  ExtractUnboldedTitles(text, found_);
  for (const std::string_view title : found_) AppendLine(title, titles_);
  if (encoding_ == OutputEncoding::kUtf8) titles_ = GbkToUtf8(titles_);
}

void TitleSieve::CheckGbkTitles() {
  // All titles in one conversion; LF stays itself and separates them, and a
  // stray lead byte before it is mended as at a title's end.
  checks_.clear();
  lowered_.clear();
  if (encoding_ == OutputEncoding::kUtf8) {
    lowered_ = Utf8ToWide(spaceless_);
  } else {
    mended_ = MendStrayLeadBytes(spaceless_);
    AppendGbkToWide(mended_, lowered_);
  }
  LowerInPlace(lowered_);
  for (std::size_t at = 0; at < lowered_.size();) checks_.push_back(NextLine(std::wstring_view(lowered_), at));
}

bool TitleSieve::HoldsKeyword(std::wstring_view title, std::optional<wchar_t> except) const {
  for (const wchar_t c : keywordChars_) {
    if (c != except && std::find(title.begin(), title.end(), c) == title.end()) return false;
  }
  return true;
}

void TitleSieve::Sift(std::string_view body, std::vector<std::string_view>& publish) { SiftInto(body, publish, nullptr); }

void TitleSieve::Sift(std::string_view body, std::vector<std::string_view>& publish, std::vector<std::string>& shown) {
  SiftInto(body, publish, &shown);
}

void TitleSieve::SiftInto(std::string_view body, std::vector<std::string_view>& publish, std::vector<std::string>* shown) {
  // Line ends after the last character change nothing (a lone LF there would
  // make the page no valid literal).
  while (!body.empty() && (body.back() == '\n' || body.back() == '\r')) body.remove_suffix(1);
  titles_.clear();
  checks_.clear();
  keptWide_.clear();
  // Markup is ASCII and reads the same in UTF-16, so the titles are found in
  // the page before its way back to GBK, and only they take it. When none of
  // their characters became "?", their UTF-16 text is the GBK text's exactly,
  // and checks_ already holds what the filter reads.
  bool checked = false;
  if (FindRawTitles(body, rawStops_, rawFound_)) {
    // The decoded titles one after another; the views are taken once all are in.
    page_.clear();
    std::vector<std::size_t>& ends = rawEnds_;
    ends.clear();
    for (const auto& [rawBegin, rawEnd] : rawFound_) {
      AppendPlainText(body.substr(rawBegin, rawEnd - rawBegin), page_);
      ends.push_back(page_.size());
    }
    wideFound_.clear();
    std::size_t begin = 0;
    for (const std::size_t end : ends) {
      wideFound_.push_back(std::wstring_view(page_).substr(begin, end - begin));
      begin = end;
    }
    checked = TakeWideTitles();
  } else if (UnescapeToWide(body, page_)) {
    ExtractUnboldedTitles(page_, wideFound_);
    checked = TakeWideTitles();
  } else {
    TakeGbkTitles(body);
  }
  // A trail byte is never 0x20, so blanks go byte by byte.
  spaceless_.clear();
  std::remove_copy(titles_.begin(), titles_.end(), std::back_inserter(spaceless_), ' ');
  const bool filtered = !keywordChars_.empty();
  if (filtered && !checked) CheckGbkTitles();
  const std::string_view titles(spaceless_);
  std::size_t at = 0;
  for (std::size_t n = 0; at < titles.size(); ++n) {
    const std::string_view title = NextLine(titles, at);
    if (filtered && !HoldsKeyword(checks_[n])) continue;
    // Recorded even when it is not listed, so it is still searched later.
    if (!seen_.Add(title)) continue;
    if (title.find("...") != std::string_view::npos || title.find("</") != std::string_view::npos) continue;
    publish.push_back(seen_.At(seen_.Count() - 1));
    if (shown != nullptr) shown->push_back(ShownText(n, title));
  }
}

}  // namespace tandrel
