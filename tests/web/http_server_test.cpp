// The loopback server seen from a raw socket client: what it records and what
// it puts on the wire.
#include "tools/httpserver/http_server.h"

#include <winsock2.h>
#include <ws2tcpip.h>

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <utility>

namespace tandrel {
namespace {

using namespace std::chrono_literals;

// Sends raw bytes and reads until the server closes or the limit passes.
class RawClient {
 public:
  explicit RawClient(std::uint16_t port) {
    WSADATA data;
    started_ = WSAStartup(MAKEWORD(2, 2), &data) == 0;
    s_ = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    addr.sin_port = htons(port);
    connected_ = connect(s_, reinterpret_cast<const sockaddr*>(&addr), sizeof addr) == 0;
    DWORD limit = 5000;
    setsockopt(s_, SOL_SOCKET, SO_RCVTIMEO, reinterpret_cast<const char*>(&limit), sizeof limit);
  }
  ~RawClient() {
    if (s_ != INVALID_SOCKET) closesocket(s_);
    if (started_) WSACleanup();
  }
  RawClient(const RawClient&) = delete;
  RawClient& operator=(const RawClient&) = delete;

  [[nodiscard]] bool connected() const { return connected_; }
  void Send(std::string_view bytes) { send(s_, bytes.data(), static_cast<int>(bytes.size()), 0); }
  // Everything up to the orderly close; `reset` tells whether it ended with an error instead.
  std::string ReadAll(bool* reset = nullptr) {
    std::string out;
    char buf[4096];
    for (;;) {
      const int got = recv(s_, buf, sizeof buf, 0);
      if (got <= 0) {
        if (reset) *reset = got < 0;
        return out;
      }
      out.append(buf, static_cast<std::size_t>(got));
    }
  }

 private:
  bool started_ = false;
  bool connected_ = false;
  SOCKET s_ = INVALID_SOCKET;
};

class HttpServerTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(server_.Start()); }
  HttpServer server_;
};

TEST_F(HttpServerTest, RecordsRequestAsSentAndAnswersFromQueueThenHandlerThen404) {
  server_.Enqueue(ScriptedResponse::Text("first", 201, "text/plain").SetCookie("a=1; path=/"));
  server_.SetHandler([](const RecordedRequest& r) { return ScriptedResponse::Text("handled " + r.Path()); });

  RawClient client(server_.Port());
  ASSERT_TRUE(client.connected());
  client.Send(
      "POST /p?x=1 HTTP/1.1\r\nHost: h\r\nx-Lower:  v \r\nContent-Length: 5\r\n\r\nhello"
      "GET /second HTTP/1.1\r\nHost: h\r\n\r\n"
      "GET /third HTTP/1.1\r\nConnection: close\r\n\r\n");
  const std::string wire = client.ReadAll();

  const std::string first =
      "HTTP/1.1 201 Created\r\nContent-Type: text/plain\r\nSet-Cookie: a=1; path=/\r\nContent-Length: 5\r\n\r\nfirst";
  const std::string second = "HTTP/1.1 200 OK\r\nContent-Type: text/html; charset=gbk\r\nContent-Length: 15\r\n\r\nhandled /second";
  EXPECT_EQ(wire.substr(0, first.size()), first);
  EXPECT_EQ(wire.substr(first.size(), second.size()), second);
  EXPECT_NE(wire.find("handled /third"), std::string::npos);
  EXPECT_NE(wire.find("Connection: close\r\n"), std::string::npos);

  const auto requests = server_.Requests();
  ASSERT_EQ(requests.size(), 3u);
  EXPECT_EQ(requests[0].method, "POST");
  EXPECT_EQ(requests[0].target, "/p?x=1");
  EXPECT_EQ(requests[0].Path(), "/p");
  EXPECT_EQ(requests[0].Query(), "x=1");
  EXPECT_EQ(requests[0].version, "HTTP/1.1");
  EXPECT_EQ(requests[0].headerLines,
            (std::vector<std::string>{"Host: h", "x-Lower:  v ", "Content-Length: 5"}));
  EXPECT_EQ(requests[0].Header("X-LOWER").value_or("?"), "v");
  EXPECT_FALSE(requests[0].Header("Cookie").has_value());
  EXPECT_EQ(requests[0].body, "hello");
  EXPECT_EQ(requests[1].target, "/second");
  EXPECT_EQ(requests[1].body, "");
}

TEST_F(HttpServerTest, UnscriptedRequestGets404) {
  RawClient client(server_.Port());
  client.Send("GET / HTTP/1.0\r\n\r\n");
  EXPECT_EQ(client.ReadAll().substr(0, 22), "HTTP/1.1 404 Not Found");
}

TEST_F(HttpServerTest, ChunkedBodyAndHeadRequest) {
  server_.Enqueue(ScriptedResponse::Text("ignored", 200, ""));
  server_.Enqueue(ScriptedResponse::Text("abc", 200, ""));
  RawClient client(server_.Port());
  client.Send(
      "HEAD / HTTP/1.1\r\n\r\n"
      "PUT / HTTP/1.1\r\nTransfer-Encoding: chunked\r\nConnection: close\r\n\r\n3\r\nabc\r\n2\r\nde\r\n0\r\n\r\n");
  const std::string wire = client.ReadAll();
  // The HEAD answer names the body's length but carries no body.
  EXPECT_EQ(wire.substr(0, 38), "HTTP/1.1 200 OK\r\nContent-Length: 7\r\n\r\n");
  EXPECT_EQ(wire.substr(38, 17), "HTTP/1.1 200 OK\r\n");
  EXPECT_EQ(wire.substr(wire.size() - 3), "abc");
  const auto requests = server_.Requests();
  ASSERT_EQ(requests.size(), 2u);
  EXPECT_EQ(requests[1].body, "abcde");
}

TEST_F(HttpServerTest, BinaryBodyIsSentByteForByte) {
  std::string body(300'000, '\0');
  for (std::size_t i = 0; i < body.size(); ++i) body[i] = static_cast<char>(i * 7 + (i >> 9));
  server_.Enqueue(ScriptedResponse::Text(body, 200, "application/octet-stream"));
  RawClient client(server_.Port());
  client.Send("GET /bin HTTP/1.1\r\nConnection: close\r\n\r\n");
  const std::string wire = client.ReadAll();
  const auto headEnd = wire.find("\r\n\r\n");
  ASSERT_NE(headEnd, std::string::npos);
  EXPECT_TRUE(wire.compare(headEnd + 4, std::string::npos, body) == 0);
}

TEST_F(HttpServerTest, DroppedConnectionGivesNoAnswer) {
  server_.Enqueue(ScriptedResponse::Drop(50ms));
  RawClient client(server_.Port());
  client.Send("GET / HTTP/1.1\r\n\r\n");
  EXPECT_EQ(client.ReadAll(), "");
  EXPECT_EQ(server_.RequestCount(), 1u);
}

TEST_F(HttpServerTest, StopEndsPendingDelayAndFreesThePort) {
  ScriptedResponse slow = ScriptedResponse::Text("late");
  slow.delay = 60s;
  server_.Enqueue(slow);
  RawClient client(server_.Port());
  client.Send("GET / HTTP/1.1\r\n\r\n");
  ASSERT_TRUE(server_.WaitForRequests(1, 10s));
  const auto port = server_.Port();
  const auto before = std::chrono::steady_clock::now();
  server_.Stop();
  EXPECT_LT(std::chrono::steady_clock::now() - before, 10s);
  EXPECT_FALSE(server_.Running());
  EXPECT_EQ(client.ReadAll(), "");

  // Restarting on the same port works, and the record survives.
  ASSERT_TRUE(server_.Start(port));
  EXPECT_EQ(server_.Port(), port);
  EXPECT_EQ(server_.RequestCount(), 1u);
  HttpServer other;
  EXPECT_FALSE(other.Start(port));
}

}  // namespace
}  // namespace tandrel
