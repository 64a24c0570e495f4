// TCP client links (one task that reconnects with growing pauses) and TCP
// server links (an accept task and one task per connected peer).

#include "mavlink/links_tcp.hpp"

#include <fmt/format.h>

#include <unordered_map>

#include <boost/asio/as_tuple.hpp>
#include <boost/asio/bind_cancellation_slot.hpp>
#include <boost/asio/cancellation_signal.hpp>
#include <boost/asio/co_spawn.hpp>
#include <boost/asio/experimental/awaitable_operators.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/this_coro.hpp>
#include <boost/asio/use_awaitable.hpp>
#include <boost/asio/write.hpp>

#include "mavlink/links_async.hpp"

namespace tesmir_mavlink::links {

namespace asio = boost::asio;
using asio::ip::tcp;
using namespace asio::experimental::awaitable_operators;
using tesmir_core::domain::link_failure::LinkFailureKind;
using tesmir_core::domain::link_failure::LinkOperation;

namespace {

constexpr std::size_t kReadSize = 4096;
constexpr auto use_tuple = asio::as_tuple(asio::use_awaitable);

void shutdown_sending(TcpSocket& socket) {
  boost::system::error_code ignored;
  socket.shutdown(tcp::socket::shutdown_send, ignored);
}

// A name the resolver does not know is a name not found, whatever the
// platform's numbers for it.
bool name_not_found(const boost::system::error_code& error) {
  return error == asio::error::host_not_found || error == asio::error::host_not_found_try_again ||
         error == asio::error::no_data;
}

}  // namespace

std::string peer_text(const tcp::endpoint& endpoint) {
  const auto address = endpoint.address();
  if (address.is_v6()) return fmt::format("[{}]:{}", address.to_string(), endpoint.port());
  return fmt::format("{}:{}", address.to_string(), endpoint.port());
}

asio::awaitable<std::expected<std::string, IoError>> read_tcp(TcpSocket& socket, std::string peer, Events events) {
  std::vector<std::uint8_t> buffer(kReadSize);
  for (;;) {
    auto [error, n] = co_await socket.async_read_some(asio::buffer(buffer), use_tuple);
    if (error == asio::error::eof || (!error && n == 0)) co_return std::string("the server closed the connection");
    if (error) co_return std::unexpected(detail::io_error(error));
    // Waiting for room here stops the reading: a stalled receiver slows the peer.
    // Events are built into named values before being awaited: g++ 12 destroys
    // temporaries inside a co_await expression twice.
    LinkEvent event = Received{peer, Bytes(buffer.begin(), buffer.begin() + static_cast<std::ptrdiff_t>(n))};
    auto sent = co_await events.send(std::move(event));
    if (!sent) co_return std::string("the event receiver closed");
  }
}

asio::awaitable<std::expected<void, IoError>> write_tcp(TcpSocket& socket, OutgoingReceiver& outgoing) {
  for (;;) {
    auto frame = co_await outgoing.receive();
    if (!frame) {
      shutdown_sending(socket);
      co_return std::expected<void, IoError>{};
    }
    auto [error, n] = co_await asio::async_write(socket, asio::buffer(frame->bytes), use_tuple);
    if (error) {
      shutdown_sending(socket);
      co_return std::unexpected(detail::io_error(error));
    }
  }
}

asio::awaitable<std::expected<TcpSocket, LinkFailure>> connect(std::string host, std::uint16_t port) {
  auto executor = co_await asio::this_coro::executor;
  tcp::resolver resolver(executor);
  const auto service = std::to_string(port);
  auto [lookup, results] = co_await resolver.async_resolve(host, service, use_tuple);
  if (lookup) {
    auto failure = LinkFailure::from_io(LinkOperation::Lookup, detail::io_error(lookup));
    if (name_not_found(lookup)) failure.kind = LinkFailureKind::NameNotFound;
    co_return std::unexpected(std::move(failure));
  }
  if (results.empty())
    co_return std::unexpected(LinkFailure::from_io(
        LinkOperation::Lookup, IoError::made(std::errc::io_error, fmt::format("no addresses found for {}", host))));
  boost::system::error_code last;
  for (const auto& entry : results) {
    TcpSocket socket(executor);
    auto [error] = co_await socket.async_connect(entry.endpoint(), use_tuple);
    if (!error) co_return std::move(socket);
    last = error;
  }
  co_return std::unexpected(LinkFailure::from_io(LinkOperation::Connect, detail::io_error(last)));
}

// ---------------------------------------------------------------------------
// Client

namespace {

// Waits `pause`, taking and discarding frames meanwhile: nothing queued while
// disconnected is sent on a later connection. False when the queue closed.
asio::awaitable<bool> pause_discarding(OutgoingReceiver& outgoing, std::chrono::milliseconds pause) {
  asio::steady_timer timer(co_await asio::this_coro::executor, pause);
  for (;;) {
    auto woke = co_await (timer.async_wait(asio::use_awaitable) || outgoing.receive());
    if (woke.index() == 0) co_return true;
    if (!std::get<1>(woke)) co_return false;
  }
}

asio::awaitable<std::expected<std::string, IoError>> reader(TcpSocket& socket, std::string peer, Events events) {
  co_await events.send(Up{});
  co_return co_await read_tcp(socket, std::move(peer), std::move(events));
}

asio::awaitable<void> client(std::string host, std::uint16_t port, Events events, OutgoingReceiver outgoing,
                             TcpClientTiming timing) {
  const auto peer = fmt::format("{}:{}", host, port);
  std::uint64_t attempts = 0;
  for (;;) {
    auto connected = co_await connect(host, port);
    if (!connected) {
      LinkEvent down = Down{connected.error().words(host, port), connected.error()};
      co_await events.send(std::move(down));
    } else {
      attempts = 0;
      auto& socket = *connected;
      boost::system::error_code ignored;
      socket.set_option(tcp::no_delay(true), ignored);
      auto finished = co_await (reader(socket, peer, events) || write_tcp(socket, outgoing));
      shutdown_sending(socket);
      socket.close(ignored);
      Down down;
      if (finished.index() == 1) {
        auto& written = std::get<1>(finished);
        if (written) co_return;  // the handle and every Sender are gone
        auto failure = LinkFailure::from_io(LinkOperation::Connected, written.error());
        down = Down{failure.words(host, port), failure};
      } else if (auto& read = std::get<0>(finished); read) {
        down = Down{std::move(*read), std::nullopt};
      } else {
        auto failure = LinkFailure::from_io(LinkOperation::Connected, read.error());
        down = Down{failure.words(host, port), failure};
      }
      LinkEvent event = std::move(down);
      co_await events.send(std::move(event));
    }
    const auto pause = timing.pause(attempts);
    ++attempts;
    if (!co_await pause_discarding(outgoing, pause)) co_return;
  }
}

}  // namespace

LinkHandle tcp_client(asio::io_context& io, std::string host, std::uint16_t port, Events events,
                      TcpClientTiming timing) {
  auto [sender, receiver] = OutgoingQueue::make();
  auto task = detail::spawn(io, client(std::move(host), port, std::move(events), std::move(receiver), timing));
  return LinkHandle(std::move(sender), std::make_shared<std::atomic<bool>>(false), std::move(task), std::nullopt,
                    true);
}

LinkHandle tcp_client(asio::io_context& io, std::string host, std::uint16_t port, Events events) {
  return tcp_client(io, std::move(host), port, std::move(events), TcpClientTiming{});
}

// ---------------------------------------------------------------------------
// Server

namespace {

struct PeerEntry {
  OutgoingSender outgoing;
  std::uint64_t id = 0;  // tells a newer connection under the same text apart
};

// Shared by the accept task and its peer tasks, all on one strand.
struct ServerState {
  std::unordered_map<std::string, PeerEntry> peers;
  std::unordered_map<std::uint64_t, std::shared_ptr<asio::cancellation_signal>> tasks;
  std::uint64_t next_id = 0;
};

asio::awaitable<void> peer_task(std::shared_ptr<ServerState> state, std::uint64_t id, std::string peer,
                                TcpSocket socket, Events events, OutgoingReceiver outgoing) {
  // What the halves returned does not matter: either way the peer is gone.
  co_await (read_tcp(socket, peer, events) || write_tcp(socket, outgoing));
  shutdown_sending(socket);
  LinkEvent gone = PeerGone{peer};
  co_await events.send(std::move(gone));
  events = Events{};
  state->tasks.erase(id);
  if (auto found = state->peers.find(peer); found != state->peers.end() && found->second.id == id)
    state->peers.erase(found);
}

void start_peer(const std::shared_ptr<ServerState>& state, TcpSocket socket, const Events& events) {
  boost::system::error_code error;
  const auto remote = socket.remote_endpoint(error);
  if (error) return;  // gone before it could be named
  auto peer = peer_text(remote);
  socket.set_option(tcp::no_delay(true), error);
  auto [sender, receiver] = OutgoingQueue::make();
  const auto id = state->next_id++;
  // Replacing an entry releases the older connection's queue: its writer ends it.
  state->peers.insert_or_assign(peer, PeerEntry{std::move(sender), id});
  auto signal = std::make_shared<asio::cancellation_signal>();
  state->tasks.emplace(id, signal);
  auto executor = socket.get_executor();
  asio::co_spawn(executor, peer_task(state, id, std::move(peer), std::move(socket), events, std::move(receiver)),
                 asio::bind_cancellation_slot(signal->slot(), [signal](std::exception_ptr) {}));
}

asio::awaitable<void> accept_loop(std::shared_ptr<ServerState> state, tcp::acceptor& acceptor, const Events& events,
                                  TcpServerTiming timing) {
  auto executor = co_await asio::this_coro::executor;
  for (;;) {
    auto [error, socket] = co_await acceptor.async_accept(executor, use_tuple);
    if (error) {
      // Out of descriptors and the like: not reported, tried again shortly.
      asio::steady_timer timer(executor, timing.accept_pause);
      co_await timer.async_wait(asio::use_awaitable);
      continue;
    }
    start_peer(state, std::move(socket), events);
  }
}

asio::awaitable<void> frame_loop(std::shared_ptr<ServerState> state, OutgoingReceiver& outgoing) {
  while (auto frame = co_await outgoing.receive()) {
    if (frame->to) {
      if (auto found = state->peers.find(*frame->to); found != state->peers.end())
        found->second.outgoing.send(Outgoing{std::move(frame->bytes), std::nullopt});
      continue;
    }
    for (const auto& [text, entry] : state->peers) entry.outgoing.send(Outgoing{frame->bytes, std::nullopt});
  }
}

// Cancels every peer task when the accept task ends, however it ends.
struct PeerCanceller {
  std::shared_ptr<ServerState> state;
  asio::any_io_executor executor;
  ~PeerCanceller() {
    for (const auto& [id, signal] : state->tasks)
      asio::post(executor, [signal]() { signal->emit(asio::cancellation_type::all); });
  }
};

asio::awaitable<void> server(tcp::acceptor acceptor, Events events, OutgoingReceiver outgoing,
                             TcpServerTiming timing) {
  co_await events.send(Up{});
  auto state = std::make_shared<ServerState>();
  auto executor = co_await asio::this_coro::executor;
  PeerCanceller canceller{state, executor};
  // Ends when the link's outgoing queue closes; the accept loop never does.
  co_await (accept_loop(state, acceptor, events, timing) || frame_loop(state, outgoing));
}

}  // namespace

std::expected<LinkHandle, IoError> tcp_server(asio::io_context& io, std::string_view address, std::uint16_t port,
                                              Events events, TcpServerTiming timing) {
  boost::system::error_code error;
  const auto ip = asio::ip::make_address(std::string(address), error);
  if (error) return std::unexpected(detail::io_error(error));
  const tcp::endpoint endpoint(ip, port);
  tcp::acceptor acceptor(io);
  if (acceptor.open(endpoint.protocol(), error); error) return std::unexpected(detail::io_error(error));
  acceptor.set_option(tcp::acceptor::reuse_address(true), error);
  if (acceptor.bind(endpoint, error); error) return std::unexpected(detail::io_error(error));
  if (acceptor.listen(asio::socket_base::max_listen_connections, error); error)
    return std::unexpected(detail::io_error(error));
  auto [sender, receiver] = OutgoingQueue::make();
  auto task = detail::spawn(io, server(std::move(acceptor), std::move(events), std::move(receiver), timing));
  return LinkHandle(std::move(sender), std::make_shared<std::atomic<bool>>(false), std::move(task), std::nullopt,
                    true);
}

std::expected<LinkHandle, IoError> tcp_server(asio::io_context& io, std::string_view address, std::uint16_t port,
                                              Events events) {
  return tcp_server(io, address, port, std::move(events), TcpServerTiming{});
}

}  // namespace tesmir_mavlink::links
