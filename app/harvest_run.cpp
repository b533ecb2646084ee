#include "app/harvest_run.h"

#include <windows.h>
#include <objbase.h>

#include <algorithm>

#include "app/page_prefetch.h"
#include "app/run_control.h"
#include "app/title_sieve.h"
#include "base/kernel_handle.h"
#include "base/text_conversion.h"
#include "web/encodings.h"
#include "web/web_request.h"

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
constexpr std::string_view kEveryFailedHead =
    "\xd4\xcb\xd0\xd0\xd7\xb4\xcc\xac\xa3\xba\xc8\xce\xce\xf1\xca\xa7\xb0\xdc\xa3\xac\xcb\xf9\xd3\xd0"
    "\xcb\xd1\xcb\xf7\xbe\xf9\xca\xa7\xb0\xdc (";
// "正文超过8MB", "无法创建请求对象"
constexpr std::string_view kBodyTooLarge = "\xd5\xfd\xce\xc4\xb3\xac\xb9\xfd" "8MB";
constexpr std::string_view kNoRequestObject = "\xce\xde\xb7\xa8\xb4\xb4\xbd\xa8\xc7\xeb\xc7\xf3\xb6\xd4\xcf\xf3";

constexpr std::string_view kListTemplate = "ajax%2Fsearch%2Fajax_search_list";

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

std::string EverySearchFailedText(std::string_view code) {
  std::string text(kEveryFailedHead);
  text += code;
  text += ')';
  return text;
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

// ---- the run ----

namespace {

// Balances a successful CoInitializeEx of this thread.
class ComApartment {
 public:
  ComApartment() noexcept : initialised_(SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED))) {}
  ~ComApartment() {
    if (initialised_) CoUninitialize();
  }
  ComApartment(const ComApartment&) = delete;
  ComApartment& operator=(const ComApartment&) = delete;

 private:
  bool initialised_;
};

WebRequestOptions SearchRequestOptions(const CancellationToken& cancel) {
  WebRequestOptions options;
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
  LinePages(const HarvestSettings& settings, const OrderedTextSet& queue, const CancellationToken& stop)
      : settings_(settings), queue_(queue), stop_(stop) {
    const std::uint32_t parallel = std::clamp<std::uint32_t>(settings.parallel, 1, kMaxParallelRequests);
    if (parallel > 1) ahead_.emplace(parallel, &ThreadFetcher, &stop);
  }

  // The answer for `page` of the word at `position`; asked for strictly in
  // crawl order. Nothing once the run is stopped.
  std::optional<RequestOutcome> Fetch(std::size_t position, int page) {
    std::optional<RequestOutcome> outcome;
    if (ahead_) {
      QueueAhead(position);
      outcome = ahead_->Take();
    } else {
      outcome = SendWebRequest(Url(position, page), SearchRequestOptions(stop_));
    }
    if (outcome && outcome->end == RequestEnd::kCancelled) return std::nullopt;
    return outcome;
  }

 private:
  using Prefetch = PagePrefetch<RequestOutcome>;

  // Made on each fetching thread: its COM apartment and request object
  // factory live as long as the thread's fetcher.
  static Prefetch::Fetcher ThreadFetcher() {
    struct ThreadRequests {
      ComApartment apartment;
      RequestObjectCache requestObjects;
    };
    auto thread = std::make_shared<ThreadRequests>();
    return [thread](const std::string& url, const CancellationToken& cancel) {
      return SendWebRequest(url, SearchRequestOptions(cancel));
    };
  }

  void QueueAhead(std::size_t position) {
    while (next_.position < queue_.Count() && next_.position < settings_.wordCap && ahead_->Room() > 0) {
      if (settings_.pauseMilliseconds > 0 && next_.position > position) break;
      if (!ahead_->Queue(Url(next_.position, next_.page))) break;
      if (++next_.page == kPagesPerWord) next_ = {next_.position + 1, 0};
    }
  }

  [[nodiscard]] std::string Url(std::size_t position, int page) const {
    return SearchPageUrl(settings_.baseUrl, page, queue_.At(position));
  }

  struct PagePosition {
    std::size_t position = 0;
    int page = 0;
  };

  const HarvestSettings& settings_;
  const OrderedTextSet& queue_;
  const CancellationToken& stop_;
  PagePosition next_;  // the first page not yet sent ahead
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
      controls_.SetStatusText(summary_.EverySearchFailed() ? EverySearchFailedText(summary_.lastFailure)
                                                           : std::string(kStatusFinished));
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
    LinePages pages(settings_, queue, cancellation_.Token());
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
  ComApartment apartment_;  // before the request objects' cache, released after it
  RequestObjectCache requestObjects_;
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
