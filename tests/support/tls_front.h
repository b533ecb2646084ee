// An https endpoint for wire tests. SChannel under Wine takes no server's
// side of a handshake, so the host's Python answers TLS
// (tools/httpserver/tls_front.py) with the test certificate in
// tests/support/tls and relays each connection to a plain loopback HttpServer.
// While the front runs, the test CA is a trusted root of the current user of
// this Wine prefix: WinHTTP checks the front's certificate as it would a real
// site's, with nothing relaxed. Start it before the process's first https
// request (Wine's chain engine reads the roots once per process), and run one
// front at a time per prefix, since Stop takes the CA out again.
#pragma once

#include <winsock2.h>
#include <windows.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "base/handles.h"

namespace tandrel::testsupport {

namespace handle_traits {
struct Socket {
  using pointer = SOCKET;
  static pointer Empty() noexcept { return INVALID_SOCKET; }
  static void Close(pointer s) noexcept { ::closesocket(s); }
};
}  // namespace handle_traits
using OwnedSocket = UniqueHandle<handle_traits::Socket>;

class TlsFront {
 public:
  TlsFront() = default;
  ~TlsFront();  // Stop()
  TlsFront(const TlsFront&) = delete;
  TlsFront& operator=(const TlsFront&) = delete;

  // Starts in front of the plain server on 127.0.0.1:`backendPort`. Empty
  // when the front answers; otherwise what failed.
  [[nodiscard]] std::string Start(std::uint16_t backendPort);
  // Ends the front and takes the CA out of the trusted roots.
  void Stop();

  // "https://localhost:<port>" + target: the certificate names localhost.
  [[nodiscard]] std::string Url(std::string_view target) const;

 private:
  bool winsock_ = false;
  std::vector<BYTE> trustedCa_;  // DER, while in the current user's Root store
  OwnedSocket control_;          // the front ends when it closes
  std::uint16_t port_ = 0;
};

}  // namespace tandrel::testsupport
