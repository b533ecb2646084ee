/*
 * Runs the https front for wire tests. Start trusts the test CA in the current user's Root store
 * and opens a loopback control listener on a port the system picks. It then launches the host's
 * Python front with that port and reads back the "port N" line that names where the front answers
 * TLS. Stop undoes these steps in reverse order: it closes the control socket, removes the CA and
 * ends Winsock. winsock_, trustedCa_, control_ and port_ record how far Start got, so Stop cleans
 * up after a Start that failed part way and does nothing when called again.
 */
#include "tests/support/tls_front.h"

#include <wincrypt.h>

#include <chrono>
#include <fstream>
#include <iterator>

#include "base/kernel_handle.h"

namespace tandrel::testsupport {
namespace {

namespace traits {
// Traits that let UniqueHandle own a certificate store or a certificate context, giving the empty
// value and the release call for each.
struct CertStore {
  using pointer = HCERTSTORE;
  static pointer Empty() noexcept { return nullptr; }
  static void Close(pointer h) noexcept { ::CertCloseStore(h, 0); }
};
struct Cert {
  using pointer = PCCERT_CONTEXT;
  static pointer Empty() noexcept { return nullptr; }
  static void Close(pointer h) noexcept { ::CertFreeCertificateContext(h); }
};
}  // namespace traits
using CertStore = UniqueHandle<traits::CertStore>;
using Cert = UniqueHandle<traits::Cert>;

// Bounds each wait separately, both the accept and every read of the port line, so a slow start
// can take longer than this in total.
constexpr auto kStartLimit = std::chrono::seconds(30);

// The current user's own trusted roots, as the registry keeps them. Wine's
// chain engine reads them when a process first builds a chain. A delete made
// through the system store (which adds the machine's roots) does not last.
CertStore UserRoots() {
  // CertOpenStore returns null on failure, which leaves the handle empty for callers to test.
  return CertStore(
      ::CertOpenStore(CERT_STORE_PROV_SYSTEM_REGISTRY_W, 0, 0, CERT_SYSTEM_STORE_CURRENT_USER, L"Root"));
}

// The DER of the first certificate in a PEM file (text before it is allowed); empty when there is none.
std::vector<BYTE> PemCertificate(const std::string& file) {
  std::ifstream in(file, std::ios::binary);
  const std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  // Searching from the first BEGIN marker skips any text before it. A missing file gives empty
  // text, and so no marker.
  const std::size_t begin = text.find("-----BEGIN CERTIFICATE-----");
  if (begin == std::string::npos) return {};
  const std::string pem = text.substr(begin);
  DWORD size = 0;
  // The first call, with a null buffer, only reports the size needed; the second decodes into a
  // buffer of that size.
  if (!::CryptStringToBinaryA(pem.c_str(), static_cast<DWORD>(pem.size()), CRYPT_STRING_BASE64HEADER, nullptr, &size,
                              nullptr, nullptr)) {
    return {};
  }
  std::vector<BYTE> der(size);
  if (!::CryptStringToBinaryA(pem.c_str(), static_cast<DWORD>(pem.size()), CRYPT_STRING_BASE64HEADER, der.data(),
                              &size, nullptr, nullptr)) {
    return {};
  }
  // The second call writes back the number of bytes actually decoded.
  der.resize(size);
  return der;
}

bool Readable(SOCKET s, std::chrono::seconds limit) {
  fd_set set;
  FD_ZERO(&set);
  FD_SET(s, &set);
  timeval tv{static_cast<long>(limit.count()), 0};
  // Winsock ignores select's first argument. A timeout (0) and SOCKET_ERROR both fail the > 0
  // test, so only a pending connection or pending data counts.
  return ::select(0, &set, nullptr, nullptr, &tv) > 0;
}

// The quotes keep a path that contains spaces as one command-line argument.
std::string Quoted(const std::string& arg) { return "\"" + arg + "\""; }

}  // namespace

TlsFront::~TlsFront() { Stop(); }

std::string TlsFront::Start(std::uint16_t backendPort) {
#if defined(TANDREL_HOST_PYTHON) && defined(TANDREL_TLS_FRONT) && defined(TANDREL_TLS_FIXTURES)
  // winsock_ is set before anything else can fail, and only Stop clears it, so a second Start is
  // refused even after a failed one.
  if (winsock_) return "already started";
  WSADATA data;
  if (::WSAStartup(MAKEWORD(2, 2), &data) != 0) return "no Winsock";
  winsock_ = true;

  // The host's root is Z: under Wine.
  std::vector<BYTE> ca = PemCertificate(std::string("Z:") + TANDREL_TLS_FIXTURES + "/test-ca.pem");
  if (ca.empty()) return "cannot read test-ca.pem";
  {
    const CertStore roots = UserRoots();
    // REPLACE_EXISTING lets the add succeed when an earlier run left the CA in the store.
    if (!roots || !::CertAddEncodedCertificateToStore(roots.get(), X509_ASN_ENCODING, ca.data(),
                                                      static_cast<DWORD>(ca.size()), CERT_STORE_ADD_REPLACE_EXISTING,
                                                      nullptr)) {
      return "cannot trust the test CA: error " + std::to_string(::GetLastError());
    }
  }
  // Recorded only once the CA is in the store, so Stop removes it even if a later step fails.
  trustedCa_ = std::move(ca);

  OwnedSocket listener(::socket(AF_INET, SOCK_STREAM, IPPROTO_TCP));
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  // sin_port stays 0, so bind takes a free port, and getsockname below reads back which one.
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  int size = sizeof addr;
  if (!listener || ::bind(listener.get(), reinterpret_cast<const sockaddr*>(&addr), sizeof addr) != 0 ||
      ::listen(listener.get(), 1) != 0 ||
      ::getsockname(listener.get(), reinterpret_cast<sockaddr*>(&addr), &size) != 0) {
    return "no control socket";
  }

  // Wine runs a host program as it would a Windows one, but hands back no process handle.
  const std::string fixtures = TANDREL_TLS_FIXTURES;
  std::wstring command;
  for (const std::string& part :
       {Quoted(TANDREL_HOST_PYTHON), Quoted(TANDREL_TLS_FRONT), std::string("--cert"), Quoted(fixtures + "/localhost.pem"),
        std::string("--key"), Quoted(fixtures + "/localhost.key"), std::string("--backend"), std::to_string(backendPort),
        std::string("--control"), std::to_string(ntohs(addr.sin_port))}) {
    // Each narrow character is widened by value, which keeps ASCII paths intact; the trailing
    // space does no harm.
    command.append(part.begin(), part.end()).push_back(L' ');
  }
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION started{};
  // command.data() supplies the writable buffer that CreateProcessW requires, since it may modify
  // the command line.
  if (!::CreateProcessW(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &started)) {
    // This concatenation compiles only because TANDREL_HOST_PYTHON is a string literal.
    return "cannot start " TANDREL_HOST_PYTHON ": error " + std::to_string(::GetLastError());
  }
  // Only the handles are closed when Start returns; the front keeps running until control_ closes.
  const KernelHandle process(started.hProcess), thread(started.hThread);

  if (!Readable(listener.get(), kStartLimit)) return "the TLS front never called back";
  control_ = OwnedSocket(::accept(listener.get(), nullptr, nullptr));
  std::string line;
  // Reads until a newline arrives, the peer closes or fails, or a wait times out.
  while (control_ && line.find('\n') == std::string::npos && Readable(control_.get(), kStartLimit)) {
    char chunk[256];
    const int got = ::recv(control_.get(), chunk, sizeof chunk, 0);
    if (got <= 0) break;
    line.append(chunk, static_cast<std::size_t>(got));
  }
  // If there is no newline, find gives npos and the whole text is kept, so a partial reply appears
  // in the error message.
  line = line.substr(0, line.find('\n'));
  if (!line.starts_with("port ")) return "the TLS front did not start: " + line;
  // "port 44321" gives 44321: the number starts after the five characters of "port ".
  port_ = static_cast<std::uint16_t>(std::stoi(line.substr(5)));
  return {};
#else
  (void)backendPort;
  // Without the build's Python, front script and fixtures, Start only reports that there is no
  // front.
  return "no TLS front on this host";
#endif
}

void TlsFront::Stop() {
  // Closing the control socket is what ends the front.
  control_.reset();
  port_ = 0;
  if (!trustedCa_.empty()) {
    const CertStore roots = UserRoots();
    // Rebuilt from the stored DER so that CERT_FIND_EXISTING can match the copy held in the store.
    const Cert ca(::CertCreateCertificateContext(X509_ASN_ENCODING, trustedCa_.data(),
                                                 static_cast<DWORD>(trustedCa_.size())));
    if (roots && ca) {
      // Deleting frees the context found.
      if (Cert found{::CertFindCertificateInStore(roots.get(), X509_ASN_ENCODING, 0, CERT_FIND_EXISTING, ca.get(),
                                                  nullptr)}) {
        ::CertDeleteCertificateFromStore(found.release());
      }
    }
    trustedCa_.clear();
  }
  if (winsock_) ::WSACleanup();
  winsock_ = false;
}

std::string TlsFront::Url(std::string_view target) const {
  return "https://localhost:" + std::to_string(port_) + std::string(target);
}

}  // namespace tandrel::testsupport
