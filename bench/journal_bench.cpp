// Write and read of a typical journal line (a vehicle heard on a link) and of
// the vehicle record alone, on one core.
#include <benchmark/benchmark.h>

#include <string>

#include "core/domain/vehicle.hpp"
#include "core/encoding/json.hpp"
#include "core/events.hpp"

namespace {

namespace json = tesmir_core::encoding::json;
using tesmir_core::domain::vehicle::Vehicle;
using tesmir_core::events::Event;

// A vehicle as the data plane records it after a few minutes of flight.
Vehicle sample_vehicle() {
  namespace v = tesmir_core::domain::vehicle;
  Vehicle x;
  x.id = "4d1c2a8e-6f0b-5c3e-9a7d-2b8f1e0c4a6d";
  x.name = "Kestrel";
  x.aliases = {"p-udp-14550-1"};
  v::VehicleRoute route;
  route.linkId = "li0f3a9c2e1b7d4e58";
  route.peer = "127.0.0.1:14550";
  route.systemId = 1;
  route.priority = 1;
  route.reachable = route.writable = route.selected = route.telemetry = true;
  route.lastHeartbeatUs = 1765987260654321;
  route.roundTripUs = 41250;
  route.lossPerMille = 3;
  route.lastReceiveAgeMs = 12;
  route.reason = "";
  x.connections = v::VehicleConnections{{route}, true, "", 1, {}, std::nullopt, std::nullopt};
  x.linkId = route.linkId;
  x.peer = route.peer;
  x.systemId = 1;
  x.componentIds = {1, 154, 191};
  x.autopilot = "Ardupilotmega";
  x.vehicleType = "Quadrotor";
  x.uid = "0x3a0027000f51333135363836";
  x.firmware = "ArduCopter V4.6.2";
  x.firmwareCommit = "4fd5f2b1";
  x.presence = v::Presence::Online;
  x.lastHeartbeatUs = 1765987260654321;
  x.armed = true;
  x.mode = "LOITER";
  x.saved = true;
  x.labels = {"Survey"};
  x.sizeCm = 55;
  x.colour = v::VehicleColour::Teal;
  x.version = 42;
  return x;
}

Event make_event() {
  Event e;
  e.seq = 123456;
  e.tsUs = 1765987260700000;
  e.actor.clientId = "data-plane";
  e.change = tesmir_core::events::VehicleUpserted{sample_vehicle()};
  return e;
}

void BM_JournalLineWrite(benchmark::State& state) {
  const Event e = make_event();
  std::string out;
  for (auto _ : state) {
    out.clear();
    json::write(out, e);
    benchmark::DoNotOptimize(out.data());
  }
  state.SetItemsProcessed(state.iterations());
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(out.size()));
}
BENCHMARK(BM_JournalLineWrite);

void BM_JournalLineRead(benchmark::State& state) {
  const std::string line = json::to_string(make_event());
  for (auto _ : state) {
    auto e = json::from_string<Event>(line);
    benchmark::DoNotOptimize(e);
  }
  state.SetItemsProcessed(state.iterations());
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(line.size()));
}
BENCHMARK(BM_JournalLineRead);

void BM_JournalLineRoundTrip(benchmark::State& state) {
  const Event e = make_event();
  std::string out;
  for (auto _ : state) {
    out.clear();
    json::write(out, e);
    auto back = json::from_string<Event>(out);
    benchmark::DoNotOptimize(back);
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_JournalLineRoundTrip);

void BM_VehicleWrite(benchmark::State& state) {
  const Vehicle v = sample_vehicle();
  std::string out;
  for (auto _ : state) {
    out.clear();
    json::write(out, v);
    benchmark::DoNotOptimize(out.data());
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_VehicleWrite);

void BM_VehicleRead(benchmark::State& state) {
  const std::string text = json::to_string(sample_vehicle());
  for (auto _ : state) {
    auto v = json::from_string<Vehicle>(text);
    benchmark::DoNotOptimize(v);
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_VehicleRead);

}  // namespace
