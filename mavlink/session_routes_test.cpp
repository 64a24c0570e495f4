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
  session.pending.push_back({.id = "c1", .to = kRadio});
  session.pending.push_back({.id = "c2", .to = {"radio", "", 2}});
  EXPECT_EQ(session.holds(kRadio), std::vector{RouteHold::Command});
  EXPECT_TRUE(session.holds(kNet).empty());

  auto& v = session.vehicles[kRadio] = heard("v");
  v.armed = true;
  v.mission_upload = transfers::MissionUpload{};
  v.param_writes_own.push_back({.request = "r"});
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
