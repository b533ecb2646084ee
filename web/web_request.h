// One HTTP request through the "WinHttp.WinHttpRequest.5.1" COM object, with
// the system's default header lines, timeouts and cookie merging.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/cancellation.h"
#include "web/winhttp_errors.h"

struct IDispatch;

namespace tandrel {

using ByteArray = std::vector<std::uint8_t>;

inline constexpr std::size_t kMaxBodyBytes = 8 * 1024 * 1024;

// How a request is sent and what it hands back besides its outcome; a field
// left as it is keeps its default.
struct WebRequestOptions {
  int method = 0;                       // 0 GET, 1 POST, 2 HEAD, other: GET
  std::string postText;
  std::string* cookies = nullptr;       // in/out: sent as Cookie, then the merged cookies
  std::string* receivedCookies = nullptr;  // out
  std::string extraHeaders;             // lines "Name: value" joined by CR LF
  std::string* responseHeaders = nullptr;  // out
  int* status = nullptr;                // out
  bool noRedirects = false;
  ByteArray postBytes;                  // wins over postText when not empty
  std::string proxy;
  // -1 keeps the object's own timeouts; >= 1 that many seconds; else 15. Unless
  // -1, it also bounds the whole wait for the response (header and body).
  std::optional<int> timeoutSeconds;
  std::string proxyUser;
  std::string proxyPassword;
  std::optional<int> credentialFlags;   // 1 when omitted
  IDispatch* sharedRequest = nullptr;
  // Certificates are verified unless a caller explicitly asks otherwise.
  bool ignoreCertificateErrors = false;
  // Raised from another thread: an in-flight request is aborted within milliseconds.
  const CancellationToken* cancel = nullptr;
  // A body longer than this is not read (a search page is about 30 KB).
  std::size_t maxBodyBytes = kMaxBodyBytes;
};

// How a request ended.
enum class RequestEnd {
  kResponse,         // an answer with a status code and its whole body
  kNetworkError,     // no answer: `errorCode` is the Windows error code (12029: cannot connect)
  kTimedOut,
  kCancelled,
  kBodyTooLarge,     // an answer whose body exceeds maxBodyBytes; the body is dropped
  kNoRequestObject,  // the request object could not be created
  kRedirected,       // an answer sending the request somewhere it was not to follow: `location`
};

struct RequestOutcome {
  RequestEnd end = RequestEnd::kNoRequestObject;
  int status = 0;               // HTTP status of an answer
  unsigned long errorCode = 0;  // Windows error code of a network error (or the HRESULT when it holds none)
  ByteArray body;               // only for kResponse
  std::string retryAfter;       // the Retry-After value of an answer other than 200, as sent
  std::string location;         // kRedirected: the absolute URL the answer pointed to
  bool viaProxy = false;        // sent to a named proxy: a failure to connect is the proxy's

  // An answer with status 200, body read whole.
  [[nodiscard]] bool Ok() const noexcept { return end == RequestEnd::kResponse && status == 200; }
};

// An outcome without an answer.
[[nodiscard]] RequestOutcome FailedRequest(RequestEnd end, unsigned long errorCode = 0);
// A Windows error code as an outcome: 12002 is a timeout, any other a network error.
[[nodiscard]] RequestOutcome WindowsErrorOutcome(unsigned long code);
// A Content-Length value; nothing unless it starts with digits (a terminator ends it).
[[nodiscard]] std::optional<unsigned long long> ParseContentLength(std::wstring_view value);

// The request and how it ended.
[[nodiscard]] RequestOutcome SendWebRequest(std::string_view url, const WebRequestOptions& options = {});
// The body of any answer (whatever its status); empty when there was none.
[[nodiscard]] ByteArray WebRequest(std::string_view url, const WebRequestOptions& options = {});

// The header text actually sent: the extra headers completed with the default
// lines (Accept, Referer, Accept-Language, User-Agent, Content-Type) whose
// names, with their colon, the extra headers do not contain (case-sensitive).
[[nodiscard]] std::string WithDefaultHeaders(std::string_view extraHeaders, std::string_view url);
// The request object's timeout for all four phases; nothing for -1 (keep the object's own).
[[nodiscard]] std::optional<int> RequestTimeoutMilliseconds(std::optional<int> seconds) noexcept;
// Cookies set by a response: every "Set-Cookie" line's name=value, "; "-joined.
[[nodiscard]] std::string CookiesFromHeaders(std::string_view headerText);

[[nodiscard]] std::string HeaderName(std::string_view line);
[[nodiscard]] std::string HeaderValue(std::string_view line);
[[nodiscard]] std::string CookieName(std::string_view item);
void MergeCookies(std::string& cookies, std::string& receivedCookies);

}  // namespace tandrel
