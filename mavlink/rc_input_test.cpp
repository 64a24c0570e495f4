#include "mavlink/rc_input.hpp"

#include <gtest/gtest.h>

#include <limits>
#include <map>
#include <vector>

namespace tesmir_mavlink::rc_input {
namespace {

using Params = std::vector<std::pair<std::string, float>>;

RcInput loaded(const Params& params) {
  RcInput rc;
  rc.downloaded(params);
  return rc;
}

// Every channel at `start`, except the 1-based channels given.
Channels with(std::uint16_t start, std::map<int, std::uint16_t> set) {
  Channels c;
  c.fill(start);
  for (auto [n, v] : set) c[n - 1] = v;
  return c;
}
constexpr std::uint16_t IGN = 65535;

TEST(RcInput, DownloadKeepsOnlyRcParametersAndReplacesTheOldSet) {
  RcInput rc;
  EXPECT_EQ(rc.channels(kind::COPTER, {}, {}), std::nullopt);
  EXPECT_EQ(rc.rover_manual_z(500), std::nullopt);

  rc.downloaded(Params{{"RC1_MIN", 1100}, {"OLD", 1}});
  rc.changed = false;
  rc.downloaded(Params{{"R", 1}, {"RC", 2}, {"ARMING_CHECK", 1}, {"RCMAP_ROLL", 1}, {"RCMAP_ROLL", 3}, {"rc1_min", 5}});
  EXPECT_EQ(rc.parameters, (std::map<std::string, float, std::less<>>{{"RC", 2}, {"RCMAP_ROLL", 3}}));
  EXPECT_TRUE(rc.complete);
  EXPECT_TRUE(rc.changed);
}

struct Case {
  const char* what;
  std::uint8_t family;
  Params params;
  Sticks sticks;
  std::vector<AuxOutput> aux;
  std::optional<Channels> expected;
};

TEST(RcInput, ChannelsFromSticks) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const Params px4_map = {{"RC_MAP_ROLL", 1}, {"RC_MAP_PITCH", 2}, {"RC_MAP_THROTTLE", 3}, {"RC_MAP_YAW", 4}};
  Params px4_throttle = px4_map;
  px4_throttle.insert(px4_throttle.end(), {{"RC3_MIN", 1000}, {"RC3_MAX", 1800}, {"RC3_TRIM", 1000}});
  const Params rover_throttle = {{"RC3_MIN", 1100}, {"RC3_MAX", 1900}, {"RC3_TRIM", 1400}};
  const std::vector<Case> cases = {
      {"copter defaults, centred, throttle down", kind::COPTER, {}, {0, 0, 0, 0}, {},
       with(IGN, {{1, 1500}, {2, 1500}, {3, 1000}, {4, 1500}})},
      {"copter forward lowers pitch, full throttle", kind::COPTER, {}, {1000, 0, 1000, 0}, {},
       with(IGN, {{1, 1500}, {2, 1000}, {3, 2000}, {4, 1500}})},
      {"plane pitch reversed too", kind::PLANE, {}, {-500, 0, 500, 0}, {},
       with(IGN, {{1, 1500}, {2, 1750}, {3, 1500}, {4, 1500}})},
      {"blimp pitch not reversed, throttle around trim", kind::BLIMP, {}, {1000, 0, 0, 0}, {},
       with(IGN, {{1, 1500}, {2, 2000}, {3, 1000}, {4, 1500}})},
      {"no family: pitch not reversed, throttle from the bottom", kind::NONE, {}, {1000, 0, 500, -1000}, {},
       with(IGN, {{1, 1500}, {2, 2000}, {3, 1500}, {4, 1000}})},
      {"submarine forward and lateral", kind::SUBMARINE, {}, {1000, -1000, 500, 0}, {},
       with(IGN, {{3, 1500}, {4, 1500}, {5, 2000}, {6, 1000}})},
      {"submarine mapped channels", kind::SUBMARINE, {{"RCMAP_FORWARD", 7}, {"RCMAP_LATERAL", 8}}, {0, 1000, 1000, 0},
       {}, with(IGN, {{3, 2000}, {4, 1500}, {7, 1500}, {8, 2000}})},
      {"rover mid-stick is the trim", kind::ROVER, rover_throttle, {0, 500, 500, 0}, {},
       with(IGN, {{1, 1750}, {3, 1400}})},
      {"rover full and no throttle", kind::ROVER, rover_throttle, {0, 0, 1000, 0}, {}, with(IGN, {{1, 1500}, {3, 1900}})},
      {"rover throttle stick below 0 is 0", kind::ROVER, rover_throttle, {0, 0, -300, 0}, {},
       with(IGN, {{1, 1500}, {3, 1100}})},
      {"PX4 mid-stick is between min and max", kind::PX4, px4_throttle, {1000, 0, 500, 0}, {},
       with(0, {{1, 1500}, {2, 2000}, {3, 1400}, {4, 1500}})},
      {"PX4 without its map", kind::PX4, {{"RC_MAP_ROLL", 1}, {"RC_MAP_PITCH", 2}, {"RC_MAP_THROTTLE", 3}}, {}, {},
       std::nullopt},
      {"PX4 ignores ArduPilot's map", kind::PX4, {{"RCMAP_ROLL", 1}, {"RCMAP_PITCH", 2}, {"RCMAP_THROTTLE", 3},
       {"RCMAP_YAW", 4}}, {}, {}, std::nullopt},
      {"copter with pitch and yaw on one channel", kind::COPTER, {{"RCMAP_YAW", 2}, {"RCMAP_PITCH", 2}}, {}, {},
       std::nullopt},
      {"rover does not use pitch or yaw", kind::ROVER, {{"RCMAP_YAW", 2}, {"RCMAP_PITCH", 2}}, {}, {},
       with(IGN, {{1, 1500}, {3, 1000}})},
      {"rover steering and throttle on one channel", kind::ROVER, {{"RCMAP_ROLL", 3}, {"RCMAP_PITCH", 1}}, {}, {},
       std::nullopt},
      {"rover still needs a yaw channel", kind::ROVER, {{"RCMAP_YAW", 0}}, {}, {}, std::nullopt},
      {"minimum below 800", kind::COPTER, {{"RC3_MIN", 700}}, {}, {}, std::nullopt},
      {"minimum not below maximum", kind::COPTER, {{"RC3_MIN", 2000}, {"RC3_MAX", 2000}, {"RC3_TRIM", 2000}}, {}, {},
       std::nullopt},
      {"maximum above 2200", kind::COPTER, {{"RC1_MAX", 2201}}, {}, {}, std::nullopt},
      {"trim outside the range", kind::COPTER, {{"RC3_TRIM", 2100}}, {}, {}, std::nullopt},
      {"not finite", kind::COPTER, {{"RC4_TRIM", nan}}, {}, {}, std::nullopt},
      {"channel not whole", kind::COPTER, {{"RCMAP_ROLL", 2.5f}}, {}, {}, std::nullopt},
      {"channel 0", kind::COPTER, {{"RCMAP_ROLL", 0}}, {}, {}, std::nullopt},
      {"channel 17", kind::COPTER, {{"RCMAP_ROLL", 17}}, {}, {}, std::nullopt},
      {"channel 16", kind::COPTER, {{"RCMAP_ROLL", 16}}, {}, {}, with(IGN, {{16, 1500}, {2, 1500}, {3, 1000}, {4, 1500}})},
      {"asymmetric trim and halves away from zero", kind::COPTER,
       {{"RC1_TRIM", 1600}}, {0, -500, 0, 1}, {},
       with(IGN, {{1, 1300}, {2, 1500}, {3, 1000}, {4, 1501}})},
      {"auxiliary outputs", kind::COPTER, {}, {}, {{7, 500}, {16, -1000}},
       with(IGN, {{1, 1500}, {2, 1500}, {3, 1000}, {4, 1500}, {7, 1750}, {16, 1000}})},
      {"auxiliary output on channel 4", kind::COPTER, {}, {}, {{4, 0}}, std::nullopt},
      {"auxiliary output on channel 17", kind::COPTER, {}, {}, {{17, 0}}, std::nullopt},
      {"auxiliary output on an axis channel", kind::COPTER, {{"RCMAP_YAW", 5}}, {}, {{5, 0}}, std::nullopt},
      {"auxiliary output twice", kind::COPTER, {}, {}, {{6, 0}, {6, 100}}, std::nullopt},
      {"auxiliary output with a bad range", kind::COPTER, {{"RC9_MIN", 500}}, {}, {{9, 0}}, std::nullopt},
  };
  for (const auto& c : cases) {
    const auto got = loaded(c.params).channels(c.family, c.sticks, c.aux);
    EXPECT_EQ(got, c.expected) << c.what;
  }
}

TEST(RcInput, RoverManualZLandsTheThrottleChannelWhereTheStickAsks) {
  const Params centred = {{"RCMAP_THROTTLE", 3}, {"RC3_MIN", 1000}, {"RC3_TRIM", 1500}, {"RC3_MAX", 2000}};
  const Params low_trim = {{"RCMAP_THROTTLE", 3}, {"RC3_MIN", 1000}, {"RC3_TRIM", 1400}, {"RC3_MAX", 2000}};
  const Params narrow = {{"RCMAP_THROTTLE", 2}, {"RC2_MIN", 1000}, {"RC2_TRIM", 1500}, {"RC2_MAX", 1900}};
  struct Z {
    Params params;
    std::int16_t z;
    std::optional<std::int16_t> expected;
  };
  const std::vector<Z> cases = {
      {centred, 500, 0},        {centred, 1000, 1000},  {centred, 0, -1000},    {centred, -20, -1000},
      {centred, 1200, 1000},    {low_trim, 500, -200},  {low_trim, 250, -600},  {narrow, 750, 556},
      {{{"RC3_MIN", 1000}, {"RC3_TRIM", 1500}, {"RC3_MAX", 2000}}, 500, std::nullopt},  // RCMAP_THROTTLE is needed
      {{{"RCMAP_THROTTLE", 3}, {"RC3_MIN", 1000}, {"RC3_MAX", 2000}}, 500, std::nullopt},
      {{{"RCMAP_THROTTLE", 3}, {"RC3_MIN", 1000}, {"RC3_TRIM", 2100}, {"RC3_MAX", 2000}}, 500, std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(loaded(c.params).rover_manual_z(c.z), c.expected) << c.z;
}

}  // namespace
}  // namespace tesmir_mavlink::rc_input
