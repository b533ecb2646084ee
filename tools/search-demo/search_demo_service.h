// The demo search service's answers, with switches that make a real site's
// troubles reproducible: a share of answers failing with 503, a client asking
// too fast throttled with 429 and Retry-After, and every request after the
// K-th sent to a verification page.
#pragma once

#include <chrono>
#include <cstdint>
#include <deque>
#include <mutex>
#include <optional>
#include <random>

#include "tools/httpserver/http_server.h"

namespace tandrel::searchdemo {

inline constexpr std::string_view kVerifyPath = "/verify";

struct ServiceOptions {
  double failRate = 0;             // share of searches answered 503, 0 to 1
  std::uint32_t rateLimit = 0;     // searches per second a client may ask; 0: no limit
  std::optional<std::uint64_t> verifyAfter = std::nullopt;  // searches after this many are redirected to kVerifyPath
  std::uint32_t seed = 0;          // of the failures; the same seed fails the same requests in arrival order
};

// The plain service's answer to a search: the demo page, or 400 for a bad page number.
[[nodiscard]] ScriptedResponse SearchAnswer(const RecordedRequest& request);

// Safe on several connection threads at once.
class Service {
 public:
  using Clock = std::chrono::steady_clock;

  explicit Service(ServiceOptions options = {});

  [[nodiscard]] ScriptedResponse Answer(const RecordedRequest& request) { return Answer(request, Clock::now()); }
  // As above, with the time the request arrived (the rate limit counts by it).
  [[nodiscard]] ScriptedResponse Answer(const RecordedRequest& request, Clock::time_point now);

 private:
  // The 429 for a search over the rate, or nothing when it is within it.
  std::optional<ScriptedResponse> Throttle(Clock::time_point now);

  const ServiceOptions options_;
  std::mutex mutex_;
  std::mt19937 random_;
  std::uint64_t searches_ = 0;
  std::deque<Clock::time_point> recent_;  // searches let through within the last second
};

}  // namespace tandrel::searchdemo
