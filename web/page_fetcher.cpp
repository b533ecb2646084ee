#include "web/page_fetcher.h"

#include <windows.h>
#include <winhttp.h>

#include <array>
#include <chrono>
#include <climits>
#include <deque>
#include <memory>
#include <variant>
#include <vector>
#include <algorithm>

#include "base/mutex.h"
#include "base/no_destructor.h"
#include "base/text_conversion.h"
#include "base/worker_thread.h"

namespace tandrel {
namespace {

constexpr std::size_t kReadChunk = 64 * 1024;

// The announced body length; nothing without one.
std::optional<unsigned long long> ContentLength(HINTERNET request) {
  std::array<wchar_t, 32> text{};
  DWORD size = sizeof text - sizeof(wchar_t);
  if (!WinHttpQueryHeaders(request, WINHTTP_QUERY_CONTENT_LENGTH, WINHTTP_HEADER_NAME_BY_INDEX, text.data(), &size,
                           WINHTTP_NO_HEADER_INDEX)) {
    return std::nullopt;
  }
  return ParseContentLength(std::wstring_view(text.data(), text.size()));
}

int StatusCode(HINTERNET request) {
  DWORD code = 0;
  DWORD size = sizeof code;
  if (!WinHttpQueryHeaders(request, WINHTTP_QUERY_STATUS_CODE | WINHTTP_QUERY_FLAG_NUMBER,
                           WINHTTP_HEADER_NAME_BY_INDEX, &code, &size, WINHTTP_NO_HEADER_INDEX)) {
    return 0;
  }
  return static_cast<int>(code);
}

// Where one request goes.
struct Target {
  std::wstring url;
  std::wstring host;
  std::wstring target;  // path and query
  INTERNET_PORT port = 0;
  bool secure = false;
};

// One request as the worker makes it.
struct Job {
  Target first;
  std::wstring path;  // of the first URL: the only one redirects may lead to when they must keep it
  std::wstring headers;
  std::optional<int> timeoutMs;
  std::size_t maxBodyBytes = kMaxBodyBytes;
  FetchPolicy policy;
  std::uint32_t attempt = 0;       // 0 for the first try; a retry is held back only by the gate's time
  std::shared_ptr<SendGate> gate;  // nothing is sent while it holds
  bool viaProxy = false;

  [[nodiscard]] bool IsRetry() const noexcept { return attempt > 0; }
};

// Host, port, target and scheme of the URL into `target`; the error when it is no URL.
std::optional<DWORD> CrackUrl(const std::wstring& url, Target& target) {
  URL_COMPONENTS parts{};
  parts.dwStructSize = sizeof parts;
  parts.dwSchemeLength = static_cast<DWORD>(-1);
  parts.dwHostNameLength = static_cast<DWORD>(-1);
  parts.dwUrlPathLength = static_cast<DWORD>(-1);
  parts.dwExtraInfoLength = static_cast<DWORD>(-1);
  if (!WinHttpCrackUrl(url.c_str(), static_cast<DWORD>(url.size()), 0, &parts)) return GetLastError();
  target.url = url;
  target.host.assign(parts.lpszHostName, parts.dwHostNameLength);
  target.target.assign(parts.lpszUrlPath ? parts.lpszUrlPath : L"", parts.dwUrlPathLength);
  if (parts.lpszExtraInfo) target.target.append(parts.lpszExtraInfo, parts.dwExtraInfoLength);
  if (target.target.empty()) target.target = L"/";
  target.port = parts.nPort;
  target.secure = parts.nScheme == INTERNET_SCHEME_HTTPS;
  return std::nullopt;
}

// A header's text; empty when the answer has none.
std::wstring HeaderText(HINTERNET request, DWORD which) {
  DWORD size = 0;
  if (WinHttpQueryHeaders(request, which, WINHTTP_HEADER_NAME_BY_INDEX, WINHTTP_NO_OUTPUT_BUFFER, &size,
                          WINHTTP_NO_HEADER_INDEX) ||
      GetLastError() != ERROR_INSUFFICIENT_BUFFER || size == 0) {
    return {};
  }
  std::wstring text(size / sizeof(wchar_t) + 1, L'\0');
  if (!WinHttpQueryHeaders(request, which, WINHTTP_HEADER_NAME_BY_INDEX, text.data(), &size,
                           WINHTTP_NO_HEADER_INDEX)) {
    return {};
  }
  text.resize(size / sizeof(wchar_t));
  return text;
}

bool IsRedirectStatus(int status) {
  return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

// The whole body, unless it grows past the cap. `scratch` is the worker's, reused.
std::optional<RequestOutcome> ReadBody(HINTERNET request, std::size_t maxBodyBytes, std::vector<std::uint8_t>& scratch,
                                       ByteArray& body) {
  if (const auto length = ContentLength(request)) {
    if (*length > maxBodyBytes) return FailedRequest(RequestEnd::kBodyTooLarge);
    body.reserve(static_cast<std::size_t>(*length));
  }
  scratch.resize(kReadChunk);
  for (;;) {
    DWORD got = 0;
    if (!WinHttpReadData(request, scratch.data(), static_cast<DWORD>(scratch.size()), &got)) {
      body.clear();
      return WindowsErrorOutcome(GetLastError());
    }
    if (got == 0) return std::nullopt;
    if (got > maxBodyBytes - body.size()) {
      body.clear();
      return FailedRequest(RequestEnd::kBodyTooLarge);
    }
    body.insert(body.end(), scratch.data(), scratch.data() + got);
  }
}

// Where a redirect answer leads, as the policy judges it: the next target to
// ask, or the outcome that ends the request.
std::variant<Target, RequestOutcome> Redirect(const Job& job, const Target& at, HINTERNET request, int hop) {
  const RedirectVerdict verdict =
      FetchPolicy::JudgeRedirect(at.url, HeaderText(request, WINHTTP_QUERY_LOCATION), job.path, hop);
  Target next;
  // A Location WinHTTP cannot take is refused as one off the path.
  if (verdict.kind == RedirectVerdict::Kind::kRefuse || CrackUrl(verdict.url, next)) {
    RequestOutcome outcome = FailedRequest(RequestEnd::kRedirected);
    outcome.status = StatusCode(request);
    outcome.location = WideToGbk(verdict.url);
    return outcome;
  }
  if (verdict.kind == RedirectVerdict::Kind::kTooMany) return WindowsErrorOutcome(kErrorRedirectFailed);
  return next;
}

RequestOutcome Perform(HINTERNET session, const Job& job, std::vector<std::uint8_t>& scratch) {
  Target at = job.first;
  for (int hop = 0;; ++hop) {
    const InternetHandle connection(WinHttpConnect(session, at.host.c_str(), at.port, 0));
    if (!connection) return WindowsErrorOutcome(GetLastError());
    const InternetHandle request(WinHttpOpenRequest(connection.get(), L"GET", at.target.c_str(), nullptr,
                                                    WINHTTP_NO_REFERER, WINHTTP_DEFAULT_ACCEPT_TYPES,
                                                    at.secure ? WINHTTP_FLAG_SECURE : 0));
    if (!request) return WindowsErrorOutcome(GetLastError());
    // Each request starts clean: nothing an earlier answer set is sent back.
    // Redirects that must be judged are followed here: WinHTTP's own following
    // cannot tell where it ended up on every system.
    DWORD disabled = WINHTTP_DISABLE_COOKIES | (job.policy.JudgesRedirects() ? WINHTTP_DISABLE_REDIRECTS : 0);
    WinHttpSetOption(request.get(), WINHTTP_OPTION_DISABLE_FEATURE, &disabled, sizeof disabled);
    if (const auto t = job.timeoutMs) WinHttpSetTimeouts(request.get(), *t, *t, *t, *t);

    if (!WinHttpSendRequest(request.get(), job.headers.c_str(), static_cast<DWORD>(job.headers.size()),
                            WINHTTP_NO_REQUEST_DATA, 0, 0, 0) ||
        !WinHttpReceiveResponse(request.get(), nullptr)) {
      return WindowsErrorOutcome(GetLastError());
    }
    if (job.policy.JudgesRedirects() && IsRedirectStatus(StatusCode(request.get()))) {
      auto next = Redirect(job, at, request.get(), hop);
      if (auto* end = std::get_if<RequestOutcome>(&next)) return std::move(*end);
      at = std::move(std::get<Target>(next));
      continue;
    }
    RequestOutcome outcome;
    if (auto failure = ReadBody(request.get(), job.maxBodyBytes, scratch, outcome.body)) return std::move(*failure);
    outcome.end = RequestEnd::kResponse;
    outcome.status = StatusCode(request.get());
    if (outcome.status != 200) outcome.retryAfter = WideToGbk(HeaderText(request.get(), WINHTTP_QUERY_RETRY_AFTER));
    return outcome;
  }
}

using Clock = std::chrono::steady_clock;

// A session that reaches the sites as the setting says. "system" is the
// automatic proxy (proxy script or detection) where WinHTTP offers it and its
// default proxy (netsh winhttp) where it does not, which is direct unless set.
InternetHandle OpenSession(const ProxySetting& proxy) {
  switch (proxy.kind) {
    case ProxyKind::kDirect:
      return InternetHandle(WinHttpOpen(nullptr, WINHTTP_ACCESS_TYPE_NO_PROXY, WINHTTP_NO_PROXY_NAME,
                                        WINHTTP_NO_PROXY_BYPASS, 0));
    case ProxyKind::kNamed: {
      // No bypass list: every host goes through the proxy, loopback included.
      const std::wstring server = GbkToWide(proxy.server);
      return InternetHandle(WinHttpOpen(nullptr, WINHTTP_ACCESS_TYPE_NAMED_PROXY, server.c_str(),
                                        WINHTTP_NO_PROXY_BYPASS, 0));
    }
    case ProxyKind::kSystem: break;
  }
  if (InternetHandle automatic{WinHttpOpen(nullptr, WINHTTP_ACCESS_TYPE_AUTOMATIC_PROXY, WINHTTP_NO_PROXY_NAME,
                                           WINHTTP_NO_PROXY_BYPASS, 0)}) {
    return automatic;
  }
  return InternetHandle(WinHttpOpen(nullptr, WINHTTP_ACCESS_TYPE_DEFAULT_PROXY, WINHTTP_NO_PROXY_NAME,
                                    WINHTTP_NO_PROXY_BYPASS, 0));
}

// The request workers of every fetcher, the left ones included.
WorkerGroup& FetchWorkers() {
  static NoDestructor<WorkerGroup> group;
  return *group;
}

}  // namespace

namespace fetch_detail {

// How a try ended, and whether the policy has it made again.
struct Tried {
  RequestOutcome outcome;
  bool again = false;
};

// What the fetcher and its worker thread share. A slim lock and a condition
// variable: the hand-over costs no kernel object per request. The worker
// thread's token is raised when the fetcher leaves it: it ends after the
// request under way.
struct Worker {
  Mutex lock;
  ConditionVariable changed;
  std::deque<Job> jobs TANDREL_GUARDED_BY(lock);                // handed over, not yet taken; made one after another
  std::deque<Tried> results TANDREL_GUARDED_BY(lock);  // of the jobs taken, in the order they were taken
  bool held TANDREL_GUARDED_BY(lock) = false;  // the last result is to be tried again: send nothing until told
};

namespace {

void RunWorker(Worker& worker, const InternetHandle& session, const CancellationToken& left) {
  std::vector<std::uint8_t> scratch;
  for (;;) {
    Job job;
    {
      MutexLock lock(worker.lock);
      while ((worker.jobs.empty() || worker.held) && !left.IsCancelled()) worker.changed.Wait(lock);
      if (left.IsCancelled()) return;
      job = std::move(worker.jobs.front());
      worker.jobs.pop_front();
      // A retry elsewhere in the crawl holds this request back too.
      while (job.gate && !left.IsCancelled() && worker.changed.WaitUntil(lock, job.gate->SendableAt(job.IsRetry()))) {
      }
      if (left.IsCancelled()) return;
    }
    Tried tried{Perform(session.get(), job, scratch)};
    tried.outcome.viaProxy = job.viaProxy;
    tried.again = job.policy.TryAgain(tried.outcome, job.attempt);
    MutexLock lock(worker.lock);
    if (left.IsCancelled()) return;
    worker.held = tried.again;
    worker.results.push_back(std::move(tried));
    worker.changed.WakeAll();
  }
}

}  // namespace
}  // namespace fetch_detail

std::size_t LiveFetchWorkers() { return FetchWorkers().Live(); }

bool WaitForFetchWorkers(std::chrono::milliseconds limit) { return FetchWorkers().WaitAll(limit); }

PageFetcher::PageFetcher() noexcept : PageFetcher(ProxySetting{}) {}

PageFetcher::PageFetcher(const ProxySetting& proxy) noexcept : viaProxy_(proxy.kind == ProxyKind::kNamed) {
  InternetHandle session;
  try {
    session = OpenSession(proxy);
  } catch (const std::bad_alloc&) {
    sessionError_ = ERROR_NOT_ENOUGH_MEMORY;
    return;
  }
  if (!session) {
    sessionError_ = GetLastError();
    return;
  }
  try {
    session_ = std::make_shared<const InternetHandle>(std::move(session));
  } catch (const std::bad_alloc&) {
    sessionError_ = ERROR_NOT_ENOUGH_MEMORY;
  }
}

// A request handed over and not yet finished.
struct PageFetcher::Pending {
  std::optional<RequestOutcome> early;  // how it ended before it reached the worker
  const CancellationToken* token = nullptr;
  std::optional<int> timeoutMs;
  Job job;                                                  // kept for its retries
  std::function<std::chrono::milliseconds(std::chrono::milliseconds)> pace;
  Clock::time_point holdUntil{};                            // its own retry's wait
  bool cancelled = false;                                   // its token rose; under the worker's lock
  std::shared_ptr<fetch_detail::Worker> worker;             // outlives the registration
  std::optional<CancellationToken::Registration> onCancel;  // dropped with the worker's lock free

  [[nodiscard]] bool Cancelled() const noexcept { return cancelled || (token && token->IsCancelled()); }
  // Until when the request is held back by a retry, its own or another's.
  [[nodiscard]] Clock::time_point HoldEnd() const noexcept {
    return job.gate ? std::max(holdUntil, job.gate->SendableAt(job.IsRetry())) : holdUntil;
  }
};

PageFetcher::~PageFetcher() {
  LeaveWorker();
  pending_.clear();
}

void PageFetcher::LeaveWorker() noexcept {
  if (!worker_) return;
  thread_.Cancel();  // an idle worker ends at once, a busy one after its request
  {
    // Taken after the token rose, so the worker cannot miss the wake-up.
    MutexLock lock(worker_->lock);
    worker_->jobs.clear();
  }
  worker_->changed.WakeAll();
  thread_.Detach();
  worker_.reset();
}

std::size_t PageFetcher::Started() const noexcept { return pending_.size(); }

RequestOutcome PageFetcher::Get(std::string_view url, const FetchOptions& options, const RetryReport& report) {
  while (!pending_.empty()) (void)Finish();
  Start(url, options);
  return Finish(report);
}

void PageFetcher::Start(std::string_view url, const FetchOptions& options) {
  Pending& p = *pending_.emplace_back(std::make_unique<Pending>());
  p.token = options.cancel;
  if (p.token && p.token->IsCancelled()) {
    p.early = FailedRequest(RequestEnd::kCancelled);
    return;
  }
  if (!session_) {
    p.early = FailedRequest(RequestEnd::kNoRequestObject, sessionError_);
    return;
  }
  Job& job = p.job;
  if (const auto error = CrackUrl(GbkToWide(url), job.first)) {
    p.early = FailedRequest(RequestEnd::kNetworkError, *error);
    return;
  }
  job.path = UrlPath(job.first.url);
  job.headers = GbkToWide(WithDefaultHeaders(options.extraHeaders, url));
  job.timeoutMs = RequestTimeoutMilliseconds(options.timeoutSeconds);
  job.maxBodyBytes = options.maxBodyBytes;
  job.policy = FetchPolicy(options.retry.retries, options.redirectsKeepPath);
  job.gate = options.retry.gate;
  job.viaProxy = viaProxy_;
  p.pace = options.retry.pace;
  p.timeoutMs = job.timeoutMs;
  if (const DWORD error = Send(p, true); error != ERROR_SUCCESS) p.early = FailedRequest(RequestEnd::kNoRequestObject, error);
}

DWORD PageFetcher::Send(Pending& p, bool first) {
  if (!worker_) {
    try {
      auto worker = std::make_shared<fetch_detail::Worker>();
      WorkerThread thread(FetchWorkers(), [worker, session = session_](const CancellationToken& left) {
        fetch_detail::RunWorker(*worker, *session, left);
      });
      if (!thread.Started()) return thread.StartError();
      thread_ = std::move(thread);
      worker_ = std::move(worker);
    } catch (const std::bad_alloc&) {
      return ERROR_NOT_ENOUGH_MEMORY;
    }
  }
  if (p.worker != worker_) {
    p.onCancel.reset();  // it wakes the worker it was made for
    p.worker = worker_;
  }
  {
    fetch_detail::Worker& worker = *p.worker;
    MutexLock lock(worker.lock);
    if (first) {
      // Kept for a retry, and for its gate while the request waits; else moved.
      worker.jobs.push_back(p.job.policy.Retries() > 0 || p.job.gate ? Job(p.job) : std::move(p.job));
    } else {
      worker.jobs.push_front(p.job);  // before everything held back behind it
      worker.held = false;
    }
    worker.changed.WakeAll();
  }
  if (p.token && !p.onCancel) {
    fetch_detail::Worker* shared = p.worker.get();
    Pending* self = &p;
    p.onCancel.emplace(p.token->OnCancel([shared, self] {
      MutexLock lock(shared->lock);
      self->cancelled = true;
      shared->changed.WakeAll();
    }));
  }
  return ERROR_SUCCESS;
}

void PageFetcher::Leave(std::deque<std::unique_ptr<Pending>>& dropped) {
  // The request under way ends on its own and its worker with it; those
  // started after it are dropped unsent.
  LeaveWorker();
  for (auto& later : pending_) dropped.push_back(std::move(later));
  pending_.clear();
}

fetch_detail::Tried PageFetcher::Await(Pending& pending, std::deque<std::unique_ptr<Pending>>& dropped) {
  fetch_detail::Worker& worker = *pending.worker;
  // The wait starts when the request is asked for: the one before it may have held the worker.
  const Clock::time_point asked = Clock::now();
  std::optional<RequestOutcome> leave;
  {
    MutexLock lock(worker.lock);
    for (;;) {
      if (!worker.results.empty()) {
        fetch_detail::Tried tried = std::move(worker.results.front());
        worker.results.pop_front();
        return tried;
      }
      if (pending.Cancelled()) {
        leave = FailedRequest(RequestEnd::kCancelled);
        break;
      }
      if (!pending.timeoutMs) {
        worker.changed.Wait(lock);
        continue;
      }
      // Time held back by a retry does not count against the request.
      const Clock::time_point deadline =
          std::max(asked, pending.HoldEnd()) + std::chrono::milliseconds(*pending.timeoutMs);
      if (!worker.changed.WaitUntil(lock, deadline)) {
        leave = FailedRequest(RequestEnd::kTimedOut, kErrorTimeout);
        break;
      }
    }
  }
  Leave(dropped);
  // A request left late is judged as one the worker saw time out.
  const bool again = pending.job.policy.TryAgain(*leave, pending.job.attempt);
  return fetch_detail::Tried{std::move(*leave), again};
}

bool PageFetcher::WaitOut(Pending& pending) {
  fetch_detail::Worker& worker = *pending.worker;
  MutexLock lock(worker.lock);
  while (!pending.Cancelled()) {
    if (!worker.changed.WaitUntil(lock, pending.HoldEnd())) return true;
  }
  return false;
}

RequestOutcome PageFetcher::Finish(const RetryReport& report) {
  if (pending_.empty()) return FailedRequest(RequestEnd::kNoRequestObject);
  // Requests are dropped only once the worker's lock is free again.
  std::deque<std::unique_ptr<Pending>> dropped;
  dropped.push_back(std::move(pending_.front()));
  pending_.pop_front();
  Pending& pending = *dropped.front();
  if (pending.early) return *pending.early;
  // Counts this request's retry on the gate from its wait to its answer.
  struct RetryOnItsWay {
    SendGate* gate = nullptr;
    void Start() noexcept {
      if (gate) gate->RetryStarted();
    }
    void Answered() noexcept {
      if (gate) gate->RetryAnswered();
      gate = nullptr;
    }
    ~RetryOnItsWay() { Answered(); }
  } onItsWay;
  for (;;) {
    fetch_detail::Tried tried = Await(pending, dropped);
    onItsWay.Answered();
    if (!tried.again) return std::move(tried.outcome);
    if (pending.Cancelled()) {
      Leave(dropped);
      return FailedRequest(RequestEnd::kCancelled);
    }
    RequestOutcome& outcome = tried.outcome;
    const std::uint32_t retry = ++pending.job.attempt;
    const std::chrono::milliseconds asked =
        pending.job.policy.WaitBefore(outcome, retry, std::chrono::system_clock::now());
    pending.holdUntil = Clock::now() + (pending.pace ? pending.pace(asked) : asked);
    if (pending.job.gate) {
      pending.job.gate->HoldUntil(pending.holdUntil);
      onItsWay.gate = pending.job.gate.get();
      onItsWay.Start();
    }
    if (report) {
      outcome.body.clear();
      report(RetryNotice{std::move(outcome), asked, retry});
    }
    if (!WaitOut(pending)) {
      Leave(dropped);
      return FailedRequest(RequestEnd::kCancelled);
    }
    if (const DWORD error = Send(pending, false); error != ERROR_SUCCESS) return FailedRequest(RequestEnd::kNoRequestObject, error);
  }
}

}  // namespace tandrel
