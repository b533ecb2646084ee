#include "app/harvest_run.h"

#include <algorithm>
#include <atomic>

#include "app/line_pages.h"
#include "app/output_survey.h"
#include "app/run_control.h"
#include "app/status_texts.h"
#include "app/title_sieve.h"
#include "web/encodings.h"
#include "web/fetch_policy.h"
#include "web/page_fetcher.h"

namespace tandrel {

// ---- texts ----

namespace {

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
  return SearchPageUrl(baseUrl, page, word, OutputEncoding::kGbk);
}

std::string SearchPageUrl(std::string_view baseUrl, int page, std::string_view word, OutputEncoding wordEncoding) {
  std::string url(baseUrl);
  url += "/search/get?pn=";
  url += std::to_string(page);
  url += "&q=";
  // The query is UTF-8 either way: a UTF-8 word is escaped byte for byte.
  url += UrlEncode(word, true, wordEncoding == OutputEncoding::kGbk);
  url += "&tpl=";
  url += kListTemplate;
  return url;
}

std::string FinalStatusText(const HarvestSummary& summary) {
  if (summary.EverySearchFailed()) return EverySearchFailedText(summary.lastFailure);
  if (summary.failedRequests > 0) return SomeSearchesFailedText(summary.failedRequests, summary.lastFailure);
  return FinishedStatusText();
}

// ---- the run ----

namespace {

class Run {
 public:
  Run(HarvestControls& controls, const HarvestSettings& settings, RunCancellation& cancellation)
      : controls_(controls), settings_(settings), cancellation_(cancellation) {}

  void Execute() {
    std::string keywordText;
    bool read = false;
    controls_.Apply([&] {
      if (cancellation_.IsCancelled()) return;
      keywordText = controls_.KeywordText();
      read = true;
    });
    if (!read) return;
    HarvestControls& c = controls_;
    if (keywordText.empty()) {
      Act([&c] { c.SetStartDisabled(false); });
      return;
    }
    if (!SettleOutput()) return;
    if (!Act([&c] { c.DeleteAllRows(); })) return;

    const std::vector<std::string> lines = SplitKeywordLines(keywordText);
    progress_.lines = lines.size();
    for (std::size_t n = 0; n < lines.size(); ++n) {
      if (!HarvestLine(n + 1, lines[n])) return;
    }
    if (!SettleWaitingLines()) return;
    Act([&c, summary = summary_, report = output_->Report()] {
      c.EnsureVisible(c.RowCount());
      c.SetStartDisabled(false);
      c.SetStatusText(summary.titlesWaiting > 0 ? RunEndedWaitingText(report) : FinalStatusText(summary));
      c.RunEnded(summary);
    });
  }

 private:
  // Posts a batch of control operations unless the run has been stopped; the
  // batch looks again when its turn comes, so a stop cannot slip in between
  // and nothing of a stopped run shows after the stop. The run goes on
  // without waiting for the batch, which holds copies of what it shows.
  template <class Operations>
  bool Act(Operations operations) {
    if (cancellation_.IsCancelled()) return false;
    controls_.Post([stopped = stopped_, operations = std::move(operations)] {
      if (!stopped->load(std::memory_order_acquire)) operations();
    });
    return true;
  }

  // Posts the status text unless the run has been stopped.
  bool ShowStatus(std::string status) {
    return Act([&c = controls_, status = std::move(status)] { c.SetStatusText(status); });
  }

  // A run with its own output stage ends when its lines are in; one whose
  // stage is shared leaves them waiting there and says so. False when the run
  // is stopped meanwhile.
  bool SettleWaitingLines() {
    summary_.titlesWaiting = output_->Waiting();
    if (summary_.titlesWaiting == 0 || settings_.output) return true;
    if (!ShowStatus(RunEndedWaitingText(output_->Report()))) return false;
    constexpr auto kUntilStopped = std::chrono::hours(24 * 365);
    if (!output_->WaitUntilWritten(kUntilStopped, &cancellation_.Token())) return false;
    summary_.titlesWaiting = 0;
    return true;
  }

  // The output file's encoding, and the titles already in it for a run that
  // lists only new ones; false when the run must not start.
  bool SettleOutput() {
    path_ = settings_.outputPath;
    const OutputEncoding wanted = settings_.outputEncoding;
    const OutputSurvey survey =
        settings_.newOnly ? LoadKnownTitles(path_, wanted, known_) : SurveyOutputFile(path_, wanted);
    if (!survey.readable && settings_.newOnly) {
      // Taking it for empty would append every title it holds again.
      Act([&c = controls_, status = OutputUnreadableText(path_), path = path_] {
        c.SetStartDisabled(false);
        c.SetStatusText(status);
        c.OutputUnreadable(path);
      });
      return false;
    }
    // Titles still waiting for the file count as in it.
    if (settings_.newOnly) {
      for (const std::string& title : output_->WaitingTitles()) known_.Add(title);
    }
    encoding_ = survey.readable ? survey.encoding : wanted;
    lineSettings_.outputEncoding = encoding_;
    sieve_.SetTitleEncoding(encoding_);
    if (!survey.Overrides(wanted)) return true;
    return ShowStatus(OutputEncodingKeptText(encoding_));
  }

  bool HarvestLine(std::size_t lineNumber, const std::string& line) {
    if (!ShowStatus(LineStatusText(lineNumber, line))) return false;
    sieve_.StartLine(NormaliseKeyword(line));
    // The queue is the seen-word set itself: it only grows while a line runs.
    const OrderedTextSet& queue = sieve_.SeenWords();
    LinePages pages(lineSettings_, queue, cancellation_.Token(), fetcher_, retry_);
    std::size_t position = 0;
    progress_.line = lineNumber;
    ReportProgress(position, queue.Count());
    for (std::uint32_t words = 0; words < settings_.wordCap && position < queue.Count(); ++words, ++position) {
      const std::string word(queue.At(position));
      for (int page = 0; page < kPagesPerWord; ++page) {
        if (cancellation_.IsCancelled()) return false;
        const std::optional<RequestOutcome> outcome =
            pages.Fetch(position, page, [&](const RetryNotice& notice) { ShowRetry(notice, word); });
        if (!outcome || !HarvestPage(*outcome, word)) return false;
        ReportProgress(page + 1 == kPagesPerWord ? position + 1 : position, queue.Count());
      }
      if (!Act([&c = controls_] { c.EnsureVisible(c.RowCount()); })) return false;
      if (!PumpingWait(settings_.pauseMilliseconds, WaitUnit::kMilliseconds, &cancellation_.Token())) return false;
    }
    return true;
  }

  bool HarvestPage(const RequestOutcome& outcome, const std::string& word) {
    if (cancellation_.IsCancelled()) return false;
    ++summary_.requests;
    if (outcome.end == RequestEnd::kRedirected) return Redirected(outcome, word);
    redirectsInRow_ = 0;
    if (!outcome.Ok()) {
      // An error page is no result page: nothing of it is sifted.
      ++summary_.failedRequests;
      summary_.lastFailure = FailureText(outcome);
      return ShowStatus(SearchFailedText(summary_.lastFailure, AsGbk(word)));
    }

    // The body is taken as text as it is, up to its first zero byte.
    const ByteArray& body = outcome.body;
    const auto end = std::find(body.begin(), body.end(), std::uint8_t{0});
    const std::string_view text(reinterpret_cast<const char*>(body.data()), static_cast<std::size_t>(end - body.begin()));
    publish_.clear();
    shown_.clear();
    sieve_.Sift(text, publish_, shown_);
    return Publish();
  }

  // The status line says why nothing happens while a page waits for its retry.
  void ShowRetry(const RetryNotice& notice, const std::string& word) {
    ShowStatus(SearchRetryText(FailureText(notice.failure), notice.wait, AsGbk(word)));
  }

  // A search sent off the search path (a verification or login page) failed;
  // several in a row mean the site refuses this client, and the run gives up.
  bool Redirected(const RequestOutcome& outcome, const std::string& word) {
    const std::string where = UrlHostAndPath(outcome.location);
    ++summary_.failedRequests;
    summary_.lastFailure = FailureText(outcome);
    if (++redirectsInRow_ < kRedirectsToGiveUp) {
      return ShowStatus(SearchRedirectedText(where, AsGbk(word)));
    }
    summary_.refusedAt = where;
    Act([&c = controls_, summary = summary_] {
      c.EnsureVisible(c.RowCount());
      c.SetStartDisabled(false);
      c.SetStatusText(SiteRefusedText(summary.refusedAt));
      c.RunEnded(summary);
    });
    return false;
  }

  // The page's new titles are listed and written to the file here, off the
  // window's thread, in list order: each row is posted, then its line is
  // written, so a stop finds the file holding what the list shows (the last
  // row may have lost its line to the stop). A window takes the posted rows
  // in batches. `shown_` holds each title's UTF-8 text for the list.
  bool Publish() {
    HarvestControls& c = controls_;
    for (std::size_t i = 0; i < publish_.size(); ++i) {
      const std::string_view title = publish_[i];
      // A title written once is known from then on, under every keyword line.
      if (settings_.newOnly && !known_.Add(title)) continue;
      const bool posted = Act([&c, text = std::move(shown_[i])] {
        const int row = c.InsertRow();
        c.SetCellText(row, 1, std::to_string(c.RowCount()));
        c.SetCellUtf8Text(row, 2, text);
      });
      if (!posted) return false;
      ++progress_.titles;
      // A line the file refuses waits in the output stage, in order; only
      // with no file named is there nothing to wait for.
      OutputFault fault = OutputFault::kNone;
      if (!cancellation_.Guard([&] { fault = output_->Add(title, encoding_); })) return false;
      if (fault == OutputFault::kNoFile) Act([&c, path = path_] { c.OutputWriteFailed(path); });
    }
    return Act([&c] { c.EnsureVisible(c.RowCount()); });
  }

  std::shared_ptr<OutputQueue> OwnOutput() {
    auto output = std::make_shared<OutputQueue>(settings_.outputPath);
    output->Listen([this](const OutputReport& report) {
      if (std::string text = OutputReportText(report); !text.empty()) ShowStatus(std::move(text));
    });
    return output;
  }

  void ReportProgress(std::size_t searched, std::size_t queued) {
    progress_.wordsSearched = searched;
    progress_.wordsWaiting = queued - searched;
    progress_.pages = summary_.requests;
    progress_.failed = summary_.failedRequests;
    controls_.Progress(progress_);
  }

  // A search word as the status line shows it.
  [[nodiscard]] std::string AsGbk(const std::string& word) const {
    return encoding_ == OutputEncoding::kUtf8 ? Utf8ToGbk(word) : word;
  }

  HarvestControls& controls_;
  const HarvestSettings& settings_;
  HarvestSettings lineSettings_{settings_};  // with the encoding the words are in
  RunCancellation& cancellation_;
  // Raised with the run's stop; posted batches look at it when their turn
  // comes, which may be after the run (and its cancellation) has gone.
  std::shared_ptr<std::atomic<bool>> stopped_ = std::make_shared<std::atomic<bool>>(false);
  CancellationToken::Registration onStop_ =
      cancellation_.Token().OnCancel([stopped = stopped_] { stopped->store(true, std::memory_order_release); });
  // Shared by every fetcher of the run: a page waiting for its retry holds all of them back.
  const RetryOptions retry_{std::min(settings_.retries, kMaxRetries), std::make_shared<SendGate>(),
                            settings_.retryPace};
  // The shared output stage, or the run's own, whose reports the run shows itself.
  std::shared_ptr<OutputQueue> output_ = settings_.output ? settings_.output : OwnOutput();
  PageFetcher fetcher_{settings_.proxy};
  TitleSieve sieve_;
  std::wstring path_;
  OutputEncoding encoding_ = OutputEncoding::kGbk;
  OrderedTextSet known_;  // with newOnly: the output file's lines and what the run wrote
  int redirectsInRow_ = 0;
  std::vector<std::string_view> publish_;  // the sieve's own bytes
  std::vector<std::string> shown_;
  HarvestSummary summary_;
  HarvestProgress progress_;
};

}  // namespace

void RunHarvest(HarvestControls& controls, const HarvestSettings& settings, RunCancellation& cancellation) {
  Run run(controls, settings, cancellation);
  run.Execute();
}

}  // namespace tandrel
