// The harvest's costs, each as a ratio to a baseline measured in the same run:
//   page_sift_vs_decode  one 30 KB page sifted (decode, extract, filter, record) / one
//                        MultiByteToWideChar of the same page, the floor any decoding pays
//   record_title         recording a new title with 10^6 seen / with 10^2 seen
//   harvest_vs_winhttp   requests per second of a harvest run without pauses against the
//                        loopback search service / requests per second of the same GETs
//                        made bare through the flat WinHTTP API; the median of paired
//                        rounds (the best rounds' ratio is printed beside it)
#include <windows.h>
#include <winhttp.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "app/harvest_run.h"
#include "app/title_sieve.h"
#include "base/text_conversion.h"
#include "bench/bench_harness.h"
#include "bench/side_by_side.h"
#include "tools/httpserver/http_server.h"
#include "tools/search-demo/search_demo_pages.h"
#include "tools/search-demo/search_demo_service.h"
#include "web/internet_handle.h"
#include "web/web_request.h"

namespace {

using Clock = std::chrono::steady_clock;

double Seconds(Clock::duration d) { return std::chrono::duration<double>(d).count(); }

// A result body of 30 KB in the service's format, built from the demo corpus.
std::string ThirtyKilobytePage() {
  const std::vector<std::string>& corpus = tandrel::searchdemo::CorpusTitles();
  std::string body = "{\"errno\":0,\"data\":{\"html\":\"";
  for (std::size_t i = 0; body.size() < 30 * 1024 - 64; ++i) {
    body += tandrel::searchdemo::JsonEscape("<div class=\"search-item\"><a href=\"/question/" +
                                             std::to_string(100000 + i) + ".html\" class=\"search-line2 g-lineclamp\">" +
                                             corpus[(i * 37) % corpus.size()] +
                                             "</a><div class=\"search-line3\"><span>3</span></div></div>");
  }
  body += "\"}}";
  return body;
}

using tandrel::bench::SecondsPerCall;

void PageSift() {
  const std::string body = ThirtyKilobytePage();
  tandrel::TitleSieve sieve;
  const std::string keyword = tandrel::Utf8ToGbk("怎么");
  std::vector<std::string_view> publish;
  std::wstring wide(body.size(), L'\0');
  std::size_t sink = 0;
  // Both sides take about a tenth of a millisecond, so a loaded machine
  // disturbs many of their rounds: more rounds give each side its quiet ones.
  constexpr int kRounds = 31;
  const auto [sift, decode] = SecondsPerCall(
      [&] {
        sieve.StartLine(keyword);
        publish.clear();
        sieve.Sift(body, publish);
      },
      [&] {
        const int n = MultiByteToWideChar(tandrel::kGbkCodePage, 0, body.data(), static_cast<int>(body.size()),
                                          wide.data(), static_cast<int>(wide.size()));
        sink += static_cast<std::size_t>(n) + wide[sink % wide.size()];
      },
      kRounds);
  std::printf("# page of %zu bytes: %.1f us sifting (%zu titles listed), %.1f us decoding (%zu)\n", body.size(),
              sift * 1e6, publish.size(), decode * 1e6, sink % 10);
  std::printf("page_sift microseconds per 30 KB page %.1f\n", sift * 1e6);
  std::printf("page_sift_vs_decode ratio %.2f\n", sift / decode);
}

// Seconds per new title recorded while a set grows from `seen` to twice as
// many, so that each size pays for its own share of index growth. A crawl's
// set grows into memory the process has not touched before, and under Wine
// a first touch costs about 10 us per page; with `kept` the small sets stay
// alive so that they, like the large one, grow into new pages instead of
// pages an earlier set has just freed.
double RecordCost(std::size_t seen, int sets, int& counter,
                  std::vector<std::unique_ptr<tandrel::OrderedTextSet>>* kept) {
  double total = 0;
  std::size_t adds = 0;
  auto title = [](int n) { return "如何提高英语口语第" + std::to_string(n) + "课？"; };
  for (int round = 0; round < sets; ++round) {
    auto set = std::make_unique<tandrel::OrderedTextSet>();
    for (std::size_t i = 0; i < seen; ++i) set->Add(title(counter++));
    std::vector<std::string> fresh;
    for (std::size_t i = 0; i < seen; ++i) fresh.push_back(title(counter++));
    const auto start = Clock::now();
    for (const std::string& text : fresh) set->Add(text);
    total += Seconds(Clock::now() - start);
    adds += fresh.size();
    if (kept) kept->push_back(std::move(set));
  }
  return total / static_cast<double>(adds);
}

void RecordTitle() {
  int counter = 0;
  std::vector<std::unique_ptr<tandrel::OrderedTextSet>> kept;
  double small = 1e30;
  double smallReused = 1e30;
  double large = 1e30;
  for (int round = 0; round < 3; ++round) {
    small = std::min(small, RecordCost(100, 2000, counter, &kept));
    smallReused = std::min(smallReused, RecordCost(100, 2000, counter, nullptr));
    large = std::min(large, RecordCost(1000000, 1, counter, nullptr));
  }
  std::printf("# record: %.1f ns with 10^6 seen; with 10^2 seen %.1f ns in new memory, %.1f ns in reused memory\n",
              large * 1e9, small * 1e9, smallReused * 1e9);
  std::printf("record_title ratio %.2f\n", large / small);
}


// The same GETs one by one through the flat WinHTTP API: a new connection and
// request per URL, cookies off, the body read whole.
double BareWinHttp(const tandrel::HttpServer& server, const std::vector<tandrel::RecordedRequest>& requests) {
  const auto start = Clock::now();
  std::vector<char> buffer(64 * 1024);
  std::size_t bytes = 0;
  {
    const tandrel::InternetHandle session(WinHttpOpen(L"bench", WINHTTP_ACCESS_TYPE_NO_PROXY, WINHTTP_NO_PROXY_NAME,
                                                      WINHTTP_NO_PROXY_BYPASS, 0));
    DWORD noCookies = WINHTTP_DISABLE_COOKIES;
    WinHttpSetOption(session.get(), WINHTTP_OPTION_DISABLE_FEATURE, &noCookies, sizeof noCookies);
    for (const tandrel::RecordedRequest& request : requests) {
      const tandrel::InternetHandle connection(WinHttpConnect(session.get(), L"127.0.0.1", server.Port(), 0));
      const std::wstring target(request.target.begin(), request.target.end());
      const tandrel::InternetHandle handle(WinHttpOpenRequest(connection.get(), L"GET", target.c_str(), nullptr,
                                                              WINHTTP_NO_REFERER, WINHTTP_DEFAULT_ACCEPT_TYPES, 0));
      if (WinHttpSendRequest(handle.get(), WINHTTP_NO_ADDITIONAL_HEADERS, 0, WINHTTP_NO_REQUEST_DATA, 0, 0, 0) &&
          WinHttpReceiveResponse(handle.get(), nullptr)) {
        DWORD got = 0;
        while (WinHttpReadData(handle.get(), buffer.data(), static_cast<DWORD>(buffer.size()), &got) && got > 0) {
          bytes += got;
        }
      }
    }
  }
  const double seconds = Seconds(Clock::now() - start);
  return bytes > 0 ? seconds : 1e30;
}

void HarvestVsWinHttp() {
  tandrel::HttpServer server;
  server.SetHandler(&tandrel::searchdemo::SearchAnswer);
  if (!server.Start()) {
    std::printf("# harvest_vs_winhttp: the loopback server did not start\n");
    return;
  }
  tandrel::HarvestSettings settings;
  settings.baseUrl = server.BaseUrl();
  settings.pauseMilliseconds = 0;
  // Rounds alternate so that load from elsewhere falls on both; the median
  // of the paired rounds counts, so that one lucky round decides nothing.
  std::vector<double> ratios;
  double bestHarvest = 1e30;
  double bestBare = 1e30;
  std::size_t requestCount = 0;
  for (int round = 0; round < 15; ++round) {
    server.ClearRequests();
    tandrel::bench::CountingControls controls(tandrel::Utf8ToGbk("冰箱"));
    tandrel::RunCancellation cancellation;
    const auto start = Clock::now();
    tandrel::RunHarvest(controls, settings, cancellation);
    const double harvest = Seconds(Clock::now() - start);
    const std::vector<tandrel::RecordedRequest> requests = server.Requests();
    requestCount = requests.size();
    const double bare = BareWinHttp(server, requests);
    bestHarvest = std::min(bestHarvest, harvest);
    bestBare = std::min(bestBare, bare);
    ratios.push_back(bare / harvest);  // requests per second, harvest over bare
  }
  std::sort(ratios.begin(), ratios.end());
  const double n = static_cast<double>(requestCount);
  std::printf("# %zu requests: harvest best %.3f s (%.0f/s), bare WinHTTP best %.3f s (%.0f/s); paired rounds %.2f-%.2f, "
              "median %.2f\n",
              requestCount, bestHarvest, n / bestHarvest, bestBare, n / bestBare, ratios.front(), ratios.back(),
              ratios[ratios.size() / 2]);
  std::printf("# best rounds %.2f\n", bestBare / bestHarvest);
  std::printf("harvest_vs_winhttp ratio %.2f\n", ratios[ratios.size() / 2]);
}

}  // namespace

int main() {
  PageSift();
  RecordTitle();
  HarvestVsWinHttp();
  return 0;
}
