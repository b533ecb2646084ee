// A crawl against a search service that answers after 50 ms, as a real site
// does over the network, with 8 requests in flight against one at a time:
//   parallel8_vs_sequential_latency50   seconds per crawl with 1 / with 8, both keeping their journal
//   parallel8_vs_floor_latency50        seconds per crawl with 8, keeping its journal /
//                                       the crawl's floor: its requests on the best
//                                       schedule their dependencies and 8 in flight
//                                       allow, from the start, times the latency
// Both crawls make the same requests and list the same titles (checked here).
#include <windows.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <functional>
#include <queue>
#include <string>
#include <vector>

#include "app/harvest_run.h"
#include "app/title_sieve.h"
#include "bench/bench_harness.h"
#include "base/text_conversion.h"
#include "tools/httpserver/http_server.h"
#include "tools/search-demo/search_demo_pages.h"
#include "tools/search-demo/search_demo_service.h"

namespace {

using Clock = std::chrono::steady_clock;


struct Crawl {
  double seconds = 0;
  int rows = 0;
  std::size_t requests = 0;
};

constexpr double kLatencySeconds = 0.050;

// The crawl replayed without a network, on the best schedule 8 requests in
// flight allow: a word's pages can go out once the page that first listed
// the word has answered, and no more than 8 are out at once, so at the start
// only the keyword's five pages travel. Every request takes one latency;
// sending each as early as it may, in crawl order, is the shortest schedule
// (later words are never released earlier). Returns its length in latencies
// and the number of requests.
std::pair<std::size_t, std::size_t> FloorAndRequests(const std::string& keywordUtf8, std::size_t inFlight) {
  tandrel::TitleSieve sieve;
  sieve.StartLine(tandrel::NormaliseKeyword(tandrel::Utf8ToGbk(keywordUtf8)));
  const tandrel::OrderedTextSet& queue = sieve.SeenWords();
  std::vector<std::size_t> released(queue.Count(), 0);  // when each word's pages may go out
  std::priority_queue<std::size_t, std::vector<std::size_t>, std::greater<>> slots;  // when each is free
  for (std::size_t k = 0; k < inFlight; ++k) slots.push(0);
  std::vector<std::string_view> publish;
  std::size_t requests = 0;
  std::size_t end = 0;
  for (std::size_t position = 0; position < queue.Count(); ++position) {
    const std::string word = tandrel::WideToUtf8(tandrel::GbkToWide(queue.At(position)));
    for (int page = 0; page < tandrel::kPagesPerWord; ++page) {
      ++requests;
      const std::size_t answered = std::max(released[position], slots.top()) + 1;
      slots.pop();
      slots.push(answered);
      end = std::max(end, answered);
      publish.clear();
      sieve.Sift(tandrel::searchdemo::SearchPageBody(word, page), publish);
      released.resize(queue.Count(), answered);
    }
  }
  return {end, requests};
}

}  // namespace

int main() {
  tandrel::HttpServer server;
  server.SetHandler([](const tandrel::RecordedRequest& request) {
    tandrel::ScriptedResponse response = tandrel::searchdemo::SearchAnswer(request);
    response.delay = std::chrono::milliseconds(static_cast<int>(kLatencySeconds * 1000));
    return response;
  });
  if (!server.Start()) {
    std::printf("# the loopback server did not start\n");
    return 1;
  }
  wchar_t folder[MAX_PATH];
  GetTempPathW(MAX_PATH, folder);
  const std::wstring output = std::wstring(folder) + L"tandrel-bench-parallel.txt";
  const std::wstring state = std::wstring(folder) + L"tandrel-bench-parallel-run";

  auto crawl = [&](std::uint32_t parallel) {
    DeleteFileW(output.c_str());
    server.ClearRequests();
    tandrel::bench::CountingControls controls(tandrel::Utf8ToGbk("冰箱"));
    tandrel::HarvestSettings settings;
    settings.baseUrl = server.BaseUrl();
    settings.outputPath = output;
    settings.pauseMilliseconds = 0;
    settings.parallel = parallel;
    settings.stateFile = state;  // as the window and the console harvester run
    tandrel::RunCancellation cancellation;
    const auto start = Clock::now();
    tandrel::RunHarvest(controls, settings, cancellation);
    const std::chrono::duration<double> elapsed = Clock::now() - start;
    return Crawl{elapsed.count(), controls.RowCount(), server.RequestCount()};
  };
  // Rounds alternate so that load from elsewhere falls on both; the best of each counts.
  Crawl sequential{1e30};
  Crawl parallel{1e30};
  for (int round = 0; round < 2; ++round) {
    const Crawl one = crawl(1);
    const Crawl eight = crawl(8);
    if (one.rows != eight.rows || one.requests != eight.requests) {
      std::printf("# the crawls differ: %d titles in %zu requests against %d in %zu\n", one.rows, one.requests,
                  eight.rows, eight.requests);
      return 1;
    }
    if (one.seconds < sequential.seconds) sequential = one;
    if (eight.seconds < parallel.seconds) parallel = eight;
  }
  DeleteFileW(output.c_str());
  std::printf("# %zu requests, %d titles: %.2f s one at a time, %.2f s with 8 in flight\n", sequential.requests,
              sequential.rows, sequential.seconds, parallel.seconds);
  std::printf("parallel8_vs_sequential_latency50 ratio %.2f\n", sequential.seconds / parallel.seconds);
  const auto [latencies, requests] = FloorAndRequests("冰箱", 8);
  if (requests != parallel.requests) {
    std::printf("# the replayed crawl makes %zu requests, the real one %zu\n", requests, parallel.requests);
    return 1;
  }
  const double floor = static_cast<double>(latencies) * kLatencySeconds;
  std::printf("# floor %.2f s: %zu latencies on the best schedule of %zu requests, 8 in flight\n", floor, latencies,
              requests);
  std::printf("parallel8_vs_floor_latency50 ratio %.2f\n", parallel.seconds / floor);
  return 0;
}
