// What keeping a run's state on disk costs, each as a ratio measured side by side:
//   resume_journal_per_word_1e5_vs_1e2_seen  one search word's journal records (five
//                                            pages, their new words, the titles written)
//                                            with 10^5 seen words / with 10^2, compactions
//                                            included: flat means no record grows with
//                                            the state
//   harvest_with_journal_vs_without          seconds of a harvest run without pauses
//                                            against the loopback search service keeping
//                                            its journal / the same run keeping none; the
//                                            median of paired rounds
#include <windows.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "app/harvest_run.h"
#include "app/run_journal.h"
#include "base/text_conversion.h"
#include "bench/bench_harness.h"
#include "tools/httpserver/http_server.h"
#include "tools/search-demo/search_demo_pages.h"
#include "tools/search-demo/search_demo_service.h"

namespace {

using Clock = std::chrono::steady_clock;

double Seconds(Clock::duration d) { return std::chrono::duration<double>(d).count(); }

std::wstring TempFile(const wchar_t* name) {
  wchar_t folder[MAX_PATH];
  GetTempPathW(MAX_PATH, folder);
  return std::wstring(folder) + name;
}

// Titles as the demo corpus has them, made distinct by a number.
class Titles {
 public:
  std::string Next() {
    const std::vector<std::string>& corpus = tandrel::searchdemo::CorpusTitles();
    const std::string& title = corpus[n_ % corpus.size()];
    return tandrel::Utf8ToGbk(title) + std::to_string(n_++);
  }

 private:
  std::size_t n_ = 0;
};

// A journal whose line has `seen` words, and a run that goes on recording
// words as a crawl does: each page adds a word or two, one of three listed
// and written. A line that outgrows twice its start begins anew (empty), as
// the next keyword line would, so the seen words stay about their number.
class JournalAtSize {
 public:
  JournalAtSize(const wchar_t* name, std::size_t seen) : path_(TempFile(name)), seen_(seen) {}
  ~JournalAtSize() { DeleteFileW(path_.c_str()); }

  void Begin() {
    tandrel::RunState state;
    state.keywordText = tandrel::Utf8ToGbk("冰箱");
    state.baseUrl = "http://127.0.0.1:8765";
    state.wordCap = tandrel::kSearchWordCap;
    for (std::size_t k = 0; k < seen_; ++k) state.seen.push_back(titles_.Next());
    for (std::size_t k = 0; k < seen_ / 3; ++k) state.listed.push_back({state.seen[k * 3], {}});
    state.written = state.listed.size();
    journal_.Begin(path_, std::move(state));
    position_ = 0;
  }

  // One search word's records.
  void Word() {
    if (journal_.State().seen.size() > 2 * seen_ + 10) {
      journal_.Line(0);
      position_ = 0;
    }
    for (int page = 0; page < tandrel::kPagesPerWord; ++page) {
      std::vector<std::string> words = {titles_.Next()};
      if (page % 2 == 0) words.push_back(titles_.Next());
      AddPage(words, page);
    }
    ++position_;
  }

 private:
  void AddPage(const std::vector<std::string>& words, int page) {
    std::vector<tandrel::PageWord> added;
    for (const std::string& word : words) added.push_back({word, ++counter_ % 3 == 0, {}});
    counters_.requests++;
    journal_.Page(std::min(position_, journal_.State().seen.size()), page, counters_, added);
    const std::size_t listed = journal_.State().listed.size();
    if (listed > journal_.State().written) journal_.Written(listed, listed * 40);
  }

  std::wstring path_;
  std::size_t seen_;
  Titles titles_;
  tandrel::RunJournal journal_;
  tandrel::RunCounters counters_;
  std::size_t position_ = 0;
  std::size_t counter_ = 0;
};

void JournalPerWord() {
  JournalAtSize large(L"tandrel-bench-journal-large", 100000);
  JournalAtSize small(L"tandrel-bench-journal-small", 100);
  // Enough words that the large journal is compacted in every round.
  constexpr int kWords = 12000;
  auto timed = [&](JournalAtSize& journal) {
    journal.Begin();
    const auto start = Clock::now();
    for (int w = 0; w < kWords; ++w) journal.Word();
    return Seconds(Clock::now() - start) / kWords;
  };
  double bestLarge = 1e30;
  double bestSmall = 1e30;
  // Rounds alternate so that load from elsewhere falls on both.
  for (int round = 0; round < 3; ++round) {
    bestLarge = std::min(bestLarge, timed(large));
    bestSmall = std::min(bestSmall, timed(small));
  }
  std::printf("# journal per search word: %.1f us with 1e5 seen, %.1f us with 1e2 seen\n", bestLarge * 1e6,
              bestSmall * 1e6);
  std::printf("resume_journal_per_word_1e5_vs_1e2_seen ratio %.2f\n", bestLarge / bestSmall);
}

void HarvestWithJournal() {
  tandrel::HttpServer server;
  server.SetHandler(&tandrel::searchdemo::SearchAnswer);
  if (!server.Start()) {
    std::printf("# harvest_with_journal_vs_without: the loopback server did not start\n");
    return;
  }
  const std::wstring output = TempFile(L"tandrel-bench-journal-titles.txt");
  const std::wstring state = TempFile(L"tandrel-bench-journal-run");
  auto run = [&](bool journal) {
    DeleteFileW(output.c_str());
    tandrel::HarvestSettings settings;
    settings.baseUrl = server.BaseUrl();
    settings.pauseMilliseconds = 0;
    settings.outputPath = output;
    if (journal) settings.stateFile = state;
    // Three keyword lines: long enough that a round is not lost in the noise.
    tandrel::bench::CountingControls controls(tandrel::Utf8ToGbk("冰箱\r\n手机\r\n空调"));
    tandrel::RunCancellation cancellation;
    const auto start = Clock::now();
    tandrel::RunHarvest(controls, settings, cancellation);
    return std::pair{Seconds(Clock::now() - start), controls.RowCount()};
  };
  std::vector<double> ratios;
  double bestWith = 1e30;
  double bestWithout = 1e30;
  int rows = 0;
  for (int round = 0; round < 9; ++round) {
    // Each goes first in every other round, so neither gains by its place.
    const bool journalFirst = round % 2 == 0;
    const auto first = run(journalFirst);
    const auto second = run(!journalFirst);
    const auto [with, rowsWith] = journalFirst ? first : second;
    const auto [without, rowsWithout] = journalFirst ? second : first;
    if (rowsWith != rowsWithout) {
      std::printf("# the runs differ: %d titles against %d\n", rowsWith, rowsWithout);
      return;
    }
    rows = rowsWith;
    bestWith = std::min(bestWith, with);
    bestWithout = std::min(bestWithout, without);
    ratios.push_back(with / without);
  }
  DeleteFileW(output.c_str());
  std::sort(ratios.begin(), ratios.end());
  std::printf("# %d titles: best %.3f s with the journal, %.3f s without; paired rounds %.3f-%.3f\n", rows, bestWith,
              bestWithout, ratios.front(), ratios.back());
  std::printf("harvest_with_journal_vs_without ratio %.3f\n", ratios[ratios.size() / 2]);
}

}  // namespace

int main() {
  JournalPerWord();
  HarvestWithJournal();
  return 0;
}
