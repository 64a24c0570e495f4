#pragma once
// UDP links: one task per link that owns one UDP socket, hands every
// accepted datagram up whole, sends the data plane's frames, keeps a
// diagnostics record of its socket, sends registration heartbeats so that a
// remote endpoint answering whoever wrote last learns this computer's
// address, and reopens its socket after failures with growing pauses.
// Includes Asio: only the data plane and the tests need it.

#include <atomic>
#include <chrono>
#include <cstdint>
#include <expected>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include <boost/asio/awaitable.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/udp.hpp>

#include "mavlink/links.hpp"

namespace tesmir_mavlink::links {

using UdpSocket = boost::asio::ip::udp::socket;
using UdpEndpoint = boost::asio::ip::udp::endpoint;
// The ground station's MAVLink system id, shared and read at each use.
using SystemIdCell = std::shared_ptr<std::atomic<std::uint8_t>>;

namespace detail {
struct Waiter;
}

namespace udp {

using Clock = std::chrono::steady_clock;
using tesmir_core::domain::transport::TransportError;

// Whether registration heartbeats may go out.
struct Lease {
  enum class Kind : std::uint8_t { Closed, Until, Open };
  Kind kind = Kind::Closed;
  Clock::time_point until{};  // for Until: allowed while now is before it
  bool operator==(const Lease&) const = default;
};

// A lease behind a mutex, shared by a link and whoever renews it.
class RegistrationGate {
 public:
  explicit RegistrationGate(Lease lease = {});
  static RegistrationGate open() { return RegistrationGate(Lease{Lease::Kind::Open, {}}); }
  static RegistrationGate closed() { return RegistrationGate(Lease{}); }

  // Allowed for 2 s from now, or closed.
  void renew(bool allow) { renew(allow, Clock::now()); }
  void renew(bool allow, Clock::time_point now);
  bool allowed() const { return allowed(Clock::now()); }
  bool allowed(Clock::time_point now) const;

 private:
  struct State;
  std::shared_ptr<State> state_;
};

// A count of the host's network changes; every link waiting on it wakes when
// it moves.
class NetworkChanges {
 public:
  NetworkChanges();
  void announce();
  std::uint64_t count() const;
  // Registers `waiter` to be woken by the next announcement, unless the count
  // already differs from `seen` (then true and nothing is registered).
  bool moved_or_wait(std::uint64_t seen, const std::shared_ptr<detail::Waiter>& waiter) const;

 private:
  struct State;
  std::shared_ptr<State> state_;
};

// How long a link waits; fixed in production, other values only in tests.
struct Timing {
  std::chrono::milliseconds backoff[5] = {std::chrono::seconds(1), std::chrono::seconds(2), std::chrono::seconds(5),
                                          std::chrono::seconds(10), std::chrono::seconds(30)};
  std::chrono::milliseconds network_backoff = std::chrono::seconds(2);
  std::chrono::milliseconds tick = std::chrono::seconds(1);
  std::chrono::milliseconds open_limit = std::chrono::seconds(10);
  std::chrono::seconds quiet = std::chrono::seconds(3);  // no registration this soon after a datagram
  std::chrono::seconds unanswered = std::chrono::seconds(30);
};

struct Backoff {
  std::chrono::milliseconds pause{};
  std::uint64_t step = 0;  // the step after this recovery
  bool operator==(const Backoff&) const = default;
};

// The pause of a recovery at `step`: 1, 2, 5, 10, then 30 s; after a failure
// that a network change can cure, 1 s and then every 2 s.
Backoff backoff(std::uint64_t step, bool network_path, const Timing& timing = {});

// Whether a network change can cure the error (unreachable host or network,
// address not available, network or host down).
bool network_path(const IoError& error);

// The record of a failed socket operation, now.
TransportError failure(std::string_view operation, std::optional<std::string> endpoint, const IoError& error);

// "a.b.c.d:port" or "[v6]:port".
std::string endpoint_text(const UdpEndpoint& endpoint);
// The socket address of such a text; nothing when it is not one.
std::optional<UdpEndpoint> parse_endpoint(std::string_view text);

// Turns host and port into one socket address.
using Resolver =
    std::function<boost::asio::awaitable<std::expected<UdpEndpoint, IoError>>(std::string host, std::uint16_t port)>;

// The system resolver's first address for (host, port).
boost::asio::awaitable<std::expected<UdpEndpoint, IoError>> resolver(std::string host, std::uint16_t port);

struct HostPort {
  std::string host;
  std::uint16_t port = 0;
  bool operator==(const HostPort&) const = default;
};

// Starts a link task on `io` (which must outlive it): around `socket` when
// given, else opening its own from `host` (resolved at each open), the
// destination, or nothing (a listener that has lost its socket). Registration
// heartbeats go out only with a ground system id.
LinkHandle run(boost::asio::io_context& io, std::optional<UdpSocket> socket, std::optional<HostPort> host,
               std::optional<UdpEndpoint> destination, SystemIdCell ground, RegistrationGate gate,
               NetworkChanges changes, Events events, Timing timing = {}, Resolver resolve = resolver);

}  // namespace udp

// A socket bound to "0.0.0.0:0" for an IPv4 destination, "[::]:0" for IPv6.
std::expected<UdpSocket, IoError> ephemeral(boost::asio::io_context& io, const UdpEndpoint& destination);

// A target link to a resolved address, without registration; a bind failure
// is returned and nothing starts.
std::expected<LinkHandle, IoError> udp_target(boost::asio::io_context& io, const UdpEndpoint& destination,
                                              Events events);

// A link around a bound socket (a listener without destination, a target
// with one), with an open gate of its own and no network-change announcer.
LinkHandle udp_task(boost::asio::io_context& io, UdpSocket socket, std::optional<UdpEndpoint> destination,
                    SystemIdCell ground, Events events);

}  // namespace tesmir_mavlink::links
