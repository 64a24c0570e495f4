#include "mavlink/links_udp.hpp"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <thread>


#include "core/encoding/json.hpp"
#include "mavlink/decode.hpp"
#include "mavlink/dialect.hpp"
#include "mavlink/frame_build.hpp"
#include "mavlink/framing.hpp"
#include "mavlink/io_thread_test_util.hpp"
#include "mavlink/peer_test_util.hpp"

namespace tesmir_mavlink::links {
namespace {

namespace asio = boost::asio;
namespace json = tesmir_core::encoding::json;
using namespace std::chrono_literals;
using tesmir_core::domain::link_failure::LinkFailureKind;
using udp::Clock;
using test::camel;
using test::from_hex;
using test::IoThread;

// ---------------------------------------------------------------------------
// Pure parts

TEST(UdpBackoff, FollowsTheTableAndRetriesNetworkFailuresEveryTwoSeconds) {
  struct Case {
    std::string name;
    std::vector<bool> network;  // per recovery
    std::vector<std::int64_t> pauses_s;
  };
  const std::vector<Case> cases{
      {"other_failures", {false, false, false, false, false, false, false}, {1, 2, 5, 10, 30, 30, 30}},
      {"network_failures", {true, true, true, true}, {1, 2, 2, 2}},
      {"network_failure_after_others", {false, false, false, true, true, false}, {1, 2, 5, 2, 2, 10}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::uint64_t step = 0;
    std::vector<std::int64_t> got;
    for (bool network : c.network) {
      const auto b = udp::backoff(step, network);
      got.push_back(std::chrono::duration_cast<std::chrono::seconds>(b.pause).count());
      step = b.step;
    }
    EXPECT_EQ(got, c.pauses_s);
  }
}

TEST(UdpFailure, RecordsTheErrorWithItsKindAndClassification) {
  struct Case {
    std::string operation;
    IoError error;
    std::string kind;
    LinkFailureKind failure;
    std::optional<std::int32_t> os;
    bool network;
  };
  const std::vector<Case> cases{
      {"resolve", IoError::made(std::errc::no_such_file_or_directory, "No address found for the UDP destination"),
       "NotFound", LinkFailureKind::NameNotFound, std::nullopt, false},
      {"resolve", IoError::made(std::errc::timed_out, "UDP destination resolution or bind timed out"), "TimedOut",
       LinkFailureKind::NameNotFound, std::nullopt, false},
      {"packet-send", IoError::os(ECONNREFUSED), "ConnectionRefused", LinkFailureKind::Refused, ECONNREFUSED, false},
      {"open", IoError::os(ENETUNREACH), "NetworkUnreachable", LinkFailureKind::NetworkUnreachable, ENETUNREACH, true},
      {"bind", IoError::os(EADDRNOTAVAIL), "AddrNotAvailable", LinkFailureKind::AddressNotAvailable, EADDRNOTAVAIL,
       true},
      {"receive", IoError::os(EHOSTDOWN), "Uncategorized", tesmir_core::domain::link_failure::of(
                                                               IoError::os(EHOSTDOWN).category(), EHOSTDOWN),
       EHOSTDOWN, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.operation + " " + c.error.text());
    const auto e = udp::failure(c.operation, "10.0.0.1:14550", c.error);
    EXPECT_EQ(e.operation, c.operation);
    EXPECT_EQ(e.kind, c.kind);
    EXPECT_EQ(e.failure, c.failure);
    EXPECT_EQ(e.osCode, c.os);
    EXPECT_EQ(e.message, c.error.text());
    EXPECT_EQ(e.endpoint, "10.0.0.1:14550");
    EXPECT_TRUE(e.active);
    EXPECT_GT(e.atUs, 0u);
    EXPECT_EQ(udp::network_path(c.error), c.network);
  }
}

TEST(UdpEndpoint, TextsOfBothFamiliesReadBackAndOthersAreRefused) {
  for (std::string text : {"127.0.0.1:14550", "0.0.0.0:0", "[::1]:5760", "[fe80::1]:65535"}) {
    const auto e = udp::parse_endpoint(text);
    ASSERT_TRUE(e) << text;
    EXPECT_EQ(udp::endpoint_text(*e), text);
  }
  for (std::string text : {"", "127.0.0.1", "127.0.0.1:", "127.0.0.1:65536", "127.0.0.1:1x", "::1:5760",
                           "[127.0.0.1]:5", "[::1]5760", "host.example:14550", "/dev/ttyACM0"})
    EXPECT_FALSE(udp::parse_endpoint(text)) << text;
}

TEST(UdpGate, LeasesLastTwoSecondsFromTheirRenewal) {
  const auto now = Clock::now();
  auto gate = udp::RegistrationGate::closed();
  EXPECT_FALSE(gate.allowed(now));
  gate.renew(true, now);
  EXPECT_TRUE(gate.allowed(now + 1999ms));
  EXPECT_FALSE(gate.allowed(now + 2s));
  gate.renew(false, now);
  EXPECT_FALSE(gate.allowed(now));
  EXPECT_TRUE(udp::RegistrationGate::open().allowed(now + 1000h));
}

// ---------------------------------------------------------------------------
// On loopback


// A plain blocking UDP socket on 127.0.0.1 for the other side.
class Peer {
 public:
  Peer() : fd_(::socket(AF_INET, SOCK_DGRAM, 0)) {
    sockaddr_in a = loopback(0);
    ::bind(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a);
    socklen_t n = sizeof a;
    ::getsockname(fd_, reinterpret_cast<sockaddr*>(&a), &n);
    port_ = ntohs(a.sin_port);
  }
  ~Peer() { ::close(fd_); }
  std::uint16_t port() const { return port_; }
  std::string text() const { return "127.0.0.1:" + std::to_string(port_); }
  UdpEndpoint endpoint() const { return UdpEndpoint(asio::ip::make_address_v4("127.0.0.1"), port_); }
  void send_to(std::uint16_t port, const Bytes& bytes) const {
    const sockaddr_in a = loopback(port);
    ASSERT_EQ(::sendto(fd_, bytes.data(), bytes.size(), 0, reinterpret_cast<const sockaddr*>(&a), sizeof a),
              ssize_t(bytes.size()));
  }
  // The next datagram, waiting at most `limit`.
  std::optional<Bytes> receive(std::chrono::milliseconds limit = 5s) const {
    pollfd p{fd_, POLLIN, 0};
    if (::poll(&p, 1, static_cast<int>(limit.count())) <= 0) return std::nullopt;
    Bytes buffer(65536);
    const auto n = ::recv(fd_, buffer.data(), buffer.size(), 0);
    if (n < 0) return std::nullopt;
    buffer.resize(static_cast<std::size_t>(n));
    return buffer;
  }

 private:
  static sockaddr_in loopback(std::uint16_t port) {
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(port);
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    return a;
  }
  int fd_;
  std::uint16_t port_ = 0;
};

// Waits (at most 5 s) until the link's diagnostics satisfy `ready`.
std::optional<TransportDiagnostics> diagnostics_when(const LinkHandle& link,
                                                     const std::function<bool(const TransportDiagnostics&)>& ready) {
  const auto deadline = std::chrono::steady_clock::now() + 5s;
  while (std::chrono::steady_clock::now() < deadline) {
    auto d = link.diagnostics->get();
    if (ready(d)) return d;
    std::this_thread::yield();
  }
  return std::nullopt;
}

std::optional<Received> next_received(EventReceiver& receiver) {
  for (;;) {
    auto event = receiver.wait_for(5s);
    if (!event) return std::nullopt;
    if (auto* r = std::get_if<Received>(&event->event)) return *r;
  }
}

Bytes heartbeat_from(std::uint8_t system) {
  return frame_build::heartbeat({system, 1, 0}, frame_build::Heartbeat{2, 3, 0x81, 5, 4, 3});
}

// A target link around a socket of the test's choosing; the port it uses.
struct Target {
  LinkHandle link;
  std::uint16_t port;
};

Target target(asio::io_context& io, const UdpEndpoint& destination, Events events, SystemIdCell ground = nullptr) {
  auto socket = ephemeral(io, destination);
  EXPECT_TRUE(socket);
  const auto port = socket->local_endpoint().port();
  return Target{udp_task(io, std::move(*socket), destination, std::move(ground), std::move(events)), port};
}

TEST(UdpLink, ATargetAcceptsOnlyItsDestinationAndHandsUpEvenNoise) {
  IoThread io;
  Peer destination, stranger;
  auto [events, receiver] = EventQueue::make();
  auto t = target(io.io, destination.endpoint(), events);
  events = Events{};
  const auto up = receiver.wait_for(5s);
  ASSERT_TRUE(up);
  EXPECT_TRUE(std::holds_alternative<Up>(up->event));
  ASSERT_TRUE(up->generation);

  stranger.send_to(t.port, heartbeat_from(7));
  const Bytes noise{0x01, 0x02, 0xFD, 0x03};
  destination.send_to(t.port, noise);
  const auto got = next_received(receiver);
  ASSERT_TRUE(got);
  EXPECT_EQ(*got, (Received{destination.text(), noise}));
  auto d = diagnostics_when(t.link, [](const auto& d) { return d.lastReceiveUs.has_value(); });
  ASSERT_TRUE(d);
  EXPECT_FALSE(d->lastValidMavlinkUs);
  EXPECT_FALSE(d->lastHeartbeatUs);
  EXPECT_EQ(d->generation, *up->generation);
  EXPECT_TRUE(d->socketOpen);
  EXPECT_TRUE(d->wildcardBind);
  EXPECT_EQ(d->remoteEndpoint, destination.text());
  EXPECT_EQ(d->configuredDestination, destination.text());
  EXPECT_EQ(d->localEndpoint, "0.0.0.0:" + std::to_string(t.port));
  EXPECT_EQ(d->recreationAttempts, 0u);

  // A heartbeat from the destination sets both MAVLink times.
  destination.send_to(t.port, heartbeat_from(1));
  const auto beat = next_received(receiver);
  ASSERT_TRUE(beat);
  d = diagnostics_when(t.link, [](const auto& d) { return d.lastHeartbeatUs.has_value(); });
  ASSERT_TRUE(d);
  EXPECT_EQ(d->lastValidMavlinkUs, d->lastHeartbeatUs);
}

TEST(UdpLink, AListenerSendsOnlyToNamedPeersAndRecordsEachSend) {
  IoThread io;
  Peer a, b;
  auto socket = UdpSocket(io.io, UdpEndpoint(asio::ip::make_address_v4("127.0.0.1"), 0));
  const auto port = socket.local_endpoint().port();
  auto [events, receiver] = EventQueue::make();
  auto link = udp_task(io.io, std::move(socket), std::nullopt, nullptr, events);
  events = Events{};
  ASSERT_TRUE(receiver.wait_for(5s));  // Up
  a.send_to(port, heartbeat_from(1));
  b.send_to(port, heartbeat_from(2));
  const auto first = next_received(receiver);
  const auto second = next_received(receiver);
  ASSERT_TRUE(first && second);
  EXPECT_EQ(first->peer, a.text());
  EXPECT_EQ(second->peer, b.text());

  const auto frame = frame_build::ground_heartbeat(255, 1);
  link.send(Outgoing{frame, std::nullopt});  // no peer: dropped
  link.send(Outgoing{frame, "not an address"});
  link.send(Outgoing{frame, b.text()});
  const auto got = b.receive();
  ASSERT_TRUE(got);
  EXPECT_EQ(*got, frame);
  const auto d = diagnostics_when(link, [](const auto& d) { return !d.sends.empty() && d.sends[0].completedUs; });
  ASSERT_TRUE(d);
  ASSERT_EQ(d->sends.size(), 1u);
  const auto& s = d->sends[0];
  EXPECT_EQ(s.id, 1u);
  EXPECT_EQ(s.endpoint, b.text());
  EXPECT_EQ(s.outcome, "accepted-by-os");
  EXPECT_FALSE(s.registration);
  EXPECT_EQ(s.messageId, 0u);
  EXPECT_EQ(s.fingerprint, tesmir_core::domain::transport::fingerprint(frame));
  EXPECT_EQ(d->lastSocketSendUs, s.completedUs);
  EXPECT_FALSE(a.receive(0ms));
}

TEST(UdpLink, ThreeRefusedSendsInARowRecoverATargetButNeverAListener) {
  IoThread io;
  Peer destination;
  const auto frame = frame_build::ground_heartbeat(255, 1);
  // An IPv6 peer cannot be reached from an IPv4 socket: every such send fails.
  const Outgoing refused{frame, "[::1]:9"};
  {
    auto [events, receiver] = EventQueue::make();
    auto t = target(io.io, destination.endpoint(), events);
    ASSERT_TRUE(receiver.wait_for(5s));  // Up: frames queued before it are dropped
    t.link.send(refused);
    t.link.send(refused);
    t.link.send(Outgoing{frame, std::nullopt});
    ASSERT_TRUE(destination.receive());
    auto d = diagnostics_when(t.link, [](const auto& d) { return d.sends.size() == 3 && d.sends[2].completedUs; });
    ASSERT_TRUE(d);
    EXPECT_EQ(d->sends[0].outcome, "failed");
    ASSERT_TRUE(d->sends[0].error);
    EXPECT_EQ(d->sends[0].error->operation, "packet-send");
    ASSERT_TRUE(d->sendError);
    EXPECT_FALSE(d->sendError->active);
    EXPECT_TRUE(d->socketOpen);
    for (int i = 0; i < 3; ++i) t.link.send(refused);
    d = diagnostics_when(t.link, [](const auto& d) { return !d.socketOpen; });
    ASSERT_TRUE(d);
    EXPECT_EQ(d->recoveryReason, "Three consecutive UDP socket sends failed");
    EXPECT_EQ(d->backoffMs, 1000u);
    EXPECT_TRUE(d->sendError->active);
  }
  {
    auto socket = UdpSocket(io.io, UdpEndpoint(asio::ip::make_address_v4("127.0.0.1"), 0));
    auto [events, receiver] = EventQueue::make();
    auto link = udp_task(io.io, std::move(socket), std::nullopt, nullptr, events);
    ASSERT_TRUE(receiver.wait_for(5s));
    for (int i = 0; i < 4; ++i) link.send(refused);
    link.send(Outgoing{frame, destination.text()});
    ASSERT_TRUE(destination.receive());
    const auto d = diagnostics_when(link, [](const auto& d) { return d.sends.size() == 5 && d.sends[4].completedUs; });
    ASSERT_TRUE(d);
    EXPECT_TRUE(d->socketOpen);
    EXPECT_FALSE(d->recoveryReason);
  }
}

TEST(UdpLink, AnUnresolvableNameRetriesAndANetworkChangeCutsTheBackOffShort) {
  IoThread io;
  auto [events, receiver] = EventQueue::make();
  udp::NetworkChanges changes;
  udp::Timing slow;
  for (auto& b : slow.backoff) b = 1h;
  int lookups = 0;
  udp::Resolver nowhere = [&lookups](std::string, std::uint16_t) -> asio::awaitable<std::expected<UdpEndpoint, IoError>> {
    ++lookups;
    co_return std::unexpected(IoError::made(std::errc::io_error, "Name or service not known"));
  };
  auto link = udp::run(io.io, std::nullopt, udp::HostPort{"nowhere.invalid", 14550}, std::nullopt, nullptr,
                       udp::RegistrationGate::closed(), changes, events, slow, nowhere);
  auto d = diagnostics_when(link, [](const auto& d) { return d.nextRetryUs.has_value(); });
  ASSERT_TRUE(d);
  EXPECT_EQ(d->configuredDestination, "nowhere.invalid:14550");
  EXPECT_EQ(d->recreationAttempts, 1u);
  EXPECT_EQ(d->backoffMs, 3'600'000u);
  EXPECT_EQ(d->recoveryReason, "Could not open UDP socket: Name or service not known");
  ASSERT_TRUE(d->recoveryError);
  EXPECT_EQ(d->recoveryError->operation, "resolve");
  EXPECT_EQ(d->recoveryError->failure, LinkFailureKind::NameNotFound);
  EXPECT_EQ(d->recoveryError->endpoint, "nowhere.invalid:14550");
  EXPECT_FALSE(d->socketOpen);

  changes.announce();
  const auto first_retry = *d->nextRetryUs;
  d = diagnostics_when(link, [&](const auto& d) {
    return d.recreationAttempts == 2 && d.nextRetryUs && *d.nextRetryUs != first_retry;
  });
  ASSERT_TRUE(d);
  EXPECT_EQ(d->recoveryReason,
            "Could not open UDP socket: Name or service not known. The network changed during this recovery and the "
            "connection retried at once");
  EXPECT_EQ(lookups, 2);
  EXPECT_TRUE(receiver.try_receive() == std::nullopt);  // no Down events
}

TEST(UdpLink, RegistrationHeartbeatsGoOutAtOnceOnlyWhileTheGateAllows) {
  IoThread io;
  Peer destination;
  auto ground = std::make_shared<std::atomic<std::uint8_t>>(200);
  {
    auto [events, receiver] = EventQueue::make();
    auto t = target(io.io, destination.endpoint(), events, ground);
    const auto beat = destination.receive();
    ASSERT_TRUE(beat);
    const auto decoded = decode::decode(*beat);
    ASSERT_TRUE(decoded);
    EXPECT_EQ(decoded->sender, (decode::Pair{200, 190}));
    EXPECT_EQ(std::get<decode::Heartbeat>(decoded->message),
              (decode::Heartbeat{"Gcs", "Invalid", "Active", 0, 0}));
    EXPECT_EQ((*beat)[4], 0);  // the link's own sequence starts at 0
    const auto d = diagnostics_when(t.link, [](const auto& d) { return !d.sends.empty() && d.sends[0].completedUs; });
    ASSERT_TRUE(d);
    EXPECT_EQ(d->registrationAttempts, 1u);
    EXPECT_TRUE(d->sends[0].registration);
    EXPECT_FALSE(d->registrationSuppressed);
  }
  {
    auto [events, receiver] = EventQueue::make();
    auto socket = ephemeral(io.io, destination.endpoint());
    ASSERT_TRUE(socket);
    auto link = udp::run(io.io, std::move(*socket), std::nullopt, destination.endpoint(), ground,
                         udp::RegistrationGate::closed(), udp::NetworkChanges{}, events);
    const auto d = diagnostics_when(link, [](const auto& d) { return d.registrationSuppressed; });
    ASSERT_TRUE(d);
    EXPECT_EQ(d->registrationAttempts, 0u);
    EXPECT_TRUE(d->sends.empty());
  }
}

// ---------------------------------------------------------------------------
// Against node-mavlink

// Every field the generic decoder reads from `frame` equals the peer's value.
void same_fields(std::span<const std::uint8_t> frame, const json::Value& theirs) {
  const auto f = decode::read_frame(frame);
  ASSERT_TRUE(f);
  const auto values = dialect::decode(f->message_id, f->payload);
  ASSERT_TRUE(values);
  for (const auto& [field, value] : values->values) {
    const std::string key = f->message_id == 76 && field.starts_with("param") && field.size() == 6 ? "_" + field : camel(field);
    const json::Value* other = theirs.find(key);
    ASSERT_TRUE(other) << field;
    // The peer reports what it was given: a double where the wire holds a float.
    if (value.is_number() && other->is_number() && value.as_number() != other->as_number())
      EXPECT_EQ(static_cast<float>(value.as_number()), static_cast<float>(other->as_number())) << field;
    else if (value.is_number() && other->is_number())
      continue;
    else
      EXPECT_EQ(json::to_string(value), json::to_string(*other)) << field;
  }
}

TEST(UdpLink, ANodeMavlinkPeerAndATargetLinkExchangeFramesBothWays) {
  if (!test::peer_available()) GTEST_SKIP() << "node or node-mavlink missing: run scripts/setup.sh";
  const std::string command = test::peer_command("udp.js");
  FILE* pipe = popen(command.c_str(), "r");
  ASSERT_TRUE(pipe);
  char line[256];
  ASSERT_TRUE(std::fgets(line, sizeof line, pipe));
  const auto first = json::parse(line);
  ASSERT_TRUE(first);
  const auto port = static_cast<std::uint16_t>(first->find("port")->as_uint());

  IoThread io;
  auto [events, receiver] = EventQueue::make();
  auto ground = std::make_shared<std::atomic<std::uint8_t>>(255);
  const UdpEndpoint destination(asio::ip::make_address_v4("127.0.0.1"), port);
  auto t = target(io.io, destination, events, ground);
  // The registration heartbeat makes the peer answer with three frames.
  std::vector<Received> got;
  for (int i = 0; i < 3; ++i) {
    auto r = next_received(receiver);
    ASSERT_TRUE(r);
    got.push_back(std::move(*r));
  }
  const auto command_frame = frame_build::frame(
      {255, 190, 5},
      frame_build::Payload(76).set("target_system", std::uint8_t{1}).set("target_component", std::uint8_t{1})
          .set("command", std::uint16_t{400}).set("param1", 1.0f).set("param2", 21196.0f).set("param7", -1.5f));
  t.link.send(Outgoing{command_frame, std::nullopt});

  std::string rest;
  for (std::size_t n; (n = std::fread(line, 1, sizeof line, pipe)) > 0;) rest.append(line, n);
  ASSERT_EQ(pclose(pipe), 0) << rest;
  const auto out = json::parse(rest);
  ASSERT_TRUE(out);

  // What the peer sent arrived whole, one datagram each, and reads the same.
  const auto& sent = out->find("sent")->as_array();
  ASSERT_EQ(sent.size(), 3u);
  for (std::size_t i = 0; i < 3; ++i) {
    SCOPED_TRACE(sent[i].find("name")->as_string());
    EXPECT_EQ(got[i].peer, "127.0.0.1:" + std::to_string(port));
    EXPECT_EQ(got[i].bytes, from_hex(sent[i].find("hex")->as_string()));
    EXPECT_EQ(decode::check(got[i].bytes), decode::FrameCheck::Valid);
    same_fields(got[i].bytes, *sent[i].find("fields"));
  }
  EXPECT_EQ(std::get<decode::Heartbeat>(decode::decode(got[0].bytes)->message),
            (decode::Heartbeat{"Quadrotor", "Ardupilotmega", "Active", 5, 0x81}));

  // What the link sent the peer read the same.
  const auto& received = out->find("received")->as_array();
  ASSERT_GE(received.size(), 2u);
  const auto& beat = received.front();
  EXPECT_EQ(beat.find("id")->as_uint(), 0u);
  EXPECT_EQ(beat.find("sysid")->as_uint(), 255u);
  EXPECT_EQ(beat.find("compid")->as_uint(), 190u);
  same_fields(frame_build::ground_heartbeat(255, static_cast<std::uint8_t>(beat.find("seq")->as_uint())),
              *beat.find("fields"));
  EXPECT_EQ(beat.find("fields")->find("type")->as_uint(), 6u);
  const auto& cmd = received.back();
  EXPECT_EQ(cmd.find("id")->as_uint(), 76u);
  EXPECT_EQ(cmd.find("seq")->as_uint(), 5u);
  same_fields(command_frame, *cmd.find("fields"));
  EXPECT_EQ(cmd.find("fields")->find("command")->as_uint(), 400u);

  const auto d = diagnostics_when(t.link, [](const auto& d) { return d.lastHeartbeatUs.has_value(); });
  ASSERT_TRUE(d);
  EXPECT_GE(d->registrationAttempts, 1u);
  EXPECT_TRUE(d->lastValidMavlinkUs);
}

}  // namespace
}  // namespace tesmir_mavlink::links
