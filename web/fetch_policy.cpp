/*
 * Decides how HTTP search requests are retried and redirected. IsTransientFailure sorts a failed
 * outcome into retryable or not, FetchPolicy::TryAgain adds the retry budget, and RetryWait takes
 * the wait from a Retry-After value (delta seconds or an HTTP date) or else from a capped doubling
 * backoff. SendGate keeps one atomic time before which sends are held, shared by every caller.
 * JudgeRedirect follows a Location only when it resolves to the first request's path and does not
 * leave https.
 */
#include "web/fetch_policy.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cwctype>
#include <vector>

#include "web/winhttp_errors.h"

namespace tandrel {
namespace {

// Accepts one to twelve ASCII digits and nothing else, so a sign, a space or an empty text gives
// nullopt, and the value stays below 10^12 without overflow.
std::optional<long long> Digits(std::string_view text) {
  if (text.empty() || text.size() > 12) return std::nullopt;
  long long value = 0;
  for (const char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + (c - '0');
  }
  return value;
}

// Days since 1970-01-01 of a proleptic Gregorian date.
long long DaysFromCivil(long long year, unsigned month, unsigned day) {
  // January and February count as months 11 and 12 of the year before, so a leap day ends the
  // shifted year. For 1970-01-01 the year becomes 1969: era 4, yoe 369, doy 306, doe 135080, and
  // 4*146097 + 135080 - 719468 gives 0.
  year -= month <= 2;
  const long long era = (year >= 0 ? year : year - 399) / 400;
  const auto yoe = static_cast<unsigned>(year - era * 400);
  const unsigned doy = (153 * (month > 2 ? month - 3 : month + 9) + 2) / 5 + day - 1;
  const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + static_cast<long long>(doe) - 719468;
}

// Seconds since 1970 of an HTTP date in any of its three forms ("Sun, 06 Nov
// 1994 08:49:37 GMT", "Sunday, 06-Nov-94 08:49:37 GMT", "Sun Nov  6 08:49:37
// 1994"): in each the first number is the day and the second the year.
std::optional<long long> ParseHttpDate(std::string_view text) {
  static constexpr std::array<std::string_view, 12> kMonths = {"jan", "feb", "mar", "apr", "may", "jun",
                                                               "jul", "aug", "sep", "oct", "nov", "dec"};
  std::vector<std::string_view> tokens;
  std::size_t start = 0;
  // Splits on space, comma and hyphen; runs of separators, such as the double space before a
  // one-digit day in the third form, give no empty tokens.
  for (std::size_t i = 0; i <= text.size(); ++i) {
    if (i == text.size() || text[i] == ' ' || text[i] == ',' || text[i] == '-') {
      if (i > start) tokens.push_back(text.substr(start, i - start));
      start = i + 1;
    }
  }
  std::optional<unsigned> month;
  std::optional<long long> seconds;
  std::vector<long long> numbers;
  for (const std::string_view token : tokens) {
    // Any token holding a colon must be exactly HH:MM:SS, or the whole date fails; 60 seconds is
    // let through.
    if (token.find(':') != std::string_view::npos) {
      if (token.size() != 8 || token[2] != ':' || token[5] != ':') return std::nullopt;
      const auto h = Digits(token.substr(0, 2)), m = Digits(token.substr(3, 2)), s = Digits(token.substr(6, 2));
      if (!h || !m || !s || *h > 23 || *m > 59 || *s > 60) return std::nullopt;
      seconds = *h * 3600 + *m * 60 + *s;
    } else if (const auto number = Digits(token)) {
      numbers.push_back(*number);
    } else if (token.size() == 3) {
      std::string lower(token);
      for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
      for (std::size_t m = 0; m < kMonths.size(); ++m) {
        if (lower == kMonths[m]) month = static_cast<unsigned>(m + 1);
      }
    }
  }
  // A date needs a month, a time and exactly two numbers, the first of them between 1 and 31.
  if (!month || !seconds || numbers.size() != 2 || numbers[0] < 1 || numbers[0] > 31) return std::nullopt;
  long long year = numbers[1];
  // Two-digit years pivot at 70: 94 gives 1994 and 05 gives 2005.
  if (year < 100) year += year < 70 ? 2000 : 1900;
  return DaysFromCivil(year, *month, static_cast<unsigned>(numbers[0])) * 86400 + *seconds;
}

}  // namespace

// Timeouts are always retried. Network errors are retried only for the listed codes, and responses
// only for 408, 429, 500, 502, 503 and 504.
bool IsTransientFailure(const RequestOutcome& outcome) noexcept {
  switch (outcome.end) {
    case RequestEnd::kTimedOut: return true;
    case RequestEnd::kNetworkError:
      switch (outcome.errorCode) {
        // A garbled answer is retried too: a search is a GET and retries are
        // few, so another try costs little.
        case kErrorTimeout: case kErrorNameNotResolved: case kErrorCannotConnect: case kErrorConnectionError:
        case kErrorInvalidServerResponse:
        case kSocketAborted: case kSocketReset: case kSocketTimedOut: case kSocketRefused: return true;
        default: return false;
      }
    case RequestEnd::kResponse:
      switch (outcome.status) {
        case 408: case 429: case 500: case 502: case 503: case 504: return true;
        default: return false;
      }
    default: return false;
  }
}

bool FetchPolicy::TryAgain(const RequestOutcome& outcome, std::uint32_t attempt) const noexcept {
  // With retries_ at 0 nothing is ever retried.
  return attempt < retries_ && IsTransientFailure(outcome);
}

std::chrono::milliseconds FetchPolicy::WaitBefore(const RequestOutcome& failure, std::uint32_t retry,
                                                  std::chrono::system_clock::time_point now) const {
  return RetryWait(failure, retry, now);
}

std::optional<std::chrono::seconds> ParseRetryAfter(std::string_view value, std::chrono::system_clock::time_point now) {
  while (!value.empty() && (value.front() == ' ' || value.front() == '\t')) value.remove_prefix(1);
  while (!value.empty() && (value.back() == ' ' || value.back() == '\t')) value.remove_suffix(1);
  if (const auto seconds = Digits(value)) return std::chrono::seconds(*seconds);
  const auto date = ParseHttpDate(value);
  if (!date) return std::nullopt;
  const long long nowSeconds =
      std::chrono::duration_cast<std::chrono::seconds>(now.time_since_epoch()).count();
  return std::chrono::seconds(std::max(0LL, *date - nowSeconds));
}

std::chrono::milliseconds RetryWait(const RequestOutcome& failure, std::uint32_t retry,
                                    std::chrono::system_clock::time_point now) {
  if (!failure.retryAfter.empty()) {
    if (const auto asked = ParseRetryAfter(failure.retryAfter, now)) {
      // The server's wait is used but capped at kMaxRetryWait; a value that parses as neither form
      // falls through to the backoff.
      return std::min<std::chrono::milliseconds>(*asked, kMaxRetryWait);
    }
  }
  // Retries 0 and 1 wait kFirstRetryWait, and each later retry doubles it, up to six doublings (64
  // times) and never past kMaxRetryWait. Retry 3, for example, gives two doublings, four times the
  // first wait.
  const std::uint32_t doublings = std::min<std::uint32_t>(retry > 0 ? retry - 1 : 0, 6);
  return std::min(kFirstRetryWait * (1LL << doublings), kMaxRetryWait);
}

// Only ever moves the hold later. A failed compare_exchange_weak reloads `held`, so the loop ends
// once another thread has stored a time at least as late as `wanted`.
void SendGate::HoldUntil(Clock::time_point until) noexcept {
  const Clock::rep wanted = until.time_since_epoch().count();
  Clock::rep held = until_.load();
  while (held < wanted && !until_.compare_exchange_weak(held, wanted)) {
  }
}

SendGate::Clock::time_point SendGate::HeldUntil() const noexcept {
  return Clock::time_point(Clock::duration(until_.load()));
}

// A retry may go as soon as the hold ends. While retrying_ is nonzero, a fresh send is put at
// least kRetryPoll past now as well.
SendGate::Clock::time_point SendGate::SendableAt(bool retry) const noexcept {
  const Clock::time_point until = HeldUntil();
  if (retry || retrying_.load() == 0) return until;
  return std::max(until, Clock::now() + kRetryPoll);
}

namespace {

// Where the authority of a URL ends (its path, query or fragment begins); npos without a scheme.
std::size_t AuthorityEnd(std::wstring_view url, std::size_t& authorityStart) {
  // Sets authorityStart just past "://".
  const std::size_t scheme = url.find(L"://");
  if (scheme == std::wstring_view::npos) return std::wstring_view::npos;
  authorityStart = scheme + 3;
  const std::size_t end = url.find_first_of(L"/?#", authorityStart);
  return end == std::wstring_view::npos ? url.size() : end;
}

}  // namespace

namespace {

bool IsSecureUrl(std::wstring_view url) {
  constexpr std::wstring_view kHttps = L"https://";
  if (url.size() < kHttps.size()) return false;
  for (std::size_t i = 0; i < kHttps.size(); ++i) {
    if (std::towlower(url[i]) != kHttps[i]) return false;
  }
  return true;
}

}  // namespace

RedirectVerdict FetchPolicy::JudgeRedirect(std::wstring_view at, std::wstring_view location,
                                           std::wstring_view firstPath, int hop) {
  // The verdict starts as a refusal carrying the resolved URL. It is refused for an empty
  // Location, for a path other than firstPath (the query may differ, as UrlPath drops it) and for
  // a step from https to another scheme.
  RedirectVerdict verdict{RedirectVerdict::Kind::kRefuse, ResolveLocation(at, location)};
  if (location.empty() || UrlPath(verdict.url) != firstPath || (IsSecureUrl(at) && !IsSecureUrl(verdict.url))) {
    return verdict;
  }
  verdict.kind = hop >= kMaxRedirects ? RedirectVerdict::Kind::kTooMany : RedirectVerdict::Kind::kFollow;
  return verdict;
}

std::wstring ResolveLocation(std::wstring_view base, std::wstring_view location) {
  if (location.find(L"://") != std::wstring_view::npos) return std::wstring(location);
  std::size_t authorityStart = 0;
  const std::size_t authorityEnd = AuthorityEnd(base, authorityStart);
  if (authorityEnd == std::wstring_view::npos) return std::wstring(location);
  if (location.starts_with(L"//")) return std::wstring(base.substr(0, authorityStart - 2)).append(location);
  std::wstring url(base.substr(0, authorityEnd));
  if (location.starts_with(L"/")) return url.append(location);
  // Relative to the base's directory.
  const std::wstring_view path = UrlPath(base);
  const std::size_t slash = path.rfind(L'/');
  url.append(path.substr(0, slash == std::wstring_view::npos ? 0 : slash + 1));
  if (url.size() == authorityEnd) url += L'/';
  return url.append(location);
}

std::wstring_view UrlPath(std::wstring_view url) {
  std::size_t authorityStart = 0;
  const std::size_t start = AuthorityEnd(url, authorityStart);
  // Gives "/" without a scheme, without a path, or when a query or fragment follows the host
  // directly.
  if (start == std::wstring_view::npos || start == url.size() || url[start] != L'/') return L"/";
  const std::size_t end = url.find_first_of(L"?#", start);
  return url.substr(start, end == std::wstring_view::npos ? std::wstring_view::npos : end - start);
}

std::string UrlHostAndPath(std::string_view url) {
  const std::size_t scheme = url.find("://");
  if (scheme != std::string_view::npos) url.remove_prefix(scheme + 3);
  url = url.substr(0, url.find_first_of("?#"));
  const std::size_t pathStart = url.find('/');
  const std::size_t at = url.substr(0, pathStart).rfind('@');
  if (at != std::string_view::npos) url.remove_prefix(at + 1);
  return std::string(url);
}

}  // namespace tandrel
