#include <gtest/gtest.h>

#include <limits>

#include "mavlink/session.hpp"

namespace tesmir_mavlink::session {
namespace {

using tesmir_core::domain::vehicle::VehicleRoute;
using link_health::Uplink;

constexpr std::uint64_t kStale = 3'000'000;
constexpr std::uint64_t kNow = 100'000'000;

Vehicle heard(std::string id, std::uint64_t at = kNow, Presence presence = Presence::Online) {
  Vehicle v;
  v.observation.vehicle = std::move(id);
  v.observation.heard_at_us = at;
  v.observation.presence = presence;
  return v;
}

PendingCommand command(std::string id, Address to, std::uint8_t sends = 1, std::uint8_t first_sends = 0,
                       bool in_follow_up = false) {
  PendingCommand c;
  c.id = std::move(id);
  c.to = std::move(to);
  c.sends = sends;
  c.first_sends = first_sends;
  c.in_follow_up = in_follow_up;
  return c;
}

PendingTransfer write(std::string name, std::uint8_t attempts = 1) {
  PendingTransfer w;
  w.param.name = std::move(name);
  w.attempts = attempts;
  return w;
}

const Address kRadio{"radio", "", 1};
const Address kNet{"net", "10.0.0.2:14550", 1};
const Address kNet2{"net", "10.0.0.3:14550", 1};

// ---------------------------------------------------------------------------
// Route tests.

TEST(SessionRouteTests, Reachable) {
  struct Case {
    const char* name;
    std::uint64_t heard_at;
    Presence presence;
    bool paused;
    bool unusable;
    bool reachable;
  };
  const Case cases[] = {
      {"exactly at the stale limit", kNow - kStale, Presence::Online, false, false, true},
      {"one microsecond beyond", kNow - kStale - 1, Presence::Online, false, false, false},
      {"heard after now", kNow + 5, Presence::Online, false, false, true},
      {"stale presence still in time", kNow, Presence::Stale, false, false, true},
      {"offline presence", kNow, Presence::Offline, false, false, false},
      {"paused link, old heartbeat", 0, Presence::Offline, true, false, true},
      {"paused but unusable link", kNow, Presence::Online, true, true, false},
      {"unusable link", kNow, Presence::Online, false, true, false},
  };
  for (const auto& c : cases) {
    Session session{SessionConfig{}};
    session.vehicles[kRadio] = heard("v", c.heard_at, c.presence);
    if (c.paused) session.route.paused_links.insert("radio");
    if (c.unusable) session.route.unusable_links.insert("radio");
    EXPECT_EQ(session.reachable(kRadio, kNow), c.reachable) << c.name;
  }
  Session empty{SessionConfig{}};
  EXPECT_FALSE(empty.reachable(kRadio, kNow));
}

TEST(SessionRouteTests, SendFailuresByLinkOrPeer) {
  Session session{SessionConfig{}};
  session.vehicles[kNet] = heard("v");
  session.vehicles[kNet2] = heard("v");
  session.route.failed_peers.insert({"net", kNet.peer});
  EXPECT_TRUE(session.send_failed(kNet));
  EXPECT_FALSE(session.send_failed(kNet2));
  EXPECT_TRUE(session.reachable(kNet, kNow));
  EXPECT_FALSE(session.usable(kNet, kNow));
  EXPECT_TRUE(session.usable(kNet2, kNow));
  session.route.send_failed_links.insert("net");
  EXPECT_TRUE(session.send_failed(kNet2));
  EXPECT_FALSE(session.send_failed(kRadio));
}

TEST(SessionRouteTests, OneWayNeedsAnotherAnsweredAddressOfTheSameVehicle) {
  struct Case {
    const char* name;
    std::optional<Uplink> own;
    std::optional<Uplink> other;
    const char* other_vehicle;
    bool one_way;
  };
  const Case cases[] = {
      {"not answered, other answered", Uplink::NotAnswered, Uplink::Answered, "v", true},
      {"not answered, other not known", Uplink::NotAnswered, Uplink::NotKnown, "v", false},
      {"not answered, other without entry", Uplink::NotAnswered, std::nullopt, "v", false},
      {"not answered, other is another vehicle", Uplink::NotAnswered, Uplink::Answered, "w", false},
      {"not known", Uplink::NotKnown, Uplink::Answered, "v", false},
      {"no entry", std::nullopt, Uplink::Answered, "v", false},
      {"answered", Uplink::Answered, Uplink::Answered, "v", false},
  };
  for (const auto& c : cases) {
    Session session{SessionConfig{}};
    session.vehicles[kRadio] = heard("v");
    session.vehicles[kNet] = heard(c.other_vehicle);
    if (c.own) session.route.uplink[kRadio] = *c.own;
    if (c.other) session.route.uplink[kNet] = *c.other;
    EXPECT_EQ(session.one_way(kRadio), c.one_way) << c.name;
    EXPECT_EQ(session.usable(kRadio, kNow), !c.one_way) << c.name;
  }
  // A vehicle heard on one address only is never one-way.
  Session single{SessionConfig{}};
  single.vehicles[kRadio] = heard("v");
  single.route.uplink[kRadio] = Uplink::NotAnswered;
  EXPECT_FALSE(single.one_way(kRadio));
  // Without a record there is nothing to be one-way.
  single.vehicles.erase(kRadio);
  single.vehicles[kNet] = heard("v");
  single.route.uplink[kNet] = Uplink::Answered;
  EXPECT_FALSE(single.one_way(kRadio));
}

TEST(SessionRouteTests, CommandableNeedsAWritableLink) {
  Session session{SessionConfig{}};
  session.vehicles[kRadio] = heard("v");
  session.vehicles[kNet] = heard("v");
  session.route.link_settings["radio"] = {.writable = false, .created_us = 1};
  EXPECT_TRUE(session.usable(kRadio, kNow));
  EXPECT_FALSE(session.commandable(kRadio, kNow));
  EXPECT_TRUE(session.commandable(kNet, kNow));  // no settings: writable
}

// ---------------------------------------------------------------------------
// Ranking.

TEST(SessionRouteTests, PriorityAndRank) {
  Session session{SessionConfig{}};
  session.route.connection_order = {"listed-b", "listed-a"};
  session.route.link_settings["late"] = {true, 50};
  session.route.link_settings["early-z"] = {true, 10};
  session.route.link_settings["early-y"] = {true, 10};
  session.route.link_settings["listed-a"] = {true, 99};
  session.route.link_settings["forward"] = {false, 0};
  session.route.unranked_links.insert("forward");
  session.vehicles[{"heard", "", 1}] = heard("v");  // unlisted, no settings: created 0

  EXPECT_EQ(session.priority("listed-b"), (Session::Priority{0, 0, "listed-b"}));
  EXPECT_EQ(session.priority("listed-a"), (Session::Priority{1, 99, "listed-a"}));
  EXPECT_EQ(session.priority("late"), (Session::Priority{2, 50, "late"}));

  struct Case {
    const char* link;
    std::uint32_t rank;
  };
  const Case cases[] = {
      {"listed-b", 1}, {"listed-a", 2}, {"heard", 3}, {"early-y", 4}, {"early-z", 5}, {"late", 6},
      {"forward", 1},  // unranked
      {"never-seen", 1},
  };
  for (const auto& c : cases) EXPECT_EQ(session.rank(c.link), c.rank) << c.link;
}

// ---------------------------------------------------------------------------
// Holds.

TEST(SessionRouteTests, HoldsInTheirOrder) {
  Session session{SessionConfig{}};
  EXPECT_TRUE(session.holds(kRadio).empty());
  // A command pending for the address holds it even without a record.
  session.pending.push_back(command("c1", kRadio));
  session.pending.push_back(command("c2", Address{"radio", "", 2}));
  EXPECT_EQ(session.holds(kRadio), std::vector{RouteHold::Command});
  EXPECT_TRUE(session.holds(kNet).empty());

  auto& v = session.vehicles[kRadio] = heard("v");
  v.armed = true;
  v.mission_upload = transfers::MissionUpload{};
  v.param_writes_own.push_back(write("P"));
  EXPECT_EQ(session.holds(kRadio),
            (std::vector{RouteHold::Armed, RouteHold::Command, RouteHold::Parameters, RouteHold::Plan}));

  struct Case {
    const char* name;
    void (*set)(Vehicle&);
    std::vector<RouteHold> holds;
  };
  const Case cases[] = {
      {"download", [](Vehicle& v) { v.param_download = transfers::ParamDownload{}; }, {RouteHold::Parameters}},
      {"set_parameter writes", [](Vehicle& v) { v.param_writes.push_back({}); }, {RouteHold::Parameters}},
      {"own writes", [](Vehicle& v) { v.param_writes_own.push_back({}); }, {RouteHold::Parameters}},
      {"mission download", [](Vehicle& v) { v.mission_download = transfers::MissionDownload{}; }, {RouteHold::Plan}},
      {"armed", [](Vehicle& v) { v.armed = true; }, {RouteHold::Armed}},
  };
  for (const auto& c : cases) {
    Session one{SessionConfig{}};
    c.set(one.vehicles[kNet] = heard("v"));
    EXPECT_EQ(one.holds(kNet), c.holds) << c.name;
  }
}

TEST(SessionRouteTests, FileWorkHoldsAsFiles) {
  Session session{SessionConfig{}};
  auto& v = session.vehicles[kRadio] = heard("v");
  v.ftp.file("listing", "/fs/microsd", kNow);
  if (!v.ftp.has_work()) GTEST_SKIP() << "the FTP client here keeps no work";
  EXPECT_EQ(session.holds(kRadio), std::vector{RouteHold::Files});
}

// ---------------------------------------------------------------------------
// Route records.

TEST(SessionRouteTests, RouteRecordReasons) {
  Session session{SessionConfig{}};
  session.vehicles[kRadio] = heard("v");
  session.vehicles[kNet] = heard("v");
  session.vehicles[kNet2] = heard("v", kNow - kStale - 1);
  session.vehicles[{"ro", "", 1}] = heard("v");
  session.route.link_settings["ro"] = {false, 0};
  session.route.failed_peers.insert({"net", kNet.peer});

  struct Case {
    Address address;
    bool reachable;
    bool writable;
    const char* reason;
  };
  const Case cases[] = {
      {kRadio, true, true, "In use"},
      {kNet, true, false, "Receiving only"},  // a send failure
      {kNet2, false, true, "Not responding"},
      {{"ro", "", 1}, true, false, "Receiving only"},  // a read-only link
      {{"radio", "", 9}, false, true, "Not responding"},
  };
  for (const auto& c : cases) {
    auto record = session.route_record(c.address, kNow, kRadio, kNet);
    EXPECT_EQ(record.reachable, c.reachable) << c.reason;
    EXPECT_EQ(record.writable, c.writable) << c.reason;
    EXPECT_EQ(record.reason, c.reason);
  }
  auto in_use = session.route_record(kRadio, kNow, kRadio, kNet);
  EXPECT_TRUE(in_use.selected);
  EXPECT_FALSE(in_use.telemetry);
  EXPECT_EQ(in_use.lastHeartbeatUs, kNow);
  auto other = session.route_record(kRadio, kNow, kNet2, std::nullopt);
  EXPECT_FALSE(other.selected);
  EXPECT_EQ(other.reason, "Available");
  EXPECT_EQ(session.route_record(kNet, kNow, std::nullopt, kNet).telemetry, true);
}

TEST(SessionRouteTests, RouteRecordHealthFigures) {
  using tesmir_core::domain::telemetry::LinkHealth;
  struct Case {
    std::optional<double> round_trip_ms;
    std::optional<double> loss_percent;
    std::optional<std::uint64_t> round_trip_us;
    std::optional<std::uint32_t> loss_per_mille;
  };
  const double inf = std::numeric_limits<double>::infinity();
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const Case cases[] = {
      {0.0625, 0.25, 63, 3},  // halves round away from zero
      {12.0, 2.0, 12000, 20},
      {-1.0, -5.0, 0, 0},
      {1e30, 150.0, std::numeric_limits<std::uint64_t>::max(), 1000},
      {inf, inf, std::numeric_limits<std::uint64_t>::max(), 1000},
      {nan, nan, std::nullopt, std::nullopt},
      {std::nullopt, std::nullopt, std::nullopt, std::nullopt},
  };
  for (const auto& c : cases) {
    Session session{SessionConfig{}};
    session.vehicles[kRadio] = heard("v");
    session.route.link_health[kRadio] = LinkHealth{c.round_trip_ms, c.loss_percent, 420, std::nullopt};
    auto record = session.route_record(kRadio, kNow, std::nullopt, std::nullopt);
    EXPECT_EQ(record.roundTripUs, c.round_trip_us) << c.round_trip_ms.value_or(-99);
    EXPECT_EQ(record.lossPerMille, c.loss_per_mille) << c.loss_percent.value_or(-99);
    EXPECT_EQ(record.lastReceiveAgeMs, 420u);
  }
  Session bare{SessionConfig{}};
  bare.vehicles[kRadio] = heard("v");
  auto record = bare.route_record(kRadio, kNow, std::nullopt, std::nullopt);
  EXPECT_EQ(record.roundTripUs, std::nullopt);
  EXPECT_EQ(record.lastReceiveAgeMs, std::nullopt);
}

// ---------------------------------------------------------------------------
// Queries for the data plane.

TEST(SessionRouteTests, AllRoutesAndRedundantSources) {
  Session session{SessionConfig{}};
  for (const auto& address : {kRadio, kNet, kNet2}) {
    auto v = heard(address == kNet2 ? "w" : "v");
    v.observation.link = address.link;
    v.observation.peer = address.peer;
    session.vehicles[address] = v;
  }
  EXPECT_EQ(session.all_routes(), (std::vector<router::VehicleRoute>{
                                      {"v", "net", kNet.peer}, {"w", "net", kNet2.peer}, {"v", "radio", ""}}));
  // The hardware id must be known before addresses count as one vehicle.
  EXPECT_TRUE(session.redundant_sources("radio", "", 1).empty());
  session.vehicles[kRadio].uid = "0011";
  EXPECT_EQ(session.redundant_sources("radio", "", 1),
            (std::vector<PeerKey>{{"net", kNet.peer}, {"radio", ""}}));
  EXPECT_TRUE(session.redundant_sources("radio", "", 2).empty());
}

}  // namespace
}  // namespace tesmir_mavlink::session

namespace tesmir_mavlink::session {
namespace {

std::vector<Observation> observations(const Effects& effects) {
  std::vector<Observation> all;
  for (const auto& effect : effects)
    if (const auto* seen = std::get_if<VehicleObserved>(&effect)) all.push_back(*seen->observation);
  return all;
}

std::vector<CommandResult> command_results(const Effects& effects) {
  std::vector<CommandResult> all;
  for (const auto& effect : effects)
    if (const auto* result = std::get_if<CommandResult>(&effect)) all.push_back(*result);
  return all;
}

// One vehicle "v" heard over a preferred radio link and a network link.
class SessionRoutes : public ::testing::Test {
 protected:
  SessionRoutes() {
    session.route.connection_order = {"radio", "net"};
    for (const auto& address : {kRadio, kNet}) {
      auto v = heard("v", 0);
      v.observation.link = address.link;
      v.observation.peer = address.peer;
      v.observation.system = address.system;
      session.vehicles[address] = v;
    }
  }
  // Both addresses (or one) heard at `now`.
  void hear(std::uint64_t now, std::initializer_list<Address> addresses = {kRadio, kNet}) {
    for (const auto& a : addresses) {
      session.vehicles.at(a).observation.heard_at_us = now;
      session.vehicles.at(a).observation.presence = Presence::Online;
    }
  }
  std::optional<Address> current() const {
    auto it = session.route.current_routes.find("v");
    return it == session.route.current_routes.end() ? std::nullopt : std::optional{it->second};
  }
  // Reconciles at `now` and gives the one observation of "v" it sent, if any.
  std::optional<Observation> step(std::uint64_t now) {
    auto seen = observations(last = session.reconcile({}, now));
    if (seen.empty()) return std::nullopt;
    EXPECT_EQ(seen.size(), 1u);
    return seen.front();
  }
  // Starts on the network link while the radio is silent, then hears the radio again at `back`.
  void on_net_radio_back(std::uint64_t back) {
    hear(kNow, {kNet});
    step(kNow);
    ASSERT_EQ(current(), kNet);
    hear(back);
    step(back);
  }
  Session session{SessionConfig{}};
  Effects last;
};

TEST_F(SessionRoutes, FirstHeardUsesTheHighestPreference) {
  hear(kNow);
  auto seen = step(kNow);
  ASSERT_TRUE(seen && seen->connections);
  const auto& c = *seen->connections;
  EXPECT_TRUE(c.commandAvailable);
  EXPECT_EQ(c.reason, "Using the highest-preference available connection radio");
  EXPECT_EQ(c.epoch, 1u);
  ASSERT_EQ(c.routes.size(), 2u);
  EXPECT_EQ(c.routes[0].linkId, "radio");
  EXPECT_TRUE(c.routes[0].selected && c.routes[0].telemetry);
  EXPECT_EQ(c.routes[0].reason, "In use");
  EXPECT_EQ(c.routes[1].reason, "Available");
  EXPECT_EQ(c.holds, std::vector<RouteHold>{});
  EXPECT_EQ(c.chosen, std::nullopt);
  EXPECT_EQ(c.returnsTo, std::nullopt);
  EXPECT_EQ(seen->presence, Presence::Online);
  EXPECT_EQ(seen->link, "radio");
  EXPECT_EQ(current(), kRadio);
  EXPECT_EQ(session.route.telemetry_routes.at("v"), kRadio);
  // Nothing changed: nothing is sent again.
  hear(kNow + 1000);
  EXPECT_EQ(step(kNow + 1000), std::nullopt);
}

TEST_F(SessionRoutes, HoldsAreReportedOnlyWithARouteToReturnTo) {
  hear(kNow);
  session.vehicles.at(kRadio).armed = true;
  session.route.link_settings["net"] = {false, 0};  // the only other route cannot carry commands
  auto seen = step(kNow);
  ASSERT_TRUE(seen);
  EXPECT_EQ(seen->connections->holds, std::vector<RouteHold>{});
  session.route.link_settings.erase("net");
  seen = step(kNow);
  ASSERT_TRUE(seen);
  EXPECT_EQ(seen->connections->holds, std::vector{RouteHold::Armed});
}

TEST_F(SessionRoutes, ReturnsToTheBetterRouteOnlyAfterTenQuietSeconds) {
  const std::uint64_t back = kNow + 1'000'000;
  on_net_radio_back(back);
  EXPECT_EQ(current(), kNet);
  EXPECT_EQ(session.route.usable_since.at(kRadio), back);

  hear(back + 9'999'999);
  auto before = step(back + 9'999'999);
  EXPECT_EQ(current(), kNet);
  if (before) {
    EXPECT_EQ(before->connections->returnsTo, std::nullopt);
  }

  hear(back + 10'000'000);
  auto seen = step(back + 10'000'000);
  EXPECT_EQ(current(), kRadio);
  ASSERT_TRUE(seen);
  EXPECT_EQ(seen->connections->reason, "Using radio because the preferred connection recovered");
  EXPECT_EQ(seen->connections->epoch, 2u);
  EXPECT_EQ(session.route.route_epochs.at("v"), 2u);
  EXPECT_EQ(session.route.telemetry_routes.at("v"), kRadio);
}

TEST_F(SessionRoutes, ABreakRestartsTheQuietTime) {
  const std::uint64_t back = kNow + 1'000'000;
  on_net_radio_back(back);
  // The radio drops for one step, then returns.
  hear(back + 5'000'000, {kNet});
  session.route.send_failed_links.insert("radio");
  step(back + 5'000'000);
  EXPECT_FALSE(session.route.usable_since.contains(kRadio));
  session.route.send_failed_links.clear();
  hear(back + 6'000'000);
  step(back + 6'000'000);
  hear(back + 12'000'000);
  step(back + 12'000'000);
  EXPECT_EQ(current(), kNet);
  hear(back + 16'000'000);
  step(back + 16'000'000);
  EXPECT_EQ(current(), kRadio);
}

TEST_F(SessionRoutes, HoldsKeepTheLowerRouteAndNameWhereItReturns) {
  const std::uint64_t back = kNow + 1'000'000;
  on_net_radio_back(back);
  session.vehicles.at(kNet).armed = true;
  session.pending.push_back(command("cmd", kNet));
  const std::uint64_t settled = back + 10'000'000;
  hear(settled);
  auto seen = step(settled);
  EXPECT_EQ(current(), kNet);
  ASSERT_TRUE(seen);
  EXPECT_EQ(seen->connections->returnsTo, "radio");
  EXPECT_EQ(seen->connections->holds, (std::vector{RouteHold::Armed, RouteHold::Command}));
  EXPECT_EQ(seen->connections->reason, "Using the highest-preference available connection net");

  session.vehicles.at(kNet).armed = false;
  hear(settled + 1);
  step(settled + 1);
  EXPECT_EQ(current(), kNet);  // the command still runs

  session.pending.clear();
  hear(settled + 2);
  seen = step(settled + 2);
  EXPECT_EQ(current(), kRadio);
  ASSERT_TRUE(seen);
  EXPECT_EQ(seen->connections->returnsTo, std::nullopt);
  EXPECT_EQ(seen->connections->holds, std::vector<RouteHold>{});
}

TEST_F(SessionRoutes, AFailingRouteIsLeftAtOnceAndItsWorkAnswered) {
  hear(kNow);
  step(kNow);
  ASSERT_EQ(current(), kRadio);
  auto& radio = session.vehicles.at(kRadio);
  radio.params = {{"A", 1.0f}};
  radio.param_count = 7;
  radio.boot_us = 42;
  radio.boot_reported = true;
  radio.time_boot_ms = 9000;
  radio.mission_identity = 77;
  session.pending.push_back(command("on-radio", kRadio, 2));
  session.pending.push_back(command("on-net", kNet, 1));

  // The radio stops answering; the network route is not settled yet but the switch is immediate.
  hear(kNow + 4'000'000, {kNet});
  auto seen = step(kNow + 4'000'000);
  EXPECT_EQ(current(), kNet);
  ASSERT_TRUE(seen);
  EXPECT_EQ(seen->connections->reason, "Using net because radio stopped responding or became unavailable");
  EXPECT_EQ(seen->connections->epoch, 2u);
  EXPECT_EQ(command_results(last), (std::vector<CommandResult>{{"on-radio", NoAnswer{}, 2}}));
  ASSERT_EQ(session.pending.size(), 1u);
  EXPECT_EQ(session.pending.front().id, "on-net");

  const auto& net = session.vehicles.at(kNet);
  EXPECT_EQ(net.params, (std::map<std::string, float>{{"A", 1.0f}}));
  EXPECT_EQ(net.param_count, 7u);
  EXPECT_EQ(net.boot_us, 42u);
  EXPECT_TRUE(net.boot_reported);
  EXPECT_EQ(net.time_boot_ms, 9000u);
  EXPECT_EQ(net.mission_identity, 77u);
}

TEST_F(SessionRoutes, LosingTheLastRouteAnswersWorkOnlyOnAnUnusableLink) {
  struct Case {
    const char* name;
    bool unusable;
    std::size_t answered;
  };
  const Case cases[] = {{"went silent", false, 0}, {"link lost", true, 1}};
  for (const auto& c : cases) {
    Session& s = session = Session{SessionConfig{}};
    s.vehicles[kRadio] = heard("v");
    s.reconcile({}, kNow);
    s.pending.push_back(command("cmd", kRadio));
    if (c.unusable) s.route.unusable_links.insert("radio");
    auto effects = s.reconcile({}, kNow + kStale + 1);
    EXPECT_EQ(command_results(effects).size(), c.answered) << c.name;
    EXPECT_FALSE(s.route.current_routes.contains("v")) << c.name;
    auto seen = observations(effects);
    ASSERT_EQ(seen.size(), 1u) << c.name;
    EXPECT_FALSE(seen[0].connections->commandAvailable);
    EXPECT_EQ(seen[0].connections->reason, "No command connection is available");
    EXPECT_EQ(seen[0].connections->epoch, 2u);
    EXPECT_EQ(seen[0].presence, c.unusable ? Presence::Offline : Presence::Stale) << c.name;
  }
}

TEST_F(SessionRoutes, ARouteChosenByHandStaysWhileCommandable) {
  const std::uint64_t back = kNow + 1'000'000;
  on_net_radio_back(back);
  const std::uint64_t settled = back + 10'000'000;
  hear(settled);
  auto seen = observations(session.use_route("v", "net", settled));
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(current(), kNet);
  EXPECT_EQ(seen[0].connections->chosen, "net");
  EXPECT_EQ(seen[0].connections->returnsTo, std::nullopt);
  EXPECT_EQ(session.route.chosen_routes.at("v"), kNet);

  // Already on the chosen route: the reason stays that of the last switch.
  EXPECT_EQ(seen[0].connections->reason, "Using the highest-preference available connection net");

  // Switched by hand to the radio: the reason says so.
  seen = observations(session.use_route("v", "radio", settled + 1));
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0].connections->reason, "Using radio because it was switched to by hand");
  EXPECT_EQ(seen[0].connections->chosen, "radio");

  // The chosen route fails: the choice is forgotten for good.
  hear(settled + 5'000'000, {kNet});
  step(settled + 5'000'000);
  EXPECT_EQ(current(), kNet);
  EXPECT_FALSE(session.route.chosen_routes.contains("v"));
  hear(settled + 5'000'001);
  step(settled + 5'000'001);
  EXPECT_FALSE(session.route.chosen_routes.contains("v"));
}

TEST_F(SessionRoutes, UseRouteCandidates) {
  hear(kNow);
  session.vehicles[kNet2] = heard("v", kNow);
  session.vehicles.at(kNet).observation.aliases = {"old"};
  step(kNow);
  // Equal heartbeats: the last in address order.
  session.use_route("v", "net", kNow);
  EXPECT_EQ(session.route.chosen_routes.at("v"), kNet2);
  // Named by an earlier id, only the record that lists it qualifies; the
  // choice is kept under the vehicle's own id.
  session.use_route("old", "net", kNow);
  EXPECT_EQ(session.route.chosen_routes.at("v"), kNet);
  EXPECT_FALSE(session.route.chosen_routes.contains("old"));
  // The most recently heard wins.
  session.vehicles.at(kNet2).observation.heard_at_us = kNow + 1;
  session.use_route("v", "net", kNow + 1);
  EXPECT_EQ(session.route.chosen_routes.at("v"), kNet2);

  // No commandable address on the link: nothing happens.
  session.route.link_settings["radio"] = {false, 0};
  auto chosen = session.route.chosen_routes;
  EXPECT_TRUE(session.use_route("v", "radio", kNow + 1).empty());
  EXPECT_TRUE(session.use_route("v", "nowhere", kNow + 1).empty());
  EXPECT_TRUE(session.use_route("w", "net", kNow + 1).empty());
  EXPECT_EQ(session.route.chosen_routes, chosen);
}

TEST_F(SessionRoutes, ConnectionOrderKeepsChoicesOnlyWhenUnchanged) {
  session.route.chosen_routes["v"] = kNet;
  session.set_connection_order({"radio", "net"});
  EXPECT_TRUE(session.route.chosen_routes.contains("v"));
  session.set_connection_order({"net", "radio"});
  EXPECT_TRUE(session.route.chosen_routes.empty());
  EXPECT_EQ(session.route.connection_order, (std::vector<std::string>{"net", "radio"}));
  session.route.chosen_routes["v"] = kNet;
  session.set_connection_order({"net"});
  EXPECT_TRUE(session.route.chosen_routes.empty());
}

TEST_F(SessionRoutes, WhatMakesAnObservationNews) {
  hear(kNow);
  ASSERT_TRUE(step(kNow));
  // A heartbeat alone is no news, though route records carry its time.
  hear(kNow + 500'000);
  EXPECT_EQ(step(kNow + 500'000), std::nullopt);
  // A presence that differs from the one last sent is.
  session.route.observed.at("v").presence = Presence::Stale;
  auto seen = step(kNow + 500'000);
  ASSERT_TRUE(seen);
  EXPECT_EQ(seen->presence, Presence::Online);
  EXPECT_EQ(seen->heard_at_us, kNow + 500'000);
  EXPECT_EQ(session.route.observed.at("v"), *seen);
  // An observation another operation made is replaced by a fresh one; one of
  // a vehicle no longer kept is dropped.
  Observation made;
  made.vehicle = "v";
  Observation gone;
  gone.vehicle = "gone";
  Effects in;
  in.emplace_back(VehicleObserved{made});
  in.emplace_back(CommandResult{"c", Accepted{}, 1});
  in.emplace_back(VehicleObserved{gone});
  auto out = session.reconcile(std::move(in), kNow + 500'000);
  ASSERT_EQ(out.size(), 2u);
  EXPECT_TRUE(std::holds_alternative<CommandResult>(out[0]));
  ASSERT_EQ(observations(out).size(), 1u);
  EXPECT_TRUE(observations(out)[0].connections.has_value());
  // Queued effects come out after the caller's.
  session.queued.emplace_back(CommandResult{"queued", Accepted{}, 1});
  Effects caller;
  caller.emplace_back(CommandResult{"caller", Accepted{}, 1});
  out = session.reconcile(std::move(caller), kNow + 500'000);
  EXPECT_EQ(command_results(out), (std::vector<CommandResult>{{"caller", Accepted{}, 1}, {"queued", Accepted{}, 1}}));
  EXPECT_TRUE(session.queued.empty());
}

TEST_F(SessionRoutes, ObservationGathersAllRecords) {
  hear(kNow);
  session.vehicles.at(kRadio).observation.aliases = {"b", "a"};
  session.vehicles.at(kNet).observation.aliases = {"c", "a"};
  session.vehicles.at(kNet).observation.heard_at_us = kNow + 7;
  auto seen = step(kNow);
  ASSERT_TRUE(seen);
  EXPECT_EQ(seen->aliases, (std::vector<std::string>{"a", "b", "c"}));
  EXPECT_EQ(seen->heard_at_us, kNow + 7);
}

TEST_F(SessionRoutes, AReplayOnlyHandsOutQueuedEffects) {
  hear(kNow);
  session.replay = true;
  Observation made;
  made.vehicle = "v";
  session.queued.emplace_back(VehicleObserved{made});
  auto out = session.reconcile({}, kNow);
  ASSERT_EQ(out.size(), 1u);
  EXPECT_EQ(observations(out)[0], made);
  EXPECT_TRUE(session.queued.empty());
  EXPECT_TRUE(session.route.current_routes.empty());
  EXPECT_TRUE(session.route.observed.empty());
}

TEST_F(SessionRoutes, AOneWayRouteStillCarriesTelemetry) {
  hear(kNow);
  session.route.send_failed_links = {"radio", "net"};
  auto seen = step(kNow);
  ASSERT_TRUE(seen);
  EXPECT_FALSE(seen->connections->commandAvailable);
  EXPECT_EQ(seen->presence, Presence::Online);
  EXPECT_EQ(session.route.telemetry_routes.at("v"), kRadio);
  EXPECT_TRUE(seen->connections->routes[0].telemetry);
  EXPECT_FALSE(seen->connections->routes[0].selected);
  EXPECT_EQ(seen->connections->routes[0].reason, "Receiving only");
  EXPECT_EQ(seen->connections->reason, "No command connection is available");
  EXPECT_EQ(seen->connections->epoch, 0u);
}

TEST_F(SessionRoutes, ATelemetrySwitchDropsWhatTheOldRouteGathered) {
  hear(kNow);
  step(kNow);
  session.vehicles.at(kNet).produced.items.push_back({});
  session.vehicles.at(kRadio).produced.positions.push_back({});
  hear(kNow + 4'000'000, {kNet});
  step(kNow + 4'000'000);
  EXPECT_EQ(session.route.telemetry_switched_at.at("v"), kNow + 4'000'000);
  EXPECT_TRUE(session.vehicles.at(kNet).produced.items.empty());
  EXPECT_TRUE(session.vehicles.at(kRadio).produced.positions.empty());
  EXPECT_EQ(session.route.telemetry_routes.at("v"), kNet);
}

TEST_F(SessionRoutes, TheOldRouteOfAnotherVehicleLendsNoObservation) {
  hear(kNow, {kRadio});
  step(kNow);
  ASSERT_EQ(current(), kRadio);
  // The radio's record now belongs to another vehicle; "v" is left with its
  // silent network record, which must be what its observation is made from.
  session.vehicles.at(kRadio).observation.vehicle = "w";
  auto out = session.reconcile({}, kNow + 1);
  const auto& seen = session.route.observed.at("v");
  EXPECT_EQ(seen.vehicle, "v");
  EXPECT_EQ(seen.link, "net");
  EXPECT_EQ(seen.presence, Presence::Offline);
  for (const auto& observation : observations(out))
    EXPECT_EQ(observation.link, observation.vehicle == "v" ? "net" : "radio") << observation.vehicle;
}

TEST_F(SessionRoutes, AVehicleHeardAgainContinuesItsEpochs) {
  hear(kNow);
  step(kNow);
  session.route.uplink[kRadio] = link_health::Uplink::Answered;
  auto records = session.vehicles;
  session.vehicles.clear();
  EXPECT_TRUE(session.reconcile({}, kNow).empty());
  EXPECT_TRUE(session.route.current_routes.empty());
  EXPECT_TRUE(session.route.telemetry_routes.empty());
  EXPECT_TRUE(session.route.uplink.empty());
  EXPECT_EQ(session.route.route_epochs.at("v"), 1u);
  session.vehicles = records;
  auto seen = step(kNow + 1);
  ASSERT_TRUE(seen);
  EXPECT_EQ(seen->connections->epoch, 2u);
}

}  // namespace
}  // namespace tesmir_mavlink::session

namespace tesmir_mavlink::session {
namespace {

namespace link = tesmir_core::domain::link;

const std::string kLong =
    "The connection changed. The operation's outcome may be unknown. Read the vehicle state before retrying";

TEST(SessionLinkEvents, ConfigureLink) {
  struct Case {
    const char* name;
    link::LinkKind kind;
    link::LinkPolicy policy;
    link::LinkStatus status;
    bool unranked;
    bool writable;
    bool unusable;
  };
  using P = link::LinkPolicy;
  using S = link::LinkStatus;
  const Case cases[] = {
      {"forward", link::UdpForward{}, P::ReadWrite, S::Up, true, false, true},
      {"simulator", link::Simulator{}, P::ReadWrite, S::Up, true, true, false},
      {"read-only serial", link::Serial{}, P::Read, S::Up, false, false, false},
      {"tcp client", link::TcpClient{}, P::ReadWrite, S::Down, false, true, false},
      {"port in use", link::UdpListen{}, P::ReadWrite, S::PortInUse, false, true, false},
      {"loop detected", link::UdpListen{}, P::ReadWrite, S::DisabledByLoopDetection, false, true, true},
      {"disabled", link::UdpClient{}, P::ReadWrite, S::Disabled, false, true, true},
      {"stopped", link::TcpServer{}, P::ReadWrite, S::Stopped, false, true, true},
  };
  for (const auto& c : cases) {
    Session session{SessionConfig{}};
    link::Link l;
    l.id = "l";
    l.kind = c.kind;
    l.policy = c.policy;
    l.status = c.status;
    l.createdAtUs = 1234;
    session.configure_link(l);
    EXPECT_EQ(session.route.unranked_links.contains("l"), c.unranked) << c.name;
    EXPECT_EQ(session.route.link_settings.at("l"), (LinkSettings{c.writable, 1234})) << c.name;
    EXPECT_EQ(session.route.unusable_links.contains("l"), c.unusable) << c.name;
    if (c.unranked) {
      EXPECT_EQ(session.rank("l"), 1u) << c.name;
    }
  }
}

TEST(SessionLinkEvents, ReconfiguringNeverMakesALinkUsableAgain) {
  Session session{SessionConfig{}};
  link::Link l;
  l.id = "l";
  l.kind = link::Simulator{};
  l.policy = link::LinkPolicy::ReadWrite;
  l.status = link::LinkStatus::Stopped;
  session.configure_link(l);
  l.kind = link::Serial{};
  l.status = link::LinkStatus::Up;
  session.configure_link(l);
  EXPECT_TRUE(session.route.unusable_links.contains("l"));
  EXPECT_FALSE(session.route.unranked_links.contains("l"));
  // A read-only link's routes are reachable but receive only.
  session.route.unusable_links.clear();
  l.policy = link::LinkPolicy::Read;
  session.configure_link(l);
  session.vehicles[{"l", "", 1}] = heard("v");
  auto record = session.route_record({"l", "", 1}, kNow, std::nullopt, std::nullopt);
  EXPECT_TRUE(record.reachable);
  EXPECT_FALSE(record.writable);
  EXPECT_EQ(record.reason, "Receiving only");
}

TEST(SessionLinkEvents, TransportLost) {
  Session session{SessionConfig{}};
  session.route.connection_order = {"radio", "net"};
  session.vehicles[kRadio] = heard("v");
  session.vehicles[kNet] = heard("v");
  session.vehicles[{"radio", "", 2}] = heard("only-radio");
  session.reconcile({}, kNow);
  ASSERT_EQ(session.route.current_routes.at("v"), kRadio);
  session.vehicles.at(kRadio).produced.items.push_back({});
  session.pending.push_back(command("cmd", kRadio, 1));

  auto effects = session.transport_lost("radio", kNow + 1);
  EXPECT_TRUE(session.route.unusable_links.contains("radio"));
  const auto& lost = session.vehicles.at(kRadio).observation;
  EXPECT_EQ(lost.heard_at_us, 0u);
  EXPECT_EQ(lost.presence, Presence::Offline);
  EXPECT_TRUE(session.vehicles.at(kRadio).produced.items.empty());
  EXPECT_FALSE(session.route.usable_since.contains(kRadio));
  // The vehicle heard elsewhere moves at once; the one heard only there has no route left.
  EXPECT_EQ(session.route.current_routes.at("v"), kNet);
  EXPECT_FALSE(session.route.current_routes.contains("only-radio"));
  EXPECT_EQ(command_results(effects), (std::vector<CommandResult>{{"cmd", NoAnswer{}, 1}}));
  EXPECT_EQ(observations(effects).size(), 2u);

  // A link without records is only marked.
  Session empty{SessionConfig{}};
  EXPECT_TRUE(empty.transport_lost("none", kNow).empty());
  EXPECT_TRUE(empty.route.unusable_links.contains("none"));
}

TEST(SessionLinkEvents, PeerSendHealthReplacesALinksFailures) {
  Session session{SessionConfig{}};
  session.transport_peer_send_health("a", {"p1", "p2"});
  session.transport_peer_send_health("b", {"p1"});
  session.transport_peer_send_health("a", {"p3"});
  EXPECT_EQ(session.route.failed_peers, (std::set<PeerKey>{{"a", "p3"}, {"b", "p1"}}));
  session.transport_peer_send_health("a", {});
  EXPECT_EQ(session.route.failed_peers, (std::set<PeerKey>{{"b", "p1"}}));
}

TEST(SessionLinkEvents, InterruptRouteAnswersEverythingOnTheAddress) {
  Session session{SessionConfig{}};
  session.pending.push_back(command("first", kRadio, 2));
  session.pending.push_back(command("elsewhere", kNet, 1));
  session.pending.push_back(command("other-system", Address{"radio", "", 2}, 1));
  session.pending.push_back(command("follow-up", kRadio, 100, 200, true));
  session.pending.push_back(command("not-yet", kRadio, 1, 9));

  // Without a record only the commands end.
  auto effects = session.interrupt_route(kRadio);
  Effects expected;
  expected.emplace_back(CommandResult{"first", NoAnswer{}, 2});
  expected.emplace_back(CommandResult{"follow-up", NoAnswer{}, 255});
  expected.emplace_back(CommandResult{"not-yet", NoAnswer{}, 1});
  EXPECT_EQ(effects, expected);
  ASSERT_EQ(session.pending.size(), 2u);
  EXPECT_EQ(session.pending[0].id, "elsewhere");
  EXPECT_EQ(session.pending[1].id, "other-system");

  auto& v = session.vehicles[kNet] = heard("v");
  v.param_download = transfers::ParamDownload{{{"A", 1, 9}}};
  v.mission_download = transfers::MissionDownload{transfers::MissionPart::Fence};
  v.mission_upload = transfers::MissionUpload{};
  v.param_writes.push_back(write("BY_SET", 2));
  v.param_writes_own.push_back(write("OWN", 1));
  v.manual = {true, {1, 3}};
  v.produced.items.push_back({});
  effects = session.interrupt_route(kNet);
  expected.clear();
  expected.emplace_back(CommandResult{"elsewhere", NoAnswer{}, 1});
  expected.emplace_back(ParametersDownloaded{"v", std::unexpected(kLong)});
  expected.emplace_back(MissionPartDownloaded{"v", 1, std::unexpected(kLong)});
  expected.emplace_back(MissionUploaded{"v", std::unexpected(kLong)});
  expected.emplace_back(ParameterWritten{ParamWriteFailed{1, kLong}, "OWN", 1, "v"});
  expected.emplace_back(ParameterWritten{ParamWriteFailed{0, kLong}, "BY_SET", 2, "v"});
  EXPECT_EQ(effects, expected);
  const auto& after = session.vehicles.at(kNet);
  EXPECT_FALSE(after.param_download || after.mission_download || after.mission_upload);
  EXPECT_TRUE(after.param_writes.empty() && after.param_writes_own.empty());
  EXPECT_EQ(after.manual, ManualState{});
  EXPECT_TRUE(after.produced.items.empty());
  ASSERT_EQ(session.pending.size(), 1u);

  // A whole-mission download ends with the mission report.
  session.vehicles.at(kNet).mission_download = transfers::MissionDownload{};
  expected.clear();
  expected.emplace_back(MissionDownloaded{"v", std::unexpected(kLong)});
  EXPECT_EQ(session.interrupt_route(kNet), expected);
}

TEST(SessionLinkEvents, InterruptRouteEndsFileWorkBetweenThePlanAndTheWrites) {
  Session session{SessionConfig{}};
  auto& v = session.vehicles[kNet] = heard("v");
  v.ftp.parameters(kNow);
  v.ftp.file("listing", "/fs/microsd", kNow);
  // Work on the parameter file holds as parameters, never as files.
  EXPECT_EQ(session.holds(kNet), std::vector{RouteHold::Parameters});
  v.mission_upload = transfers::MissionUpload{};
  v.param_writes.push_back(write("BY_SET", 2));

  auto effects = session.interrupt_route(kNet);
  Effects expected;
  expected.emplace_back(MissionUploaded{"v", std::unexpected(kLong)});
  expected.emplace_back(ParametersDownloaded{"v", std::unexpected(kLong)});
  expected.emplace_back(FileReported{
      "v", files::Event{"listing", files::Failed{false, "The connection changed. The operation's outcome may be unknown"}}});
  expected.emplace_back(ParameterWritten{ParamWriteFailed{0, kLong}, "BY_SET", 2, "v"});
  EXPECT_EQ(effects, expected);
  EXPECT_FALSE(session.vehicles.at(kNet).ftp.has_work());
  EXPECT_TRUE(session.holds(kNet).empty());
}

TEST(SessionLinkEvents, AParameterFileWriteHoldsAsParameters) {
  Session session{SessionConfig{}};
  auto& v = session.vehicles[kNet] = heard("v");
  v.ftp.write_batch({{"r1", {"A", 1, 9}}});
  EXPECT_EQ(session.holds(kNet), std::vector{RouteHold::Parameters});
  v.ftp.start_next(kNow);
  EXPECT_EQ(session.holds(kNet), std::vector{RouteHold::Parameters});
}

TEST(SessionLinkEvents, InterruptedFileEvents) {
  using namespace files;
  std::vector<std::pair<std::string, Param>> batch{{"r1", {"A", 1, 9}}, {"r2", {"B", 2, 9}}};
  std::vector<Event> events{
      {"params", ParamsDownloaded{std::unexpected(std::string("gone"))}},
      {"batch", BatchWritten{batch, std::unexpected(std::string("gone"))}},
      {"listing", Failed{false, "gone"}},
      {"params", ParamsDownloaded{std::vector<Param>{}}},
  };
  Effects expected;
  expected.emplace_back(ParametersDownloaded{"v", std::unexpected(kLong)});
  expected.emplace_back(ParameterWritten{ParamWriteFailed{0, kLong}, "A", 0, "v"});
  expected.emplace_back(ParameterWritten{ParamWriteFailed{0, kLong}, "B", 0, "v"});
  expected.emplace_back(FileReported{"v", events[2]});
  expected.emplace_back(FileReported{"v", events[3]});
  EXPECT_EQ(Session::interrupted_file_events("v", events), expected);
}

TEST(SessionLinkEvents, CommandAddress) {
  Session session{SessionConfig{}};
  auto v1 = heard("v", kNow - 10);
  v1.observation.aliases = {"old"};
  session.vehicles[kRadio] = v1;
  session.vehicles[kNet] = heard("v", kNow - 50);
  session.vehicles[kNet2] = heard("v", kNow - 50);
  EXPECT_EQ(session.command_address("w"), std::nullopt);
  // Equal fit and heartbeat: the later in address order.
  session.vehicles.at(kRadio).observation.heard_at_us = kNow - 50;
  EXPECT_EQ(session.command_address("v"), kRadio);
  // The most recent heartbeat among fit records, reachable or not.
  session.vehicles.at(kNet).observation.heard_at_us = kNow - 5;
  session.vehicles.at(kNet).observation.presence = Presence::Offline;
  EXPECT_EQ(session.command_address("v"), kNet);
  // Fit beats any heartbeat.
  session.route.failed_peers.insert({"net", kNet.peer});
  EXPECT_EQ(session.command_address("v"), kRadio);
  session.route.link_settings["radio"] = {false, 0};
  EXPECT_EQ(session.command_address("v"), kNet2);
  // By an earlier id only the records that list it count.
  EXPECT_EQ(session.command_address("old"), kRadio);
  // The command route in use comes first.
  session.route.current_routes["v"] = kNet;
  EXPECT_EQ(session.command_address("old"), kNet);
}

TEST(SessionLinkEvents, VehicleAtAndVehicleOf) {
  Session session{SessionConfig{}};
  session.vehicles[kNet] = heard("v");
  EXPECT_EQ(session.vehicle_at("net", kNet.peer, 1), "v");
  EXPECT_EQ(session.vehicle_at("net", kNet2.peer, 1), std::nullopt);
  struct Case {
    const char* peer;
    std::uint8_t system;
    std::uint8_t component;
    std::optional<std::string> vehicle;
  };
  const Case cases[] = {
      {"10.0.0.3:14550", 1, 192, "v"},  // a companion computer on a peer of its own
      {"10.0.0.3:14550", 1, 191, "v"},
      {"10.0.0.3:14550", 1, 194, "v"},
      {"10.0.0.3:14550", 1, 195, std::nullopt},
      {"10.0.0.3:14550", 1, 1, std::nullopt},
      {"10.0.0.3:14550", 2, 192, std::nullopt},
      {"10.0.0.2:14550", 1, 1, "v"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(session.vehicle_of("net", c.peer, c.system, c.component), c.vehicle)
        << c.peer << " " << int(c.system) << " " << int(c.component);
  EXPECT_EQ(session.vehicle_of("radio", kNet2.peer, 1, 192), std::nullopt);
}

}  // namespace
}  // namespace tesmir_mavlink::session
