// What a page fetch does after a failure or a redirect: which failures are
// worth another try, how many tries a fetch gets and how long it waits first,
// the pause every fetcher of a crawl keeps while one of them waits, and where
// a redirect may lead. The fetcher only carries these answers out.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "web/web_request.h"

namespace tandrel {

inline constexpr std::uint32_t kDefaultRetries = 2;
inline constexpr std::uint32_t kMaxRetries = 5;
inline constexpr std::chrono::milliseconds kFirstRetryWait{1000};
inline constexpr std::chrono::milliseconds kMaxRetryWait{60000};
// Hops a fetch follows before it gives up with kErrorRedirectFailed.
inline constexpr int kMaxRedirects = 10;

// Where a redirect the fetch judges leads.
struct RedirectVerdict {
  enum class Kind {
    kFollow,   // ask `url` next
    kRefuse,   // the request ends as kRedirected, pointing at `url`
    kTooMany,  // the request ends with kErrorRedirectFailed
  };
  Kind kind = Kind::kRefuse;
  std::wstring url;  // the Location made absolute
};

// The rules of one page fetch: its retries and its redirects.
class FetchPolicy {
 public:
  // `retries` tries after the first (more than kMaxRetries are kMaxRetries);
  // with `judgeRedirects` only redirects that keep the path and the scheme's
  // security are followed, else every one is.
  explicit FetchPolicy(std::uint32_t retries = 0, bool judgeRedirects = false) noexcept
      : retries_(ClampRetries(retries)), judgeRedirects_(judgeRedirects) {}

  [[nodiscard]] static constexpr std::uint32_t ClampRetries(std::uint32_t asked) noexcept {
    return asked < kMaxRetries ? asked : kMaxRetries;
  }
  [[nodiscard]] std::uint32_t Retries() const noexcept { return retries_; }

  // Whether try `attempt` (0 for the first) that ended so is made again: a
  // transient failure while retries are left.
  [[nodiscard]] bool TryAgain(const RequestOutcome& outcome, std::uint32_t attempt) const noexcept;
  // The wait before retry number `retry` (1 for the first), as RetryWait.
  [[nodiscard]] std::chrono::milliseconds WaitBefore(const RequestOutcome& failure, std::uint32_t retry,
                                                     std::chrono::system_clock::time_point now) const;

  [[nodiscard]] bool JudgesRedirects() const noexcept { return judgeRedirects_; }
  // Where a redirect from `at` to `location` leads, for a request that began
  // at a URL whose path was `firstPath`, after `hop` redirects already
  // followed. The path decides, and a secure request never goes on in the
  // clear; an empty Location leads nowhere.
  [[nodiscard]] static RedirectVerdict JudgeRedirect(std::wstring_view at, std::wstring_view location,
                                                     std::wstring_view firstPath, int hop);

 private:
  std::uint32_t retries_;
  bool judgeRedirects_;
};

// A failure that may pass by itself: a timeout, a refused or reset connection
// (or one closed before a whole answer), a name that did not resolve, or an
// answer of 408, 429, 500, 502, 503 or 504.
[[nodiscard]] bool IsTransientFailure(const RequestOutcome& outcome) noexcept;

// The wait a Retry-After value asks for: whole seconds or an HTTP date (a date
// already past asks for none). Nothing when the value is neither.
[[nodiscard]] std::optional<std::chrono::seconds> ParseRetryAfter(std::string_view value,
                                                                  std::chrono::system_clock::time_point now);

// The wait before retry number `retry` (1 for the first): 1 s, 2 s, 4 s, ...,
// or what the failed answer's Retry-After asks; never more than a minute.
[[nodiscard]] std::chrono::milliseconds RetryWait(const RequestOutcome& failure, std::uint32_t retry,
                                                  std::chrono::system_clock::time_point now);

// Shared by every fetcher of one crawl: while one of them waits to try a
// request again, and until that retry is answered, none of them sends another.
class SendGate {
 public:
  using Clock = std::chrono::steady_clock;
  // How often a request held back by a retry on its way looks again.
  static constexpr std::chrono::milliseconds kRetryPoll{2};

  // Holds sends back until `until` at least; an earlier time never shortens a hold.
  void HoldUntil(Clock::time_point until) noexcept;
  [[nodiscard]] Clock::time_point HeldUntil() const noexcept;

  // A retry is on its way from its wait until its answer; retries themselves
  // are held back only by the time.
  void RetryStarted() noexcept { ++retrying_; }
  void RetryAnswered() noexcept { --retrying_; }
  // The earliest time a request may be sent, as far as is known now.
  [[nodiscard]] Clock::time_point SendableAt(bool retry) const noexcept;

 private:
  std::atomic<Clock::rep> until_{0};  // the clock's epoch: long past
  std::atomic<int> retrying_{0};
};

// A redirect's Location made absolute against the URL that answered with it.
[[nodiscard]] std::wstring ResolveLocation(std::wstring_view base, std::wstring_view location);
// The path of a URL: after the authority, before any query or fragment ("/" when empty).
[[nodiscard]] std::wstring_view UrlPath(std::wstring_view url);
// Host (with any port written) and path, as a status text shows where a
// redirect led: no scheme, credentials, query or fragment.
[[nodiscard]] std::string UrlHostAndPath(std::string_view url);

}  // namespace tandrel
