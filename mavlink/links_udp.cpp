// UDP links: listeners (bound to a local address, accepting any sender) and
// targets (an ephemeral socket toward one destination, accepting only it).

#include "mavlink/links_udp.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <variant>
#include <vector>

#include <boost/asio/as_tuple.hpp>
#include <boost/asio/experimental/awaitable_operators.hpp>
#include <boost/asio/ip/address.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/this_coro.hpp>
#include <boost/asio/use_awaitable.hpp>

#include "core/domain/transport.hpp"
#include "mavlink/decode.hpp"
#include "mavlink/frame_build.hpp"
#include "mavlink/framing.hpp"
#include "mavlink/links_async.hpp"

namespace tesmir_mavlink::links {

namespace asio = boost::asio;
using Udp = asio::ip::udp;
using namespace asio::experimental::awaitable_operators;
using tesmir_core::domain::link_failure::LinkFailureKind;
namespace transport = tesmir_core::domain::transport;

namespace {

constexpr auto use_tuple = asio::as_tuple(asio::use_awaitable);
constexpr std::size_t kReceiveBuffer = 65536;
constexpr std::string_view kNetworkChanged =
    ". The network changed during this recovery and the connection retried at once";

// Every socket any UDP link opens takes the next number.
std::atomic<std::uint64_t> next_generation{1};

}  // namespace

namespace udp {

// ---------------------------------------------------------------------------
// Gate and network changes

struct RegistrationGate::State {
  mutable std::mutex mutex;
  Lease lease;
};

RegistrationGate::RegistrationGate(Lease lease) : state_(std::make_shared<State>()) { state_->lease = lease; }

void RegistrationGate::renew(bool allow, Clock::time_point now) {
  std::lock_guard lock(state_->mutex);
  state_->lease = allow ? Lease{Lease::Kind::Until, now + std::chrono::seconds(2)} : Lease{};
}

bool RegistrationGate::allowed(Clock::time_point now) const {
  std::lock_guard lock(state_->mutex);
  switch (state_->lease.kind) {
    case Lease::Kind::Closed: return false;
    case Lease::Kind::Until: return now < state_->lease.until;
    case Lease::Kind::Open: return true;
  }
  return false;
}

struct NetworkChanges::State {
  mutable std::mutex mutex;
  std::uint64_t count = 0;
  mutable std::vector<std::shared_ptr<detail::Waiter>> waiters;
};

NetworkChanges::NetworkChanges() : state_(std::make_shared<State>()) {}

void NetworkChanges::announce() {
  std::vector<std::shared_ptr<detail::Waiter>> woken;
  {
    std::lock_guard lock(state_->mutex);
    ++state_->count;
    woken.swap(state_->waiters);
  }
  detail::wake_all(woken);
}

std::uint64_t NetworkChanges::count() const {
  std::lock_guard lock(state_->mutex);
  return state_->count;
}

bool NetworkChanges::moved_or_wait(std::uint64_t seen, const std::shared_ptr<detail::Waiter>& waiter) const {
  std::lock_guard lock(state_->mutex);
  if (state_->count != seen) return true;
  // Waiters of back-offs that ended on their own are held only here.
  std::erase_if(state_->waiters, [](const auto& w) { return w.use_count() == 1; });
  state_->waiters.push_back(waiter);
  return false;
}

// ---------------------------------------------------------------------------
// Pure helpers

Backoff backoff(std::uint64_t step, bool network_path, const Timing& timing) {
  if (network_path) {
    if (step == 0) return Backoff{std::min(timing.backoff[0], timing.network_backoff), 1};
    return Backoff{timing.network_backoff, step};
  }
  const auto pause = timing.backoff[step < 4 ? step : 4];
  return Backoff{pause, step == UINT64_MAX ? step : step + 1};
}

bool network_path(const IoError& error) {
  const auto category = error.category();
  if (category == std::errc::host_unreachable || category == std::errc::network_unreachable ||
      category == std::errc::address_not_available || category == std::errc::network_down)
    return true;
  const auto code = error.os_code();
  // 64 is "host is down" on the BSDs and macOS; Linux has its own number.
  return code && (*code == 64 || *code == EHOSTDOWN);
}

TransportError failure(std::string_view operation, std::optional<std::string> endpoint, const IoError& error) {
  const auto code = error.os_code();
  auto kind = tesmir_core::domain::link_failure::of(error.category(), code);
  if (operation == "resolve") kind = LinkFailureKind::NameNotFound;
  return TransportError{wall_us(), std::string(operation), std::string(transport::kind_name(error.category())), code,
                        std::move(endpoint),  error.text(), true, kind};
}

std::string endpoint_text(const UdpEndpoint& endpoint) {
  const auto address = endpoint.address();
  if (address.is_v6()) return fmt::format("[{}]:{}", address.to_string(), endpoint.port());
  return fmt::format("{}:{}", address.to_string(), endpoint.port());
}

std::optional<UdpEndpoint> parse_endpoint(std::string_view text) {
  std::string_view host, port;
  if (text.starts_with('[')) {
    const auto close = text.find("]:");
    if (close == std::string_view::npos) return std::nullopt;
    host = text.substr(1, close - 1);
    port = text.substr(close + 2);
  } else {
    const auto colon = text.rfind(':');
    if (colon == std::string_view::npos) return std::nullopt;
    host = text.substr(0, colon);
    port = text.substr(colon + 1);
    if (host.find(':') != std::string_view::npos) return std::nullopt;  // a bare IPv6 address
  }
  std::uint16_t number = 0;
  const auto [end, error] = std::from_chars(port.data(), port.data() + port.size(), number);
  if (error != std::errc{} || end != port.data() + port.size() || port.empty()) return std::nullopt;
  boost::system::error_code bad;
  const auto address = asio::ip::make_address(std::string(host), bad);
  if (bad) return std::nullopt;
  if (text.starts_with('[') != address.is_v6()) return std::nullopt;
  return UdpEndpoint(address, number);
}

asio::awaitable<std::expected<UdpEndpoint, IoError>> resolver(std::string host, std::uint16_t port) {
  Udp::resolver lookup(co_await asio::this_coro::executor);
  const auto service = std::to_string(port);
  auto [error, results] = co_await lookup.async_resolve(host, service, use_tuple);
  if (error) co_return std::unexpected(detail::io_error(error));
  if (results.empty())
    co_return std::unexpected(
        IoError::made(std::errc::no_such_file_or_directory, "No address found for the UDP destination"));
  co_return results.begin()->endpoint();
}

}  // namespace udp

// ---------------------------------------------------------------------------
// Sockets

namespace {

std::expected<UdpSocket, IoError> bind_socket(const asio::any_io_executor& executor, const UdpEndpoint& local) {
  UdpSocket socket(executor);
  boost::system::error_code error;
  if (socket.open(local.protocol(), error); error) return std::unexpected(detail::io_error(error));
  if (socket.bind(local, error); error) return std::unexpected(detail::io_error(error));
  return socket;
}

UdpEndpoint wildcard_for(const UdpEndpoint& destination) {
  return destination.address().is_v6() ? UdpEndpoint(Udp::v6(), 0) : UdpEndpoint(Udp::v4(), 0);
}

}  // namespace

std::expected<UdpSocket, IoError> ephemeral(asio::io_context& io, const UdpEndpoint& destination) {
  return bind_socket(io.get_executor(), wildcard_for(destination));
}

// ---------------------------------------------------------------------------
// The link task

namespace {

enum class Next { Recover, End };

using udp::Clock;

struct Task {
  std::optional<UdpSocket> socket;
  std::optional<udp::HostPort> host;
  std::optional<UdpEndpoint> remote;  // never taken from received datagrams
  std::optional<UdpEndpoint> local;
  SystemIdCell ground;
  udp::RegistrationGate gate;
  udp::NetworkChanges changes;
  Events events;
  OutgoingReceiver outgoing;
  Watch<TransportDiagnostics> watch;
  udp::Timing timing;
  udp::Resolver resolve;

  std::uint64_t step = 0;
  bool network_path = false;
  bool network_changed = false;
  std::uint64_t send_failures = 0;
  std::optional<Clock::time_point> last_accepted;
  std::optional<Clock::time_point> first_unanswered;
  std::uint8_t registration_sequence = 0;
  std::uint64_t seen_changes = 0;
  std::uint64_t send_id = 0;
  TransportDiagnostics d;

  void publish() { watch.set(d); }
  std::uint64_t generation() const { return d.generation; }
};

bool aborted(const boost::system::error_code& error) { return error == asio::error::operation_aborted; }

// Takes and drops frames until the outgoing queue closes.
asio::awaitable<void> discard(OutgoingReceiver* outgoing) {
  for (;;) {
    auto frame = co_await outgoing->receive();
    if (!frame) co_return;
  }
}

asio::awaitable<void> pause(std::chrono::milliseconds length) {
  asio::steady_timer timer(co_await asio::this_coro::executor, length);
  co_await timer.async_wait(asio::use_awaitable);
}

// Returns once the network-change count differs from `seen`.
asio::awaitable<void> network_moved(const udp::NetworkChanges& changes, std::uint64_t seen) {
  auto waiter = std::make_shared<detail::ChannelWaiter>(co_await asio::this_coro::executor);
  while (!changes.moved_or_wait(seen, waiter)) co_await waiter->channel.async_receive(asio::use_awaitable);
}

struct OpenError {
  std::string operation;
  IoError error;
};

asio::awaitable<std::expected<UdpSocket, OpenError>> open_once(Task& t) {
  auto executor = co_await asio::this_coro::executor;
  if (t.host) {
    auto lookup = t.resolve(t.host->host, t.host->port);
    auto resolved = co_await std::move(lookup);
    if (!resolved) co_return std::unexpected(OpenError{"resolve", resolved.error()});
    auto socket = bind_socket(executor, wildcard_for(*resolved));
    if (!socket) co_return std::unexpected(OpenError{"open", socket.error()});
    t.remote = *resolved;
    co_return std::move(*socket);
  }
  if (t.remote) {
    auto socket = bind_socket(executor, wildcard_for(*t.remote));
    if (!socket) co_return std::unexpected(OpenError{"open", socket.error()});
    co_return std::move(*socket);
  }
  if (t.local) {
    auto socket = bind_socket(executor, *t.local);
    if (!socket) co_return std::unexpected(OpenError{"bind", socket.error()});
    co_return std::move(*socket);
  }
  co_return std::unexpected(OpenError{"bind", IoError::made(std::errc::invalid_argument, "UDP listener has no bind address")});
}

// A socket is in place: number it, report it and start afresh.
bool opened(Task& t) {
  if (!t.outgoing.discard_waiting()) return false;
  boost::system::error_code error;
  const auto local = t.socket->local_endpoint(error);
  if (!error) t.local = local;
  t.d.generation = next_generation.fetch_add(1);
  t.d.socketOpen = true;
  if (t.local) {
    t.d.localEndpoint = udp::endpoint_text(*t.local);
    t.d.wildcardBind = t.local->address().is_unspecified();
  }
  if (t.remote) t.d.remoteEndpoint = udp::endpoint_text(*t.remote);
  t.d.backoffMs = 0;
  t.d.nextRetryUs.reset();
  if (t.d.recoveryError) t.d.recoveryError->active = false;
  TimedEvent up{Up{}, wall_us(), t.generation()};
  t.events.try_deliver(up);
  t.publish();
  return true;
}

// Opens a socket. Nothing when the task ends; false when it must recover.
asio::awaitable<std::optional<bool>> open(Task& t) {
  ++t.d.recreationAttempts;
  t.publish();
  auto attempt = open_once(t);
  auto limit = pause(t.timing.open_limit);
  auto dropping = discard(&t.outgoing);
  // Combined step by step into named values: g++ 12 destroys temporaries
  // inside a co_await expression twice.
  auto timed = std::move(attempt) || std::move(limit);
  auto either = std::move(timed) || std::move(dropping);
  auto result = co_await std::move(either);
  if (result.index() == 2) co_return std::nullopt;
  std::optional<OpenError> failed;
  if (result.index() == 1) {
    failed = OpenError{t.host ? "resolve" : "bind",
                       IoError::made(std::errc::timed_out, "UDP destination resolution or bind timed out")};
  } else if (auto& got = std::get<0>(result); !got) {
    failed = std::move(got.error());
  } else {
    t.socket.emplace(std::move(*got));
    if (!opened(t)) co_return std::nullopt;
    co_return true;
  }
  t.network_path = udp::network_path(failed->error);
  t.d.recoveryError = udp::failure(failed->operation, t.d.configuredDestination, failed->error);
  t.d.recoveryReason = fmt::format("Could not open UDP socket: {}", failed->error.text());
  co_return false;
}

// Sends one frame; Recover after the third refused send in a row of a target.
asio::awaitable<std::optional<Next>> send_frame(Task& t, Bytes bytes, const std::optional<std::string>& to,
                                                bool registration) {
  std::optional<UdpEndpoint> destination;
  if (to) destination = udp::parse_endpoint(*to);
  if (!destination) destination = t.remote;
  if (!destination) co_return std::nullopt;
  const std::uint64_t id = ++t.send_id;
  const auto endpoint = udp::endpoint_text(*destination);
  t.d.lastSendAttemptUs = wall_us();
  transport::remember_send(t.d, transport::SocketSend{id, t.generation(), *t.d.lastSendAttemptUs, std::nullopt,
                                                      endpoint, registration, transport::fingerprint(bytes),
                                                      transport::message_id(bytes), "attempted", std::nullopt});
  t.publish();
  auto [error, n] = co_await t.socket->async_send_to(asio::buffer(bytes), *destination, use_tuple);
  if (aborted(error)) co_return Next::End;
  const auto done = wall_us();
  transport::SocketSend* record = nullptr;
  for (auto it = t.d.sends.rbegin(); it != t.d.sends.rend(); ++it)
    if (it->id == id) {
      record = &*it;
      break;
    }
  if (!error) {
    if (record) record->outcome = "accepted-by-os";
    t.d.lastSocketSendUs = done;
    if (t.d.sendError) t.d.sendError->active = false;
    t.send_failures = 0;
  } else {
    const auto io = detail::io_error(error);
    t.network_path = udp::network_path(io);
    auto failed = udp::failure(registration ? "registration-send" : "packet-send", endpoint, io);
    if (record) {
      record->outcome = "failed";
      record->error = failed;
    }
    t.d.sendError = std::move(failed);
    if (t.remote) ++t.send_failures;
  }
  if (record) record->completedUs = done;
  t.publish();
  if (t.send_failures > 2) {
    t.d.recoveryReason = "Three consecutive UDP socket sends failed";
    co_return Next::Recover;
  }
  co_return std::nullopt;
}

asio::awaitable<Next> receive_loop(Task& t) {
  std::vector<std::uint8_t> buffer(kReceiveBuffer);
  for (;;) {
    UdpEndpoint sender;
    auto [error, n] = co_await t.socket->async_receive_from(asio::buffer(buffer), sender, use_tuple);
    if (aborted(error)) co_return Next::End;
    // What an ICMP port-unreachable leaves behind on some systems.
    if (error == asio::error::connection_reset) continue;
    if (error) {
      const auto io = detail::io_error(error);
      t.network_path = udp::network_path(io);
      t.d.receiveError = udp::failure("receive", t.d.localEndpoint, io);
      t.d.recoveryReason = fmt::format("UDP receive failed: {}", io.text());
      co_return Next::Recover;
    }
    if (t.remote && sender != *t.remote) continue;
    const auto now = wall_us();
    t.d.lastReceiveUs = now;
    t.last_accepted = Clock::now();
    t.first_unanswered.reset();
    if (!(t.d.sendError && t.d.sendError->active)) {
      t.step = 0;
      t.network_changed = false;
      t.seen_changes = t.changes.count();
    }
    if (t.d.receiveError) t.d.receiveError->active = false;
    const std::span<const std::uint8_t> datagram(buffer.data(), n);
    for (const auto frame : framing::split(datagram).frames) {
      if (decode::check(frame) != decode::FrameCheck::Valid) continue;
      t.d.lastValidMavlinkUs = now;
      if (transport::message_id(frame) == 0u) t.d.lastHeartbeatUs = now;
    }
    t.publish();
    // Waiting for room stops the reading: a slow data plane slows the
    // socket instead of losing datagrams.
    TimedEvent event{Received{udp::endpoint_text(sender), Bytes(datagram.begin(), datagram.end())}, now,
                     t.generation()};
    auto delivering = t.events.send_timed(std::move(event));
    auto sent = co_await std::move(delivering);
    if (!sent) co_return Next::End;
  }
}

asio::awaitable<Next> send_loop(Task& t) {
  for (;;) {
    auto frame = co_await t.outgoing.receive();
    if (!frame) co_return Next::End;
    auto sending = send_frame(t, std::move(frame->bytes), frame->to, false);
    auto next = co_await std::move(sending);
    if (next) co_return *next;
  }
}

// One registration step; Recover after 30 s without an answer.
asio::awaitable<std::optional<Next>> register_once(Task& t) {
  if (!t.ground) co_return std::nullopt;
  const auto now = Clock::now();
  const bool allowed = t.gate.allowed(now);
  const bool was = t.d.registrationSuppressed;
  t.d.registrationSuppressed = !allowed;
  if (!allowed) t.first_unanswered.reset();
  if (was != t.d.registrationSuppressed) t.publish();
  if (!allowed || !t.remote || !t.events.has_room()) co_return std::nullopt;
  if (t.last_accepted &&
      std::chrono::duration_cast<std::chrono::seconds>(now - *t.last_accepted) < t.timing.quiet)
    co_return std::nullopt;
  if (!t.first_unanswered) t.first_unanswered = now;
  if (now - *t.first_unanswered >= t.timing.unanswered) {
    t.network_path = false;
    t.d.recoveryReason = "No reply to UDP registration for 30 seconds";
    co_return Next::Recover;
  }
  ++t.d.registrationAttempts;
  auto frame = frame_build::ground_heartbeat(t.ground->load(), t.registration_sequence++);
  const std::optional<std::string> to;
  auto sending = send_frame(t, std::move(frame), to, true);
  co_return co_await std::move(sending);
}

asio::awaitable<Next> tick_loop(Task& t) {
  asio::steady_timer timer(co_await asio::this_coro::executor);
  for (;;) {
    auto next = co_await register_once(t);
    if (next) co_return *next;
    timer.expires_after(t.timing.tick);
    auto [error] = co_await timer.async_wait(use_tuple);
    if (aborted(error)) co_return Next::End;
  }
}

asio::awaitable<Next> running(Task& t) {
  auto receiving = receive_loop(t);
  auto sending = send_loop(t);
  auto ticking = tick_loop(t);
  auto two = std::move(receiving) || std::move(sending);
  auto three = std::move(two) || std::move(ticking);
  auto finished = co_await std::move(three);
  co_return std::visit([](Next next) { return next; }, finished);
}

// Closes the socket and waits out the back-off; false when the task ends.
asio::awaitable<bool> recover(Task& t) {
  if (t.socket) {
    boost::system::error_code ignored;
    t.socket->close(ignored);
    t.socket.reset();
  }
  t.d.socketOpen = false;
  const auto b = udp::backoff(t.step, t.network_path, t.timing);
  t.step = b.step;
  if (t.network_changed) t.d.recoveryReason = t.d.recoveryReason.value_or("") + std::string(kNetworkChanged);
  t.d.backoffMs = static_cast<std::uint64_t>(b.pause.count());
  t.d.nextRetryUs = wall_us() + t.d.backoffMs * 1000;
  t.publish();
  auto waiting = pause(b.pause);
  auto moved = network_moved(t.changes, t.seen_changes);
  auto dropping = discard(&t.outgoing);
  auto two = std::move(waiting) || std::move(moved);
  auto three = std::move(two) || std::move(dropping);
  auto woke = co_await std::move(three);
  if (woke.index() == 2) co_return false;
  if (woke.index() == 1) {
    t.step = 0;
    if (!t.network_changed)
      t.d.recoveryReason = t.d.recoveryReason.value_or("") + std::string(kNetworkChanged);
    t.network_changed = true;
    // Taken as seen, so that the same change does not cut every later back-off short.
    t.seen_changes = t.changes.count();
  }
  co_return true;
}

asio::awaitable<void> run_resolved(std::shared_ptr<Task> task) {
  Task& t = *task;
  if (t.socket) {
    if (!opened(t)) co_return;
  }
  for (;;) {
    if (!t.socket) {
      auto result = co_await open(t);
      if (!result) co_return;
      if (!*result) {
        if (!co_await recover(t)) co_return;
        continue;
      }
    }
    if (co_await running(t) == Next::End) co_return;
    if (!co_await recover(t)) co_return;
  }
}

}  // namespace

namespace udp {

LinkHandle run(asio::io_context& io, std::optional<UdpSocket> socket, std::optional<HostPort> host,
               std::optional<UdpEndpoint> destination, SystemIdCell ground, RegistrationGate gate,
               NetworkChanges changes, Events events, Timing timing, Resolver resolve) {
  auto [sender, receiver] = OutgoingQueue::make();
  Watch<TransportDiagnostics> watch{TransportDiagnostics{}};
  auto task = std::make_shared<Task>();
  Task& t = *task;
  t.socket = std::move(socket);
  t.host = std::move(host);
  t.remote = destination;
  t.ground = std::move(ground);
  t.gate = std::move(gate);
  t.changes = std::move(changes);
  t.events = std::move(events);
  t.outgoing = std::move(receiver);
  t.watch = watch;
  t.timing = timing;
  t.resolve = std::move(resolve);
  if (t.socket) {
    boost::system::error_code error;
    const auto local = t.socket->local_endpoint(error);
    if (!error) t.local = local;
  }
  if (t.host)
    t.d.configuredDestination = fmt::format("{}:{}", t.host->host, t.host->port);
  else if (t.remote)
    t.d.configuredDestination = endpoint_text(*t.remote);
  t.seen_changes = t.changes.count();
  auto cancel = detail::spawn(io, run_resolved(std::move(task)));
  return LinkHandle(std::move(sender), std::make_shared<std::atomic<bool>>(false), std::move(cancel), watch, false);
}

}  // namespace udp

std::expected<LinkHandle, IoError> udp_target(asio::io_context& io, const UdpEndpoint& destination, Events events) {
  auto socket = ephemeral(io, destination);
  if (!socket) return std::unexpected(socket.error());
  return udp_task(io, std::move(*socket), destination, nullptr, std::move(events));
}

LinkHandle udp_task(asio::io_context& io, UdpSocket socket, std::optional<UdpEndpoint> destination,
                    SystemIdCell ground, Events events) {
  return udp::run(io, std::move(socket), std::nullopt, destination, std::move(ground), udp::RegistrationGate::open(),
                  udp::NetworkChanges{}, std::move(events));
}

}  // namespace tesmir_mavlink::links
