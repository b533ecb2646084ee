// The harvest's costs, each as a ratio to a baseline measured in the same run:
//   page_sift       one 30 KB page (unescape, extract, filter, record) / a plain copy of the page
//   record_title    recording a new title with 10^6 seen / with 10^2 seen
//   cli_words       words per second of tandrel-harvest --wait-ms 0 against the demo
//                   service / words per second of the same requests made bare
#include <windows.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "app/harvest_run.h"
#include "base/kernel_handle.h"
#include "base/text_conversion.h"
#include "bench/side_by_side.h"
#include "tools/httpserver/http_server.h"
#include "tools/search-demo/search_demo_pages.h"
#include "web/regex_object.h"
#include "web/web_request.h"

namespace {

using Clock = std::chrono::steady_clock;
using tandrel::HandleOrigin;
using tandrel::KernelHandle;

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
  tandrel::RegexObject extractor;
  tandrel::RegexObject tester;
  tandrel::TitleSieve sieve(extractor, tester);
  const std::string keyword = tandrel::Utf8ToGbk("怎么");
  std::vector<std::string> publish;
  std::size_t sink = 0;
  const auto [sift, copy] = SecondsPerCall(
      [&] {
        sieve.StartLine(keyword);
        publish.clear();
        sieve.Sift(body, publish);
      },
      [&] {
        std::string copy(body);
        sink += static_cast<unsigned char>(copy[sink % copy.size()]);
      });
  std::printf("# page of %zu bytes: %.3f ms sifting (%zu titles listed), %.3f us copying (%zu)\n", body.size(),
              sift * 1e3, publish.size(), copy * 1e6, sink % 10);
  std::printf("page_sift ratio %.1f\n", sift / copy);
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

std::wstring SiblingProgram(const wchar_t* relative) {
  wchar_t self[MAX_PATH];
  GetModuleFileNameW(nullptr, self, MAX_PATH);
  std::wstring path(self);
  path.resize(path.find_last_of(L"\\/") + 1);
  return path + relative;
}

void CliWords() {
  tandrel::HttpServer server;
  server.SetHandler([](const tandrel::RecordedRequest& request) {
    const std::string word = tandrel::searchdemo::QueryValue(request.Query(), "q").value_or("");
    const int page = std::stoi(tandrel::searchdemo::QueryValue(request.Query(), "pn").value_or("0"));
    return tandrel::ScriptedResponse::Text(tandrel::searchdemo::SearchPageBody(word, page), 200, "application/json");
  });
  if (!server.Start()) {
    std::printf("# cli_words: the loopback server did not start\n");
    return;
  }
  wchar_t folder[MAX_PATH];
  GetTempPathW(MAX_PATH, folder);
  const std::wstring keywords = std::wstring(folder) + L"tandrel-bench-keywords.txt";
  const std::wstring output = std::wstring(folder) + L"tandrel-bench-titles.txt";
  {
    KernelHandle file(CreateFileW(keywords.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL,
                                  nullptr),
                      HandleOrigin::kCreateFile);
    const std::string text = tandrel::Utf8ToGbk("冰箱\r\n");
    DWORD written = 0;
    WriteFile(file.get(), text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
  }
  DeleteFileW(output.c_str());

  SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
  KernelHandle nul(CreateFileW(L"NUL", GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit, OPEN_EXISTING, 0,
                               nullptr),
                   HandleOrigin::kCreateFile);
  const std::string base = server.BaseUrl();
  std::wstring commandLine = L"\"" + SiblingProgram(L"..\\tools\\harvest-cli\\tandrel-harvest.exe") +
                             L"\" --wait-ms 0 --base-url " + std::wstring(base.begin(), base.end()) + L" --output \"" +
                             output + L"\" --keywords \"" + keywords + L"\"";
  // One crawl through the harvester; its requests are then made bare. Rounds
  // alternate so that load from elsewhere falls on both; the best of each counts.
  auto harvest = [&]() -> std::optional<double> {
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = nul.get();
    startup.hStdOutput = nul.get();
    startup.hStdError = nul.get();
    PROCESS_INFORMATION info{};
    const auto start = Clock::now();
    if (!CreateProcessW(nullptr, commandLine.data(), nullptr, nullptr, TRUE, CREATE_NO_WINDOW, nullptr, nullptr,
                        &startup, &info)) {
      return std::nullopt;
    }
    KernelHandle process(info.hProcess, HandleOrigin::kCreateProcess);
    KernelHandle thread(info.hThread, HandleOrigin::kCreateProcess);
    WaitForSingleObject(process.get(), INFINITE);
    return Seconds(Clock::now() - start);
  };
  tandrel::WebRequestOptions options;
  options.extraHeaders = std::string(tandrel::kSearchUserAgentHeader);
  auto bare = [&](const std::vector<tandrel::RecordedRequest>& requests) {
    const auto start = Clock::now();
    for (const tandrel::RecordedRequest& request : requests) {
      static_cast<void>(tandrel::WebRequest(server.Url(request.target), options));
    }
    return Seconds(Clock::now() - start);
  };

  double bestCli = 1e30;
  double bestBare = 1e30;
  std::size_t requestCount = 0;
  for (int round = 0; round < 3; ++round) {
    server.ClearRequests();
    const std::optional<double> cli = harvest();
    if (!cli) {
      std::printf("# cli_words: cannot start tandrel-harvest (error %lu)\n", GetLastError());
      return;
    }
    const std::vector<tandrel::RecordedRequest> requests = server.Requests();
    requestCount = requests.size();
    bestCli = std::min(bestCli, *cli);
    bestBare = std::min(bestBare, bare(requests));
  }
  DeleteFileW(keywords.c_str());
  DeleteFileW(output.c_str());
  const double words = static_cast<double>(requestCount) / tandrel::kPagesPerWord;
  std::printf("# cli: %.0f words in %.2f s (%.1f words/s); bare: %.2f s (%.1f words/s)\n", words, bestCli,
              words / bestCli, bestBare, words / bestBare);
  std::printf("cli_words ratio %.2f\n", (words / bestCli) / (words / bestBare));
}

}  // namespace

int main() {
  PageSift();
  RecordTitle();
  CliWords();
  return 0;
}
