// The harvest run: for every keyword line a breadth-first crawl of the
// question site's mobile search, listing each new title that holds all
// characters of the keyword and appending it to the output file.
// All texts are GBK bytes.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "app/output_file.h"
#include "app/output_queue.h"
#include "base/text_conversion.h"
#include "base/cancellation.h"
#include "base/mutex.h"
#include "web/proxy_setting.h"

namespace tandrel {

struct RunState;

inline constexpr std::uint32_t kSearchWordCap = 999999;
inline constexpr std::uint32_t kDefaultPauseMilliseconds = 200;
inline constexpr int kPagesPerWord = 5;
inline constexpr std::uint32_t kMaxParallelRequests = 16;
// Searches sent off the search path this many times in a row: the site refuses the client.
inline constexpr int kRedirectsToGiveUp = 3;

// The one extra header line of every page request (no blank after the colon).
inline constexpr std::string_view kSearchUserAgentHeader =
    "User-Agent:Mozilla/5.0 (Windows NT 6.1; WOW64) AppleWebKit/537.36 (KHTML, like Gecko) "
    "Chrome/59.0.3071.115 Safari/537.36";
inline constexpr std::string_view kTitlePattern = "search-line2 g-lineclamp\">(.*?)</";

// How a run's searches went, for a caller that reports more than the status line.
struct HarvestSummary {
  std::size_t requests = 0;
  std::size_t failedRequests = 0;
  std::string lastFailure;  // why the last failed search failed, as the status text shows it (FailureText)
  // Where the site kept sending the run (host and path) when the run gave up; empty otherwise.
  std::string refusedAt;
  // Listed titles the output file had not taken when the run ended; they
  // still wait in the run's output stage.
  std::size_t titlesWaiting = 0;

  [[nodiscard]] bool EverySearchFailed() const noexcept { return requests > 0 && failedRequests == requests; }
  [[nodiscard]] bool Refused() const noexcept { return !refusedAt.empty(); }
};

// Where a run stands, for a front end that shows progress.
struct HarvestProgress {
  std::size_t line = 0;           // the keyword line worked on, 1-based
  std::size_t lines = 0;
  std::size_t wordsSearched = 0;  // of this line
  std::size_t wordsWaiting = 0;   // queued for this line, not yet searched
  std::size_t pages = 0;          // the whole run's
  std::size_t titles = 0;         // listed
  std::size_t failed = 0;         // failed searches

  friend bool operator==(const HarvestProgress&, const HarvestProgress&) = default;
};

// The window as the run sees it: the keyword box, the results list, the
// status label and the Start button. The main window, the console harvester
// and the tests each implement it.
class HarvestControls {
 public:
  virtual ~HarvestControls() = default;

  [[nodiscard]] virtual std::string KeywordText() = 0;          // lines joined by CR LF
  virtual void DeleteAllRows() = 0;
  virtual int InsertRow() = 0;                                   // appends; 1-based index
  virtual void SetCellText(int row, int column, std::string_view text) = 0;
  // A cell from UTF-8 text, which may hold characters GBK lacks; a list that
  // can show them overrides this.
  virtual void SetCellUtf8Text(int row, int column, std::string_view utf8) {
    SetCellText(row, column, Utf8ToGbk(utf8));
  }
  [[nodiscard]] virtual int RowCount() = 0;
  virtual void EnsureVisible(int row) = 0;
  virtual void SetStatusText(std::string_view text) = 0;        // no transition
  virtual void SetStartDisabled(bool disabled) = 0;

  // Runs `operations` where the operations above take effect, one batch after
  // another and never overlapping a batch of StopHarvest, and returns when it
  // has run (after every batch posted before it). The run calls the
  // operations only inside Apply or Post, so a batch that checks for a stop
  // and then acts cannot be overtaken by the stop. A window runs the batch on
  // its own thread (inline when already there); it must never block the
  // window thread on a lock the worker may hold while waiting for that thread.
  virtual void Apply(const std::function<void()>& operations) = 0;
  // Runs `operations` as Apply does, after every batch posted before it, but
  // need not wait for it: a window queues it for its own thread, so the run
  // never waits for the window. It may run after the run has ended, so it
  // holds copies of what it shows.
  virtual void Post(std::function<void()> operations) { Apply(operations); }

  // A title could not be appended because no output file is named; the run
  // goes on. (A file that refuses a line keeps it waiting instead.)
  virtual void OutputWriteFailed(std::wstring_view path) { static_cast<void>(path); }
  // Where the run stands, after every page and at a line's start. Called on
  // the run's thread outside any batch: it must be cheap and touch no control.
  virtual void Progress(const HarvestProgress& progress) { static_cast<void>(progress); }
  // The output file could not be read for a run that lists only new titles:
  // the run has shown why and does not start.
  virtual void OutputUnreadable(std::wstring_view path) { static_cast<void>(path); }
  // The run has worked through all lines, or given up because the site refuses
  // it (not called for a stopped run).
  virtual void RunEnded(const HarvestSummary& summary) { static_cast<void>(summary); }
};

// Controls whose batches are serialised by a lock, for implementations
// whose operations are plain calls on any thread (console, tests).
class LockedHarvestControls : public HarvestControls {
 public:
  void Apply(const std::function<void()>& operations) override {
    MutexLock lock(applyMutex_);
    operations();
  }

 private:
  Mutex applyMutex_;
};

struct HarvestSettings {
  std::string baseUrl;  // scheme, host and port; the search path is appended
  // The file titles are appended to, kept in UTF-16 all the way to the file
  // system; empty: none (every title is a failed write).
  std::wstring outputPath;
  // The output stage titles go through, for outputPath. A front end that
  // shares it keeps trying its waiting lines after the run (and queues the
  // next run's lines behind them). Empty: the run makes its own, and at its
  // end waits until its lines are in or it is stopped.
  std::shared_ptr<OutputQueue> output;
  std::uint32_t pauseMilliseconds = kDefaultPauseMilliseconds;
  std::uint32_t wordCap = kSearchWordCap;  // search words per keyword line; lowered only by tests
  // Requests in flight at once, 1 to kMaxParallelRequests. Above 1 the run
  // fetches pages ahead in its own order (across words only without a pause)
  // and works through them in that order, so only the timing changes.
  std::uint32_t parallel = 1;
  // Titles are written in this encoding to a new output file; a file
  // already there keeps its own. UTF-8 keeps characters GBK lacks in titles
  // and search words.
  OutputEncoding outputEncoding = OutputEncoding::kGbk;
  // Titles already in the output file are neither listed nor written (they
  // are still searched).
  bool newOnly = false;
  // How the page requests reach the site.
  ProxySetting proxy;
  // Further tries of a page that failed transiently (0: none); the fetch
  // policy takes at most kMaxRetries. The window and the console harvester
  // default to kDefaultRetries.
  std::uint32_t retries = 0;
  // How long a retry's wait really lasts for the time asked; empty: as asked.
  // Tests shorten it.
  std::function<std::chrono::milliseconds(std::chrono::milliseconds asked)> retryPace;
  // Where the run keeps its state as it goes (app/run_journal.h), so that a
  // later run can go on where this one stopped; empty: nowhere. A run that
  // works through all its lines deletes it.
  std::wstring stateFile;
  // A run that ends while titles still wait for the file keeps its state, so
  // that going on writes them (the command line, which exits meanwhile). A
  // window holds them itself and asks before it closes: false.
  bool keepStateWhileTitlesWait = false;
  // The saved state to go on from (set by ContinueFrom); a state whose
  // keyword text or address differ from the run's is not gone on from.
  std::shared_ptr<const RunState> resumeFrom;
};

// The settings of a run that goes on from `state`: the crawl's own settings
// (new titles only, the word cap, the titles' encoding) are the state's.
void ContinueFrom(HarvestSettings& settings, std::shared_ptr<const RunState> state);
// Whether a run of this keyword text and address goes on from the state.
[[nodiscard]] bool SavedRunMatches(const RunState& state, std::string_view keywordText, std::string_view baseUrl);

// The stop signal of one run. Cancel() never returns while a file line of
// the run is being written, so that no line appears after a stop.
class RunCancellation {
 public:
  void Cancel() noexcept {
    MutexLock lock(mutex_);
    token_.Cancel();
  }
  [[nodiscard]] bool IsCancelled() const noexcept { return token_.IsCancelled(); }
  [[nodiscard]] const CancellationToken& Token() const noexcept { return token_; }

  // Runs `step` unless the run is cancelled; only for short steps that wait on
  // no other thread.
  template <class Step>
  bool Guard(Step&& step) {
    MutexLock lock(mutex_);
    if (token_.IsCancelled()) return false;
    step();
    return true;
  }

 private:
  CancellationToken token_;
  Mutex mutex_;  // held while a guarded step runs, so Cancel waits for it
};

// The keyword box's text split on CR LF, stepping over two-byte characters.
[[nodiscard]] std::vector<std::string> SplitKeywordLines(std::string_view text);
// Blanks removed and A-Z lowered, two-byte characters left alone.
[[nodiscard]] std::string NormaliseKeyword(std::string_view line);
// Every ASCII space removed.
[[nodiscard]] std::string RemoveSpaces(std::string_view text);
// The URL of a search page for a word in the given encoding.
[[nodiscard]] std::string SearchPageUrl(std::string_view baseUrl, int page, std::string_view word,
                                        OutputEncoding wordEncoding);
// The status a finished run ends with.
[[nodiscard]] std::string FinalStatusText(const HarvestSummary& summary);

// The whole run on the calling thread; returns when it has worked through all
// lines or has been cancelled.
void RunHarvest(HarvestControls& controls, const HarvestSettings& settings, RunCancellation& cancellation);

}  // namespace tandrel
