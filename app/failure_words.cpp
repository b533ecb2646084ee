/*
 * Turns a finished request's outcome into the short text a user reads, picked by how the request
 * ended. HTTP responses are looked up by status and network errors or timeouts by code, each in
 * its own table, with a proxy table tried first when the request went through a named proxy. Each
 * lookup returns an empty view on a miss, and every miss falls back to a general phrase. The
 * number is appended after a space, except for a body too large, a redirect, a cancellation, or a
 * missing request object with code zero.
 */
#include "app/failure_words.h"

#include <span>
#include <string_view>

#include "base/text_conversion.h"
#include "web/fetch_policy.h"
#include "web/winhttp_errors.h"

namespace tandrel {
namespace {

struct CodeWords {
  unsigned long code;
  std::wstring_view words;
};

// Shared by every certificate and secure-channel code below, so they all read the same.
constexpr std::wstring_view kCertificate = L"安全连接失败（证书）";

// WinHTTP's codes, and the socket's own where a system passes them on.
constexpr CodeWords kErrorWords[] = {
    {kErrorTimeout, L"连接超时"},
    {kErrorNameNotResolved, L"找不到服务器"},
    {kErrorCannotConnect, L"无法连接服务器"},
    {kErrorConnectionError, L"连接中断"},
    {kErrorInvalidServerResponse, L"服务器回应无效"},
    {kErrorRedirectFailed, L"重定向次数过多"},
    {kErrorCertDateInvalid, kCertificate},
    {kErrorCertNameInvalid, kCertificate},
    {kErrorInvalidCa, kCertificate},
    {kErrorSecureChannel, kCertificate},
    {kErrorInvalidCert, kCertificate},
    {kErrorCertRevoked, kCertificate},
    {kErrorSecureFailure, kCertificate},
    {kSocketAborted, L"连接中断"},
    {kSocketReset, L"连接中断"},
    {kSocketTimedOut, L"连接超时"},
    {kSocketRefused, L"无法连接服务器"},
};

// Through a named proxy the connection is to the proxy: these codes are its.
constexpr CodeWords kProxyErrorWords[] = {
    {kErrorNameNotResolved, L"找不到代理服务器"},
    {kErrorCannotConnect, L"无法连接代理服务器"},
    {kSocketRefused, L"无法连接代理服务器"},
};

constexpr CodeWords kStatusWords[] = {
    {403, L"网站拒绝访问"},
    {404, L"页面不存在"},
    {407, L"代理服务器要求验证"},
    {429, L"请求过于频繁"},
};

// A linear scan in which the first matching entry wins. No entry has empty words, so an empty
// result can only mean no match, and callers use that as the cue for their fallback.
std::wstring_view Find(std::span<const CodeWords> table, unsigned long code) {
  for (const CodeWords& entry : table) {
    if (entry.code == code) return entry.words;
  }
  return {};
}

std::wstring WithCode(std::wstring_view words, std::wstring_view code) {
  std::wstring text(words);
  text += L' ';
  text += code;
  return text;
}

std::wstring ErrorWords(const RequestOutcome& outcome) {
  const std::wstring code = std::to_wstring(outcome.errorCode);
  // Proxy words win only when viaProxy is set; a code missing from the proxy table, such as
  // kErrorTimeout, still reaches the general table.
  std::wstring_view words = outcome.viaProxy ? Find(kProxyErrorWords, outcome.errorCode) : std::wstring_view();
  if (words.empty()) words = Find(kErrorWords, outcome.errorCode);
  // An unknown code such as 12345 gives "Windows 错误 12345".
  if (words.empty()) return L"Windows 错误 " + code;
  return WithCode(words, code);
}

std::wstring StatusWords(int status) {
  std::wstring_view words = Find(kStatusWords, static_cast<unsigned long>(status));
  // Statuses outside the table split into two phrases: 503 gets the 5xx phrase, 302 the general
  // one, and either is followed by "HTTP 503" or "HTTP 302".
  if (words.empty()) words = status >= 500 && status <= 599 ? L"网站出错" : L"网站回应异常";
  return WithCode(words, L"HTTP " + std::to_wstring(status));
}

}  // namespace

std::wstring FailureWords(const RequestOutcome& outcome) {
  switch (outcome.end) {
    case RequestEnd::kResponse: return StatusWords(outcome.status);
    case RequestEnd::kNetworkError:
    case RequestEnd::kTimedOut: return ErrorWords(outcome);
    case RequestEnd::kBodyTooLarge: return L"正文超过8MB";
    case RequestEnd::kNoRequestObject:
      // Zero means no code was recorded, so none is appended.
      return outcome.errorCode == 0 ? std::wstring(L"无法创建请求对象")
                                    : WithCode(L"无法创建请求对象", std::to_wstring(outcome.errorCode));
    case RequestEnd::kRedirected: return L"重定向 " + GbkToWide(UrlHostAndPath(outcome.location));
    // A cancelled request leaves the switch and yields an empty string.
    case RequestEnd::kCancelled: break;
  }
  return {};
}

}  // namespace tandrel
