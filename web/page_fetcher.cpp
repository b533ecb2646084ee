#include "web/page_fetcher.h"

#include <windows.h>
#include <winhttp.h>

#include <array>
#include <atomic>
#include <chrono>
#include <climits>
#include <deque>
#include <memory>
#include <thread>
#include <vector>
#include <algorithm>

#include "base/text_conversion.h"

namespace tandrel {
namespace {

constexpr std::size_t kReadChunk = 64 * 1024;

std::atomic<std::size_t> g_liveWorkers{0};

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

// One request as the worker makes it.
struct Job {
  std::wstring host;
  std::wstring target;
  std::wstring headers;
  INTERNET_PORT port = 0;
  bool secure = false;
  std::optional<int> timeoutMs;
  std::size_t maxBodyBytes = kMaxBodyBytes;
};

// Host, port, target and scheme of the URL into `job`; the error when it is no URL.
std::optional<DWORD> CrackUrl(const std::wstring& url, Job& job) {
  URL_COMPONENTS parts{};
  parts.dwStructSize = sizeof parts;
  parts.dwSchemeLength = static_cast<DWORD>(-1);
  parts.dwHostNameLength = static_cast<DWORD>(-1);
  parts.dwUrlPathLength = static_cast<DWORD>(-1);
  parts.dwExtraInfoLength = static_cast<DWORD>(-1);
  if (!WinHttpCrackUrl(url.c_str(), static_cast<DWORD>(url.size()), 0, &parts)) return GetLastError();
  job.host.assign(parts.lpszHostName, parts.dwHostNameLength);
  job.target.assign(parts.lpszUrlPath ? parts.lpszUrlPath : L"", parts.dwUrlPathLength);
  if (parts.lpszExtraInfo) job.target.append(parts.lpszExtraInfo, parts.dwExtraInfoLength);
  if (job.target.empty()) job.target = L"/";
  job.port = parts.nPort;
  job.secure = parts.nScheme == INTERNET_SCHEME_HTTPS;
  return std::nullopt;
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

RequestOutcome Perform(HINTERNET session, const Job& job, std::vector<std::uint8_t>& scratch) {
  const InternetHandle connection(WinHttpConnect(session, job.host.c_str(), job.port, 0));
  if (!connection) return WindowsErrorOutcome(GetLastError());
  const InternetHandle request(WinHttpOpenRequest(connection.get(), L"GET", job.target.c_str(), nullptr,
                                                  WINHTTP_NO_REFERER, WINHTTP_DEFAULT_ACCEPT_TYPES,
                                                  job.secure ? WINHTTP_FLAG_SECURE : 0));
  if (!request) return WindowsErrorOutcome(GetLastError());
  // Each request starts clean: nothing an earlier answer set is sent back.
  DWORD noCookies = WINHTTP_DISABLE_COOKIES;
  WinHttpSetOption(request.get(), WINHTTP_OPTION_DISABLE_FEATURE, &noCookies, sizeof noCookies);
  if (const auto t = job.timeoutMs) WinHttpSetTimeouts(request.get(), *t, *t, *t, *t);

  if (!WinHttpSendRequest(request.get(), job.headers.c_str(), static_cast<DWORD>(job.headers.size()),
                          WINHTTP_NO_REQUEST_DATA, 0, 0, 0) ||
      !WinHttpReceiveResponse(request.get(), nullptr)) {
    return WindowsErrorOutcome(GetLastError());
  }
  RequestOutcome outcome;
  if (auto failure = ReadBody(request.get(), job.maxBodyBytes, scratch, outcome.body)) return std::move(*failure);
  outcome.end = RequestEnd::kResponse;
  outcome.status = StatusCode(request.get());
  return outcome;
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

}  // namespace

namespace fetch_detail {

// What the fetcher and its worker thread share. A slim lock and a condition
// variable: the hand-over costs no kernel object per request.
struct Worker {
  SRWLOCK lock = SRWLOCK_INIT;
  CONDITION_VARIABLE changed = CONDITION_VARIABLE_INIT;
  std::deque<Job> jobs;                // handed over, not yet taken; made one after another
  std::deque<RequestOutcome> results;  // of the jobs taken, in their order
  bool left = false;                   // nobody waits any more: end after the request under way

  void Wake() noexcept { WakeAllConditionVariable(&changed); }
  void Sleep(DWORD milliseconds) noexcept { SleepConditionVariableSRW(&changed, &lock, milliseconds, 0); }
};

namespace {

void RunWorker(const std::shared_ptr<Worker>& worker, const std::shared_ptr<const InternetHandle>& session) {
  std::vector<std::uint8_t> scratch;
  for (;;) {
    Job job;
    {
      const ExclusiveLock lock(worker->lock);
      while (worker->jobs.empty() && !worker->left) worker->Sleep(INFINITE);
      if (worker->left) return;
      job = std::move(worker->jobs.front());
      worker->jobs.pop_front();
    }
    RequestOutcome outcome = Perform(session->get(), job, scratch);
    const ExclusiveLock lock(worker->lock);
    if (worker->left) return;
    worker->results.push_back(std::move(outcome));
    worker->Wake();
  }
}

}  // namespace
}  // namespace fetch_detail

std::size_t LiveFetchWorkers() noexcept { return g_liveWorkers.load(); }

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
  bool cancelled = false;                                   // its token rose; under the worker's lock
  std::shared_ptr<fetch_detail::Worker> worker;             // outlives the registration
  std::optional<CancellationToken::Registration> onCancel;  // dropped with the worker's lock free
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

RequestOutcome PageFetcher::Get(std::string_view url, const FetchOptions& options) {
  while (!pending_.empty()) (void)Finish();
  Start(url, options);
  return Finish();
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
  Job job;
  if (const auto error = CrackUrl(GbkToWide(url), job)) {
    p.early = FailedRequest(RequestEnd::kNetworkError, *error);
    return;
  }
  job.headers = GbkToWide(WithDefaultHeaders(options.extraHeaders, url));
  job.timeoutMs = RequestTimeoutMilliseconds(options.timeoutSeconds);
  job.maxBodyBytes = options.maxBodyBytes;
  p.timeoutMs = job.timeoutMs;

  if (!worker_) {
    ++g_liveWorkers;
    try {
      auto worker = std::make_shared<fetch_detail::Worker>();
      std::thread([worker, session = session_] {
        fetch_detail::RunWorker(worker, session);
        --g_liveWorkers;
      }).detach();
      worker_ = std::move(worker);
    } catch (const std::exception&) {
      --g_liveWorkers;
      p.early = FailedRequest(RequestEnd::kNoRequestObject, ERROR_NOT_ENOUGH_MEMORY);
      return;
    }
  }
  p.worker = worker_;
  {
    const ExclusiveLock lock(p.worker->lock);
    p.worker->jobs.push_back(std::move(job));
    p.worker->Wake();
  }
  if (p.token) {
    fetch_detail::Worker* shared = p.worker.get();
    Pending* self = &p;
    p.onCancel.emplace(p.token->OnCancel([shared, self] {
      const ExclusiveLock lock(shared->lock);
      self->cancelled = true;
      shared->Wake();
    }));
  }
}

RequestOutcome PageFetcher::Finish() {
  if (pending_.empty()) return FailedRequest(RequestEnd::kNoRequestObject);
  // Requests are dropped only once the worker's lock is free again.
  std::deque<std::unique_ptr<Pending>> dropped;
  dropped.push_back(std::move(pending_.front()));
  pending_.pop_front();
  const Pending& pending = *dropped.front();
  if (pending.early) return *pending.early;
  fetch_detail::Worker& worker = *pending.worker;
  // The wait starts when the request is asked for: the one before it may have held the worker.
  const Clock::time_point deadline =
      pending.timeoutMs ? Clock::now() + std::chrono::milliseconds(*pending.timeoutMs) : Clock::time_point::max();
  const ExclusiveLock lock(worker.lock);
  for (;;) {
    if (!worker.results.empty()) {
      RequestOutcome outcome = std::move(worker.results.front());
      worker.results.pop_front();
      return outcome;
    }
    std::optional<RequestOutcome> leave;
    DWORD wait = INFINITE;
    if (pending.cancelled || (pending.token && pending.token->IsCancelled())) {
      leave = FailedRequest(RequestEnd::kCancelled);
    } else if (pending.timeoutMs) {
      const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now()).count();
      if (left <= 0) leave = FailedRequest(RequestEnd::kTimedOut, kErrorTimeout);
      wait = static_cast<DWORD>(std::clamp<long long>(left, 0, INFINITE - 1));
    }
    if (leave) {
      // The request under way ends on its own and its worker with it; those
      // started after it are dropped unsent.
      worker.left = true;
      worker.jobs.clear();
      worker_.reset();
      for (auto& later : pending_) dropped.push_back(std::move(later));
      pending_.clear();
      return std::move(*leave);
    }
    worker.Sleep(wait);
  }
}

}  // namespace tandrel
