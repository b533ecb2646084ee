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

#include "base/kernel_handle.h"
#include "base/text_conversion.h"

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
  bool redirectsKeepPath = false;
  std::uint32_t triesLeft = 0;     // retries still allowed: a transient failure holds the worker back
  bool retry = false;              // a retry: only the gate's time holds it back
  std::shared_ptr<SendGate> gate;  // nothing is sent while it holds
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

// Where a redirect answer leads: the next target to ask, or the outcome that ends the request.
std::variant<Target, RequestOutcome> Redirect(const Job& job, const Target& at, HINTERNET request, int hop) {
  const std::wstring location = HeaderText(request, WINHTTP_QUERY_LOCATION);
  Target next;
  const std::wstring url = ResolveLocation(at.url, location);
  // The path decides, and a secure request never goes on in the clear.
  if (location.empty() || CrackUrl(url, next) || UrlPath(url) != job.path || (at.secure && !next.secure)) {
    RequestOutcome outcome = FailedRequest(RequestEnd::kRedirected);
    outcome.status = StatusCode(request);
    outcome.location = WideToGbk(url);
    return outcome;
  }
  if (hop >= kMaxRedirects) return WindowsErrorOutcome(kErrorRedirectFailed);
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
    DWORD disabled = WINHTTP_DISABLE_COOKIES | (job.redirectsKeepPath ? WINHTTP_DISABLE_REDIRECTS : 0);
    WinHttpSetOption(request.get(), WINHTTP_OPTION_DISABLE_FEATURE, &disabled, sizeof disabled);
    if (const auto t = job.timeoutMs) WinHttpSetTimeouts(request.get(), *t, *t, *t, *t);

    if (!WinHttpSendRequest(request.get(), job.headers.c_str(), static_cast<DWORD>(job.headers.size()),
                            WINHTTP_NO_REQUEST_DATA, 0, 0, 0) ||
        !WinHttpReceiveResponse(request.get(), nullptr)) {
      return WindowsErrorOutcome(GetLastError());
    }
    if (job.redirectsKeepPath && IsRedirectStatus(StatusCode(request.get()))) {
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

class ExclusiveLock {
 public:
  explicit ExclusiveLock(SRWLOCK& lock) noexcept : lock_(lock) { AcquireSRWLockExclusive(&lock_); }
  ~ExclusiveLock() { ReleaseSRWLockExclusive(&lock_); }
  ExclusiveLock(const ExclusiveLock&) = delete;
  ExclusiveLock& operator=(const ExclusiveLock&) = delete;

 private:
  SRWLOCK& lock_;
};

// The worker threads of every fetcher, kept by handle until they have ended,
// so that a process can wait for them before it exits. Never destroyed: a
// left worker may still be winding down at process exit.
struct WorkerThreads {
  SRWLOCK lock = SRWLOCK_INIT;
  std::vector<std::shared_ptr<const KernelHandle>> threads;
};

WorkerThreads& AllWorkerThreads() {
  static auto* threads = new WorkerThreads;
  return *threads;
}

// The threads not yet ended; the ended ones are forgotten.
std::vector<std::shared_ptr<const KernelHandle>> LiveWorkerThreads() {
  WorkerThreads& all = AllWorkerThreads();
  const ExclusiveLock lock(all.lock);
  std::erase_if(all.threads, [](const auto& thread) { return WaitForSingleObject(thread->get(), 0) == WAIT_OBJECT_0; });
  return all.threads;
}

}  // namespace

namespace fetch_detail {

// What the fetcher and its worker thread share. A slim lock and a condition
// variable: the hand-over costs no kernel object per request.
struct Worker {
  SRWLOCK lock = SRWLOCK_INIT;
  CONDITION_VARIABLE changed = CONDITION_VARIABLE_INIT;
  std::deque<Job> jobs;                // handed over, not yet taken; made one after another
  std::deque<RequestOutcome> results;  // of the jobs taken, in the order they were taken
  bool left = false;                   // nobody waits any more: end after the request under way
  bool held = false;                   // the last result may be tried again: send nothing until told

  void Wake() noexcept { WakeAllConditionVariable(&changed); }
  void Sleep(DWORD milliseconds) noexcept { SleepConditionVariableSRW(&changed, &lock, milliseconds, 0); }
  // Sleeps at most until `until`; false once it has come.
  bool SleepUntil(Clock::time_point until) noexcept {
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(until - Clock::now()).count();
    if (left <= 0) return false;
    Sleep(static_cast<DWORD>(std::min<long long>(left, INFINITE - 1)));
    return true;
  }
};

namespace {

void RunWorker(const std::shared_ptr<Worker>& worker, const std::shared_ptr<const InternetHandle>& session) {
  std::vector<std::uint8_t> scratch;
  for (;;) {
    Job job;
    {
      const ExclusiveLock lock(worker->lock);
      while ((worker->jobs.empty() || worker->held) && !worker->left) worker->Sleep(INFINITE);
      if (worker->left) return;
      job = std::move(worker->jobs.front());
      worker->jobs.pop_front();
      // A retry elsewhere in the crawl holds this request back too.
      while (job.gate && !worker->left && worker->SleepUntil(job.gate->SendableAt(job.retry))) {
      }
      if (worker->left) return;
    }
    RequestOutcome outcome = Perform(session->get(), job, scratch);
    const bool mayRetry = job.triesLeft > 0 && IsTransientFailure(outcome);
    const ExclusiveLock lock(worker->lock);
    if (worker->left) return;
    worker->results.push_back(std::move(outcome));
    worker->held = mayRetry;
    worker->Wake();
  }
}

}  // namespace
}  // namespace fetch_detail

namespace {

struct WorkerStart {
  std::shared_ptr<fetch_detail::Worker> worker;
  std::shared_ptr<const InternetHandle> session;
};

DWORD WINAPI WorkerMain(void* parameter) {
  const std::unique_ptr<WorkerStart> start(static_cast<WorkerStart*>(parameter));
  fetch_detail::RunWorker(start->worker, start->session);
  return 0;
}

// A new worker thread serving `worker`, registered until it has ended; false when none could be made.
bool StartWorkerThread(const std::shared_ptr<fetch_detail::Worker>& worker,
                       const std::shared_ptr<const InternetHandle>& session) {
  auto start = std::make_unique<WorkerStart>(WorkerStart{worker, session});
  auto thread = std::make_shared<KernelHandle>();
  WorkerThreads& all = AllWorkerThreads();
  const ExclusiveLock lock(all.lock);
  all.threads.reserve(all.threads.size() + 1);  // nothing can fail once the thread runs
  *thread = KernelHandle(CreateThread(nullptr, 0, &WorkerMain, start.get(), 0, nullptr));
  if (!*thread) return false;
  start.release();  // the thread's own now
  all.threads.push_back(std::move(thread));
  return true;
}

}  // namespace

std::size_t LiveFetchWorkers() { return LiveWorkerThreads().size(); }

bool WaitForFetchWorkers(std::chrono::milliseconds limit) {
  const Clock::time_point deadline = Clock::now() + limit;
  for (const std::shared_ptr<const KernelHandle>& thread : LiveWorkerThreads()) {
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now()).count();
    const auto wait = static_cast<DWORD>(std::clamp<long long>(left, 0, INFINITE - 1));
    if (WaitForSingleObject(thread->get(), wait) != WAIT_OBJECT_0) return false;
  }
  return true;
}

PageFetcher::PageFetcher() noexcept {
  InternetHandle session(WinHttpOpen(nullptr, WINHTTP_ACCESS_TYPE_DEFAULT_PROXY, WINHTTP_NO_PROXY_NAME,
                                     WINHTTP_NO_PROXY_BYPASS, 0));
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
    return job.gate ? std::max(holdUntil, job.gate->SendableAt(job.retry)) : holdUntil;
  }
};

PageFetcher::~PageFetcher() {
  LeaveWorker();
  pending_.clear();
}

void PageFetcher::LeaveWorker() noexcept {
  if (!worker_) return;
  {
    const ExclusiveLock lock(worker_->lock);
    worker_->left = true;  // an idle worker ends at once, a busy one after its request
    worker_->jobs.clear();
    worker_->Wake();
  }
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
  job.redirectsKeepPath = options.redirectsKeepPath;
  job.triesLeft = std::min(options.retry.retries, kMaxRetries);
  job.gate = options.retry.gate;
  p.pace = options.retry.pace;
  p.timeoutMs = job.timeoutMs;
  if (const DWORD error = Send(p, true); error != ERROR_SUCCESS) p.early = FailedRequest(RequestEnd::kNoRequestObject, error);
}

DWORD PageFetcher::Send(Pending& p, bool first) {
  if (!worker_) {
    try {
      auto worker = std::make_shared<fetch_detail::Worker>();
      if (!StartWorkerThread(worker, session_)) return GetLastError();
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
    const ExclusiveLock lock(p.worker->lock);
    if (first) {
      // Moved unless a retry needs it again.
      p.worker->jobs.push_back(p.job.triesLeft > 0 ? Job(p.job) : std::move(p.job));
    } else {
      p.worker->jobs.push_front(p.job);  // before everything held back behind it
      p.worker->held = false;
    }
    p.worker->Wake();
  }
  if (p.token && !p.onCancel) {
    fetch_detail::Worker* shared = p.worker.get();
    Pending* self = &p;
    p.onCancel.emplace(p.token->OnCancel([shared, self] {
      const ExclusiveLock lock(shared->lock);
      self->cancelled = true;
      shared->Wake();
    }));
  }
  return ERROR_SUCCESS;
}

void PageFetcher::Leave(std::deque<std::unique_ptr<Pending>>& dropped) {
  // The request under way ends on its own and its worker with it; those
  // started after it are dropped unsent.
  if (worker_) {
    const ExclusiveLock lock(worker_->lock);
    worker_->left = true;
    worker_->jobs.clear();
    worker_->Wake();
  }
  worker_.reset();
  for (auto& later : pending_) dropped.push_back(std::move(later));
  pending_.clear();
}

RequestOutcome PageFetcher::Await(Pending& pending, std::deque<std::unique_ptr<Pending>>& dropped) {
  fetch_detail::Worker& worker = *pending.worker;
  // The wait starts when the request is asked for: the one before it may have held the worker.
  const Clock::time_point asked = Clock::now();
  std::optional<RequestOutcome> leave;
  {
    const ExclusiveLock lock(worker.lock);
    for (;;) {
      if (!worker.results.empty()) {
        RequestOutcome outcome = std::move(worker.results.front());
        worker.results.pop_front();
        return outcome;
      }
      if (pending.Cancelled()) {
        leave = FailedRequest(RequestEnd::kCancelled);
        break;
      }
      if (!pending.timeoutMs) {
        worker.Sleep(INFINITE);
        continue;
      }
      // Time held back by a retry does not count against the request.
      const Clock::time_point deadline =
          std::max(asked, pending.HoldEnd()) + std::chrono::milliseconds(*pending.timeoutMs);
      if (!worker.SleepUntil(deadline)) {
        leave = FailedRequest(RequestEnd::kTimedOut, kErrorTimeout);
        break;
      }
    }
  }
  Leave(dropped);
  return std::move(*leave);
}

bool PageFetcher::WaitOut(Pending& pending) {
  fetch_detail::Worker& worker = *pending.worker;
  const ExclusiveLock lock(worker.lock);
  while (!pending.Cancelled()) {
    if (!worker.SleepUntil(pending.HoldEnd())) return true;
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
  for (std::uint32_t retry = 1;; ++retry) {
    RequestOutcome outcome = Await(pending, dropped);
    onItsWay.Answered();
    if (pending.job.triesLeft == 0 || !IsTransientFailure(outcome)) return outcome;
    if (pending.Cancelled()) {
      Leave(dropped);
      return FailedRequest(RequestEnd::kCancelled);
    }
    const std::chrono::milliseconds asked = RetryWait(outcome, retry, std::chrono::system_clock::now());
    pending.job.retry = true;  // held back by the time alone, not by its own being on its way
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
    --pending.job.triesLeft;
    if (const DWORD error = Send(pending, false); error != ERROR_SUCCESS) return FailedRequest(RequestEnd::kNoRequestObject, error);
  }
}

}  // namespace tandrel
