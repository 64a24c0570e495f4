#include "mavlink/traffic.hpp"

#include <gtest/gtest.h>

namespace tesmir_mavlink::traffic {
namespace {

decode::AdsbVehicle adsb(std::uint16_t flags) {
  decode::AdsbVehicle m;
  m.ICAO_address = 0xABCDEF;
  m.lat = 515000000;
  m.lon = -1200000;
  m.altitude = 1500000;
  m.heading = 36500;
  m.hor_velocity = 2550;
  m.ver_velocity = -150;
  m.callsign = "  N123 ";
  m.altitude_type = 1;
  m.emitter_type = 7;
  m.tslc = 3;
  m.flags = flags;
  m.squawk = 7700;
  return m;
}

TEST(AdsbVehicle, FlagsSayWhatIsKnown) {
  const auto only_position = report(adsb(0x0001), 10'000'000);
  ASSERT_TRUE(only_position);
  TrafficReport expected;
  expected.position = {51.5, -0.12};
  expected.address = 0xABCDEF;
  expected.category = TrafficCategory::Rotorcraft;
  expected.heardAtUs = 7'000'000;
  EXPECT_EQ(*only_position, expected);

  const auto all = report(adsb(0x80FF), 10'000'000);
  ASSERT_TRUE(all);
  EXPECT_EQ(all->altitudeM, 1500.0);
  EXPECT_EQ(all->altitudeFrame, TrafficAltitudeFrame::Geometric);
  EXPECT_EQ(all->trackDeg, 5.0);
  EXPECT_EQ(all->groundSpeedMps, 25.5);
  EXPECT_EQ(all->climbMps, -1.5);
  EXPECT_EQ(all->callsign, "N123");
  EXPECT_EQ(all->squawk, 7700);
  EXPECT_TRUE(all->simulated);
  EXPECT_TRUE(all->uat);

  auto m = adsb(0x0012);
  m.altitude_type = 0;
  m.callsign = "   ";
  m.tslc = 11;
  const auto blank = report(m, 10'000'000);
  EXPECT_EQ(blank->altitudeFrame, TrafficAltitudeFrame::Pressure);
  EXPECT_EQ(blank->callsign, std::nullopt);
  EXPECT_EQ(blank->heardAtUs, 0u);  // heard before the clock began: clamped

  EXPECT_EQ(report(decode::Other{1}, 0), std::nullopt);
}

TEST(AdsbVehicle, EmitterCategories) {
  using C = TrafficCategory;
  const std::pair<unsigned, C> cases[] = {{0, C::Unknown},  {1, C::Light},      {3, C::Large},    {4, C::Large},
                                          {5, C::Heavy},    {6, C::Fast},       {8, C::Unknown},  {9, C::Glider},
                                          {10, C::Balloon}, {11, C::Parachute}, {12, C::Ultralight}, {13, C::Unknown},
                                          {14, C::Uav},     {15, C::Space},     {16, C::Unknown}, {17, C::Surface},
                                          {18, C::Surface}, {19, C::Obstacle},  {20, C::Unknown}, {255, C::Unknown}};
  for (const auto& [emitter, expected] : cases) EXPECT_EQ(category(emitter), expected) << emitter;
}

}  // namespace
}  // namespace tesmir_mavlink::traffic
