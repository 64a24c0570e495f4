#include <gtest/gtest.h>

#include "mavlink/session.hpp"
#include "mavlink/session_gimbal_test_util.hpp"

namespace tesmir_mavlink::session {
namespace {

using testing::add_vehicle;
using testing::kAddress;
using testing::open;

constexpr std::uint32_t SET_PITCHYAW = 287;
constexpr std::uint32_t SET_ATTITUDE = 282;

struct FormCase {
  const char* autopilot;
  std::uint8_t manager;
  std::uint32_t message;
};

class GimbalRateForm : public ::testing::TestWithParam<FormCase> {};

TEST_P(GimbalRateForm, RatesGoToTheManagerInTheFormItsAutopilotTakes) {
  const auto& c = GetParam();
  Session session{SessionConfig{}};
  add_vehicle(session, c.autopilot);
  auto effects = session.gimbal_rates("veh", c.manager, 2, 0.5f, -0.25f);
  ASSERT_EQ(effects.size(), 1u);
  auto f = open(effects[0]);
  EXPECT_EQ(f.id, c.message);
  EXPECT_EQ(f.link, kAddress.link);
  EXPECT_EQ(f.peer, kAddress.peer);
  EXPECT_EQ(f.sender, (decode::Pair{255, 190}));
  EXPECT_EQ(f.sequence, 1);
  EXPECT_EQ(f.number("target_system"), 1);
  EXPECT_EQ(f.number("target_component"), c.manager);
  EXPECT_EQ(f.number("gimbal_device_id"), 2);
  if (c.message == SET_ATTITUDE) {
    EXPECT_EQ(f.number("angular_velocity_y"), 0.5);
    EXPECT_EQ(f.number("angular_velocity_z"), -0.25);
    EXPECT_EQ(f.number("flags"), 12);
  } else {
    EXPECT_EQ(f.number("pitch_rate"), 0.5);
    EXPECT_EQ(f.number("yaw_rate"), -0.25);
    EXPECT_EQ(f.number("flags"), 0);
  }
}

INSTANTIATE_TEST_SUITE_P(Session, GimbalRateForm,
                         ::testing::Values(FormCase{"Px4", 1, SET_ATTITUDE},           // PX4's own manager
                                           FormCase{"Px4", 154, SET_PITCHYAW},         // a manager of its own
                                           FormCase{"Ardupilotmega", 1, SET_PITCHYAW}  // not PX4
                                           ));

TEST(SessionGimbal, RatesCarryTheGimbalsYawLockAndNeedAnAddress) {
  Session session{SessionConfig{}};
  add_vehicle(session, "PX4");
  const gimbal::Address manager{kAddress.link, kAddress.peer, kAddress.system, 1};
  session.gimbals.heartbeat(manager, gimbal::SourceKind::Vehicle, 0);
  session.gimbals.information(manager, {{}, 0, 3}, 0);
  session.gimbals.attitude(manager, {{1, 0, 0, 0}, 16}, 3);
  EXPECT_EQ(open(session.gimbal_rates("veh", 1, 3, 0, 0).at(0)).number("flags"), 28);
  EXPECT_EQ(open(session.gimbal_rates("old", 1, 4, 0, 0).at(0)).number("flags"), 12);  // unknown: not locked
  EXPECT_TRUE(session.gimbal_rates("nobody", 1, 3, 0, 0).empty());
  EXPECT_EQ(session.sequence(), 2);
}

// Zero-rate frames among effects, each checked to be a stop of (manager 154, device 1).
std::size_t stops(const Effects& effects) {
  for (const auto& e : effects) {
    auto f = open(e);
    EXPECT_EQ(f.id, SET_PITCHYAW);
    EXPECT_EQ(f.number("target_component"), 154);
    EXPECT_EQ(f.number("gimbal_device_id"), 1);
    EXPECT_EQ(f.number("pitch_rate"), 0);
    EXPECT_EQ(f.number("yaw_rate"), 0);
  }
  return effects.size();
}

const GimbalKey kStop{"veh", 154, 1};

TEST(SessionGimbal, AStopSentAtOnceIsFollowedByExactlyTwoMore) {
  Session session{SessionConfig{}};
  add_vehicle(session, "Ardupilotmega", 1'000'000);
  EXPECT_EQ(stops(session.gimbal_stop("veh", 154, 1)), 1u);
  EXPECT_EQ(session.gimbal_stops.at(kStop), 2);
  EXPECT_EQ(stops(session.repeat_gimbal_stops(1'100'000)), 1u);
  EXPECT_EQ(stops(session.repeat_gimbal_stops(1'200'000)), 1u);
  EXPECT_TRUE(session.gimbal_stops.empty());
  EXPECT_EQ(stops(session.repeat_gimbal_stops(1'300'000)), 0u);
  EXPECT_EQ(session.sequence(), 3);
}

TEST(SessionGimbal, AStopByAnEarlierIdReachesTheVehicleUnderItsId) {
  Session session{SessionConfig{}};
  add_vehicle(session);
  EXPECT_EQ(stops(session.gimbal_stop("old", 154, 1)), 1u);
  EXPECT_EQ(session.gimbal_stops, (std::map<GimbalKey, std::uint8_t>{{kStop, 2}}));
  EXPECT_TRUE(session.gimbal_stop("nobody", 154, 1).empty());
  EXPECT_EQ(session.gimbal_stops.size(), 1u);  // nothing remembered for a vehicle not kept
}

TEST(SessionGimbal, AStopOnAPausedLinkWaitsWithAllThreeFrames) {
  Session session{SessionConfig{}};
  add_vehicle(session, "Ardupilotmega", 1'000'000);
  session.route.paused_links.insert("udp");
  EXPECT_TRUE(session.gimbal_stop("veh", 154, 1).empty());
  EXPECT_EQ(session.gimbal_stops.at(kStop), 3);
  // The pause outlasts the vehicle's silence limit: the stop still waits.
  EXPECT_TRUE(session.repeat_gimbal_stops(9'000'000).empty());
  EXPECT_EQ(session.gimbal_stops.at(kStop), 3);

  // Resumed (the vehicle counts as heard at the resume): one frame a tick, three in all.
  session.route.paused_links.clear();
  session.vehicles.at(kAddress).observation.heard_at_us = 10'000'000;
  std::size_t sent = 0;
  for (std::uint64_t t = 10'000'000; t < 11'000'000; t += 100'000) {
    auto n = stops(session.repeat_gimbal_stops(t));
    EXPECT_LE(n, 1u);
    sent += n;
  }
  EXPECT_EQ(sent, 3u);
  EXPECT_TRUE(session.gimbal_stops.empty());
}

TEST(SessionGimbal, AStopForAVehicleSilentTooLongIsDroppedUnsent) {
  Session session{SessionConfig{}};
  add_vehicle(session, "Ardupilotmega", 1'000'000);
  session.route.paused_links.insert("udp");
  session.gimbal_stop("veh", 154, 1);
  session.route.paused_links.clear();  // resumed, but the vehicle stays silent
  EXPECT_EQ(stops(session.repeat_gimbal_stops(3'500'000)), 1u);  // 2.5 s: still heard
  EXPECT_TRUE(session.repeat_gimbal_stops(3'500'001).empty());
  EXPECT_TRUE(session.gimbal_stops.empty());
}

TEST(SessionGimbal, AStopWhoseVehicleHasNoRouteAtTheTickIsForgotten) {
  Session session{SessionConfig{}};
  add_vehicle(session, "Ardupilotmega", 1'000'000);
  session.route.current_routes.clear();
  EXPECT_TRUE(session.gimbal_stop("veh", 154, 1).empty());
  EXPECT_EQ(session.gimbal_stops.at(kStop), 3);
  // Still kept, but without a route: the stop is forgotten, not kept for later.
  EXPECT_TRUE(session.repeat_gimbal_stops(1'100'000).empty());
  EXPECT_TRUE(session.gimbal_stops.empty());
  session.route.current_routes["veh"] = kAddress;
  EXPECT_TRUE(session.repeat_gimbal_stops(1'200'000).empty());

  // A route back before the tick still gets the remaining frames.
  session.route.current_routes.clear();
  session.gimbal_stop("veh", 154, 1);
  session.route.current_routes["veh"] = kAddress;
  EXPECT_EQ(stops(session.repeat_gimbal_stops(1'300'000)), 1u);
  EXPECT_EQ(session.gimbal_stops.at(kStop), 2);

  session.vehicles.clear();
  EXPECT_TRUE(session.repeat_gimbal_stops(1'400'000).empty());
  EXPECT_TRUE(session.gimbal_stops.empty());
}

TEST(SessionGimbal, ARateClearsTheStopOfThatGimbalOnly) {
  Session session{SessionConfig{}};
  add_vehicle(session);
  session.gimbal_stop("veh", 154, 1);
  session.gimbal_stop("veh", 154, 2);
  session.gimbal_stop("veh", 1, 1);
  ASSERT_EQ(session.gimbal_rates("old", 154, 1, 0.1f, 0).size(), 1u);  // named by its earlier id
  EXPECT_EQ(session.gimbal_stops,
            (std::map<GimbalKey, std::uint8_t>{{{"veh", 1, 1}, 2}, {{"veh", 154, 2}, 2}}));
}

TEST(SessionGimbal, WatchingKeepsEachVehicleUnderTheIdLastGiven) {
  Session session{SessionConfig{}};
  add_vehicle(session);
  session.gimbal_watch = {"other"};
  session.watch_gimbals("old", true);
  EXPECT_EQ(session.gimbal_watch, (std::set<std::string>{"old", "other"}));
  session.watch_gimbals("veh", true);
  EXPECT_EQ(session.gimbal_watch, (std::set<std::string>{"other", "veh"}));
  session.watch_gimbals("old", false);
  EXPECT_EQ(session.gimbal_watch, (std::set<std::string>{"other"}));
  session.watch_gimbals("stranger", true);  // unknown ids are kept as given
  session.watch_gimbals("other", false);
  EXPECT_EQ(session.gimbal_watch, (std::set<std::string>{"stranger"}));
}

TEST(SessionGimbal, RegistryRequestsBecomeCommandsToTheManager) {
  Session session{SessionConfig{}};
  add_vehicle(session, "Ardupilotmega", 1'000'000);
  const gimbal::Address manager{kAddress.link, kAddress.peer, kAddress.system, 154};
  session.gimbals.heartbeat(manager, gimbal::SourceKind::Gimbal, 1'000'000);

  auto effects = session.ask_gimbals(1'000'000);
  ASSERT_EQ(effects.size(), 1u);
  auto f = open(effects[0]);
  EXPECT_EQ(f.id, 76u);
  EXPECT_EQ(f.link, kAddress.link);
  EXPECT_EQ(f.peer, kAddress.peer);
  EXPECT_EQ(f.number("target_system"), 1);
  EXPECT_EQ(f.number("target_component"), 154);
  EXPECT_EQ(f.number("command"), 512);
  EXPECT_EQ(f.number("param1"), 280);
  EXPECT_EQ(f.number("confirmation"), 0);

  // Watched under an earlier id: attitude is asked for at 10 Hz.
  session.watch_gimbals("old", true);
  session.gimbals.information(manager, {{}, 0, 0}, 1'000'000);
  session.gimbals.status(manager, {}, 0, 1'100'000);
  effects = session.ask_gimbals(1'100'000);
  ASSERT_EQ(effects.size(), 1u);
  f = open(effects[0]);
  EXPECT_EQ(f.number("command"), 511);
  EXPECT_EQ(f.number("param1"), 285);
  EXPECT_EQ(f.number("param2"), 100'000);

  // A vehicle silent beyond the stale limit is not asked anything.
  Session quiet{SessionConfig{}};
  add_vehicle(quiet, "Ardupilotmega", 0);
  quiet.gimbals.heartbeat(manager, gimbal::SourceKind::Gimbal, 0);
  EXPECT_TRUE(quiet.ask_gimbals(3'000'001).empty());
  EXPECT_EQ(quiet.ask_gimbals(3'000'000).size(), 1u);
}

}  // namespace
}  // namespace tesmir_mavlink::session
