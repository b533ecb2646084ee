#include "tools/httpserver/http_server.h"

#include <winsock2.h>
#include <ws2tcpip.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <condition_variable>
#include <deque>
#include <list>
#include <mutex>
#include <thread>
#include <utility>

namespace tandrel {
namespace {

// Polling slice of the blocking loops; Stop is noticed within this time.
constexpr long kPollMicroseconds = 20'000;
// A request head larger than this is not HTTP we want to serve.
constexpr std::size_t kMaxHeadBytes = 1 << 20;

// Owns one socket; closes it once.
class Socket {
 public:
  Socket() noexcept = default;
  explicit Socket(SOCKET s) noexcept : s_(s) {}
  ~Socket() { Reset(); }
  // The source is left invalid, so only one destructor ever closes the handle.
  Socket(Socket&& o) noexcept : s_(std::exchange(o.s_, INVALID_SOCKET)) {}
  Socket& operator=(Socket&& o) noexcept {
    // Without this check, Reset would close the very socket about to be taken back, leaving this
    // object invalid.
    if (this != &o) {
      Reset();
      s_ = std::exchange(o.s_, INVALID_SOCKET);
    }
    return *this;
  }
  Socket(const Socket&) = delete;
  Socket& operator=(const Socket&) = delete;

  [[nodiscard]] SOCKET get() const noexcept { return s_; }
  [[nodiscard]] bool valid() const noexcept { return s_ != INVALID_SOCKET; }
  // The handle is cleared before closing, so a second Reset or the destructor does nothing.
  void Reset() noexcept {
    if (s_ != INVALID_SOCKET) closesocket(std::exchange(s_, INVALID_SOCKET));
  }

 private:
  SOCKET s_ = INVALID_SOCKET;
};

// Balances WSAStartup for the lifetime of a server.
class WinsockUse {
 public:
  // Asks for Winsock 2.2; ok_ keeps WSACleanup paired with a successful startup only, and Start
  // refuses to run when startup failed.
  WinsockUse() noexcept {
    WSADATA data;
    ok_ = WSAStartup(MAKEWORD(2, 2), &data) == 0;
  }
  ~WinsockUse() {
    if (ok_) WSACleanup();
  }
  WinsockUse(const WinsockUse&) = delete;
  WinsockUse& operator=(const WinsockUse&) = delete;
  [[nodiscard]] bool ok() const noexcept { return ok_; }

 private:
  bool ok_ = false;
};

// ASCII case-insensitive equality, so "content-length" matches "Content-Length"; the unsigned char
// cast keeps tolower defined for bytes above 127.
bool IEquals(std::string_view a, std::string_view b) noexcept {
  return a.size() == b.size() &&
         std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
         });
}

// Strips only spaces and tabs, the whitespace allowed around header names and values.
std::string_view Trim(std::string_view s) noexcept {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
  return s;
}

// Returns the trimmed value of the first line whose trimmed name before the first colon matches,
// so "Expect :  100-continue" yields "100-continue"; later duplicates and colon-less lines are
// ignored.
std::optional<std::string> FindHeader(const std::vector<std::string>& lines, std::string_view name) {
  for (const auto& line : lines) {
    const auto colon = line.find(':');
    if (colon == std::string::npos) continue;
    if (IEquals(Trim(std::string_view(line).substr(0, colon)), name)) {
      return std::string(Trim(std::string_view(line).substr(colon + 1)));
    }
  }
  return std::nullopt;
}

// Any status not listed gets the generic phrase "Status".
const char* ReasonPhrase(int status) noexcept {
  switch (status) {
    case 100: return "Continue";
    case 200: return "OK";
    case 201: return "Created";
    case 204: return "No Content";
    case 301: return "Moved Permanently";
    case 302: return "Found";
    case 303: return "See Other";
    case 304: return "Not Modified";
    case 307: return "Temporary Redirect";
    case 308: return "Permanent Redirect";
    case 400: return "Bad Request";
    case 401: return "Unauthorized";
    case 403: return "Forbidden";
    case 404: return "Not Found";
    case 405: return "Method Not Allowed";
    case 500: return "Internal Server Error";
    case 502: return "Bad Gateway";
    case 503: return "Service Unavailable";
    default: return "Status";
  }
}

}  // namespace

// ---------------------------------------------------------------------------

std::optional<std::string> RecordedRequest::Header(std::string_view name) const {
  return FindHeader(headerLines, name);
}

// With no "?", find gives npos and the whole target is kept: "/a?b=1" gives "/a", while "/a" stays
// "/a".
std::string RecordedRequest::Path() const {
  return target.substr(0, target.find('?'));
}

std::string RecordedRequest::Query() const {
  const auto q = target.find('?');
  return q == std::string::npos ? std::string() : target.substr(q + 1);
}

// Returns *this so calls can be chained onto the static builders.
ScriptedResponse& ScriptedResponse::Header(std::string line) {
  headerLines.push_back(std::move(line));
  return *this;
}

ScriptedResponse& ScriptedResponse::SetCookie(std::string_view cookie) {
  headerLines.push_back("Set-Cookie: " + std::string(cookie));
  return *this;
}

ScriptedResponse ScriptedResponse::Text(std::string body, int status, std::string contentType) {
  ScriptedResponse r;
  r.status = status;
  r.body = std::move(body);
  // An empty contentType adds no Content-Type line at all.
  if (!contentType.empty()) r.headerLines.push_back("Content-Type: " + contentType);
  return r;
}

ScriptedResponse ScriptedResponse::Redirect(std::string location, int status) {
  ScriptedResponse r;
  r.status = status;
  r.headerLines.push_back("Location: " + location);
  return r;
}

// The status stays 200 but is never written, because Serve checks dropConnection before building a
// head.
ScriptedResponse ScriptedResponse::Drop(std::chrono::milliseconds delay) {
  ScriptedResponse r;
  r.delay = delay;
  r.dropConnection = true;
  return r;
}

// ---------------------------------------------------------------------------
// Forwarding

namespace {

// A loopback "host:port" as an address; nothing for any other host.
std::optional<sockaddr_in> LoopbackAddress(std::string_view authority) {
  // Splits at the last colon, so "localhost:8080" gives host "localhost" and port 8080.
  const std::size_t colon = authority.rfind(':');
  if (colon == std::string_view::npos) return std::nullopt;
  const std::string_view host = authority.substr(0, colon);
  const std::string port(authority.substr(colon + 1));
  if (!IEquals(host, "127.0.0.1") && !IEquals(host, "localhost")) return std::nullopt;
  // At most five digits keeps stoi from overflowing; the range check below then rejects values
  // such as 0 or 70000.
  if (port.empty() || port.size() > 5 || !std::all_of(port.begin(), port.end(), [](char c) { return c >= '0' && c <= '9'; })) {
    return std::nullopt;
  }
  const int number = std::stoi(port);
  if (number < 1 || number > 65535) return std::nullopt;
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  addr.sin_port = htons(static_cast<u_short>(number));
  return addr;
}

// On failure the returned Socket is invalid, and callers check valid().
Socket ConnectTo(const sockaddr_in& addr) {
  Socket s(socket(AF_INET, SOCK_STREAM, IPPROTO_TCP));
  if (!s.valid()) return s;
  // A silent upstream must not hold the proxy's connection for ever.
  DWORD limit = 10000;
  setsockopt(s.get(), SOL_SOCKET, SO_RCVTIMEO, reinterpret_cast<const char*>(&limit), sizeof limit);
  if (connect(s.get(), reinterpret_cast<const sockaddr*>(&addr), sizeof addr) != 0) s.Reset();
  return s;
}

// A line with no colon is taken whole as its name. These four headers are dropped in both
// directions when forwarding.
bool IsHopByHop(std::string_view line) {
  const std::string_view name = Trim(line.substr(0, line.find(':')));
  return IEquals(name, "Connection") || IEquals(name, "Proxy-Connection") || IEquals(name, "Keep-Alive") ||
         IEquals(name, "Proxy-Authorization");
}

}  // namespace

// A CONNECT target in authority form is only validated here; Serve opens the tunnel when it sees
// tunnelTo with status 200.
ScriptedResponse ForwardRequest(const RecordedRequest& request) {
  if (request.method == "CONNECT") {
    if (!LoopbackAddress(request.target)) return ScriptedResponse::Text("not a loopback host", 403, "text/plain");
    ScriptedResponse tunnel;
    tunnel.reason = "Connection established";
    tunnel.tunnelTo = request.target;
    return tunnel;
  }
  constexpr std::string_view kScheme = "http://";
  // An origin-form target such as "/x" is not a proxy request and gets 400.
  if (request.target.size() <= kScheme.size() || !IEquals(request.target.substr(0, kScheme.size()), kScheme)) {
    return ScriptedResponse::Text("not a proxy request", 400, "text/plain");
  }
  const std::string rest = request.target.substr(kScheme.size());
  const std::size_t slash = rest.find('/');
  const std::string authority = rest.substr(0, slash);
  const std::string path = slash == std::string::npos ? "/" : rest.substr(slash);
  const auto addr = LoopbackAddress(authority);
  if (!addr) return ScriptedResponse::Text("not a loopback host", 403, "text/plain");
  Socket upstream = ConnectTo(*addr);
  if (!upstream.valid()) return ScriptedResponse::Text("upstream unreachable", 502, "text/plain");

  // Rebuilt in origin form with the client's headers minus hop-by-hop ones, plus Connection:
  // close, so reading until the upstream closes ends the answer.
  std::string out = request.method + " " + path + " HTTP/1.1\r\n";
  for (const std::string& line : request.headerLines) {
    if (!IsHopByHop(line)) out += line + "\r\n";
  }
  out += "Connection: close\r\n\r\n" + request.body;
  for (std::string_view left = out; !left.empty();) {
    // Sent in pieces of at most 64 KiB; any failed send reports 502.
    const int sent = send(upstream.get(), left.data(), static_cast<int>(std::min<std::size_t>(left.size(), 65536)), 0);
    if (sent <= 0) return ScriptedResponse::Text("upstream write failed", 502, "text/plain");
    left.remove_prefix(static_cast<std::size_t>(sent));
  }
  // Told to close, the upstream ends its answer with the connection.
  std::string answer;
  char chunk[16 * 1024];
  // Reads until close or error; the 10-second receive timeout set in ConnectTo ends a stalled read
  // and keeps what arrived.
  for (int got; (got = recv(upstream.get(), chunk, sizeof chunk, 0)) > 0;) answer.append(chunk, static_cast<std::size_t>(got));
  const std::size_t headEnd = answer.find("\r\n\r\n");
  if (headEnd == std::string::npos) return ScriptedResponse::Text("upstream answer broken", 502, "text/plain");

  ScriptedResponse response;
  std::size_t lineEnd = answer.find("\r\n");
  const std::string statusLine = answer.substr(0, lineEnd);
  const std::size_t codeAt = statusLine.find(' ');
  if (codeAt == std::string::npos) return ScriptedResponse::Text("upstream answer broken", 502, "text/plain");
  // The code after the first space is read with atoi; a non-numeric code becomes 0.
  response.status = std::atoi(statusLine.c_str() + codeAt + 1);
  // The reason is everything after the second space; when it is absent, reason stays empty and
  // Serve uses ReasonPhrase.
  if (const std::size_t reasonAt = statusLine.find(' ', codeAt + 1); reasonAt != std::string::npos) {
    response.reason = statusLine.substr(reasonAt + 1);
  }
  // Each header runs from lineEnd + 2 to the next CRLF; the last one ends exactly at headEnd.
  while (lineEnd < headEnd) {
    const std::size_t next = answer.find("\r\n", lineEnd + 2);
    std::string line = answer.substr(lineEnd + 2, next - lineEnd - 2);
    if (!IsHopByHop(line)) response.headerLines.push_back(std::move(line));
    lineEnd = next;
  }
  // The body is passed on raw; a kept Transfer-Encoding header stops Serve from adding
  // Content-Length, so chunked bytes pass through unchanged.
  response.body = answer.substr(headEnd + 4);
  return response;
}

namespace {

// Relays bytes both ways until either side closes or `stopping` rises.
void Relay(SOCKET a, SOCKET b, const std::atomic<bool>& stopping) {
  // The first select argument is ignored by Winsock. A zero result just loops back to check
  // stopping.
  char chunk[16 * 1024];
  while (!stopping.load()) {
    fd_set set;
    FD_ZERO(&set);
    FD_SET(a, &set);
    FD_SET(b, &set);
    timeval tv{0, kPollMicroseconds};
    const int n = select(0, &set, nullptr, nullptr, &tv);
    if (n < 0) return;
    // Both directions are served on each wake-up; a zero or failed recv on either side ends the
    // relay, and the caller's Socket destructors close both ends.
    for (const auto& [from, to] : {std::pair{a, b}, std::pair{b, a}}) {
      if (!FD_ISSET(from, &set)) continue;
      const int got = recv(from, chunk, sizeof chunk, 0);
      if (got <= 0) return;
      for (int done = 0; done < got;) {
        const int sent = send(to, chunk + done, got - done, 0);
        if (sent <= 0) return;
        done += sent;
      }
    }
  }
}

}  // namespace

// ---------------------------------------------------------------------------

struct HttpServer::Impl {
  // Declared first, so it is destroyed last, after every socket member has been closed.
  WinsockUse winsock;
  Socket listener;
  std::uint16_t port = 0;
  // Poll loops read it without the lock; Stop stores it under the mutex so Sleep's predicate wait
  // cannot miss the change.
  std::atomic<bool> stopping{false};
  std::thread acceptThread;

  // Guards everything below.
  mutable std::mutex mutex;
  mutable std::condition_variable changed;  // new request recorded, or stopping
  std::deque<ScriptedResponse> queue;
  Handler handler;
  std::vector<RecordedRequest> requests;
  // The thread sets finished itself when Serve returns, so ReapFinished can join it without
  // waiting long.
  struct Connection {
    std::thread thread;
    std::atomic<bool> finished{false};
  };
  // List nodes keep fixed addresses, which each connection thread relies on while holding a
  // reference to its own entry.
  std::list<Connection> connections;

  void AcceptLoop();
  void Serve(Socket client);
  void ReapFinished();

  // Waits up to `limit` unless the server stops first; false when stopping.
  bool Sleep(std::chrono::milliseconds limit) {
    std::unique_lock lock(mutex);
    return !changed.wait_for(lock, limit, [&] { return stopping.load(); });
  }
  bool WaitReadable(SOCKET s);
  bool WaitWritable(SOCKET s);
  bool SendAll(SOCKET s, std::string_view data);
  // Reads one complete request; false on a closed or broken connection.
  bool ReadRequest(SOCKET s, std::string& buffer, RecordedRequest& out);
  bool ReadMore(SOCKET s, std::string& buffer);
  ScriptedResponse Answer(const RecordedRequest& request);
};

// Returns true on readability, which includes a peer close that recv then reports as 0; false on a
// select error or a stop.
bool HttpServer::Impl::WaitReadable(SOCKET s) {
  while (!stopping.load()) {
    fd_set set;
    FD_ZERO(&set);
    FD_SET(s, &set);
    timeval tv{0, kPollMicroseconds};
    const int n = select(0, &set, nullptr, nullptr, &tv);
    if (n > 0) return true;
    if (n < 0) return false;
  }
  return false;
}

bool HttpServer::Impl::WaitWritable(SOCKET s) {
  while (!stopping.load()) {
    fd_set set;
    FD_ZERO(&set);
    FD_SET(s, &set);
    timeval tv{0, kPollMicroseconds};
    const int n = select(0, nullptr, &set, nullptr, &tv);
    if (n > 0) return true;
    if (n < 0) return false;
  }
  return false;
}

// Each piece of at most 64 KiB waits for writability first, so a stop is noticed between pieces.
bool HttpServer::Impl::SendAll(SOCKET s, std::string_view data) {
  while (!data.empty()) {
    if (!WaitWritable(s)) return false;
    const int chunk = static_cast<int>(std::min<std::size_t>(data.size(), 64 * 1024));
    const int sent = send(s, data.data(), chunk, 0);
    if (sent <= 0) return false;
    data.remove_prefix(static_cast<std::size_t>(sent));
  }
  return true;
}

// Appends a single recv of up to 16 KiB; false on a stop, an error or an orderly close.
bool HttpServer::Impl::ReadMore(SOCKET s, std::string& buffer) {
  if (!WaitReadable(s)) return false;
  char chunk[16 * 1024];
  const int got = recv(s, chunk, sizeof chunk, 0);
  if (got <= 0) return false;
  buffer.append(chunk, static_cast<std::size_t>(got));
  return true;
}

// buffer carries bytes beyond the previous request across calls, so pipelined requests are parsed
// in turn.
bool HttpServer::Impl::ReadRequest(SOCKET s, std::string& buffer, RecordedRequest& out) {
  std::size_t headEnd;
  while ((headEnd = buffer.find("\r\n\r\n")) == std::string::npos) {
    // A buffer past 1 MiB that still holds no blank line is rejected.
    if (buffer.size() > kMaxHeadBytes || !ReadMore(s, buffer)) return false;
  }
  const std::string head = buffer.substr(0, headEnd);
  buffer.erase(0, headEnd + 4);

  std::size_t lineEnd = head.find("\r\n");
  const std::string requestLine = head.substr(0, lineEnd);
  const auto sp1 = requestLine.find(' ');
  // If there is no first space, searching from npos yields npos, so the check below fails. "GET /x
  // HTTP/1.1" gives "GET", "/x" and "HTTP/1.1".
  const auto sp2 = requestLine.find(' ', sp1 == std::string::npos ? sp1 : sp1 + 1);
  if (sp1 == std::string::npos || sp2 == std::string::npos) return false;
  out.method = requestLine.substr(0, sp1);
  out.target = requestLine.substr(sp1 + 1, sp2 - sp1 - 1);
  out.version = requestLine.substr(sp2 + 1);
  out.headerLines.clear();
  // Each header line is the text between CRLFs, and the last runs to the end of the head; a bare
  // request line adds none.
  while (lineEnd != std::string::npos) {
    const std::size_t start = lineEnd + 2;
    lineEnd = head.find("\r\n", start);
    out.headerLines.push_back(head.substr(start, lineEnd == std::string::npos ? std::string::npos : lineEnd - start));
  }

  // Sent after the head and before the body is read, so a client waiting for it will then send the
  // body.
  if (const auto expect = FindHeader(out.headerLines, "Expect"); expect && IEquals(*expect, "100-continue")) {
    if (!SendAll(s, "HTTP/1.1 100 Continue\r\n\r\n")) return false;
  }

  out.body.clear();
  const auto encoding = FindHeader(out.headerLines, "Transfer-Encoding");
  if (encoding && IEquals(*encoding, "chunked")) {
    // Each chunk is a hex size line, then data and its CRLF: "5\r\nhello\r\n0\r\n\r\n" gives body
    // "hello", and the size-0 chunk consumes the final CRLF.
    for (;;) {
      std::size_t eol;
      while ((eol = buffer.find("\r\n")) == std::string::npos) {
        if (!ReadMore(s, buffer)) return false;
      }
      const std::size_t size = std::strtoul(buffer.substr(0, eol).c_str(), nullptr, 16);
      buffer.erase(0, eol + 2);
      // Waits for size + 2 bytes so the chunk's trailing CRLF is present before it is erased.
      while (buffer.size() < size + 2) {
        if (!ReadMore(s, buffer)) return false;
      }
      out.body.append(buffer, 0, size);
      buffer.erase(0, size + 2);
      if (size == 0) break;  // no trailers expected from our clients
    }
  } else if (const auto length = FindHeader(out.headerLines, "Content-Length")) {
    // Decimal Content-Length; text that does not parse gives 0, an empty body. With neither
    // header, the body is empty.
    const std::size_t size = std::strtoul(length->c_str(), nullptr, 10);
    while (buffer.size() < size) {
      if (!ReadMore(s, buffer)) return false;
    }
    out.body = buffer.substr(0, size);
    buffer.erase(0, size);
  }
  return true;
}

// The handler is copied under the lock and called outside it, so a SetHandler during a call does
// not affect it, and the handler may call server methods without deadlocking.
ScriptedResponse HttpServer::Impl::Answer(const RecordedRequest& request) {
  Handler h;
  {
    std::lock_guard lock(mutex);
    if (!queue.empty()) {
      ScriptedResponse r = std::move(queue.front());
      queue.pop_front();
      return r;
    }
    h = handler;
  }
  if (h) return h(request);
  return ScriptedResponse::Text("not found", 404, "text/plain");
}

// Each request is recorded before it is answered, so WaitForRequests can return while a delayed
// response is still pending.
void HttpServer::Impl::Serve(Socket client) {
  std::string buffer;
  for (;;) {
    RecordedRequest request;
    if (!ReadRequest(client.get(), buffer, request)) return;
    {
      std::lock_guard lock(mutex);
      requests.push_back(request);
    }
    changed.notify_all();

    const ScriptedResponse response = Answer(request);
    // A delay cut short by Stop ends the connection without an answer.
    if (response.delay.count() > 0 && !Sleep(response.delay)) return;
    // Only a 200 with tunnelTo opens a tunnel; a 403 from ForwardRequest is written as an ordinary
    // response.
    if (response.status == 200 && !response.tunnelTo.empty()) {
      const auto addr = LoopbackAddress(response.tunnelTo);
      Socket upstream = addr ? ConnectTo(*addr) : Socket();
      if (!upstream.valid()) {
        SendAll(client.get(), "HTTP/1.1 502 Bad Gateway\r\nContent-Length: 0\r\n\r\n");
        return;
      }
      if (!SendAll(client.get(), "HTTP/1.1 200 Connection established\r\n\r\n")) return;
      // Bytes the client sent right after the CONNECT head are already in buffer and must be
      // forwarded first, or they are lost.
      if (!buffer.empty() && !SendAll(upstream.get(), buffer)) return;
      Relay(client.get(), upstream.get(), stopping);
      return;
    }
    if (response.dropConnection) {
      // A reset rather than an orderly close: the client sees a broken connection.
      linger hard{1, 0};
      setsockopt(client.get(), SOL_SOCKET, SO_LINGER, reinterpret_cast<const char*>(&hard), sizeof hard);
      return;
    }

    // HEAD, 204, 304 and 1xx answers carry no body; HEAD still gets the Content-Length of the body
    // it omits.
    const bool noBody = request.method == "HEAD" || response.status == 204 || response.status == 304 ||
                        (response.status >= 100 && response.status < 200);
    std::string head = "HTTP/1.1 " + std::to_string(response.status) + " " +
                       (response.reason.empty() ? ReasonPhrase(response.status) : response.reason) + "\r\n";
    for (const auto& line : response.headerLines) head += line + "\r\n";
    if (!FindHeader(response.headerLines, "Content-Length") && !FindHeader(response.headerLines, "Transfer-Encoding") &&
        response.status != 204 && response.status != 304) {
      head += "Content-Length: " + std::to_string(response.body.size()) + "\r\n";
    }
    const auto connection = request.Header("Connection");
    // Only the request decides whether to close: Connection: close or HTTP/1.0. A Connection
    // header in the response alone keeps the loop going.
    const bool close = (connection && IEquals(*connection, "close")) || request.version == "HTTP/1.0";
    if (close && !FindHeader(response.headerLines, "Connection")) head += "Connection: close\r\n";
    head += "\r\n";
    // With bodyDelay the head is sent on its own, then the body after the wait.
    if (!noBody && response.bodyDelay.count() > 0) {
      if (!SendAll(client.get(), head) || !Sleep(response.bodyDelay)) return;
      head.clear();
    }
    if (!noBody) head += response.body;
    if (!SendAll(client.get(), head) || close) return;
  }
}

// Joins only threads that have set finished, whose Serve has already returned.
void HttpServer::Impl::ReapFinished() {
  std::lock_guard lock(mutex);
  for (auto it = connections.begin(); it != connections.end();) {
    if (it->finished.load()) {
      it->thread.join();
      it = connections.erase(it);
    } else {
      ++it;
    }
  }
}

// Finished threads are reaped at each wake-up of the accept loop.
void HttpServer::Impl::AcceptLoop() {
  while (WaitReadable(listener.get())) {
    Socket client(accept(listener.get(), nullptr, nullptr));
    ReapFinished();
    if (!client.valid()) continue;
    // Small responses go out at once instead of waiting for Nagle's timer.
    BOOL on = TRUE;
    setsockopt(client.get(), IPPROTO_TCP, TCP_NODELAY, reinterpret_cast<const char*>(&on), sizeof on);
    // The lock is held while the entry is added and its thread started, so Stop's swap never sees
    // a half-made entry.
    std::lock_guard lock(mutex);
    Connection& c = connections.emplace_back();
    c.thread = std::thread([this, &c, s = std::move(client)]() mutable {
      Serve(std::move(s));
      c.finished.store(true);
    });
  }
}

// ---------------------------------------------------------------------------

HttpServer::HttpServer() : impl_(std::make_unique<Impl>()) {}

// Stopping here ensures no thread still uses impl_ once it is destroyed.
HttpServer::~HttpServer() { Stop(); }

bool HttpServer::Start(std::uint16_t port) {
  Impl& d = *impl_;
  // Fails if Winsock did not start or the server is already running; Stop leaves the accept thread
  // joined, so a restart is allowed.
  if (!d.winsock.ok() || d.acceptThread.joinable()) return false;
  Socket s(socket(AF_INET, SOCK_STREAM, IPPROTO_TCP));
  if (!s.valid()) return false;
  // A port still held by another socket must fail here rather than be shared.
  BOOL exclusive = TRUE;
  setsockopt(s.get(), SOL_SOCKET, SO_EXCLUSIVEADDRUSE, reinterpret_cast<const char*>(&exclusive), sizeof exclusive);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  addr.sin_port = htons(port);
  if (bind(s.get(), reinterpret_cast<const sockaddr*>(&addr), sizeof addr) != 0) return false;
  if (listen(s.get(), SOMAXCONN) != 0) return false;
  int len = sizeof addr;
  // Reads back the bound port, which is how Start(0) learns the port the system picked.
  if (getsockname(s.get(), reinterpret_cast<sockaddr*>(&addr), &len) != 0) return false;
  d.port = ntohs(addr.sin_port);
  d.listener = std::move(s);
  // Cleared so a server restarted after Stop does not end at once.
  d.stopping.store(false);
  d.acceptThread = std::thread([&d] { d.AcceptLoop(); });
  return true;
}

void HttpServer::Stop() {
  Impl& d = *impl_;
  // A second Stop, or a Stop before Start, does nothing.
  if (!d.acceptThread.joinable()) return;
  {
    std::lock_guard lock(d.mutex);
    d.stopping.store(true);
  }
  d.changed.notify_all();
  d.acceptThread.join();
  // Closed only after the accept thread, which polls it, has ended.
  d.listener.Reset();
  // Connection threads notice the flag within one polling slice.
  std::list<Impl::Connection> connections;
  {
    std::lock_guard lock(d.mutex);
    // The list is moved out under the lock and joined without it, because Serve threads still need
    // the mutex to finish.
    connections.swap(d.connections);
  }
  for (auto& c : connections) c.thread.join();
}

// True from a successful Start until Stop.
bool HttpServer::Running() const noexcept { return impl_->acceptThread.joinable(); }

std::uint16_t HttpServer::Port() const noexcept { return impl_->port; }

std::string HttpServer::BaseUrl() const { return "http://127.0.0.1:" + std::to_string(impl_->port); }

std::string HttpServer::Url(std::string_view target) const { return BaseUrl() + std::string(target); }

// The queue is shared by all connections: each entry answers exactly one request, first in, first
// out.
void HttpServer::Enqueue(ScriptedResponse response) {
  std::lock_guard lock(impl_->mutex);
  impl_->queue.push_back(std::move(response));
}

void HttpServer::SetHandler(Handler handler) {
  std::lock_guard lock(impl_->mutex);
  impl_->handler = std::move(handler);
}

// Returns a copy, so the caller can read it while connections keep recording.
std::vector<RecordedRequest> HttpServer::Requests() const {
  std::lock_guard lock(impl_->mutex);
  return impl_->requests;
}

std::size_t HttpServer::RequestCount() const {
  std::lock_guard lock(impl_->mutex);
  return impl_->requests.size();
}

// Later WaitForRequests counts start again from zero.
void HttpServer::ClearRequests() {
  std::lock_guard lock(impl_->mutex);
  impl_->requests.clear();
}

// Counts the requests recorded since the last ClearRequests; it returns true at once if enough are
// already there, and false if the limit passes first.
bool HttpServer::WaitForRequests(std::size_t count, std::chrono::milliseconds limit) const {
  std::unique_lock lock(impl_->mutex);
  return impl_->changed.wait_for(lock, limit, [&] { return impl_->requests.size() >= count; });
}

}  // namespace tandrel
