// tandrel-search-demo [--port N]: the demo search service on 127.0.0.1.
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "base/kernel_handle.h"
#include "base/no_destructor.h"
#include "tools/httpserver/http_server.h"
#include "tools/search-demo/search_demo_pages.h"

namespace {

// Raised by Ctrl+C or a closing console; lives as long as the process.
tandrel::NoDestructor<tandrel::KernelHandle> g_quit;

BOOL WINAPI OnConsoleControl(DWORD) {
  SetEvent(g_quit->get());
  return TRUE;
}

int Usage() {
  std::fputs("usage: tandrel-search-demo [--port N]\n", stderr);
  return 2;
}

tandrel::ScriptedResponse Answer(const tandrel::RecordedRequest& request) {
  using tandrel::ScriptedResponse;
  if (request.method != "GET" || request.Path() != tandrel::searchdemo::kSearchPath) {
    return ScriptedResponse::Text("not found", 404, "text/plain");
  }
  const std::string query = request.Query();
  const std::string word = tandrel::searchdemo::QueryValue(query, "q").value_or("");
  const std::string pn = tandrel::searchdemo::QueryValue(query, "pn").value_or("0");
  char* end = nullptr;
  const long page = std::strtol(pn.c_str(), &end, 10);
  if (pn.empty() || *end != '\0' || page < 0 || page > 1000) {
    return ScriptedResponse::Text("{\"errno\":1,\"errmsg\":\"bad pn\"}", 400, "application/json");
  }
  ScriptedResponse response = ScriptedResponse::Text(tandrel::searchdemo::SearchPageBody(word, static_cast<int>(page)),
                                                     200, "application/json; charset=utf-8");
  // Like the real service it hands out a session cookie that a client need not return.
  response.SetCookie("DEMOSID=" + std::to_string(query.size() * 7919 % 100000) + "; path=/");
  return response;
}

}  // namespace

int main(int argc, char** argv) {
  long port = 8765;
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    if (arg == "--port" && i + 1 < argc) {
      char* end = nullptr;
      port = std::strtol(argv[++i], &end, 10);
      if (*end != '\0' || port < 1 || port > 65535) return Usage();
    } else {
      return Usage();
    }
  }
  g_quit->reset(CreateEventW(nullptr, TRUE, FALSE, nullptr));
  SetConsoleCtrlHandler(&OnConsoleControl, TRUE);

  tandrel::HttpServer server;
  server.SetHandler(&Answer);
  if (!server.Start(static_cast<std::uint16_t>(port))) {
    std::fprintf(stderr, "tandrel-search-demo: cannot listen on 127.0.0.1:%ld\n", port);
    return 1;
  }
  std::printf("tandrel-search-demo: listening on %s\n", server.BaseUrl().c_str());
  std::fflush(stdout);
  WaitForSingleObject(g_quit->get(), INFINITE);
  server.Stop();
  return 0;
}
