#include "core/domain/telemetry.hpp"

#include <gtest/gtest.h>

namespace json = tesmir_core::encoding::json;
using namespace tesmir_core::domain::telemetry;

namespace {

PositionEstimate estimate(std::string source, std::uint8_t component, double lat, std::uint64_t time) {
  PositionEstimate p;
  p.source = std::move(source);
  p.componentId = component;
  p.latitudeDeg = lat;
  p.timeUs = time;
  return p;
}

TelemetryItem item(std::string key, std::uint8_t component, std::optional<double> value, std::uint64_t time) {
  TelemetryItem i;
  i.key = std::move(key);
  i.label = "L";
  i.unit = Unit::Volt;
  i.value = value;
  i.source = "autopilot";
  i.componentId = component;
  i.timeUs = time;
  return i;
}

}  // namespace

TEST(VehicleTelemetry, PositionsAreReplacedInPlaceOrAppended) {
  VehicleTelemetry t{"v1", {estimate("fused", 1, 1, 10), estimate("gps", 1, 2, 10)}, {}};
  t.absorb({estimate("gps", 1, 3, 20), estimate("gps", 2, 4, 20), estimate("GPS", 1, 5, 20)}, {});
  ASSERT_EQ(t.positions.size(), 4u);
  EXPECT_EQ(t.positions[0], estimate("fused", 1, 1, 10));
  EXPECT_EQ(t.positions[1], estimate("gps", 1, 3, 20));
  EXPECT_EQ(t.positions[2], estimate("gps", 2, 4, 20));
  EXPECT_EQ(t.positions[3].source, "GPS");  // sources compare byte for byte
}

TEST(VehicleTelemetry, IncomingItemAlwaysWinsWhole) {
  VehicleTelemetry t{"v1", {}, {item("battery.voltage_v", 1, 12.6, 50), item("battery.current_a", 1, 3, 50)}};
  t.absorb({}, {item("battery.voltage_v", 1, std::nullopt, 40)});
  ASSERT_EQ(t.items.size(), 2u);
  EXPECT_EQ(t.items[0], item("battery.voltage_v", 1, std::nullopt, 40));  // older time, no value: still replaces
  EXPECT_EQ(t.items[1], item("battery.current_a", 1, 3, 50));
}

TEST(VehicleTelemetry, LaterEntryOfABatchWins) {
  VehicleTelemetry t;
  t.absorb({estimate("gps", 1, 1, 1), estimate("gps", 1, 2, 2)},
           {item("a.b_v", 1, 1.0, 1), item("a.b_v", 2, 2.0, 1), item("a.b_v", 1, 3.0, 2)});
  ASSERT_EQ(t.positions.size(), 1u);
  EXPECT_EQ(t.positions[0].latitudeDeg, 2);
  ASSERT_EQ(t.items.size(), 2u);
  EXPECT_EQ(t.items[0].value, 3.0);
  EXPECT_EQ(t.items[1].componentId, 2);
}

TEST(VehicleTelemetry, MergeCopiesEntriesAndKeepsOwnId) {
  VehicleTelemetry t{"v1", {estimate("fused", 1, 1, 1)}, {item("a.b_v", 1, 1.0, 1)}};
  const VehicleTelemetry other{"replay-7", {estimate("fused", 1, 9, 2), estimate("plug", 1, 8, 2)},
                               {item("a.b_v", 1, 2.0, 2)}};
  t.merge(other);
  EXPECT_EQ(t.vehicleId, "v1");
  EXPECT_EQ(t.positions, other.positions);
  EXPECT_EQ(t.items, other.items);
  EXPECT_EQ(other.positions.size(), 2u);  // read only
}

TEST(KeySaysUnit, SuffixMustAgreeWithUnit) {
  struct Case {
    std::string_view key;
    Unit unit;
    bool want;
  };
  const Case cases[] = {
      {"battery.voltage_v", Unit::Volt, true},
      {"battery.voltage_v", Unit::None, false},
      {"battery.voltage", Unit::None, true},
      {"battery.remaining_pct", Unit::Percent, true},
      {"imu.vibe_mps2", Unit::MeterPerSecond, false},
      {"imu.vibe_mps2", Unit::MeterPerSecondSquared, true},
      {"clock.armed_at", Unit::Time, true},
      {"a.b", Unit::Count, true},
      {"a.m", Unit::Meter, false},  // shorter than the suffix
      {"a._m", Unit::Meter, true},
      {"gps.sats", Unit::Count, true},
      {"flight.time_s", Unit::Count, false},
      {"flight.time_s", Unit::Second, true},
      {"temp.esc_degc", Unit::DegreeCelsius, true},
      {"temp.esc_degc", Unit::Degree, false},
      {"used.total_mah", Unit::MilliampHour, true},
      {"turn.rate_degps", Unit::DegreePerSecond, true},
      {"wind.speed_mps", Unit::MeterPerSecond, true},
      {"alt.rel_m", Unit::Meter, true},
      {"att.yaw_deg", Unit::Degree, true},
      {"pow.cur_a", Unit::Ampere, true},
  };
  for (const Case& c : cases) EXPECT_EQ(key_says_unit(c.key, c.unit), c.want) << c.key;
}

TEST(KeySaysUnit, IllFormedKeysFailForEveryUnit) {
  for (std::string_view key : {"Battery.voltage_v", "battery.Voltage_v", "battery..voltage_v", ".voltage_v",
                               "battery.", "battery_voltage_v", "a.b.c", "a.b-c", "", "a. b"}) {
    for (int u = 0; u <= static_cast<int>(Unit::None); ++u)
      EXPECT_FALSE(key_says_unit(key, static_cast<Unit>(u))) << key << " " << u;
  }
}

TEST(OffTheGround, ExactWordsOnly) {
  EXPECT_EQ(off_the_ground("On the ground"), false);
  EXPECT_EQ(off_the_ground("In the air"), true);
  EXPECT_EQ(off_the_ground("Taking off"), true);
  EXPECT_EQ(off_the_ground("Landing"), true);
  EXPECT_EQ(off_the_ground("in the air"), std::nullopt);
  EXPECT_EQ(off_the_ground(""), std::nullopt);
}

TEST(TelemetryWords, UnitAndFrameWords) {
  EXPECT_EQ(json::to_string(std::vector{Unit::Meter, Unit::MeterPerSecondSquared, Unit::MilliampHour,
                                        Unit::DegreeCelsius, Unit::Time, Unit::None}),
            R"(["meter","meter-per-second-squared","milliamp-hour","degree-celsius","time","none"])");
  EXPECT_EQ(json::to_string(std::vector{AltitudeFrame::Amsl, AltitudeFrame::AboveHome, AltitudeFrame::AboveGround}),
            R"(["amsl","above-home","above-ground"])");
  auto bad = json::from_string<AltitudeFrame>(R"("AMSL")");
  ASSERT_FALSE(bad);
  EXPECT_EQ(bad.error().message,
            "unknown variant `AMSL`, expected one of `amsl`, `ellipsoid`, `above-home`, `above-ground`");
  auto ok = json::from_string<Unit>(R"("degree-per-second")");
  ASSERT_TRUE(ok);
  EXPECT_EQ(*ok, Unit::DegreePerSecond);
}
