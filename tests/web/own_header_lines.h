// The header lines a request's sender chose, as they reached the loopback
// server, without those the system adds on its own.
#pragma once

#include <string>
#include <vector>

#include "tools/httpserver/http_server.h"
#include "web/web_request.h"

namespace tandrel::testing {

inline std::vector<std::string> OwnHeaderLines(const RecordedRequest& request) {
  std::vector<std::string> out;
  for (const auto& line : request.headerLines) {
    const std::string name = HeaderName(line);
    if (name == "Host" || name == "Connection" || name == "Content-Length" || name == "Cache-Control") continue;
    out.push_back(line);
  }
  return out;
}

}  // namespace tandrel::testing
