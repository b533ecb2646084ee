// The Windows error codes a page request can end with, named once for the
// fetchers, the retry rule and the status texts. Plain numbers, so that code
// that only names them needs no WinHTTP header.
#pragma once

namespace tandrel {

inline constexpr unsigned long kErrorTimeout = 12002;                // ERROR_WINHTTP_TIMEOUT
inline constexpr unsigned long kErrorNameNotResolved = 12007;        // ERROR_WINHTTP_NAME_NOT_RESOLVED
inline constexpr unsigned long kErrorCannotConnect = 12029;          // ERROR_WINHTTP_CANNOT_CONNECT (refused)
inline constexpr unsigned long kErrorConnectionError = 12030;        // ERROR_WINHTTP_CONNECTION_ERROR (reset)
// A connection closed or reset before a whole answer (so some systems report
// a reset), or a garbled answer.
inline constexpr unsigned long kErrorInvalidServerResponse = 12152;  // ERROR_WINHTTP_INVALID_SERVER_RESPONSE
inline constexpr unsigned long kErrorRedirectFailed = 12156;         // ERROR_WINHTTP_REDIRECT_FAILED

// The certificate and secure channel failures.
inline constexpr unsigned long kErrorCertDateInvalid = 12037;   // ERROR_WINHTTP_SECURE_CERT_DATE_INVALID
inline constexpr unsigned long kErrorCertNameInvalid = 12038;   // ERROR_WINHTTP_SECURE_CERT_CN_INVALID
inline constexpr unsigned long kErrorInvalidCa = 12045;         // ERROR_WINHTTP_SECURE_INVALID_CA
inline constexpr unsigned long kErrorSecureChannel = 12157;     // ERROR_WINHTTP_SECURE_CHANNEL_ERROR
inline constexpr unsigned long kErrorInvalidCert = 12169;       // ERROR_WINHTTP_SECURE_INVALID_CERT
inline constexpr unsigned long kErrorCertRevoked = 12170;       // ERROR_WINHTTP_SECURE_CERT_REVOKED
inline constexpr unsigned long kErrorSecureFailure = 12175;     // ERROR_WINHTTP_SECURE_FAILURE

// Some WinHTTP implementations pass the socket's own error on.
inline constexpr unsigned long kSocketAborted = 10053;   // WSAECONNABORTED
inline constexpr unsigned long kSocketReset = 10054;     // WSAECONNRESET
inline constexpr unsigned long kSocketTimedOut = 10060;  // WSAETIMEDOUT
inline constexpr unsigned long kSocketRefused = 10061;   // WSAECONNREFUSED

}  // namespace tandrel
