// A crawl against a search service that answers after 50 ms, as a real site
// does over the network, with 8 requests in flight against one at a time:
//   parallel8_vs_sequential_latency50   seconds per crawl with 1 / with 8
//   parallel8_vs_floor_latency50        seconds per crawl with 8 / the crawl's floor:
//                                       the larger of its longest chain of dependent
//                                       searches and requests / 8, times the latency
// Both crawls make the same requests and list the same titles (checked here).
#include <windows.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <string>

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

// The crawl replayed without a network: a word's pages can go out once the
// page that first listed the word has answered, so each word lies one request
// deeper than the word whose page listed it. Returns the longest chain of
// dependent requests and the number of requests.
std::pair<std::size_t, std::size_t> ChainAndRequests(const std::string& keywordUtf8) {
  tandrel::TitleSieve sieve;
  sieve.StartLine(tandrel::NormaliseKeyword(tandrel::Utf8ToGbk(keywordUtf8)));
  const tandrel::OrderedTextSet& queue = sieve.SeenWords();
  std::vector<std::size_t> depth(queue.Count(), 1);
  std::vector<std::string_view> publish;
  std::size_t requests = 0;
  std::size_t longest = 0;
  for (std::size_t position = 0; position < queue.Count(); ++position) {
    const std::string word = tandrel::WideToUtf8(tandrel::GbkToWide(queue.At(position)));
    for (int page = 0; page < tandrel::kPagesPerWord; ++page) {
      ++requests;
      publish.clear();
      sieve.Sift(tandrel::searchdemo::SearchPageBody(word, page), publish);
      depth.resize(queue.Count(), depth[position] + 1);
    }
    longest = std::max(longest, depth[position]);
  }
  return {longest, requests};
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

  auto crawl = [&](std::uint32_t parallel) {
    DeleteFileW(output.c_str());
    server.ClearRequests();
    tandrel::bench::CountingControls controls(tandrel::Utf8ToGbk("冰箱"));
    tandrel::HarvestSettings settings;
    settings.baseUrl = server.BaseUrl();
    settings.outputPath = output;
    settings.pauseMilliseconds = 0;
    settings.parallel = parallel;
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
  const auto [chain, requests] = ChainAndRequests("冰箱");
  if (requests != parallel.requests) {
    std::printf("# the replayed crawl makes %zu requests, the real one %zu\n", requests, parallel.requests);
    return 1;
  }
  const double floor = static_cast<double>(std::max(chain, (requests + 7) / 8)) * kLatencySeconds;
  std::printf("# floor %.2f s: a chain of %zu dependent requests, %zu requests / 8\n", floor, chain, requests);
  std::printf("parallel8_vs_floor_latency50 ratio %.2f\n", parallel.seconds / floor);
  return 0;
}
