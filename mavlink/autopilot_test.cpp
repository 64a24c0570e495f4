#include "mavlink/autopilot.hpp"

#include <gtest/gtest.h>

#include "mavlink/decode.hpp"
#include "mavlink/frame_test_util.hpp"

namespace tesmir_mavlink::autopilot {
namespace {

TEST(VehicleTypeNamed, ExactNamesOnly) {
  struct Case {
    std::string_view name;
    bool vehicle;
  };
  const Case cases[] = {
      {"Quadrotor", true},  {"AntennaTracker", true}, {"VtolTailsitterQuadrotor", true}, {"VtolGyrodyne", true},
      {"Generic", true},    {"Gcs", false},           {"Gimbal", false},                 {"Camera", false},
      {"Adsb", false},      {"quadrotor", false},     {"VtolQuadrotor", false},          {"", false},
      {"Quadrotor ", false}, {"OnboardController", false},
  };
  for (const auto& c : cases) EXPECT_EQ(vehicle_type_named(c.name), c.vehicle) << c.name;
}

TEST(FlightControllerRaw, AutopilotAndType) {
  EXPECT_FALSE(flight_controller_raw(2, 8, true));
  EXPECT_TRUE(flight_controller_raw(2, 3, false));
  EXPECT_TRUE(flight_controller_raw(2, 12, false));  // PX4
  EXPECT_TRUE(flight_controller_raw(0, 3, true));
  EXPECT_FALSE(flight_controller_raw(0, 3, false));
  EXPECT_FALSE(flight_controller_raw(0, 8, true));
  for (const std::uint8_t other : {6, 18, 26, 27, 30, 31, 34, 36, 42, 44, 48, 255})
    for (const std::uint8_t ap : {0, 3, 12})
      EXPECT_FALSE(flight_controller_raw(other, ap, true)) << int(other) << " " << int(ap);
}

// Both tests must agree on every MAV_TYPE number through the names the
// HEARTBEAT decoder gives, so a vehicle is a vehicle however it is asked.
TEST(VehicleTypeNamed, AgreesWithRawTestOverDecodedNames) {
  int vehicles = 0;
  for (unsigned type = 0; type < 256; ++type) {
    testing::PayloadBuilder p(0);
    p.set<std::uint8_t>("type", static_cast<std::uint8_t>(type)).set<std::uint8_t>("autopilot", 3);
    const auto decoded = decode::decode(testing::frame(p));
    ASSERT_TRUE(decoded);
    const auto* hb = std::get_if<decode::Heartbeat>(&decoded->message);
    ASSERT_NE(hb, nullptr);
    const bool named = vehicle_type_named(hb->vehicle_type);
    EXPECT_EQ(named, flight_controller_raw(static_cast<std::uint8_t>(type), 3, true)) << type << " " << hb->vehicle_type;
    vehicles += named;
  }
  EXPECT_EQ(vehicles, 31);
}

}  // namespace
}  // namespace tesmir_mavlink::autopilot
