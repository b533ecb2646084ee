#include "web/web_request.h"

#include <windows.h>

#include <algorithm>
#include <chrono>
#include <climits>
#include <cstring>
#include <deque>
#include <vector>

#include "base/com_ptr.h"
#include "base/mutex.h"
#include "base/no_destructor.h"
#include "base/text_between.h"
#include "base/text_conversion.h"
#include "web/dedupe.h"
#include "web/dispatch.h"

namespace tandrel {

// The request object's published (dual) interface, in its vtable order. Used
// for SetCredentials and for WaitForResponse, whose "succeeded" some
// implementations leave untouched once the response is complete. Declared
// outside the unnamed namespace: the implementation lives in another module,
// and a type local to this unit would let the compiler assume there is none.
struct WinHttpRequestInterface : IDispatch {
  virtual HRESULT STDMETHODCALLTYPE SetProxy(long setting, VARIANT server, VARIANT bypass) = 0;
  virtual HRESULT STDMETHODCALLTYPE SetCredentials(BSTR user, BSTR password, long flags) = 0;
  virtual HRESULT STDMETHODCALLTYPE Open(BSTR method, BSTR url, VARIANT async) = 0;
  virtual HRESULT STDMETHODCALLTYPE SetRequestHeader(BSTR header, BSTR value) = 0;
  virtual HRESULT STDMETHODCALLTYPE GetResponseHeader(BSTR header, BSTR* value) = 0;
  virtual HRESULT STDMETHODCALLTYPE GetAllResponseHeaders(BSTR* headers) = 0;
  virtual HRESULT STDMETHODCALLTYPE Send(VARIANT body) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_Status(long* status) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_StatusText(BSTR* text) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_ResponseText(BSTR* body) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_ResponseBody(VARIANT* body) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_ResponseStream(VARIANT* body) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_Option(long option, VARIANT* value) = 0;
  virtual HRESULT STDMETHODCALLTYPE put_Option(long option, VARIANT value) = 0;
  virtual HRESULT STDMETHODCALLTYPE WaitForResponse(VARIANT timeout, VARIANT_BOOL* succeeded) = 0;
  virtual HRESULT STDMETHODCALLTYPE Abort() = 0;
};

namespace {

constexpr int kDefaultTimeoutSeconds = 15;
constexpr long kProxyNamed = 2;                     // HTTPREQUEST_PROXYSETTING_PROXY
constexpr long kOptionSslErrorIgnoreFlags = 4;      // WinHttpRequestOption_SslErrorIgnoreFlags
constexpr long kOptionEnableRedirects = 6;          // WinHttpRequestOption_EnableRedirects
constexpr long kIgnoreCertificateErrors = 0x3300;   // unknown CA, wrong usage, bad common name, bad date

bool IsBlank(char c) noexcept { return c == ' ' || c == '\t'; }

std::string_view Trim(std::string_view s) noexcept {
  while (!s.empty() && IsBlank(s.front())) s.remove_prefix(1);
  while (!s.empty() && IsBlank(s.back())) s.remove_suffix(1);
  return s;
}

char Lower(char c) noexcept { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// Position of `needle` (ASCII letters in any case) at or after `from`.
std::size_t FindNoCase(std::string_view text, std::string_view needle, std::size_t from = 0) noexcept {
  if (needle.size() > text.size()) return std::string_view::npos;
  for (std::size_t i = from; i + needle.size() <= text.size(); ++i) {
    std::size_t j = 0;
    while (j < needle.size() && Lower(text[i + j]) == Lower(needle[j])) ++j;
    if (j == needle.size()) return i;
  }
  return std::string_view::npos;
}

// Replaces every occurrence of `needle` in any letter case by `replacement`.
std::string ReplaceNoCase(std::string_view text, std::string_view needle, std::string_view replacement) {
  std::string out;
  std::size_t from = 0;
  for (std::size_t at; (at = FindNoCase(text, needle, from)) != std::string_view::npos; from = at + needle.size()) {
    out.append(text.substr(from, at - from));
    out.append(replacement);
  }
  out.append(text.substr(from));
  return out;
}

Variant Text(std::string_view gbk) { return Variant::FromText(GbkToWide(gbk)); }

// A member call whose failure only leaves its result empty.
HRESULT CallMethod(IDispatch* object, const wchar_t* name, std::initializer_list<const Variant*> args,
                   Variant* result = nullptr) noexcept {
  return DispatchInvoke(object, name, DISPATCH_METHOD, args, result);
}

HRESULT WriteOption(IDispatch* object, long index, const Variant& value) noexcept {
  const Variant which = Variant::FromInt(index);
  return DispatchInvoke(object, L"Option", DISPATCH_PROPERTYPUT, {&which, &value}, nullptr);
}

Variant ByteArrayVariant(const ByteArray& bytes) {
  Variant v;
  SAFEARRAY* array = SafeArrayCreateVector(VT_UI1, 0, static_cast<ULONG>(bytes.size()));
  if (!array) return v;
  void* data = nullptr;
  if (SUCCEEDED(SafeArrayAccessData(array, &data))) {
    std::memcpy(data, bytes.data(), bytes.size());
    SafeArrayUnaccessData(array);
  }
  VARIANT* slot = v.put();
  slot->vt = VT_ARRAY | VT_UI1;
  slot->parray = array;  // the variant owns it now
  return v;
}

// The bytes of a byte-array variant; nothing when it holds more than `limit`.
std::optional<ByteArray> BytesOf(const Variant& v, std::size_t limit) {
  ByteArray out;
  const VARIANT* raw = v.get();
  if (raw->vt != (VT_ARRAY | VT_UI1) || !raw->parray) return out;
  SAFEARRAY* array = raw->parray;
  LONG lower = 0, upper = -1;
  if (FAILED(SafeArrayGetLBound(array, 1, &lower)) || FAILED(SafeArrayGetUBound(array, 1, &upper))) return out;
  if (upper < lower) return out;
  const std::size_t size = static_cast<std::size_t>(upper) - static_cast<std::size_t>(lower) + 1;
  if (size > limit) return std::nullopt;
  void* data = nullptr;
  if (FAILED(SafeArrayAccessData(array, &data))) return out;
  const auto* bytes = static_cast<const std::uint8_t*>(data);
  out.assign(bytes, bytes + size);
  SafeArrayUnaccessData(array);
  return out;
}

// A new object for every request: a shared one would send the cookies of
// earlier answers back.
ComPtr<IDispatch> CreateRequestObject() {
  CLSID clsid;
  ComPtr<IDispatch> object;
  if (FAILED(CLSIDFromProgID(L"WinHttp.WinHttpRequest.5.1", &clsid)) ||
      FAILED(CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, IID_IDispatch, object.put_void()))) {
    return {};
  }
  return object;
}

void SendHeaderLines(IDispatch* request, std::string_view headers) {
  auto sendLine = [&](std::string_view line) {
    const Variant name = Text(HeaderName(line));
    const Variant value = Text(HeaderValue(line));
    (void)CallMethod(request, L"SetRequestHeader", {&name, &value});
  };
  if (headers.find("\r\n") == std::string_view::npos) {
    sendLine(headers);
    return;
  }
  std::vector<std::string> lines;
  SplitBySeparator(headers, "\r\n", lines);
  for (const auto& line : lines) {
    if (!line.empty()) sendLine(line);
  }
}

constexpr IID kWinHttpRequestIid = {0x016FE2EC, 0xB2C8, 0x45F8, {0xB2, 0x3B, 0x39, 0xE5, 0x3A, 0x75, 0x39, 0x6B}};

ComPtr<WinHttpRequestInterface> PublishedInterface(IDispatch* request) noexcept {
  ComPtr<WinHttpRequestInterface> typed;
  if (FAILED(request->QueryInterface(kWinHttpRequestIid, typed.put_void()))) typed.reset();
  return typed;
}

// Waits up to `seconds` (0: just looks) for the whole response; a failure
// HRESULT when the request failed.
HRESULT WaitForResponse(IDispatch* request, WinHttpRequestInterface* typed, long seconds, bool& complete) noexcept {
  Variant wait = Variant::FromInt(seconds);
  if (typed) {
    // Starts as "true": an implementation that returns early for a finished
    // response without writing it still reads as finished.
    VARIANT_BOOL succeeded = VARIANT_TRUE;
    const HRESULT hr = typed->WaitForResponse(*wait.get(), &succeeded);
    complete = SUCCEEDED(hr) && succeeded != VARIANT_FALSE;
    return hr;
  }
  Variant done;
  const HRESULT hr = CallMethod(request, L"WaitForResponse", {&wait}, &done);
  complete = SUCCEEDED(hr) && done.Type() == VT_BOOL && done.get()->boolVal != VARIANT_FALSE;
  return hr;
}

void Abort(IDispatch* request, WinHttpRequestInterface* typed) noexcept {
  if (typed) {
    (void)typed->Abort();
  } else {
    (void)CallMethod(request, L"Abort", {});
  }
}

// The announced body length, once the header is in; nothing before that or without one.
std::optional<unsigned long long> ContentLength(WinHttpRequestInterface* typed) {
  if (!typed) return std::nullopt;
  Bstr name(L"Content-Length");
  Bstr value;
  if (FAILED(typed->GetResponseHeader(name.get(), value.put()))) return std::nullopt;
  return ParseContentLength(value.View());
}

// Windows error code carried by a failure HRESULT, or the HRESULT itself.
unsigned long ErrorCode(HRESULT hr) noexcept {
  return HRESULT_FACILITY(hr) == FACILITY_WIN32 ? static_cast<unsigned long>(HRESULT_CODE(hr))
                                                : static_cast<unsigned long>(hr);
}

// Some request objects (Wine's) keep reading an aborted request in the
// background and, when its answer comes, report it to the object's address
// even after the object was released. The heap soon puts the next request
// object there, which then takes that report for its own and fails (12019)
// before its own answer arrives: a Start right after a Stop found nothing.
// Aborted objects are therefore kept alive, so their addresses stay taken;
// only beyond a bound is the oldest released, long after its request ended.
constexpr std::size_t kKeptAbortedRequests = 256;

void KeepAbortedRequest(ComPtr<IDispatch> request) {
  struct Kept {
    Mutex mutex;
    std::deque<ComPtr<IDispatch>> requests TANDREL_GUARDED_BY(mutex);
  };
  static NoDestructor<Kept> kept;  // a late report may still come at exit
  ComPtr<IDispatch> oldest;
  MutexLock lock(kept->mutex);
  kept->requests.push_back(std::move(request));
  if (kept->requests.size() > kKeptAbortedRequests) {
    oldest = std::move(kept->requests.front());
    kept->requests.pop_front();
  }
}

// The request is opened asynchronously so that this wait can watch the clock,
// the body's announced length and the cancellation token; a request that is
// neither cancelled nor late gives the same results as a synchronous one.
// The timeout bounds the whole wait, because some request objects apply
// their receive timeout only to the body and would otherwise wait for a
// silent server indefinitely.
//
// The wait blocks in one-second slices (the object counts whole seconds); a
// cancel aborts the request from the cancelling thread, which ends the wait
// at once.
std::optional<RequestOutcome> AwaitResponse(IDispatch* request, WinHttpRequestInterface* typed, std::optional<int> timeoutMs,
                             std::size_t maxBodyBytes, const CancellationToken* cancel) {
  using Clock = std::chrono::steady_clock;
  const auto start = Clock::now();
  const CancellationToken::Registration abortOnCancel =
      cancel ? cancel->OnCancel([request, typed] { Abort(request, typed); }) : CancellationToken::Registration{};
  bool seenComplete = false;
  for (;;) {
    bool complete = false;
    const HRESULT hr = WaitForResponse(request, typed, seenComplete ? 0 : 1, complete);
    if (cancel && cancel->IsCancelled()) return FailedRequest(RequestEnd::kCancelled);
    if (FAILED(hr)) {
      return WindowsErrorOutcome(ErrorCode(hr));
    }
    // A reused object may report the completion of its previous request
    // once; only a report that holds on the next look counts.
    if (complete && seenComplete) return std::nullopt;
    seenComplete = complete;
    if (complete) continue;
    if (const auto length = ContentLength(typed); length && *length > maxBodyBytes) {
      Abort(request, typed);
      return FailedRequest(RequestEnd::kBodyTooLarge);
    }
    if (timeoutMs && Clock::now() - start >= std::chrono::milliseconds(*timeoutMs)) {
      Abort(request, typed);
      return FailedRequest(RequestEnd::kTimedOut, kErrorTimeout);
    }
  }
  return std::nullopt;
}

// The body (unless too long), the header text and the status of a complete response.
RequestOutcome ReadResponse(IDispatch* request, WinHttpRequestInterface* typed, std::size_t maxBodyBytes,
                            std::string& headerText) {
  if (const auto length = ContentLength(typed); length && *length > maxBodyBytes) {
    return FailedRequest(RequestEnd::kBodyTooLarge);
  }
  RequestOutcome outcome;
  outcome.end = RequestEnd::kResponse;
  Variant value;
  if (SUCCEEDED(DispatchInvoke(request, L"ResponseBody", DISPATCH_PROPERTYGET, {}, &value))) {
    std::optional<ByteArray> body = BytesOf(value, maxBodyBytes);
    if (!body) return FailedRequest(RequestEnd::kBodyTooLarge);
    outcome.body = std::move(*body);
  }
  if (SUCCEEDED(CallMethod(request, L"GetAllResponseHeaders", {}, &value))) headerText = WideToGbk(value.TextView());
  long code = 0;
  if (SUCCEEDED(DispatchInvoke(request, L"Status", DISPATCH_PROPERTYGET, {}, &value)) && value.ToInt(code)) {
    outcome.status = static_cast<int>(code);
  }
  return outcome;
}

}  // namespace

RequestOutcome FailedRequest(RequestEnd end, unsigned long errorCode) {
  RequestOutcome outcome;
  outcome.end = end;
  outcome.errorCode = errorCode;
  return outcome;
}

RequestOutcome WindowsErrorOutcome(unsigned long code) {
  return FailedRequest(code == kErrorTimeout ? RequestEnd::kTimedOut : RequestEnd::kNetworkError, code);
}

std::optional<unsigned long long> ParseContentLength(std::wstring_view value) {
  unsigned long long length = 0;
  bool digits = false;
  for (const wchar_t c : value) {
    if (c == L'\0') break;  // some implementations count the terminator in the length
    if (c < L'0' || c > L'9' || length > (ULLONG_MAX - 9) / 10) return std::nullopt;
    length = length * 10 + static_cast<unsigned>(c - L'0');
    digits = true;
  }
  return digits ? std::optional(length) : std::nullopt;
}

std::optional<int> RequestTimeoutMilliseconds(std::optional<int> seconds) noexcept {
  const int s = seconds.value_or(0);
  if (s == -1) return std::nullopt;
  if (s < 1) return kDefaultTimeoutSeconds * 1000;
  return s > INT_MAX / 1000 ? INT_MAX : s * 1000;
}

std::string WithDefaultHeaders(std::string_view extraHeaders, std::string_view url) {
  std::string headers(extraHeaders);
  if (headers.empty()) {
    headers = "Accept: */*";
  } else if (headers.find("Accept:") == std::string::npos) {
    headers += "\r\nAccept: */*";
  }
  auto add = [&](std::string_view name, std::string_view line) {
    if (headers.find(name) == std::string::npos) {
      headers += "\r\n";
      headers += line;
    }
  };
  add("Referer:", std::string("Referer: ").append(url));
  add("Accept-Language:", "Accept-Language: zh-cn");
  add("User-Agent:", "User-Agent: Mozilla/4.0 (compatible; MSIE 9.0; Windows NT 6.1)");
  add("Content-Type:", "Content-Type: application/x-www-form-urlencoded");
  return headers;
}

std::string CookiesFromHeaders(std::string_view headerText) {
  std::vector<std::string> lines;
  SplitBySeparator(headerText, "\r\n", lines);
  std::string cookies;
  for (const auto& line : lines) {
    if (line.find("Set-Cookie") == std::string::npos) continue;
    if (line.find(';') == std::string::npos) {
      cookies += Trim(ReplaceNoCase(line, "Set-Cookie:", ""));
    } else {
      cookies += Trim(TextBetween(line, "Set-Cookie:", ";"));
    }
    cookies += "; ";
  }
  if (!cookies.empty()) cookies.resize(cookies.size() - 2);
  return cookies;
}

std::string HeaderName(std::string_view line) {
  const auto colon = line.find(':');
  if (colon == std::string_view::npos) return {};
  return std::string(Trim(line.substr(0, colon)));
}

std::string HeaderValue(std::string_view line) {
  const auto colon = line.find(':');
  if (colon == std::string_view::npos) return {};
  return std::string(Trim(line.substr(colon + 1)));
}

std::string CookieName(std::string_view item) {
  return std::string(Trim(item.substr(0, item.find('='))));
}

void MergeCookies(std::string& cookies, std::string& receivedCookies) {
  std::erase_if(cookies, IsBlank);
  std::erase_if(receivedCookies, IsBlank);
  std::vector<std::string> old, list;
  SplitBySeparator(cookies, ";", old);
  SplitBySeparator(receivedCookies, ";", list);
  for (auto& item : old) {
    const std::string name = CookieName(item);
    const bool known = std::any_of(list.begin(), list.end(), [&](const std::string& kept) { return CookieName(kept) == name; });
    if (!known) list.push_back(std::move(item));
  }
  std::string merged;
  for (const auto& item : list) {
    if (item.size() >= 8 && item.compare(item.size() - 8, 8, "=deleted") == 0) continue;
    merged += item;
    merged += "; ";
  }
  if (!merged.empty()) merged.resize(merged.size() - 2);
  DedupeItems(merged, "; ");
  cookies = std::move(merged);
}

RequestOutcome SendWebRequest(std::string_view url, const WebRequestOptions& options) {
  const ComInit com;
  const wchar_t* method = options.method == 1 ? L"POST" : options.method == 2 ? L"HEAD" : L"GET";

  ComPtr<IDispatch> request =
      options.sharedRequest ? ComPtr<IDispatch>::Share(options.sharedRequest) : CreateRequestObject();
  if (!request) return FailedRequest(RequestEnd::kNoRequestObject);
  IDispatch* r = request.get();
  const ComPtr<WinHttpRequestInterface> typed = PublishedInterface(r);

  const std::optional<int> timeoutMs = RequestTimeoutMilliseconds(options.timeoutSeconds);
  if (timeoutMs) {
    const Variant t = Variant::FromInt(*timeoutMs);
    (void)CallMethod(r, L"SetTimeouts", {&t, &t, &t, &t});
  }
  if (!options.proxy.empty()) {
    const Variant setting = Variant::FromInt(kProxyNamed);
    const Variant server = Text(options.proxy);
    (void)CallMethod(r, L"SetProxy", {&setting, &server});
    if (!options.proxyUser.empty()) {
      const long flags = options.credentialFlags.value_or(1);
      if (typed) {
        const Bstr user(GbkToWide(options.proxyUser));
        const Bstr password(GbkToWide(options.proxyPassword));
        (void)typed->SetCredentials(user.get(), password.get(), flags);
      } else {
        const Variant user = Text(options.proxyUser);
        const Variant password = Text(options.proxyPassword);
        const Variant flagsArg = Variant::FromInt(flags);
        (void)CallMethod(r, L"SetCredentials", {&user, &password, &flagsArg});
      }
    }
  }
  {
    const Variant verb = Variant::FromText(method);
    const Variant target = Text(url);
    const Variant async = Variant::FromBool(true);
    (void)CallMethod(r, L"Open", {&verb, &target, &async});
  }
  if (options.noRedirects) (void)WriteOption(r, kOptionEnableRedirects, Variant::FromBool(false));
  // Certificates are checked unless the caller explicitly accepts the risk.
  if (options.ignoreCertificateErrors) {
    (void)WriteOption(r, kOptionSslErrorIgnoreFlags, Variant::FromInt(kIgnoreCertificateErrors));
  }

  const std::string headers = WithDefaultHeaders(options.extraHeaders, url);
  if (options.cookies && !options.cookies->empty()) {
    const Variant name = Variant::FromText(L"Cookie");
    const Variant value = Text(*options.cookies);
    (void)CallMethod(r, L"SetRequestHeader", {&name, &value});
  }
  SendHeaderLines(r, headers);

  RequestOutcome outcome = FailedRequest(RequestEnd::kCancelled);
  std::string headerText;
  if (!(options.cancel && options.cancel->IsCancelled())) {
    const Variant payload = options.postBytes.empty() ? Text(options.postText) : ByteArrayVariant(options.postBytes);
    const HRESULT sent = CallMethod(r, L"Send", {&payload});
    if (FAILED(sent)) {
      outcome = FailedRequest(RequestEnd::kNetworkError, ErrorCode(sent));
    } else if (auto failure = AwaitResponse(r, typed.get(), timeoutMs, options.maxBodyBytes, options.cancel)) {
      outcome = std::move(*failure);
    } else {
      outcome = ReadResponse(r, typed.get(), options.maxBodyBytes, headerText);
    }
    // A caller's shared object stays the caller's to keep.
    const bool aborted = outcome.end == RequestEnd::kCancelled || outcome.end == RequestEnd::kTimedOut ||
                         outcome.end == RequestEnd::kBodyTooLarge;
    if (aborted && !options.sharedRequest) KeepAbortedRequest(std::move(request));
  }
  headerText = ReplaceNoCase(headerText, "Set-Cookie", "Set-Cookie");
  if (options.responseHeaders) *options.responseHeaders = headerText;
  if (options.status) *options.status = outcome.status;

  std::string received = CookiesFromHeaders(headerText);
  std::string noCookies;
  MergeCookies(options.cookies ? *options.cookies : noCookies, received);
  if (options.receivedCookies) *options.receivedCookies = std::move(received);
  return outcome;
}

ByteArray WebRequest(std::string_view url, const WebRequestOptions& options) {
  return SendWebRequest(url, options).body;
}

}  // namespace tandrel
