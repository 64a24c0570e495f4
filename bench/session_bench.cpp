// The session's route choice, run at 10 Hz and after every received frame:
// vehicles each heard on three links, the heartbeats moving on between runs
// (which must not make any report). Runs per second, and the time per
// vehicle record.

#include <benchmark/benchmark.h>

#include <string>

#include "core/domain/link.hpp"
#include "mavlink/session.hpp"

namespace {

using namespace tesmir_mavlink::session;
using tesmir_core::domain::link::Link;
using tesmir_core::domain::link::LinkKind;
using tesmir_core::domain::link::LinkPolicy;
using tesmir_core::domain::link::LinkStatus;

Session make(int vehicles) {
  Session session{SessionConfig{}};
  const char* links[] = {"radio", "network", "backup"};
  std::uint64_t created = 1;
  for (const char* id : links) {
    Link link;
    link.id = id;
    link.kind = tesmir_core::domain::link::UdpListen{"0.0.0.0", 14550};
    link.policy = LinkPolicy::ReadWrite;
    link.status = LinkStatus::Up;
    link.createdAtUs = created++;
    session.configure_link(link);
  }
  session.set_connection_order({"radio", "network", "backup"});
  for (int v = 0; v < vehicles; ++v) {
    for (const char* id : links) {
      Vehicle vehicle;
      vehicle.observation.vehicle = "vehicle-" + std::to_string(v);
      vehicle.observation.link = id;
      vehicle.observation.peer = "10.0.0.1:14550";
      vehicle.observation.system = static_cast<std::uint8_t>(v + 1);
      vehicle.observation.presence = Presence::Online;
      session.vehicles[{id, "10.0.0.1:14550", static_cast<std::uint8_t>(v + 1)}] = vehicle;
    }
  }
  return session;
}

void Reconcile(benchmark::State& state) {
  const int vehicles = static_cast<int>(state.range(0));
  Session session = make(vehicles);
  std::uint64_t now = 1'000'000;
  session.reconcile({}, now);
  std::size_t reports = 0;
  for (auto _ : state) {
    now += 100'000;
    for (auto& [address, vehicle] : session.vehicles) vehicle.observation.heard_at_us = now;
    auto effects = session.reconcile({}, now);
    reports += effects.size();
    benchmark::DoNotOptimize(effects);
  }
  if (reports != 0) state.SkipWithError("a heartbeat alone made a report");
  state.counters["runs/s"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
  state.counters["records/s"] =
      benchmark::Counter(static_cast<double>(state.iterations()) * vehicles * 3, benchmark::Counter::kIsRate);
}
BENCHMARK(Reconcile)->Arg(1)->Arg(10)->Arg(100);

}  // namespace
