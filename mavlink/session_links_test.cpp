#include <gtest/gtest.h>

#include "mavlink/session.hpp"

namespace tesmir_mavlink::session {
namespace {

Vehicle named(std::string id) {
  Vehicle v;
  v.observation.vehicle = std::move(id);
  return v;
}

class RemoveLink : public ::testing::Test {
 protected:
  RemoveLink() {
    auto& r = session.route;
    session.last_heard = {{{"gone", "p1"}, 1}, {{"gone", "p2"}, 2}, {{"kept", "p1"}, 3}};
    session.ingest_stamps = {{{"gone", "p1", 1}, 1}, {{"kept", "p1", 1}, 2}};
    r.paused_links = {"gone", "kept"};
    r.simulator_links = {"gone", "kept"};
    r.failed_peers = {{"gone", "p1"}, {"kept", "p1"}};
    r.current_routes = {{"x", {"gone", "p1", 1}}, {"y", {"kept", "p1", 1}}};
    r.telemetry_routes = {{"x", {"gone", "p1", 1}}, {"y", {"kept", "p1", 1}}};
    r.chosen_routes = {{"x", {"gone", "p1", 1}}};
    // Work that ends by its own rules stays.
    PendingCommand command;
    command.id = "c";
    command.to = {"gone", "p1", 1};
    session.pending.push_back(command);
    session.mode_checks.push_back(ModeCheck{.command = "m", .to = {"gone", "p1", 1}});
    session.terrain_checks["x"] = {{1, 2, 3}};
    session.gimbal_stops[{"x", 1, 0}] = 2;
  }
  void expect_link_forgotten() {
    const auto& r = session.route;
    EXPECT_EQ(session.last_heard, (std::map<PeerKey, std::uint64_t>{{{"kept", "p1"}, 3}}));
    EXPECT_EQ(session.ingest_stamps, (std::map<Address, std::uint64_t>{{{"kept", "p1", 1}, 2}}));
    EXPECT_EQ(r.paused_links, (std::set<std::string>{"kept"}));
    EXPECT_EQ(r.simulator_links, (std::set<std::string>{"kept"}));
    EXPECT_EQ(r.failed_peers, (std::set<PeerKey>{{"kept", "p1"}}));
    EXPECT_EQ(r.current_routes, (std::map<std::string, Address>{{"y", {"kept", "p1", 1}}}));
    EXPECT_EQ(r.telemetry_routes, (std::map<std::string, Address>{{"y", {"kept", "p1", 1}}}));
    EXPECT_EQ(r.chosen_routes.size(), 1u);  // chosen by hand: not this step's to drop
    EXPECT_EQ(session.pending.size(), 1u);
    EXPECT_EQ(session.mode_checks.size(), 1u);
    EXPECT_EQ(session.terrain_checks.size(), 1u);
    EXPECT_EQ(session.gimbal_stops.size(), 1u);
    EXPECT_TRUE(session.queued.empty());
  }
  Session session{SessionConfig{}};
};

TEST_F(RemoveLink, ALinkWithoutVehiclesStillForgetsItsPeersSetsAndRoutes) {
  session.vehicles[{"kept", "p1", 1}] = named("y");
  EXPECT_TRUE(session.remove_link("gone").empty());
  EXPECT_EQ(session.vehicles.size(), 1u);
  expect_link_forgotten();
}

TEST_F(RemoveLink, RemovesTheLinksRecordsInKeyOrderAndTheirMemories) {
  session.vehicles[{"gone", "p2", 1}] = named("z");
  session.vehicles[{"gone", "p1", 9}] = named("x");
  session.vehicles[{"gone", "p1", 1}] = named("w");
  session.vehicles[{"kept", "p1", 1}] = named("x");  // the same vehicle heard on another link
  session.remembered.cameras = {{{"x", 1, 100}, 1}, {{"y", 1, 100}, 1}};
  session.remembered.camera_controls = {{{"x", 1, 100}, 1}, {{"y", 1, 100}, 1}};
  session.remembered.gimbals = {{{"z", 1, 154}, 1}, {{"y", 1, 154}, 1}};
  session.gimbal_watch = {"x", "y", "z"};

  EXPECT_EQ(session.remove_link("gone"), (std::vector<std::string>{"w", "x", "z"}));
  ASSERT_EQ(session.vehicles.size(), 1u);
  EXPECT_EQ(session.vehicles.begin()->first, (Address{"kept", "p1", 1}));
  EXPECT_EQ(session.vehicles.begin()->second.observation.vehicle, "x");
  // Memories keyed by vehicle id go even though "x" is still heard elsewhere.
  EXPECT_EQ(session.remembered.cameras, (std::map<ReportKey, std::uint64_t>{{{"y", 1, 100}, 1}}));
  EXPECT_EQ(session.remembered.camera_controls, (std::map<ReportKey, std::uint64_t>{{{"y", 1, 100}, 1}}));
  EXPECT_EQ(session.remembered.gimbals, (std::map<ReportKey, std::uint64_t>{{{"y", 1, 154}, 1}}));
  EXPECT_EQ(session.gimbal_watch, (std::set<std::string>{"y"}));
  expect_link_forgotten();
}

TEST(SilentPeers, ForgottenAfterThePeerForgetTime) {
  Session session{SessionConfig{}};
  session.last_heard = {{{"a", "old"}, 1'000}, {{"a", "edge"}, 1'001}, {{"b", "future"}, 900'000'000}};
  session.forget_silent_peers(300'001'001);
  EXPECT_EQ(session.last_heard,
            (std::map<PeerKey, std::uint64_t>{{{"a", "edge"}, 1'001}, {{"b", "future"}, 900'000'000}}));
}

TEST(NeedsTick, NothingToDoForAnIdleOfflineVehicle) {
  Session session{SessionConfig{}};
  EXPECT_FALSE(session.needs_tick());
  auto& v = session.vehicles[{"udp", "p", 1}];
  v.observation.presence = Presence::Offline;
  session.terrain_checks["v"] = {};  // an emptied list is nothing pending
  EXPECT_FALSE(session.needs_tick());
}

TEST(NeedsTick, AnyTimedWorkAsksForATick) {
  using Setup = void (*)(Session&, Vehicle&);
  const std::pair<const char*, Setup> cases[] = {
      {"pending command", [](Session& s, Vehicle&) { s.pending.emplace_back(); }},
      {"mode check", [](Session& s, Vehicle&) { s.mode_checks.emplace_back(); }},
      {"queued report", [](Session& s, Vehicle&) { s.queued.emplace_back(Send{}); }},
      {"terrain check", [](Session& s, Vehicle&) { s.terrain_checks["v"].emplace_back(); }},
      {"online vehicle", [](Session&, Vehicle& v) { v.observation.presence = Presence::Online; }},
      {"stale vehicle", [](Session&, Vehicle& v) { v.observation.presence = Presence::Stale; }},
      {"telemetry item", [](Session&, Vehicle& v) { v.produced.items.emplace_back(); }},
      {"position estimate", [](Session&, Vehicle& v) { v.produced.positions.emplace_back(); }},
      {"parameter download", [](Session&, Vehicle& v) { v.param_download.emplace(); }},
      {"one batched parameter", [](Session&, Vehicle& v) { v.param_batch.emplace_back(); }},
      {"parameter write", [](Session&, Vehicle& v) { v.param_writes.emplace_back(); }},
      {"own parameter write", [](Session&, Vehicle& v) { v.param_writes_own.emplace_back(); }},
      {"mission download", [](Session&, Vehicle& v) { v.mission_download.emplace(); }},
      {"mission upload", [](Session&, Vehicle& v) { v.mission_upload.emplace(); }},
  };
  for (const auto& [name, setup] : cases) {
    Session session{SessionConfig{}};
    auto& v = session.vehicles[{"udp", "p", 1}];
    v.observation.presence = Presence::Offline;
    setup(session, v);
    EXPECT_TRUE(session.needs_tick()) << name;
  }
}

}  // namespace
}  // namespace tesmir_mavlink::session
