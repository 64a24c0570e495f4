#include <gtest/gtest.h>

#include <cmath>

#include "mavlink/decode.hpp"
#include "mavlink/dialect.hpp"
#include "mavlink/gimbal.hpp"

namespace tesmir_mavlink::gimbal {
namespace {

const Address kAutopilot{"udp", "10.0.0.2:14550", 1, 1};
const Address kManager{"udp", "10.0.0.2:14550", 1, 154};  // a gimbal that manages itself
const Address kOtherLink{"tcp", "x", 1, 1};

Information info(std::uint8_t device, std::uint32_t caps = 7) {
  return {{-0.5f, 0.5f, -1.5f, 0.5f, -3.0f, 3.0f}, caps, device};
}

struct Facts {
  std::set<std::string> paused;
  bool heard = true;
  bool watched = false;
  VehicleFacts get() const {
    return {paused, [this](const std::string&, const std::string&, std::uint8_t) { return heard; },
            [this](const std::string&, const std::string&, std::uint8_t) { return watched; }};
  }
};

using Asks = std::vector<std::pair<Address, Request>>;

TEST(GimbalRegistry, HeartbeatsRegisterSourcesAndOnlyAGimbalIsNews) {
  Gimbals g;
  g.heartbeat(kAutopilot, SourceKind::Vehicle, 10);
  g.heartbeat({"udp", "10.0.0.2:14550", 1, 100}, SourceKind::Component, 10);
  EXPECT_FALSE(g.changed);
  g.heartbeat(kManager, SourceKind::Gimbal, 10);
  EXPECT_TRUE(g.changed);
  EXPECT_EQ(g.sources.size(), 3u);
  EXPECT_TRUE(g.any_live());
}

TEST(GimbalRegistry, InformationAddsGimbalsAndOnlyADifferenceIsNews) {
  Gimbals g;
  g.information(kAutopilot, info(1), 5);  // not a source: ignored
  EXPECT_TRUE(g.sources.empty());
  g.heartbeat(kAutopilot, SourceKind::Vehicle, 0);
  g.information(kAutopilot, info(1), 5);
  EXPECT_TRUE(g.changed);
  g.changed = false;
  g.information(kAutopilot, info(1), 9);
  EXPECT_FALSE(g.changed);
  EXPECT_EQ(g.sources[kAutopilot].information_at_us, 9u);
  g.information(kAutopilot, info(1, 8), 9);
  EXPECT_TRUE(g.changed);
  g.changed = false;
  g.information(kAutopilot, info(0), 9);  // device 0 is a gimbal of its own
  EXPECT_TRUE(g.changed);
  EXPECT_EQ(g.sources[kAutopilot].gimbals.size(), 2u);
}

TEST(GimbalRegistry, StatusStoresControllersOfKnownGimbalsOnly) {
  Gimbals g;
  g.heartbeat(kAutopilot, SourceKind::Vehicle, 0);
  g.information(kAutopilot, info(1), 0);
  g.changed = false;
  g.status(kAutopilot, {255, 190, 0, 0}, 2, 50);  // unknown device
  EXPECT_FALSE(g.changed);
  g.status(kAutopilot, {255, 190, 0, 0}, 1, 50);
  EXPECT_TRUE(g.changed);
  g.changed = false;
  g.status(kAutopilot, {255, 190, 0, 0}, 1, 60);
  EXPECT_FALSE(g.changed);
  EXPECT_EQ(g.sources[kAutopilot].gimbals[1].status_at_us, 60u);
  auto listed = g.listed();
  ASSERT_EQ(listed.size(), 1u);
  EXPECT_EQ(listed[0].second.controllers, (Controllers{255, 190, 0, 0}));
}

TEST(GimbalRegistry, AttitudeReachesTheOnlyGimbalByDeviceZeroButNotOneOfTwo) {
  Gimbals g;
  g.heartbeat(kAutopilot, SourceKind::Vehicle, 0);
  g.information(kAutopilot, info(1), 0);
  g.attitude(kAutopilot, {{1, 0, 0, 0}, 16}, 0);
  EXPECT_EQ(g.yaw_locked(kAutopilot, 1), true);
  EXPECT_EQ(g.sources[kAutopilot].gimbals[1].attitude_count, 1u);

  g.information(kAutopilot, info(2), 0);
  g.attitude(kAutopilot, {{1, 0, 0, 0}, 0}, 0);
  EXPECT_EQ(g.yaw_locked(kAutopilot, 1), true);
  EXPECT_EQ(g.yaw_locked(kAutopilot, 2), std::nullopt);  // no attitude yet
  EXPECT_EQ(g.yaw_locked(kAutopilot, 9), std::nullopt);  // unknown gimbal
  EXPECT_EQ(g.yaw_locked(kOtherLink, 1), std::nullopt);  // unknown source
}

TEST(GimbalRegistry, ADeviceComponentsOwnReportsReachItsManagersGimbal) {
  Gimbals g;
  g.heartbeat(kAutopilot, SourceKind::Vehicle, 0);
  g.heartbeat(kManager, SourceKind::Gimbal, 0);
  g.information(kAutopilot, info(154), 0);
  g.information(kAutopilot, info(1), 0);
  g.changed = false;
  g.attitude(kManager, {{1, 0, 0, 0}, 2}, 0);
  EXPECT_TRUE(g.changed);
  const auto& managed = g.sources[kAutopilot].gimbals[154];
  ASSERT_TRUE(managed.latest_attitude);
  EXPECT_EQ(managed.attitude_count, 0u);  // not counted toward the measured rate
  EXPECT_FALSE(g.sources[kAutopilot].gimbals[1].latest_attitude);

  // Failures: by the component id, and by the standard component's place 1 to 6.
  g.failures(kManager, 0, 0x20);
  EXPECT_EQ(g.sources[kAutopilot].gimbals[154].device_failures, 0x20u);
  g.failures({"udp", "10.0.0.2:14550", 1, 171}, 0, 0x40);
  EXPECT_EQ(g.sources[kAutopilot].gimbals[1].device_failures, 0u);  // 171 is the second gimbal
  g.information(kAutopilot, info(2), 0);
  g.failures({"udp", "10.0.0.2:14550", 1, 171}, 0, 0x40);
  EXPECT_EQ(g.sources[kAutopilot].gimbals[2].device_failures, 0x40u);
  g.failures(kAutopilot, 1, 0x1);
  auto listed = g.listed();
  ASSERT_EQ(listed.size(), 3u);
  EXPECT_EQ(listed[0].second.failure_flags, 0x1u);
  EXPECT_EQ(listed[2].second.failure_flags, 0x20u);
}

TEST(GimbalRegistry, InformationIsAskedThreeTimesThreeSecondsApart) {
  Gimbals g;
  Facts facts;
  g.heartbeat(kManager, SourceKind::Gimbal, 0);
  std::vector<std::uint64_t> asked;
  for (std::uint64_t t = 0; t <= 20'000'000; t += 100'000)
    if (!g.requests(t, facts.get()).empty()) asked.push_back(t);
  EXPECT_EQ(asked, (std::vector<std::uint64_t>{0, 3'000'000, 6'000'000}));

  // Nothing over a paused link or for a vehicle not heard.
  Gimbals quiet;
  quiet.heartbeat(kManager, SourceKind::Gimbal, 0);
  facts.paused = {"udp"};
  EXPECT_TRUE(quiet.requests(0, facts.get()).empty());
  facts.paused.clear();
  facts.heard = false;
  EXPECT_TRUE(quiet.requests(0, facts.get()).empty());
  facts.heard = true;
  EXPECT_EQ(quiet.requests(0, facts.get()), (Asks{{kManager, AskInformation{}}}));
}

TEST(GimbalRegistry, AManagerWithoutStatusIsAskedForItFiveSecondsOn) {
  Gimbals g;
  Facts facts;
  g.heartbeat(kAutopilot, SourceKind::Vehicle, 0);
  g.requests(0, facts.get());
  g.information(kAutopilot, info(1), 100'000);
  EXPECT_TRUE(g.requests(5'000'000, facts.get()).empty());
  EXPECT_EQ(g.requests(5'100'000, facts.get()), (Asks{{kAutopilot, AskInterval{281, 1'000'000}}}));
  EXPECT_TRUE(g.requests(5'200'000, facts.get()).empty());
  g.status(kAutopilot, {}, 1, 6'000'000);  // the answer resets the ask
  EXPECT_TRUE(g.requests(10'100'000, facts.get()).empty());
}

TEST(GimbalRegistry, AttitudeRatesAreAskedFastWhileWatchedAndSlowOtherwise) {
  Gimbals g;
  Facts facts;
  facts.watched = true;
  g.heartbeat(kAutopilot, SourceKind::Vehicle, 0);
  g.information(kAutopilot, info(1), 0);
  std::vector<std::uint64_t> fast;
  for (std::uint64_t t = 250'000; t <= 20'000'000; t += 250'000) {  // 4 Hz
    g.attitude(kAutopilot, {{1, 0, 0, 0}, 0}, 1);
    g.status(kAutopilot, {}, 1, t);
    for (const auto& ask : g.requests(t, facts.get()))
      if (ask.second == Request{AskInterval{285, 100'000}}) fast.push_back(t);
  }
  EXPECT_EQ(fast, (std::vector<std::uint64_t>{250'000, 5'250'000, 10'250'000}));  // then no more

  // Unwatched at 3 Hz: asked down to 1 Hz at once (a change of watch starts afresh).
  facts.watched = false;
  Asks asks;
  for (int i = 0; i < 6; ++i) g.attitude(kAutopilot, {{1, 0, 0, 0}, 0}, 1);
  g.status(kAutopilot, {}, 1, 22'000'000);
  asks = g.requests(22'000'000, facts.get());
  EXPECT_EQ(asks, (Asks{{kAutopilot, AskInterval{285, 1'000'000}}}));
}

TEST(GimbalRegistry, InformationIsRefreshedOnceAfterFifteenSeconds) {
  Gimbals g;
  Facts facts;
  g.heartbeat(kAutopilot, SourceKind::Vehicle, 0);
  g.information(kAutopilot, info(1), 0);
  int refreshes = 0;
  for (std::uint64_t t = 100'000; t <= 40'000'000; t += 100'000) {
    g.status(kAutopilot, {}, 1, t);
    for (const auto& ask : g.requests(t, facts.get())) {
      if (!std::holds_alternative<AskInformation>(ask.second)) continue;
      ++refreshes;
      EXPECT_EQ(t, 15'000'000u);
    }
  }
  EXPECT_EQ(refreshes, 1);
}

TEST(GimbalRegistry, SilenceMakesSourcesStaleThenLostAndAHeartbeatBringsThemBack) {
  Gimbals g;
  g.heartbeat(kAutopilot, SourceKind::Vehicle, 0);
  g.information(kAutopilot, info(1), 0);
  g.status(kAutopilot, {255, 190, 0, 0}, 1, 0);
  g.attitude(kAutopilot, {{1, 0, 0, 0}, 16}, 1);
  g.changed = false;

  g.silent(4'000'000, 3'000'000, 15'000'000, {});
  EXPECT_TRUE(g.sources[kAutopilot].stale);
  EXPECT_FALSE(g.changed);
  g.silent(16'000'000, 3'000'000, 15'000'000, {"tcp"});
  EXPECT_TRUE(g.sources[kAutopilot].lost);
  EXPECT_TRUE(g.changed);
  EXPECT_FALSE(g.any_live());
  auto listed = g.listed();
  ASSERT_EQ(listed.size(), 1u);
  EXPECT_FALSE(listed[0].second.present);
  Facts facts;
  EXPECT_TRUE(g.requests(16'000'000, facts.get()).empty());

  g.changed = false;
  g.heartbeat(kAutopilot, SourceKind::Vehicle, 17'000'000);
  EXPECT_TRUE(g.changed);
  listed = g.listed();
  ASSERT_EQ(listed.size(), 1u);
  EXPECT_TRUE(listed[0].second.present);
  EXPECT_EQ(listed[0].second.controllers, std::nullopt);
  EXPECT_EQ(listed[0].second.yaw_locked, std::nullopt);
  EXPECT_EQ(listed[0].second.limits[0], -0.5f * 57.29578f);
  EXPECT_EQ(g.requests(17'000'000, facts.get()), (Asks{{kAutopilot, AskInformation{}}}));

  // Another kind drops the gimbals.
  g.heartbeat(kAutopilot, SourceKind::Component, 18'000'000);
  EXPECT_TRUE(g.listed().empty());
}

TEST(GimbalRegistry, ASilentDeviceIsListedWhileItsAutopilotIsHeard) {
  Gimbals g;
  g.heartbeat(kAutopilot, SourceKind::Vehicle, 0);
  g.heartbeat(kManager, SourceKind::Gimbal, 0);
  g.information(kAutopilot, info(1), 0);  // device 1 stands for component 154
  g.heartbeat(kAutopilot, SourceKind::Vehicle, 3'500'000);
  g.changed = false;
  g.silent(3'600'000, 3'000'000, 15'000'000, {});
  EXPECT_TRUE(g.changed);
  auto listed = g.listed();
  ASSERT_EQ(listed.size(), 1u);
  EXPECT_EQ(listed[0].second.device_component, 154);
  EXPECT_EQ(listed[0].second.device_silent_since_us, 0u);
  g.changed = false;
  g.heartbeat(kManager, SourceKind::Gimbal, 3'700'000);
  EXPECT_TRUE(g.changed);
  EXPECT_EQ(g.listed()[0].second.device_silent_since_us, std::nullopt);

  // Device 0 on an autopilot names no component.
  Gimbals plain;
  plain.heartbeat(kAutopilot, SourceKind::Vehicle, 0);
  plain.information(kAutopilot, info(0), 0);
  EXPECT_EQ(plain.listed()[0].second.device_component, std::nullopt);
}

TEST(GimbalRegistry, APausedLinkIsNeitherTimedOutNorCountedSlowAfterItsResume) {
  Gimbals g;
  Facts facts;
  g.heartbeat(kAutopilot, SourceKind::Vehicle, 0);
  g.information(kAutopilot, info(1), 0);
  g.status(kAutopilot, {}, 1, 0);
  g.silent(60'000'000, 3'000'000, 15'000'000, {"udp"});
  EXPECT_FALSE(g.sources[kAutopilot].stale);
  g.resumed("udp", 60'000'000);
  g.silent(61'000'000, 3'000'000, 15'000'000, {});
  EXPECT_FALSE(g.sources[kAutopilot].stale);
  for (std::uint64_t t = 60'100'000; t < 65'000'000; t += 100'000)
    for (const auto& ask : g.requests(t, facts.get()))
      EXPECT_NE(ask.second, (Request{AskInterval{281, 1'000'000}})) << t;
  EXPECT_FALSE(g.requests(65'000'000, facts.get()).empty());
}

TEST(GimbalRegistry, PointingFromTheQuaternion) {
  Gimbals g;
  g.heartbeat(kAutopilot, SourceKind::Vehicle, 0);
  g.information(kAutopilot, info(1), 0);
  EXPECT_EQ(g.pointing(kAutopilot, 1), std::nullopt);
  g.attitude(kAutopilot, {{1, 0, 0, 0}, 0}, 1);
  EXPECT_EQ(g.pointing(kAutopilot, 1), (Pointing{0, 0, false}));
  // 90° of yaw about z, held to north by the earth-frame flag.
  const float h = std::sqrt(0.5f);
  g.attitude(kAutopilot, {{h, 0, 0, h}, 64}, 1);
  auto p = g.pointing(kAutopilot, 1);
  ASSERT_TRUE(p);
  EXPECT_NEAR(p->yaw_deg, 90.0f, 1e-4);
  EXPECT_NEAR(p->pitch_deg, 0.0f, 1e-4);
  EXPECT_TRUE(p->yaw_from_north);
  g.attitude(kAutopilot, {{h, 0, 0, h}, 16 | 32}, 1);  // vehicle frame wins over yaw lock
  EXPECT_FALSE(g.pointing(kAutopilot, 1)->yaw_from_north);
  g.attitude(kAutopilot, {{NAN, 0, 0, 0}, 0}, 1);
  EXPECT_EQ(g.pointing(kAutopilot, 1), std::nullopt);
}

TEST(GimbalRegistry, ForgetRemovesALinksSources) {
  Gimbals g;
  g.heartbeat(kAutopilot, SourceKind::Vehicle, 0);
  g.heartbeat(kOtherLink, SourceKind::Vehicle, 0);
  g.forget("nothing");
  EXPECT_FALSE(g.changed);
  g.forget([](const Address& a) { return a.link == "udp"; });
  EXPECT_TRUE(g.changed);
  ASSERT_EQ(g.sources.size(), 1u);
  EXPECT_EQ(g.sources.begin()->first, kOtherLink);
}

TEST(GimbalRegistry, DeviceFailuresReachTheAutopilotsGimbalByStandardComponent) {
  Gimbals g;
  g.heartbeat(kAutopilot, SourceKind::Vehicle, 0);
  g.information(kAutopilot, info(2), 0);
  g.information(kAutopilot, info(173), 0);
  const Address gimbal2{"udp", "10.0.0.2:14550", 1, 171};
  g.heartbeat(gimbal2, SourceKind::Gimbal, 0);
  g.changed = false;
  // Component 171 stands for device 2 of its autopilot.
  g.failures(gimbal2, 0, 0x20);
  EXPECT_TRUE(g.changed);
  EXPECT_EQ(g.sources.at(kAutopilot).gimbals.at(2).device_failures, 0x20u);
  // Component 173 is a device id of its own there and wins over the standard mapping (device 4 is unknown).
  g.failures({"udp", "10.0.0.2:14550", 1, 173}, 0, 0x40);
  EXPECT_EQ(g.sources.at(kAutopilot).gimbals.at(173).device_failures, 0x40u);
  // Through the manager itself: the manager's word.
  g.changed = false;
  g.failures(kAutopilot, 2, 0x1);
  EXPECT_TRUE(g.changed);
  g.changed = false;
  g.failures(kAutopilot, 2, 0x1);
  EXPECT_FALSE(g.changed);
  const auto list = g.listed();
  ASSERT_EQ(list.size(), 2u);
  EXPECT_EQ(list[0].second.failure_flags, 0x21u);
  // An attitude from 171 reaches no gimbal: attitudes know no standard mapping.
  g.attitude(gimbal2, Attitude{{1, 0, 0, 0}, 0}, 0);
  EXPECT_FALSE(g.sources.at(kAutopilot).gimbals.at(2).latest_attitude);
}

TEST(GimbalRegistry, ListedNamesTheDeviceComponentAndItsSilence) {
  Gimbals g;
  const Address other{"udp", "10.0.0.2:14550", 1, 100};
  g.heartbeat(kAutopilot, SourceKind::Vehicle, 0);
  g.heartbeat(kManager, SourceKind::Gimbal, 0);  // 154
  g.heartbeat(other, SourceKind::Component, 0);
  for (std::uint8_t id : {0, 1, 2, 200}) g.information(kAutopilot, info(id), 0);
  g.information(other, info(3), 0);
  g.sources.at(kManager).device_silent = true;
  g.sources.at(kManager).heartbeat_at_us = 77;
  const auto list = g.listed();
  ASSERT_EQ(list.size(), 5u);
  EXPECT_EQ(list[0].second.device_component, std::nullopt);  // device 0 of an autopilot
  EXPECT_EQ(list[1].second.device_component, 154);           // device 1: the standard component, heard
  EXPECT_EQ(list[1].second.device_silent_since_us, 77u);
  EXPECT_EQ(list[2].second.device_component, std::nullopt);  // device 2: no gimbal at 171
  EXPECT_EQ(list[3].second.device_component, 200);
  EXPECT_EQ(list[3].second.device_silent_since_us, std::nullopt);
  EXPECT_EQ(list[4].first, other);
  EXPECT_EQ(list[4].second.device_component, 100);  // a component manager speaks for its device 3
  EXPECT_FLOAT_EQ(*list[4].second.limits[0], -0.5f * 57.29578f);
}

TEST(GimbalRegistry, AHeartbeatOfAnotherKindDropsTheGimbalsAndAsksAfresh) {
  Gimbals g;
  const Address other{"udp", "10.0.0.2:14550", 1, 100};
  g.heartbeat(other, SourceKind::Component, 0);
  g.information(other, info(3), 0);
  g.changed = false;
  g.heartbeat(other, SourceKind::Component, 100);
  EXPECT_FALSE(g.changed);
  g.heartbeat(other, SourceKind::Gimbal, 200);
  EXPECT_TRUE(g.changed);
  EXPECT_TRUE(g.sources.at(other).gimbals.empty());
  EXPECT_FALSE(g.sources.at(other).information_received);
  Facts facts;
  EXPECT_EQ(g.requests(300, facts.get()), (Asks{{other, AskInformation{}}}));
}

// ---- Rate frames.

struct Built {
  std::uint32_t id = 0;
  decode::Pair sender;
  std::uint8_t sequence = 0;
  dialect::FieldValues fields;
};

Built open(const frame_build::Bytes& bytes) {
  EXPECT_TRUE(decode::decode(bytes).has_value());  // a frame with a good checksum
  Built b;
  b.id = bytes[7] | (bytes[8] << 8) | (bytes[9] << 16);
  b.sequence = bytes[4];
  b.sender = {bytes[5], bytes[6]};
  b.fields = *dialect::decode(b.id, std::span(bytes).subspan(10, bytes[1]));
  return b;
}

double number(const Built& b, const std::string& name, std::size_t index = 0) {
  const auto& v = b.fields.values.at(name);
  if (v.is_array()) return v.as_array().at(index).as_number();
  return v.as_number();
}

bool is_nan(const Built& b, const std::string& name, std::size_t index = 0) {
  const auto& v = b.fields.values.at(name);
  return (v.is_array() ? v.as_array().at(index) : v).is_null();
}

TEST(GimbalRateFrames, PitchYawCarriesRatesAndNoAngles) {
  auto b = open(rates_frame({255, 190, 7}, 1, 154, 2, 0.5f, -0.25f, false));
  EXPECT_EQ(b.id, 287u);
  EXPECT_EQ(b.sender, (decode::Pair{255, 190}));
  EXPECT_EQ(b.sequence, 7);
  EXPECT_EQ(number(b, "target_system"), 1);
  EXPECT_EQ(number(b, "target_component"), 154);
  EXPECT_EQ(number(b, "gimbal_device_id"), 2);
  EXPECT_TRUE(is_nan(b, "pitch"));
  EXPECT_TRUE(is_nan(b, "yaw"));
  EXPECT_EQ(number(b, "pitch_rate"), 0.5);
  EXPECT_EQ(number(b, "yaw_rate"), -0.25);
  EXPECT_EQ(number(b, "flags"), 0);
  EXPECT_EQ(number(open(rates_frame({255, 190, 7}, 1, 154, 2, 0, 0, true)), "flags"), 16);
}

TEST(GimbalRateFrames, Px4FormIsASetAttitudeWithRollAndPitchLocked) {
  auto b = open(px4_rates_frame({255, 190, 8}, 1, 1, 0, 0.5f, -0.25f, true));
  EXPECT_EQ(b.id, 282u);
  EXPECT_EQ(number(b, "target_component"), 1);
  for (std::size_t i = 0; i < 4; ++i) EXPECT_TRUE(is_nan(b, "q", i));
  EXPECT_EQ(number(b, "angular_velocity_x"), 0);
  EXPECT_EQ(number(b, "angular_velocity_y"), 0.5);
  EXPECT_EQ(number(b, "angular_velocity_z"), -0.25);
  EXPECT_EQ(number(b, "flags"), 28);
  EXPECT_EQ(number(open(px4_rates_frame({255, 190, 8}, 1, 1, 0, 0, 0, false)), "flags"), 12);
}

}  // namespace
}  // namespace tesmir_mavlink::gimbal
