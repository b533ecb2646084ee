// GETs through the flat WinHTTP API, for the harvest's result pages. The
// request object behind SendWebRequest costs a thread and a session per
// request under some systems; here one session and one worker thread serve
// every request of a fetcher, and each request still starts clean: cookies
// are neither kept nor sent, and the header lines are those SendWebRequest
// would send.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "base/cancellation.h"
#include "base/worker_thread.h"
#include "web/fetch_policy.h"
#include "web/internet_handle.h"
#include "web/proxy_setting.h"
#include "web/web_request.h"

namespace tandrel {

// Another try of a request that failed transiently (IsTransientFailure), after the wait RetryWait asks.
struct RetryOptions {
  std::uint32_t retries = 0;  // tries after the first, 0 to kMaxRetries; 0: none
  // Shared by the fetchers of one crawl, so that a wait holds all of them back;
  // without one only this fetcher holds back.
  std::shared_ptr<SendGate> gate;
  // How long a wait really lasts for the time asked; empty: as asked. Tests shorten it.
  std::function<std::chrono::milliseconds(std::chrono::milliseconds asked)> pace;
};

// A failed try about to be made again.
struct RetryNotice {
  RequestOutcome failure;           // how the try ended, without its body
  std::chrono::milliseconds wait{};  // as asked, before any pace
  std::uint32_t retry = 0;          // 1 for the first retry
};
using RetryReport = std::function<void(const RetryNotice&)>;

struct FetchOptions {
  std::string extraHeaders;  // completed with the default lines, as WithDefaultHeaders does
  // As WebRequestOptions::timeoutSeconds: -1 keeps the system's own timeouts;
  // otherwise the limit also bounds the whole wait (header and body).
  std::optional<int> timeoutSeconds;
  // Raised from another thread: the request is cancelled within milliseconds.
  const CancellationToken* cancel = nullptr;
  std::size_t maxBodyBytes = kMaxBodyBytes;
  // Redirects are followed (false, the default) or only while they keep the
  // request's path and scheme security; any other ends as kRedirected.
  bool redirectsKeepPath = false;
  RetryOptions retry;
};

namespace fetch_detail {
struct Worker;
struct Tried;
}

// Used by one thread at a time. The requests are made on a worker thread, so
// that the caller can leave a request that is cancelled or late at once; the
// worker it leaves ends when that request does (its timeout bounds it), and
// the next request gets a new worker.
class PageFetcher {
 public:
  // Through the system's proxy (ProxyKind::kSystem).
  PageFetcher() noexcept;
  explicit PageFetcher(const ProxySetting& proxy) noexcept;
  ~PageFetcher();
  PageFetcher(const PageFetcher&) = delete;
  PageFetcher& operator=(const PageFetcher&) = delete;

  // One GET and how it ended (kNoRequestObject when no session or worker could be had).
  // `report` hears of every retry before its wait, on this thread.
  [[nodiscard]] RequestOutcome Get(std::string_view url, const FetchOptions& options = {},
                                   const RetryReport& report = {});

  // Get in two halves, so that the caller can work while requests travel:
  // Start hands a request over and returns at once; the worker makes the
  // started requests one after another, each as soon as the one before has
  // ended. Finish waits for the oldest started one. When that one is left
  // (cancelled or late), the ones started after it are dropped unsent.
  // A request to be tried again holds back the ones started after it: Finish
  // makes the retries, telling `report` of each before its wait.
  void Start(std::string_view url, const FetchOptions& options = {});
  [[nodiscard]] RequestOutcome Finish(const RetryReport& report = {});
  // Requests started and not yet finished.
  [[nodiscard]] std::size_t Started() const noexcept;

 private:
  struct Pending;
  void LeaveWorker() noexcept;
  // Hands the pending request's job to the worker (a new one when none is
  // there): ERROR_SUCCESS, or why no worker could take the request.
  DWORD Send(Pending& pending, bool first);
  // The answer of the pending request, or how it was left, and whether the
  // policy has it tried again.
  fetch_detail::Tried Await(Pending& pending, std::deque<std::unique_ptr<Pending>>& dropped);
  // Waits out a retry's hold; false when the request is cancelled meanwhile.
  bool WaitOut(Pending& pending);
  // Leaves the worker to end with the request under way; the requests started
  // later go to `dropped` unsent.
  void Leave(std::deque<std::unique_ptr<Pending>>& dropped);

  std::shared_ptr<const InternetHandle> session_;
  unsigned long sessionError_ = 0;
  bool viaProxy_ = false;  // every request goes to a named proxy
  std::shared_ptr<fetch_detail::Worker> worker_;
  WorkerThread thread_;  // serves worker_; its token is raised when the fetcher leaves it
  std::deque<std::unique_ptr<Pending>> pending_;
};

// Worker threads of every fetcher that have not yet ended, the left ones included.
[[nodiscard]] std::size_t LiveFetchWorkers();
// Waits until every worker thread of every fetcher has ended (a left one ends
// with its request); false when some still runs after `limit`.
bool WaitForFetchWorkers(std::chrono::milliseconds limit);

}  // namespace tandrel
