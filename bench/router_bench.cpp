// Router forwarding between two UDP links on loopback, loop detection on: a
// vehicle socket writes frames to a UDP listener (a vehicle-side link), the
// loop below plays the data plane (split, loop check, forwarding decision)
// and writes each decision on a UDP forward link, whose frames a sink socket
// reads back. Frames per second over the whole path; beside it the router's
// own decisions without sockets.

#include <benchmark/benchmark.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <stdexcept>
#include <thread>

#include <boost/asio/executor_work_guard.hpp>
#include <boost/asio/io_context.hpp>

#include "mavlink/frame_build.hpp"
#include "mavlink/framing.hpp"
#include "mavlink/links_udp.hpp"
#include "mavlink/router.hpp"

namespace {

using namespace tesmir_mavlink;
namespace asio = boost::asio;
using Bytes = std::vector<std::uint8_t>;

constexpr int kBatch = 32;

std::uint64_t now_us() {
  return static_cast<std::uint64_t>(
      std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now().time_since_epoch()).count());
}

// 65,536 different heartbeats of system 1, as a vehicle's frames differ.
std::vector<Bytes> frames() {
  std::vector<Bytes> out;
  for (int i = 0; i < 65536; ++i)
    out.push_back(frame_build::heartbeat({1, 1, static_cast<std::uint8_t>(i)},
                                         frame_build::Heartbeat{2, 3, 0x81, static_cast<std::uint32_t>(i * 7919), 4, 3}));
  return out;
}

router::Router make_router() {
  router::Router r;
  r.set_link("vehicle", router::Shared{});
  r.set_link("forward", router::Forward{});
  return r;
}

struct Fd {
  int fd;
  explicit Fd(std::uint16_t port = 0) : fd(::socket(AF_INET, SOCK_DGRAM, 0)) {
    sockaddr_in a = at(port);
    if (::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) throw std::runtime_error("bind");
    int size = 4 << 20;
    ::setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &size, sizeof size);
  }
  ~Fd() { ::close(fd); }
  static sockaddr_in at(std::uint16_t port) {
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(port);
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    return a;
  }
  std::uint16_t port() const {
    sockaddr_in a{};
    socklen_t n = sizeof a;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &n);
    return ntohs(a.sin_port);
  }
};

void BM_RouterBetweenUdpLinks(benchmark::State& state) {
  asio::io_context io;
  auto work = asio::make_work_guard(io);
  std::thread runner([&] { io.run(); });
  {
    const auto all = frames();
    Fd vehicle, sink;
    // Vehicle side: a listener on loopback.
    links::UdpSocket listen_socket(io, links::UdpEndpoint(asio::ip::make_address_v4("127.0.0.1"), 0));
    const auto listen_port = listen_socket.local_endpoint().port();
    auto [vehicle_events, vehicle_receiver] = links::EventQueue::make();
    auto vehicle_link = links::udp_task(io, std::move(listen_socket), std::nullopt, nullptr, vehicle_events);
    // Forward side: a target toward the sink.
    auto [forward_events, forward_receiver] = links::EventQueue::make();
    auto forward_link = links::udp_target(
        io, links::UdpEndpoint(asio::ip::make_address_v4("127.0.0.1"), sink.port()), forward_events);
    if (!forward_link) throw std::runtime_error("forward link");
    vehicle_receiver.wait_for(std::chrono::seconds(5));  // Up
    forward_receiver.wait_for(std::chrono::seconds(5));  // Up

    auto r = make_router();
    const sockaddr_in to = Fd::at(listen_port);
    std::size_t next = 0;
    std::uint64_t forwarded = 0, looped = 0;
    std::uint8_t buffer[512];
    for (auto _ : state) {
      for (int i = 0; i < kBatch; ++i) {
        const auto& f = all[next++ % all.size()];
        ::sendto(vehicle.fd, f.data(), f.size(), 0, reinterpret_cast<const sockaddr*>(&to), sizeof to);
      }
      for (int i = 0; i < kBatch; ++i) {
        auto event = vehicle_receiver.wait_for(std::chrono::seconds(5));
        if (!event) {
          state.SkipWithError("a datagram was lost");
          break;
        }
        const auto* received = std::get_if<links::Received>(&event->event);
        if (!received) continue;
        const router::Source from{"vehicle", received->peer};
        for (const auto frame : framing::split(received->bytes).frames) {
          const auto head = router::header(frame);
          if (!head) continue;
          const auto now = now_us();
          const auto check = r.check_loop_with_sources(from, frame, *head, now, {});
          looped += check.looped;
          const auto routed = r.forward(from, frame, *head, std::nullopt, {}, now);
          for (const auto& send : routed.sends) forward_link->send(links::Outgoing{send.bytes, send.peer});
          forwarded += routed.sends.size();
        }
      }
      for (int i = 0; i < kBatch; ++i) {
        pollfd p{sink.fd, POLLIN, 0};
        if (::poll(&p, 1, 5000) <= 0) {
          state.SkipWithError("a forwarded frame was lost");
          break;
        }
        benchmark::DoNotOptimize(::recv(sink.fd, buffer, sizeof buffer, 0));
      }
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(forwarded));
    state.counters["looped"] = static_cast<double>(looped);
    state.counters["remembered"] = static_cast<double>(r.sent.size());
  }
  work.reset();
  io.stop();
  runner.join();
}
BENCHMARK(BM_RouterBetweenUdpLinks)->UseRealTime()->MinTime(2.0);

// The loop check and forwarding decision alone, with the sent queue full.
void BM_RouterDecisions(benchmark::State& state) {
  const auto all = frames();
  auto r = make_router();
  const router::Source from{"vehicle", "127.0.0.1:14550"};
  std::uint64_t now = 0;
  std::size_t next = 0;
  for (auto _ : state) {
    const auto& f = all[next++ % all.size()];
    const auto head = *router::header(f);
    now += 50;  // 20,000 frames a second: the 2 s window holds the 8,192 cap
    benchmark::DoNotOptimize(r.check_loop_with_sources(from, f, head, now, {}));
    benchmark::DoNotOptimize(r.forward(from, f, head, std::nullopt, {}, now));
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_RouterDecisions);

}  // namespace
