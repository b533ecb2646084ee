#include "app/harvest_run.h"

#include <windows.h>

#include <algorithm>
#include <cstring>

#include "app/page_prefetch.h"
#include "app/run_control.h"
#include "base/kernel_handle.h"
#include "base/text_conversion.h"
#include "web/encodings.h"
#include "web/page_fetcher.h"

namespace tandrel {

// ---- OrderedTextSet ----

namespace {

constexpr std::size_t kTextBlockSize = 64 * 1024;

std::uint32_t TextHash(std::string_view text) noexcept {
  // Mixed down to 32 bits the same way whatever the width of size_t.
  const auto hash = static_cast<std::uint64_t>(std::hash<std::string_view>{}(text));
  return static_cast<std::uint32_t>((hash * 0x9E3779B97F4A7C15ull) >> 32);
}

}  // namespace

std::size_t OrderedTextSet::Find(std::string_view text, std::uint32_t hash) const {
  const std::size_t mask = slots_.size() - 1;
  for (std::size_t i = hash & mask;; i = (i + 1) & mask) {
    const Slot& slot = slots_[i];
    if (slot.member == 0) return i;
    if (slot.hash == hash && members_[slot.member - 1] == text) return i;
  }
}

void OrderedTextSet::Rebuild(std::size_t slotCount) {
  std::vector<Slot> slots(slotCount);
  const std::size_t mask = slotCount - 1;
  for (const Slot& slot : slots_) {
    if (slot.member == 0) continue;
    std::size_t i = slot.hash & mask;
    while (slots[i].member != 0) i = (i + 1) & mask;
    slots[i] = slot;
  }
  slots_.swap(slots);
}

std::string_view OrderedTextSet::Store(std::string_view text) {
  if (text.empty()) return {};
  if (blocks_.empty() || blockSize_ - blockUsed_ < text.size()) {
    blockSize_ = std::max(kTextBlockSize, text.size());
    blocks_.push_back(std::make_unique<char[]>(blockSize_));
    blockUsed_ = 0;
  }
  char* at = blocks_.back().get() + blockUsed_;
  std::copy(text.begin(), text.end(), at);
  blockUsed_ += text.size();
  return {at, text.size()};
}

bool OrderedTextSet::Add(std::string_view text) {
  if ((members_.size() + 1) * 2 > slots_.size()) Rebuild(std::max<std::size_t>(16, slots_.size() * 2));
  const std::uint32_t hash = TextHash(text);
  const std::size_t at = Find(text, hash);
  if (slots_[at].member != 0) return false;
  members_.push_back(Store(text));
  slots_[at] = Slot{hash, static_cast<std::uint32_t>(members_.size())};
  return true;
}

bool OrderedTextSet::Contains(std::string_view text) const {
  return !slots_.empty() && slots_[Find(text, TextHash(text))].member != 0;
}

std::vector<std::string> OrderedTextSet::Keys() const { return {members_.begin(), members_.end()}; }

bool OrderedTextSet::Remove(std::string_view text) {
  if (!Contains(text)) return false;
  members_.erase(std::find(members_.begin(), members_.end(), text));
  // Member numbers after it have shifted: index them anew (the bytes stay in their block).
  std::vector<Slot> slots(slots_.size());
  slots_.swap(slots);
  const std::size_t mask = slots_.size() - 1;
  for (std::size_t m = 0; m < members_.size(); ++m) {
    const std::uint32_t hash = TextHash(members_[m]);
    std::size_t i = hash & mask;
    while (slots_[i].member != 0) i = (i + 1) & mask;
    slots_[i] = Slot{hash, static_cast<std::uint32_t>(m + 1)};
  }
  return true;
}

void OrderedTextSet::Clear() noexcept {
  members_.clear();
  slots_.clear();
  blocks_.clear();
  blockUsed_ = 0;
  blockSize_ = 0;
}

// ---- texts ----

namespace {

// "运行状态：正在采集第【", "】个关键词【", "】，请稍后......"
constexpr std::string_view kLineStatusHead =
    "\xd4\xcb\xd0\xd0\xd7\xb4\xcc\xac\xa3\xba\xd5\xfd\xd4\xda\xb2\xc9\xbc\xaf\xb5\xda\xa1\xbe";
constexpr std::string_view kLineStatusMiddle = "\xa1\xbf\xb8\xf6\xb9\xd8\xbc\xfc\xb4\xca\xa1\xbe";
constexpr std::string_view kLineStatusTail = "\xa1\xbf\xa3\xac\xc7\xeb\xc9\xd4\xba\xf3......";

// "运行状态：搜索失败 (", "，搜索词【", "】", "运行状态：任务失败，所有搜索均失败 ("
constexpr std::string_view kSearchFailedHead =
    "\xd4\xcb\xd0\xd0\xd7\xb4\xcc\xac\xa3\xba\xcb\xd1\xcb\xf7\xca\xa7\xb0\xdc (";
constexpr std::string_view kSearchFailedWord = ")\xa3\xac\xcb\xd1\xcb\xf7\xb4\xca\xa1\xbe";
constexpr std::string_view kSearchFailedTail = "\xa1\xbf";
constexpr std::string_view kSomeFailedMiddle = "\xa3\xac\xc6\xe4\xd6\xd0 ";
constexpr std::string_view kSomeFailedTail = " \xb4\xce\xcb\xd1\xcb\xf7\xca\xa7\xb0\xdc (";
constexpr std::string_view kEveryFailedHead =
    "\xd4\xcb\xd0\xd0\xd7\xb4\xcc\xac\xa3\xba\xc8\xce\xce\xf1\xca\xa7\xb0\xdc\xa3\xac\xcb\xf9\xd3\xd0"
    "\xcb\xd1\xcb\xf7\xbe\xf9\xca\xa7\xb0\xdc (";
// "正文超过8MB", "无法创建请求对象"
constexpr std::string_view kBodyTooLarge = "\xd5\xfd\xce\xc4\xb3\xac\xb9\xfd" "8MB";
constexpr std::string_view kNoRequestObject = "\xce\xde\xb7\xa8\xb4\xb4\xbd\xa8\xc7\xeb\xc7\xf3\xb6\xd4\xcf\xf3";

constexpr std::string_view kListTemplate = "ajax%2Fsearch%2Fajax_search_list";

void RemoveAll(std::string& text, std::string_view what) {
  std::size_t found = text.find(what);
  if (found == std::string::npos) return;
  std::size_t out = found;
  std::size_t in = found + what.size();
  // Occurrences are taken from the text not yet moved, which lies ahead of `out`.
  while ((found = text.find(what, in)) != std::string::npos) {
    std::memmove(text.data() + out, text.data() + in, found - in);
    out += found - in;
    in = found + what.size();
  }
  std::memmove(text.data() + out, text.data() + in, text.size() - in);
  text.resize(out + text.size() - in);
}

}  // namespace

std::vector<std::string> SplitKeywordLines(std::string_view text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  std::size_t i = 0;
  while (i < text.size()) {
    if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') {
      lines.emplace_back(text.substr(start, i - start));
      i += 2;
      start = i;
    } else {
      i += GbkCharLength(text, i);
    }
  }
  if (start < text.size()) lines.emplace_back(text.substr(start));
  return lines;
}

std::string NormaliseKeyword(std::string_view line) {
  std::string keyword;
  keyword.reserve(line.size());
  for (std::size_t i = 0; i < line.size(); ++i) {
    const char c = line[i];
    if (GbkCharLength(line, i) == 2) {
      keyword += c;
      keyword += line[++i];
    } else if (c == ' ') {
      continue;
    } else if (c >= 'A' && c <= 'Z') {
      keyword += static_cast<char>(c - 'A' + 'a');
    } else {
      keyword += c;
    }
  }
  return keyword;
}

std::string RemoveSpaces(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  // A trail byte is never 0x20, so bytes can be looked at one by one.
  for (const char c : text) {
    if (c != ' ') out += c;
  }
  return out;
}

std::string SearchPageUrl(std::string_view baseUrl, int page, std::string_view word) {
  std::string url(baseUrl);
  url += "/search/get?pn=";
  url += std::to_string(page);
  url += "&q=";
  url += UrlEncode(word, true, true);
  url += "&tpl=";
  url += kListTemplate;
  return url;
}

std::string LineStatusText(std::size_t lineNumber, std::string_view line) {
  std::string text(kLineStatusHead);
  text += std::to_string(lineNumber);
  text += kLineStatusMiddle;
  text += line;
  text += kLineStatusTail;
  return text;
}

std::string FailureCode(const RequestOutcome& outcome) {
  switch (outcome.end) {
    case RequestEnd::kResponse: return "HTTP " + std::to_string(outcome.status);
    case RequestEnd::kNetworkError:
    case RequestEnd::kTimedOut: return std::to_string(outcome.errorCode);
    case RequestEnd::kBodyTooLarge: return std::string(kBodyTooLarge);
    case RequestEnd::kNoRequestObject: return std::string(kNoRequestObject);
    case RequestEnd::kCancelled: break;
  }
  return {};
}

std::string SearchFailedText(std::string_view code, std::string_view word) {
  std::string text(kSearchFailedHead);
  text += code;
  text += kSearchFailedWord;
  text += word;
  text += kSearchFailedTail;
  return text;
}

std::string SomeSearchesFailedText(std::size_t failed, std::string_view code) {
  std::string text(kStatusFinished);
  text += kSomeFailedMiddle;
  text += std::to_string(failed);
  text += kSomeFailedTail;
  text += code;
  text += ')';
  return text;
}

std::string EverySearchFailedText(std::string_view code) {
  std::string text(kEveryFailedHead);
  text += code;
  text += ')';
  return text;
}

std::string FinalStatusText(const HarvestSummary& summary) {
  if (summary.EverySearchFailed()) return EverySearchFailedText(summary.lastFailure);
  if (summary.failedRequests > 0) return SomeSearchesFailedText(summary.failedRequests, summary.lastFailure);
  return std::string(kStatusFinished);
}

// ---- output file ----

namespace {

struct OutputPathSetting {
  std::mutex mutex;
  std::wstring path;
};

// Never destroyed: a stopped worker may still be winding down at process exit.
OutputPathSetting& OutputPathStore() {
  static auto* store = new OutputPathSetting;
  return *store;
}

// An exclusive lock on one byte far past any real end of file, held for one
// append. Every appender locks the same byte, in this process or another; the
// file's contents stay open to readers and other writers.
class AppendLock {
 public:
  explicit AppendLock(HANDLE file) noexcept : file_(file) {
    locked_ = LockFileEx(file_, LOCKFILE_EXCLUSIVE_LOCK, 0, 1, 0, Region()) != FALSE;
  }
  ~AppendLock() {
    if (locked_) UnlockFileEx(file_, 0, 1, 0, Region());
  }
  AppendLock(const AppendLock&) = delete;
  AppendLock& operator=(const AppendLock&) = delete;
  [[nodiscard]] bool Locked() const noexcept { return locked_; }

 private:
  OVERLAPPED* Region() noexcept {
    region_ = OVERLAPPED{};
    region_.Offset = 0xFFFFFFFE;
    region_.OffsetHigh = 0x7FFFFFFF;
    return &region_;
  }
  HANDLE file_;
  OVERLAPPED region_{};
  bool locked_ = false;
};

// True when the file is empty or its last byte is LF.
bool EndsWithLineEnd(HANDLE file) {
  LARGE_INTEGER size{};
  if (!GetFileSizeEx(file, &size) || size.QuadPart == 0) return true;
  OVERLAPPED at{};
  const auto last = static_cast<ULONGLONG>(size.QuadPart - 1);
  at.Offset = static_cast<DWORD>(last & 0xFFFFFFFFu);
  at.OffsetHigh = static_cast<DWORD>(last >> 32);
  char byte = 0;
  DWORD read = 0;
  return !ReadFile(file, &byte, 1, &read, &at) || read != 1 || byte == '\n';
}

}  // namespace

std::wstring OutputFilePath() {
  OutputPathSetting& store = OutputPathStore();
  std::lock_guard lock(store.mutex);
  return store.path;
}

void SetOutputFilePath(std::wstring_view path) {
  OutputPathSetting& store = OutputPathStore();
  std::lock_guard lock(store.mutex);
  store.path.assign(path);
}

bool AppendTitleLine(std::wstring_view path, std::string_view title) {
  if (path.empty()) return false;
  const std::wstring name(path);
  // Append-only writing: another writer between our look at the end and our
  // write cannot be overwritten. Reading is for the last byte only.
  KernelHandle file(CreateFileW(name.c_str(), GENERIC_READ | FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr),
                    HandleOrigin::kCreateFile);
  if (!file) return false;
  const AppendLock lock(file.get());
  if (!lock.Locked()) return false;
  std::string line;
  line.reserve(title.size() + 4);
  if (!EndsWithLineEnd(file.get())) line += "\r\n";
  line += title;
  line += "\r\n";
  DWORD written = 0;
  const BOOL ok = WriteFile(file.get(), line.data(), static_cast<DWORD>(line.size()), &written, nullptr);
  return ok && written == line.size();
}

// ---- TitleSieve ----

namespace {

// The fixed text before every title (kTitlePattern without its group and end).
constexpr std::string_view kTitleLead = "search-line2 g-lineclamp\">";

char AsciiLower(char c) noexcept { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// `lead` (ASCII, lower case) at byte `at`, letters in either case.
bool LeadAt(std::string_view text, std::size_t at, std::string_view lead) noexcept {
  if (text.size() - at < lead.size()) return false;
  for (std::size_t k = 0; k < lead.size(); ++k) {
    if (AsciiLower(text[at + k]) != lead[k]) return false;
  }
  return true;
}

// The system's lower-case mapping, in place.
void LowerInPlace(std::wstring& text) {
  if (text.empty()) return;
  LCMapStringW(LOCALE_INVARIANT, LCMAP_LOWERCASE, text.data(), static_cast<int>(text.size()), text.data(),
               static_cast<int>(text.size()));
}

}  // namespace

void ExtractTitles(std::string_view text, std::vector<std::string_view>& titles) {
  titles.clear();
  std::size_t i = 0;
  while (i < text.size()) {
    if (AsciiLower(text[i]) != kTitleLead[0]) {
      i += GbkCharLength(text, i);
      continue;
    }
    if (!LeadAt(text, i, kTitleLead)) {
      i += GbkCharLength(text, i);
      continue;
    }
    // The lazy group ends at the first "</"; a line end before it means no
    // match here, and the search goes on after the lead's first character.
    const std::size_t begin = i + kTitleLead.size();
    std::size_t j = begin;
    while (j < text.size() && text[j] != '\r' && text[j] != '\n' && text.compare(j, 2, "</") != 0) {
      j += GbkCharLength(text, j);
    }
    if (j < text.size() && text[j] == '<') {
      titles.push_back(text.substr(begin, j - begin));
      i = j + 2;
    } else {
      ++i;
    }
  }
}

void TitleSieve::StartLine(std::string_view keyword) {
  seen_.Clear();
  seen_.Add(keyword);
  keywordChars_ = GbkToWide(MendStrayLeadBytes(keyword));
  LowerInPlace(keywordChars_);
}

bool TitleSieve::PassesFilter(std::string_view title) {
  if (keywordChars_.empty()) return true;
  titleScratch_ = GbkToWide(MendStrayLeadBytes(title));
  LowerInPlace(titleScratch_);
  for (const wchar_t c : keywordChars_) {
    if (titleScratch_.find(c) == std::wstring::npos) return false;
  }
  return true;
}

void TitleSieve::Sift(std::string_view body, std::vector<std::string>& publish) {
  // Line ends after the last character change nothing (a lone LF there would
  // make the page no valid literal).
  while (!body.empty() && (body.back() == '\n' || body.back() == '\r')) body.remove_suffix(1);
  std::string text = UnescapeText(body);
  RemoveAll(text, "<b>");
  RemoveAll(text, "</b>");
  ExtractTitles(text, titles_);
  for (const std::string_view found : titles_) {
    std::string title = RemoveSpaces(found);
    if (!PassesFilter(title)) continue;
    // Recorded even when it is not listed, so it is still searched later.
    if (!seen_.Add(title)) continue;
    if (title.find("...") != std::string::npos || title.find("</") != std::string::npos) continue;
    publish.push_back(std::move(title));
  }
}

// ---- the run ----

namespace {

FetchOptions SearchRequestOptions(const CancellationToken& cancel) {
  FetchOptions options;
  options.extraHeaders = std::string(kSearchUserAgentHeader);
  options.cancel = &cancel;
  return options;
}

// One keyword line's result pages in crawl order: the five pages of each word
// in the queue, as far as the word cap. With more than one request allowed in
// flight it sends pages ahead of the one asked for, into later words only when
// no pause follows a word, so nothing is sent during a pause.
class LinePages {
 public:
  LinePages(const HarvestSettings& settings, const OrderedTextSet& queue, const CancellationToken& stop,
            PageFetcher& fetcher)
      : settings_(settings), queue_(queue), stop_(stop), fetcher_(fetcher) {
    const std::uint32_t parallel = std::clamp<std::uint32_t>(settings.parallel, 1, kMaxParallelRequests);
    if (parallel > 1) ahead_.emplace(parallel, &ThreadFetcher, &stop);
  }

  // The answer for `page` of the word at `position`; asked for strictly in
  // crawl order. Nothing once the run is stopped.
  //
  // The following page is sent as soon as this answer is in, so that it
  // travels while this one is sifted; one by one, that is still one request
  // out at a time, in the same order.
  std::optional<RequestOutcome> Fetch(std::size_t position, int page) {
    std::optional<RequestOutcome> outcome;
    if (ahead_) {
      QueueAhead(position);
      outcome = ahead_->Take();
      QueueAhead(position);
    } else {
      const PagePosition asked{position, page};
      if (!fetcher_.Started() || sent_ != asked) fetcher_.Start(Url(asked), SearchRequestOptions(stop_));
      outcome = fetcher_.Finish();
      SendFollowing(asked);
    }
    if (outcome && outcome->end == RequestEnd::kCancelled) return std::nullopt;
    return outcome;
  }

 private:
  using Prefetch = PagePrefetch<RequestOutcome>;

  // Made on each fetching thread, whose fetcher (and session) lives as long as the thread's.
  static Prefetch::Fetcher ThreadFetcher() {
    auto fetcher = std::make_shared<PageFetcher>();
    return [fetcher](const std::string& url, const CancellationToken& cancel) {
      return fetcher->Get(url, SearchRequestOptions(cancel));
    };
  }

  struct PagePosition {
    std::size_t position = 0;
    int page = 0;
    bool operator==(const PagePosition&) const = default;
    [[nodiscard]] PagePosition Following() const {
      return page + 1 < kPagesPerWord ? PagePosition{position, page + 1} : PagePosition{position + 1, 0};
    }
  };

  // Whether `page` may be sent while the crawl is at the word at `position`:
  // its word is known and within the cap, and no pause lies between them.
  [[nodiscard]] bool MaySend(PagePosition page, std::size_t position) const {
    if (page.position >= queue_.Count() || page.position >= settings_.wordCap) return false;
    return settings_.pauseMilliseconds == 0 || page.position == position;
  }

  void QueueAhead(std::size_t position) {
    while (MaySend(next_, position) && ahead_->Room() > 0) {
      if (!ahead_->Queue(Url(next_))) break;
      next_ = next_.Following();
    }
  }

  void SendFollowing(PagePosition asked) {
    const PagePosition following = asked.Following();
    if (stop_.IsCancelled() || !MaySend(following, asked.position)) return;
    fetcher_.Start(Url(following), SearchRequestOptions(stop_));
    sent_ = following;
  }

  [[nodiscard]] std::string Url(PagePosition page) const {
    return SearchPageUrl(settings_.baseUrl, page.page, queue_.At(page.position));
  }

  const HarvestSettings& settings_;
  const OrderedTextSet& queue_;
  const CancellationToken& stop_;
  PageFetcher& fetcher_;  // for pages fetched one by one on the run's thread
  PagePosition next_;  // the first page not yet sent ahead
  std::optional<PagePosition> sent_;  // the page this line started on `fetcher_`
  std::optional<Prefetch> ahead_;
};

class Run {
 public:
  Run(HarvestControls& controls, const HarvestSettings& settings, RunCancellation& cancellation)
      : controls_(controls), settings_(settings), cancellation_(cancellation) {}

  void Execute() {
    std::string keywordText;
    if (!Act([&] { keywordText = controls_.KeywordText(); })) return;
    if (keywordText.empty()) {
      Act([&] { controls_.SetStartDisabled(false); });
      return;
    }
    if (!Act([&] { controls_.DeleteAllRows(); })) return;

    const std::vector<std::string> lines = SplitKeywordLines(keywordText);
    for (std::size_t n = 0; n < lines.size(); ++n) {
      if (!HarvestLine(n + 1, lines[n])) return;
    }
    Act([&] {
      controls_.EnsureVisible(controls_.RowCount());
      controls_.SetStartDisabled(false);
      controls_.SetStatusText(FinalStatusText(summary_));
      controls_.RunEnded(summary_);
    });
  }

 private:
  // Runs a batch of control operations unless the run has been stopped; the
  // check happens inside the batch, so a stop cannot slip in between.
  template <class Operations>
  bool Act(Operations&& operations) {
    if (cancellation_.IsCancelled()) return false;
    bool done = false;
    controls_.Apply([&] {
      if (cancellation_.IsCancelled()) return;
      operations();
      done = true;
    });
    return done;
  }

  bool HarvestLine(std::size_t lineNumber, const std::string& line) {
    const std::string status = LineStatusText(lineNumber, line);
    if (!Act([&] { controls_.SetStatusText(status); })) return false;
    sieve_.StartLine(NormaliseKeyword(line));
    // The queue is the seen-word set itself: it only grows while a line runs.
    const OrderedTextSet& queue = sieve_.SeenWords();
    LinePages pages(settings_, queue, cancellation_.Token(), fetcher_);
    std::size_t position = 0;
    for (std::uint32_t words = 0; words < settings_.wordCap && position < queue.Count(); ++words, ++position) {
      const std::string word(queue.At(position));
      for (int page = 0; page < kPagesPerWord; ++page) {
        if (cancellation_.IsCancelled()) return false;
        const std::optional<RequestOutcome> outcome = pages.Fetch(position, page);
        if (!outcome || !HarvestPage(*outcome, word)) return false;
      }
      if (!Act([&] { controls_.EnsureVisible(controls_.RowCount()); })) return false;
      if (!PumpingWait(settings_.pauseMilliseconds, WaitUnit::kMilliseconds, &cancellation_.Token())) return false;
    }
    return true;
  }

  bool HarvestPage(const RequestOutcome& outcome, const std::string& word) {
    if (cancellation_.IsCancelled()) return false;
    ++summary_.requests;
    if (!outcome.Ok()) {
      // An error page is no result page: nothing of it is sifted.
      ++summary_.failedRequests;
      summary_.lastFailure = FailureCode(outcome);
      const std::string status = SearchFailedText(summary_.lastFailure, word);
      return Act([&] { controls_.SetStatusText(status); });
    }

    // The body is taken as text as it is, up to its first zero byte.
    const ByteArray& body = outcome.body;
    const auto end = std::find(body.begin(), body.end(), std::uint8_t{0});
    const std::string_view text(reinterpret_cast<const char*>(body.data()), static_cast<std::size_t>(end - body.begin()));
    publish_.clear();
    sieve_.Sift(text, publish_);
    for (const std::string& title : publish_) {
      if (!Publish(title)) return false;
    }
    return Act([&] { controls_.EnsureVisible(controls_.RowCount()); });
  }

  bool Publish(const std::string& title) {
    const bool listed = Act([&] {
      const int row = controls_.InsertRow();
      controls_.SetCellText(row, 1, std::to_string(controls_.RowCount()));
      controls_.SetCellText(row, 2, title);
    });
    if (!listed) return false;
    const std::wstring path = OutputFilePath();
    bool written = false;
    if (!cancellation_.Guard([&] { written = AppendTitleLine(path, title); })) return false;
    if (!written) Act([&] { controls_.OutputWriteFailed(path); });
    return true;
  }

  HarvestControls& controls_;
  const HarvestSettings& settings_;
  RunCancellation& cancellation_;
  PageFetcher fetcher_;
  TitleSieve sieve_;
  std::vector<std::string> publish_;
  HarvestSummary summary_;
};

}  // namespace

void RunHarvest(HarvestControls& controls, const HarvestSettings& settings, RunCancellation& cancellation) {
  Run run(controls, settings, cancellation);
  run.Execute();
}

}  // namespace tandrel
