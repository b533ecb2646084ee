// A small HTTP/1.1 server on 127.0.0.1 for tests and local demos. It records
// every request as it arrived on the wire and answers from a queue of scripted
// responses, then from a handler, then with 404.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tandrel {

// One request as received.
struct RecordedRequest {
  std::string method;                    // "GET", "POST", "HEAD", ...
  std::string target;                    // request target as sent, e.g. "/search/get?q=x"
  std::string version;                   // "HTTP/1.1"
  std::vector<std::string> headerLines;  // "Name: value" exactly as sent, in order
  std::string body;                      // bytes after the header (chunked bodies decoded)

  // Value of the first header of that name (names compare case-insensitively).
  [[nodiscard]] std::optional<std::string> Header(std::string_view name) const;
  // The target before "?" and the text after it (empty when there is none).
  [[nodiscard]] std::string Path() const;
  [[nodiscard]] std::string Query() const;
};

// One answer. Content-Length is added unless a header line names it already.
struct ScriptedResponse {
  int status = 200;
  std::string reason;                    // empty: the usual phrase for the status
  std::vector<std::string> headerLines;  // "Name: value", sent in order
  std::string body;                      // any bytes; not sent for HEAD requests
  std::chrono::milliseconds delay{0};    // wait this long before answering
  std::chrono::milliseconds bodyDelay{0};  // wait this long between the header and the body
  bool dropConnection = false;           // close the connection instead of answering (after delay)
  // With status 200 to a CONNECT: the connection becomes a tunnel to this
  // loopback "host:port", bytes relayed both ways until either side closes.
  std::string tunnelTo;

  ScriptedResponse& Header(std::string line);
  ScriptedResponse& SetCookie(std::string_view cookie);  // adds "Set-Cookie: <cookie>"

  [[nodiscard]] static ScriptedResponse Text(std::string body, int status = 200,
                                             std::string contentType = "text/html; charset=gbk");
  [[nodiscard]] static ScriptedResponse Redirect(std::string location, int status = 302);
  [[nodiscard]] static ScriptedResponse Drop(std::chrono::milliseconds delay = {});
};

// A forward proxy's answer, for a server set up as one (SetHandler(ForwardRequest)):
// an absolute-form request ("GET http://127.0.0.1:8765/x HTTP/1.1") is made
// again to that host and its answer handed back; a CONNECT opens a tunnel.
// Only loopback hosts are reached (403 otherwise), so a test's proxy never
// opens the way out; one that cannot be reached answers 502.
[[nodiscard]] ScriptedResponse ForwardRequest(const RecordedRequest& request);

class HttpServer {
 public:
  using Handler = std::function<ScriptedResponse(const RecordedRequest&)>;

  HttpServer();
  ~HttpServer();  // Stop()
  HttpServer(const HttpServer&) = delete;
  HttpServer& operator=(const HttpServer&) = delete;

  // Listens on 127.0.0.1; port 0 picks a free port. False when already
  // running or the port cannot be had.
  bool Start(std::uint16_t port = 0);
  // Closes the listener and every connection, ends pending delays and joins
  // all threads. Recorded requests stay.
  void Stop();
  [[nodiscard]] bool Running() const noexcept;

  [[nodiscard]] std::uint16_t Port() const noexcept;
  // "http://127.0.0.1:<port>", without a trailing slash.
  [[nodiscard]] std::string BaseUrl() const;
  [[nodiscard]] std::string Url(std::string_view target) const;  // BaseUrl() + target

  // Responses queued here are used first, one per request, in order.
  void Enqueue(ScriptedResponse response);
  // Answers every request once the queue is empty; may run on several
  // connection threads at once.
  void SetHandler(Handler handler);

  [[nodiscard]] std::vector<RecordedRequest> Requests() const;
  [[nodiscard]] std::size_t RequestCount() const;
  void ClearRequests();
  // True once at least `count` requests were recorded within the time limit.
  bool WaitForRequests(std::size_t count, std::chrono::milliseconds limit) const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace tandrel
