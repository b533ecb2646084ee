// tandrel-search-demo [--port N] [--fail-rate R] [--rate-limit N] [--verify-after K] [--seed N]:
// the demo search service on 127.0.0.1.
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "base/kernel_handle.h"
#include "base/no_destructor.h"
#include "tools/httpserver/http_server.h"
#include "tools/search-demo/search_demo_service.h"
#include "tandrel_version.h"

namespace {

// Raised by Ctrl+C or a closing console; lives as long as the process.
tandrel::NoDestructor<tandrel::KernelHandle> g_quit;

// Runs on a thread the system starts for the console event; raising the event releases the wait in
// main, and returning TRUE marks the event as handled, so later handlers in the chain are not
// called.
BOOL WINAPI OnConsoleControl(DWORD) {
  SetEvent(g_quit->get());
  return TRUE;
}

// Prints the option summary to stderr and gives exit code 2, which main returns for every parse
// error.
int Usage() {
  std::fputs(
      "usage: tandrel-search-demo [--port N] [--fail-rate R] [--rate-limit N] [--verify-after K] [--seed N]\n"
      "       tandrel-search-demo --version\n"
      "  --port N          port on 127.0.0.1 (default 8765)\n"
      "  --fail-rate R     answer this share of searches with 503, 0 to 1 (e.g. 0.3)\n"
      "  --rate-limit N    answer 429 with Retry-After to searches beyond N per second\n"
      "  --verify-after K  redirect every search after the K-th to a verification page\n"
      "  --seed N          seed of --fail-rate: the same seed fails the same requests in order\n",
      stderr);
  return 2;
}

// A whole number from `low` to `high`, or nothing.
std::optional<unsigned long long> Whole(const char* text, unsigned long long low, unsigned long long high) {
  char* end = nullptr;
  const unsigned long long value = std::strtoull(text, &end, 10);
  // The first-character test rejects a sign or leading blanks that strtoull would accept, so "-1"
  // cannot wrap to a huge value; an empty text fails it too, and *end must be the terminator, so
  // "80x" fails.
  if (*text < '0' || *text > '9' || *end != '\0' || value < low || value > high) return std::nullopt;
  return value;
}

}  // namespace

int main(int argc, char** argv) {
  unsigned long long port = 8765;
  tandrel::searchdemo::ServiceOptions options;
  // A tick-count seed makes --fail-rate pick different requests on each run unless --seed fixes
  // it.
  options.seed = GetTickCount();
  // --version counts only as the sole argument; anywhere else the loop below treats it as unknown.
  if (argc == 2 && std::string_view(argv[1]) == "--version") {
    std::printf("tandrel-search-demo %.*s\n", static_cast<int>(tandrel::kTandrelVersion.size()),
                tandrel::kTandrelVersion.data());
    return 0;
  }
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    // Every option takes a value, so a last option without one is a usage error; i is then moved
    // past the value.
    if (i + 1 >= argc) return Usage();
    const char* value = argv[++i];
    std::optional<unsigned long long> whole;
    // When Whole fails, the chain falls through to the final else, so a known option with a bad
    // value is reported like an unknown one.
    if (arg == "--port" && (whole = Whole(value, 1, 65535))) {
      port = *whole;
    } else if (arg == "--fail-rate") {
      char* end = nullptr;
      options.failRate = std::strtod(value, &end);
      // The range test is negated so that NaN, which fails every comparison, is rejected; "0.3"
      // passes, while "" and "0.3x" do not.
      if (*value == '\0' || *end != '\0' || !(options.failRate >= 0 && options.failRate <= 1)) return Usage();
    } else if (arg == "--rate-limit" && (whole = Whole(value, 1, 100000))) {
      options.rateLimit = static_cast<std::uint32_t>(*whole);
    } else if (arg == "--verify-after" && (whole = Whole(value, 0, ~0ULL))) {
      options.verifyAfter = *whole;
    } else if (arg == "--seed" && (whole = Whole(value, 0, 0xFFFFFFFFULL))) {
      options.seed = static_cast<std::uint32_t>(*whole);
    } else {
      return Usage();
    }
  }
  // Manual-reset and initially unset, so once the handler raises it the wait below returns and the
  // event stays raised.
  g_quit->reset(CreateEventW(nullptr, TRUE, FALSE, nullptr));
  // Registered only after the event exists, since the handler uses it.
  SetConsoleCtrlHandler(&OnConsoleControl, TRUE);

  auto service = std::make_shared<tandrel::searchdemo::Service>(options);
  tandrel::HttpServer server;
  // The lambda holds its own shared owner of the service, which keeps it alive for as long as the
  // server keeps the handler.
  server.SetHandler([service](const tandrel::RecordedRequest& request) { return service->Answer(request); });
  if (!server.Start(static_cast<std::uint16_t>(port))) {
    std::fprintf(stderr, "tandrel-search-demo: cannot listen on 127.0.0.1:%llu\n", port);
    return 1;
  }
  std::printf("tandrel-search-demo: listening on %s\n", server.BaseUrl().c_str());
  if (options.failRate > 0) std::printf("  failing %g of searches with 503 (seed %u)\n", options.failRate, options.seed);
  if (options.rateLimit > 0) std::printf("  throttling beyond %u searches a second with 429\n", options.rateLimit);
  if (options.verifyAfter) std::printf("  redirecting every search after the first %llu to /verify\n", *options.verifyAfter);
  std::fflush(stdout);
  // Blocks the main thread until Ctrl+C or console close; only then is the server stopped and the
  // process ends with 0.
  WaitForSingleObject(g_quit->get(), INFINITE);
  server.Stop();
  return 0;
}
