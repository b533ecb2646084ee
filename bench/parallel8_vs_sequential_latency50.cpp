// A crawl against a search service that answers after 50 ms, as a real site
// does over the network, with 8 requests in flight against one at a time:
//   parallel8_vs_sequential_latency50   seconds per crawl with 1 / with 8
// Both crawls make the same requests and list the same titles (checked here).
#include <windows.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <string>

#include "app/harvest_run.h"
#include "bench/bench_harness.h"
#include "base/text_conversion.h"
#include "tools/httpserver/http_server.h"
#include "tools/search-demo/search_demo_pages.h"

namespace {

using Clock = std::chrono::steady_clock;


struct Crawl {
  double seconds = 0;
  int rows = 0;
  std::size_t requests = 0;
};

}  // namespace

int main() {
  tandrel::HttpServer server;
  server.SetHandler([](const tandrel::RecordedRequest& request) {
    const std::string word = tandrel::searchdemo::QueryValue(request.Query(), "q").value_or("");
    const int page = std::stoi(tandrel::searchdemo::QueryValue(request.Query(), "pn").value_or("0"));
    tandrel::ScriptedResponse response =
        tandrel::ScriptedResponse::Text(tandrel::searchdemo::SearchPageBody(word, page), 200, "application/json");
    response.delay = std::chrono::milliseconds(50);
    return response;
  });
  if (!server.Start()) {
    std::printf("# the loopback server did not start\n");
    return 1;
  }
  wchar_t folder[MAX_PATH];
  GetTempPathW(MAX_PATH, folder);
  const std::wstring output = std::wstring(folder) + L"tandrel-bench-parallel.txt";
  tandrel::SetOutputFilePath(output);

  auto crawl = [&](std::uint32_t parallel) {
    DeleteFileW(output.c_str());
    server.ClearRequests();
    tandrel::bench::CountingControls controls(tandrel::Utf8ToGbk("冰箱"));
    tandrel::HarvestSettings settings;
    settings.baseUrl = server.BaseUrl();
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
  return 0;
}
