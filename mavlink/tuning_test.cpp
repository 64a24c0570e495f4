#include "mavlink/tuning.hpp"

#include <gtest/gtest.h>

#include <limits>
#include <vector>

namespace tesmir_mavlink::tuning {
namespace {

constexpr double DEG = 57.29577951308232;

decode::PidTuning pid(std::uint8_t axis, float desired, float achieved) {
  decode::PidTuning p;
  p.axis = axis;
  p.desired = desired;
  p.achieved = achieved;
  p.P = 0.25f;
  p.I = 0.5f;
  p.D = 0.125f;
  p.FF = 2;
  return p;
}

decode::Attitude attitude(float roll, float pitch, float yaw) {
  decode::Attitude a;
  a.rollspeed = roll;
  a.pitchspeed = pitch;
  a.yawspeed = yaw;
  return a;
}

decode::AttitudeTarget target(float roll, float pitch, float yaw, std::uint8_t mask = 0) {
  decode::AttitudeTarget t;
  t.body_roll_rate = roll;
  t.body_pitch_rate = pitch;
  t.body_yaw_rate = yaw;
  t.type_mask = mask;
  return t;
}

std::vector<std::uint8_t> axes(const Feed& feed) {
  std::vector<std::uint8_t> out;
  for (const auto& s : feed.samples) out.push_back(s.axis);
  return out;
}

TEST(TuningFeed, PidTuningTakesRotationAxesOnly) {
  Feed feed;
  feed.take(pid(4, 1, 1), 10);
  feed.take(pid(0, 1, 1), 10);
  feed.take(decode::Heartbeat{}, 10);
  EXPECT_EQ(feed, Feed{});

  feed.take(pid(3, 0.5f, 0.25f), 20);
  ASSERT_EQ(feed.samples.size(), 1u);
  const Sample& s = feed.samples[0];
  EXPECT_EQ(s.axis, YAW);
  EXPECT_EQ(s.source, PID_TUNING);
  EXPECT_EQ(s.time, 20u);
  EXPECT_EQ(s.terms, (Terms{0.25, 0.5, 0.125, 2}));
  EXPECT_DOUBLE_EQ(s.desired, 0.5 * DEG);  // rad/s until shown otherwise
  EXPECT_DOUBLE_EQ(s.achieved, 0.25 * DEG);
}

TEST(TuningFeed, PidTuningUnitsFollowTheMeasuredRate) {
  Feed feed;
  // A stack that reports degrees per second: achieved 30 against 0.52 rad/s measured.
  feed.take(attitude(0.52f, 0, 0), 1'000'000);
  feed.take(pid(1, 28, 30), 1'300'000);
  EXPECT_DOUBLE_EQ(feed.samples.back().achieved, 30);
  EXPECT_DOUBLE_EQ(feed.samples.back().desired, 28);

  // Too small a rate to tell: the decision stands.
  feed.take(attitude(0.05f, 0, 0), 2'000'000);
  feed.take(pid(1, 3, 2.9f), 2'000'100);
  EXPECT_DOUBLE_EQ(feed.samples.back().achieved, 2.9f);

  // Now a stack in rad/s.
  feed.take(attitude(-0.52f, 0, 0), 3'000'000);
  feed.take(pid(1, -0.5f, -0.52f), 3'000'100);
  EXPECT_NEAR(feed.samples.back().achieved, -29.79, 0.005);

  // An ATTITUDE older than 300 ms decides nothing; pitch was never decided.
  Feed stale;
  stale.take(attitude(0.52f, 0.52f, 0), 0);
  stale.take(pid(1, 30, 30), 300'001);
  stale.take(pid(2, 0.1f, 0.1f), 300'001);
  EXPECT_DOUBLE_EQ(stale.samples[0].achieved, 30 * DEG);
  EXPECT_EQ(stale.in_degrees, (std::array<bool, 3>{false, false, false}));
}

TEST(TuningFeed, AttitudeTargetPairsWithMeasuredRates) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  struct Case {
    const char* what;
    std::optional<decode::AttitudeTarget> target;
    std::uint64_t target_at;
    decode::Attitude measured;
    std::vector<std::uint8_t> axes;
  };
  const std::vector<Case> cases = {
      {"no target yet", std::nullopt, 0, attitude(0.1f, 0.2f, 0.3f), {}},
      {"target 300 ms old", target(1, 2, 3), 700'000, attitude(0.1f, 0.2f, 0.3f), {ROLL, PITCH, YAW}},
      {"target 301 ms old", target(1, 2, 3), 699'999, attitude(0.1f, 0.2f, 0.3f), {}},
      {"roll rate ignored", target(1, 2, 3, 0x01), 1'000'000, attitude(0.1f, 0.2f, 0.3f), {PITCH, YAW}},
      {"pitch and yaw ignored", target(1, 2, 3, 0x06), 1'000'000, attitude(0.1f, 0.2f, 0.3f), {ROLL}},
      {"commanded rate not finite", target(1, nan, 3), 1'000'000, attitude(0.1f, 0.2f, 0.3f), {ROLL, YAW}},
      {"measured rate not finite", target(1, 2, 3), 1'000'000, attitude(0.1f, 0.2f, nan), {ROLL, PITCH}},
  };
  for (const auto& c : cases) {
    Feed feed;
    if (c.target) feed.take(*c.target, c.target_at);
    feed.take(c.measured, 1'000'000);
    EXPECT_EQ(axes(feed), c.axes) << c.what;
    EXPECT_EQ(feed.last_attitude, 1'000'000u) << c.what;
  }

  Feed feed;
  feed.take(target(0.5f, 0, 0, 0x06), 10);
  feed.take(attitude(0.25f, 0, 0), 20);
  ASSERT_EQ(feed.samples.size(), 1u);
  EXPECT_EQ(feed.samples[0], (Sample{std::nullopt, 20, static_cast<double>(0.5f) * DEG,
                                     static_cast<double>(0.25f) * DEG, ATTITUDE_TARGET, ROLL}));
}

TEST(TuningFeed, PidTuningHoldsOffTheAttitudePathForASecond) {
  Feed feed;
  feed.take(pid(1, 0, 0), 1'000'000);
  auto pass = [&](std::uint64_t at) {
    feed.samples.clear();
    feed.take(target(1, 2, 3), at);
    feed.take(attitude(0.01f, 0.02f, 0.03f), at);
    return axes(feed);
  };
  EXPECT_EQ(pass(1'500'000), (std::vector<std::uint8_t>{PITCH, YAW}));
  EXPECT_EQ(pass(2'000'000), (std::vector<std::uint8_t>{PITCH, YAW}));
  EXPECT_EQ(pass(2'000'001), (std::vector<std::uint8_t>{ROLL, PITCH, YAW}));
}

TEST(TuningFeed, KeepsTheLatest600Samples) {
  Feed feed;
  for (std::uint64_t t = 1; t <= 601; ++t) feed.take(pid(1, 0, 0), t);
  ASSERT_EQ(feed.samples.size(), 600u);
  EXPECT_EQ(feed.samples.front().time, 2u);
  EXPECT_EQ(feed.samples.back().time, 601u);
}

}  // namespace
}  // namespace tesmir_mavlink::tuning
