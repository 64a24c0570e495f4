#include "mavlink/links_tcp.hpp"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <thread>

#include <boost/asio/io_context.hpp>

#include "mavlink/io_thread_test_util.hpp"

namespace tesmir_mavlink::links {
namespace {

namespace asio = boost::asio;
using namespace std::chrono_literals;
using tesmir_core::domain::link_failure::LinkFailureKind;
using tesmir_core::domain::link_failure::LinkOperation;
using test::IoThread;


// Plain blocking sockets on 127.0.0.1 for the other side.
struct Fd {
  int fd = -1;
  Fd() = default;
  explicit Fd(int f) : fd(f) {}
  Fd(Fd&& o) noexcept : fd(std::exchange(o.fd, -1)) {}
  Fd& operator=(Fd&& o) noexcept {
    reset();
    fd = std::exchange(o.fd, -1);
    return *this;
  }
  ~Fd() { reset(); }
  void reset() {
    if (fd >= 0) ::close(fd);
    fd = -1;
  }
};

sockaddr_in loopback(std::uint16_t port) {
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_port = htons(port);
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  return a;
}

Fd listener(std::uint16_t port = 0) {
  Fd s(::socket(AF_INET, SOCK_STREAM, 0));
  int one = 1;
  ::setsockopt(s.fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
  auto a = loopback(port);
  if (::bind(s.fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) return Fd{};
  ::listen(s.fd, 16);
  return s;
}

std::uint16_t port_of(const Fd& s) {
  sockaddr_in a{};
  socklen_t n = sizeof a;
  ::getsockname(s.fd, reinterpret_cast<sockaddr*>(&a), &n);
  return ntohs(a.sin_port);
}

// A port on which nothing listens (for now).
std::uint16_t free_port() {
  auto s = listener();
  return port_of(s);
}

std::optional<Fd> accept_within(const Fd& s, std::chrono::milliseconds limit = 2s) {
  pollfd p{s.fd, POLLIN, 0};
  if (::poll(&p, 1, static_cast<int>(limit.count())) <= 0) return std::nullopt;
  return Fd(::accept(s.fd, nullptr, nullptr));
}

Fd connect_to(std::uint16_t port) {
  Fd s(::socket(AF_INET, SOCK_STREAM, 0));
  auto a = loopback(port);
  EXPECT_EQ(::connect(s.fd, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
  return s;
}

std::string local_text(const Fd& s) {
  sockaddr_in a{};
  socklen_t n = sizeof a;
  ::getsockname(s.fd, reinterpret_cast<sockaddr*>(&a), &n);
  char text[INET_ADDRSTRLEN];
  ::inet_ntop(AF_INET, &a.sin_addr, text, sizeof text);
  return std::string(text) + ":" + std::to_string(ntohs(a.sin_port));
}

void send_all(const Fd& s, const Bytes& bytes) {
  ASSERT_EQ(::send(s.fd, bytes.data(), bytes.size(), MSG_NOSIGNAL), ssize_t(bytes.size()));
}

// Reads until n bytes came, the other side closed, or `limit` passed.
Bytes read_bytes(const Fd& s, std::size_t n, std::chrono::milliseconds limit = 2s) {
  Bytes got;
  const auto deadline = std::chrono::steady_clock::now() + limit;
  while (got.size() < n && std::chrono::steady_clock::now() < deadline) {
    pollfd p{s.fd, POLLIN, 0};
    if (::poll(&p, 1, 10) <= 0) continue;
    std::uint8_t buffer[4096];
    const auto r = ::recv(s.fd, buffer, std::min(sizeof buffer, n - got.size()), 0);
    if (r <= 0) break;
    got.insert(got.end(), buffer, buffer + r);
  }
  return got;
}

// True when the other side closed within `limit`.
bool sees_close(const Fd& s, std::chrono::milliseconds limit = 2s) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  while (std::chrono::steady_clock::now() < deadline) {
    pollfd p{s.fd, POLLIN, 0};
    if (::poll(&p, 1, 10) <= 0) continue;
    std::uint8_t b;
    if (::recv(s.fd, &b, 1, 0) <= 0) return true;
  }
  return false;
}

Bytes received_bytes(EventReceiver& receiver, std::size_t n, const std::string& peer) {
  Bytes got;
  while (got.size() < n) {
    auto e = receiver.wait_for(2s);
    if (!e) break;
    auto* r = std::get_if<Received>(&e->event);
    if (!r) {
      ADD_FAILURE() << "unexpected event " << e->event.index();
      break;
    }
    EXPECT_EQ(r->peer, peer);
    got.insert(got.end(), r->bytes.begin(), r->bytes.end());
  }
  return got;
}

LinkEvent next(EventReceiver& receiver) {
  auto e = receiver.wait_for(2s);
  if (!e) {
    ADD_FAILURE() << "no event";
    return Up{};
  }
  EXPECT_FALSE(e->generation);
  return e->event;
}

constexpr TcpClientTiming kFast{{10ms, 10ms, 10ms, 10ms}};

// ---------------------------------------------------------------------------
// Client

TEST(TcpClientTiming, PausesGrowThenStay) {
  const TcpClientTiming timing;
  const std::chrono::milliseconds expected[] = {1s, 2s, 5s, 10s, 10s, 10s};
  for (std::uint64_t i = 0; i < 6; ++i) EXPECT_EQ(timing.pause(i), expected[i]) << i;
}

TEST(TcpClient, ConnectsCarriesBytesAndReconnectsAfterTheServerCloses) {
  IoThread runtime;
  auto server = listener();
  const auto port = port_of(server);
  const auto peer = "127.0.0.1:" + std::to_string(port);
  auto [events, receiver] = EventQueue::make();
  auto handle = tcp_client(runtime.io, "127.0.0.1", port, std::move(events), kFast);
  EXPECT_TRUE(handle.stream);
  EXPECT_TRUE(handle.task);
  EXPECT_FALSE(handle.diagnostics);

  auto conn = accept_within(server);
  ASSERT_TRUE(conn);
  EXPECT_EQ(next(receiver), LinkEvent(Up{}));
  send_all(*conn, {0xfd, 9, 0});
  EXPECT_EQ(received_bytes(receiver, 3, peer), (Bytes{0xfd, 9, 0}));
  handle.send(Outgoing{{1, 2, 3}, "someone"});
  handle.send(Outgoing{{4}, std::nullopt});
  EXPECT_EQ(read_bytes(*conn, 4), (Bytes{1, 2, 3, 4}));

  conn->reset();
  EXPECT_EQ(next(receiver), LinkEvent(Down{"the server closed the connection", std::nullopt}));
  auto again = accept_within(server);
  ASSERT_TRUE(again);
  EXPECT_EQ(next(receiver), LinkEvent(Up{}));
  handle.send(Outgoing{{7}, std::nullopt});
  EXPECT_EQ(read_bytes(*again, 1), Bytes{7});

  // Released: the connection closes and no event follows.
  { auto gone = std::move(handle); }
  EXPECT_TRUE(sees_close(*again));
  EXPECT_TRUE(receiver.wait_closed(2s));
}

TEST(TcpClient, ResetByThePeerIsAConnectedFailure) {
  IoThread runtime;
  auto server = listener();
  const auto port = port_of(server);
  auto [events, receiver] = EventQueue::make();
  auto handle = tcp_client(runtime.io, "127.0.0.1", port, std::move(events), kFast);
  auto conn = accept_within(server);
  ASSERT_TRUE(conn);
  EXPECT_EQ(next(receiver), LinkEvent(Up{}));
  linger hard{1, 0};
  ::setsockopt(conn->fd, SOL_SOCKET, SO_LINGER, &hard, sizeof hard);
  conn->reset();
  auto down = std::get<Down>(next(receiver));
  ASSERT_TRUE(down.failure);
  EXPECT_EQ(down.failure->kind, LinkFailureKind::Reset);
  EXPECT_EQ(down.failure->operation, LinkOperation::Connected);
  EXPECT_EQ(down.failure->osCode, ECONNRESET);
  EXPECT_EQ(down.message, "127.0.0.1:" + std::to_string(port) + " closed the connection.");
}

TEST(TcpClient, EveryRefusedAttemptIsReportedAndFramesMeanwhileAreDropped) {
  IoThread runtime;
  const auto port = free_port();
  auto [events, receiver] = EventQueue::make();
  auto handle = tcp_client(runtime.io, "127.0.0.1", port, std::move(events), TcpClientTiming{{300ms, 300ms, 300ms, 300ms}});
  const Down refused{"127.0.0.1:" + std::to_string(port) + " refused the connection. Nothing is listening there.",
                     LinkFailure{LinkFailureKind::Refused, LinkOperation::Connect, ECONNREFUSED,
                                 IoError::os(ECONNREFUSED).text()}};
  EXPECT_EQ(next(receiver), LinkEvent(refused));
  handle.send(Outgoing{{0xee}, std::nullopt});  // during the pause: dropped
  EXPECT_EQ(next(receiver), LinkEvent(refused));  // no suppression of repeats
  handle.send(Outgoing{{0xef}, std::nullopt});
  auto server = listener(port);
  ASSERT_GE(server.fd, 0);
  auto conn = accept_within(server);
  ASSERT_TRUE(conn);
  // A slow test thread may have let one more attempt fail before listening.
  auto up = next(receiver);
  while (std::holds_alternative<Down>(up)) up = next(receiver);
  EXPECT_EQ(up, LinkEvent(Up{}));
  handle.send(Outgoing{{0x11}, std::nullopt});
  EXPECT_EQ(read_bytes(*conn, 1), Bytes{0x11});
  EXPECT_TRUE(read_bytes(*conn, 1, 50ms).empty());
}

TEST(TcpClient, ReleasedDuringAPauseEndsSilently) {
  IoThread runtime;
  const auto port = free_port();
  auto [events, receiver] = EventQueue::make();
  auto handle = std::make_optional(tcp_client(runtime.io, "127.0.0.1", port, std::move(events), TcpClientTiming{}));
  EXPECT_TRUE(std::holds_alternative<Down>(next(receiver)));
  handle.reset();  // inside the 1 s pause
  EXPECT_TRUE(receiver.wait_closed(900ms));
  EXPECT_EQ(receiver.size(), 0u);
}

TEST(TcpClient, AStalledReceiverStopsTheReaderNotTheWriter) {
  IoThread runtime;
  auto server = listener();
  auto [events, receiver] = EventQueue::make(2);
  auto handle = tcp_client(runtime.io, "127.0.0.1", port_of(server), std::move(events), kFast);
  auto conn = accept_within(server);
  ASSERT_TRUE(conn);
  // Up and two chunks fill the queue; the reader then waits with the third.
  for (int i = 0; i < 4; ++i) {
    send_all(*conn, Bytes(10, std::uint8_t(i)));
    std::this_thread::sleep_for(20ms);
  }
  EXPECT_EQ(receiver.size(), 2u);
  handle.send(Outgoing{{5, 6}, std::nullopt});
  EXPECT_EQ(read_bytes(*conn, 2), (Bytes{5, 6}));
  EXPECT_EQ(next(receiver), LinkEvent(Up{}));
  EXPECT_EQ(received_bytes(receiver, 40, "127.0.0.1:" + std::to_string(port_of(server))).size(), 40u);
}

TEST(TcpClient, LoopbackNameWithSeveralAddressesUsesTheReachableOne) {
  IoThread runtime;
  auto server = listener();  // IPv4 only; "localhost" may also give ::1
  const auto port = port_of(server);
  auto [events, receiver] = EventQueue::make();
  auto handle = tcp_client(runtime.io, "localhost", port, std::move(events), kFast);
  auto conn = accept_within(server);
  ASSERT_TRUE(conn);
  EXPECT_EQ(next(receiver), LinkEvent(Up{}));
  send_all(*conn, {3});
  EXPECT_EQ(received_bytes(receiver, 1, "localhost:" + std::to_string(port)), Bytes{3});
}

// ---------------------------------------------------------------------------
// Server

TEST(TcpServer, BindFailureIsReturned) {
  IoThread runtime;
  auto taken = listener();
  auto [events, receiver] = EventQueue::make();
  auto handle = tcp_server(runtime.io, "127.0.0.1", port_of(taken), events);
  ASSERT_FALSE(handle);
  EXPECT_EQ(handle.error(), IoError::os(EADDRINUSE));
  auto bad = tcp_server(runtime.io, "not an address", 5760, events);
  ASSERT_FALSE(bad);
  events = Events{};
  EXPECT_TRUE(receiver.closed());  // nothing started, nothing sent
}

TEST(TcpServer, ServesSeveralPeers) {
  IoThread runtime;
  const auto port = free_port();
  auto [events, receiver] = EventQueue::make();
  auto handle = tcp_server(runtime.io, "127.0.0.1", port, std::move(events));
  ASSERT_TRUE(handle) << handle.error().text();
  EXPECT_TRUE(handle->stream);
  EXPECT_EQ(next(receiver), LinkEvent(Up{}));
  handle->send(Outgoing{{0}, std::nullopt});  // no peers yet: dropped

  auto a = connect_to(port);
  auto b = connect_to(port);
  const auto a_text = local_text(a);
  const auto b_text = local_text(b);
  send_all(a, {1});
  EXPECT_EQ(next(receiver), LinkEvent(Received{a_text, {1}}));
  send_all(b, {2});
  EXPECT_EQ(next(receiver), LinkEvent(Received{b_text, {2}}));

  handle->send(Outgoing{{10, 11}, std::nullopt});
  EXPECT_EQ(read_bytes(a, 2), (Bytes{10, 11}));
  EXPECT_EQ(read_bytes(b, 2), (Bytes{10, 11}));
  handle->send(Outgoing{{12}, b_text});
  handle->send(Outgoing{{13}, std::nullopt});
  EXPECT_EQ(read_bytes(a, 1), Bytes{13});
  EXPECT_EQ(read_bytes(b, 2), (Bytes{12, 13}));

  a.reset();
  EXPECT_EQ(next(receiver), LinkEvent(PeerGone{a_text}));
  handle->send(Outgoing{{14}, a_text});  // gone: dropped
  handle->send(Outgoing{{15}, std::nullopt});
  EXPECT_EQ(read_bytes(b, 1), Bytes{15});
  send_all(b, {3});
  EXPECT_EQ(next(receiver), LinkEvent(Received{b_text, {3}}));
  EXPECT_FALSE(receiver.wait_for(50ms));  // exactly one PeerGone

  // Released: every peer is closed, without PeerGone or Down.
  handle = std::unexpected(IoError{});
  EXPECT_TRUE(sees_close(b));
  EXPECT_TRUE(receiver.wait_closed(2s));
  EXPECT_EQ(receiver.size(), 0u);
}

TEST(TcpServer, PeerTextsInStandardForm) {
  EXPECT_EQ(peer_text({asio::ip::make_address("10.1.2.3"), 14550}), "10.1.2.3:14550");
  EXPECT_EQ(peer_text({asio::ip::make_address("::1"), 5760}), "[::1]:5760");
  EXPECT_EQ(peer_text({asio::ip::make_address("fe80::1:2"), 1}), "[fe80::1:2]:1");
}

}  // namespace
}  // namespace tesmir_mavlink::links
