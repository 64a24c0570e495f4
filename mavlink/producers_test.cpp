#include "mavlink/producers.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>

#include "mavlink/producers_test_util.hpp"

namespace tesmir_mavlink::producers {
namespace {

using testing::lines;
namespace d = decode;

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr std::uint8_t kComponent = 1;
constexpr std::uint64_t kTime = 5'000'000;

std::vector<std::unique_ptr<Producer>> producers() { return in_run_order(); }

TEST(Producers, RunInTheirFixedOrder) {
  std::vector<std::string_view> ids;
  for (const auto& p : in_run_order()) ids.push_back(p->id());
  EXPECT_EQ(ids, (std::vector<std::string_view>{"fused", "gps", "attitude", "attitude-quaternion", "power", "hud",
                                                "mission", "navigation", "home", "origin", "servos", "rc", "health",
                                                "terrain", "gimbal", "camera"}));
}

// Runs every producer on the message, as the session does.
Produced run(const d::Message& message, std::uint8_t component = kComponent) {
  Produced out;
  for (const auto& p : producers()) p->consume(component, message, kTime, out);
  return out;
}

struct ItemCase {
  std::string name;
  d::Message message;
  std::vector<std::string> expected;
};

void PrintTo(const ItemCase& c, std::ostream* os) { *os << c.name; }

class ProducerItems : public ::testing::TestWithParam<ItemCase> {};

TEST_P(ProducerItems, MessageGivesItems) { EXPECT_EQ(lines(run(GetParam().message)), GetParam().expected); }

d::RcChannels rc_channels(std::uint8_t count, std::uint8_t rssi, std::uint16_t zeroed) {
  d::RcChannels m;
  m.chancount = count;
  m.rssi = rssi;
  for (std::size_t i = 0; i < m.chan_raw.size(); ++i) m.chan_raw[i] = static_cast<std::uint16_t>(1000 + i);
  if (zeroed) m.chan_raw[zeroed - 1] = 0;
  return m;
}

d::ServoOutput servos() {
  d::ServoOutput m;
  m.time_usec = 2'500'000;
  m.servo_raw.fill(0);
  m.servo_raw[1] = 1100;
  m.servo_raw[2] = 0;  // not used
  m.servo_raw[3] = 1400;
  m.servo_raw[15] = 1600;
  m.servo_raw[14] = 65535;
  return m;
}

INSTANTIATE_TEST_SUITE_P(
    Messages, ProducerItems,
    ::testing::Values(
        ItemCase{"global_position_at_zero",
                 d::GlobalPosition{.lat = 0, .lon = 0, .alt = 100'000, .relative_alt = 12'500},
                 {R"-(altitude.relative_m "Altitude above home" meter = 12.5)-"}},
        ItemCase{"global_position",
                 d::GlobalPosition{.lat = 0, .lon = 1, .alt = 100'250, .relative_alt = -500},
                 {R"-(altitude.relative_m "Altitude above home" meter = -0.5)-",
                  R"-(altitude.amsl_m "Altitude above sea level" meter = 100.25)-"}},
        ItemCase{"gps_no_fix",
                 d::GpsRaw{.lat = 10, .lon = 10, .eph = 65535, .epv = 150, .fix_type = 1, .satellites_visible = 255},
                 {R"-(gps.fix "GPS fix" none = - "No fix")-", R"-(gps.fix_type "GPS fix type" count = 1)-",
                  R"-(gps.vdop "VDOP" none = 1.5)-"}},
        ItemCase{"gps_unknown_fix",
                 d::GpsRaw{.eph = 50, .epv = 65535, .fix_type = 9, .satellites_visible = 0},
                 {R"-(gps.fix "GPS fix" none = - "Unknown")-", R"-(gps.fix_type "GPS fix type" count = 9)-",
                  R"-(gps.satellites "Satellites" count = 0)-", R"-(gps.hdop "HDOP" none = 0.5)-"}},
        ItemCase{"gps_rtk",
                 d::GpsRaw{.eph = 65535, .epv = 65535, .fix_type = 6, .satellites_visible = 21},
                 {R"-(gps.fix "GPS fix" none = - "RTK fixed")-", R"-(gps.fix_type "GPS fix type" count = 6)-",
                  R"-(gps.satellites "Satellites" count = 21)-"}},
        ItemCase{
            "attitude_yaw_wraps",
            d::Attitude{.roll = static_cast<float>(std::numbers::pi / 2),
                        .pitch = 0,
                        .yaw = static_cast<float>(-std::numbers::pi / 2)},
            {R"-(attitude.roll_deg "Roll" degree = 90.00000250447816)-", R"-(attitude.pitch_deg "Pitch" degree = 0)-",
             R"-(attitude.yaw_deg "Yaw" degree = 269.9999974955218)-"}},
        ItemCase{"attitude_nan_has_no_value",
                 d::Attitude{.roll = kNaN},
                 {R"-(attitude.roll_deg "Roll" degree = -)-", R"-(attitude.pitch_deg "Pitch" degree = 0)-",
                  R"-(attitude.yaw_deg "Yaw" degree = 0)-"}},
        ItemCase{"quaternion_zero_gives_nothing", d::AttitudeQuaternion{.time_boot_ms = 1000}, {}},
        ItemCase{"quaternion_nan_gives_nothing", d::AttitudeQuaternion{.q1 = kNaN}, {}},
        ItemCase{"quaternion_normalised",
                 d::AttitudeQuaternion{.time_boot_ms = 1500,
                                       .q1 = 2,
                                       .rollspeed = 1,
                                       .pitchspeed = kNaN,
                                       .yawspeed = -0.5f,
                                       .repr_offset_q = {0, 0, 0, 3}},
                 {R"-(attitude.quaternion_w "Attitude quaternion w" none = 1)-",
                  R"-(attitude.quaternion_x "Attitude quaternion x" none = 0)-",
                  R"-(attitude.quaternion_y "Attitude quaternion y" none = 0)-",
                  R"-(attitude.quaternion_z "Attitude quaternion z" none = 0)-",
                  R"-(attitude.quaternion_boot_s "Attitude boot time" second = 1.5)-",
                  R"-(attitude.quaternion_roll_degps "Body roll rate" degree-per-second = 57.29577951308232)-",
                  R"-(attitude.quaternion_yaw_degps "Body yaw rate" degree-per-second = -28.64788975654116)-",
                  R"-(attitude.display_offset_w "Attitude display offset w" none = 0)-",
                  R"-(attitude.display_offset_x "Attitude display offset x" none = 0)-",
                  R"-(attitude.display_offset_y "Attitude display offset y" none = 0)-",
                  R"-(attitude.display_offset_z "Attitude display offset z" none = 1)-"}},
        ItemCase{
            "sys_status_nothing_reported",
            d::SysStatus{.voltage_battery = 0,
                         .current_battery = -1,
                         .battery_remaining = -1,
                         .prearm = {},
                         .rc_receiver = {},
                         .battery = {}},
            {R"-(battery.healthy "Battery healthy" none = -)-", R"-(rc.status "RC receiver" none = - "Not seen")-"}},
        ItemCase{"sys_status_unknown_voltage",
                 d::SysStatus{.voltage_battery = 65535,
                              .current_battery = 0,
                              .battery_remaining = 40,
                              .prearm = false,
                              .rc_receiver = false,
                              .battery = false},
                 {R"-(battery.healthy "Battery healthy" none = 0)-", R"-(arming.ready "Ready to arm" none = 0)-",
                  R"-(battery.current_a "Current" ampere = 0)-", R"-(battery.remaining_pct "Remaining" percent = 40)-",
                  R"-(rc.status "RC receiver" none = - "Signal lost")-"}},
        ItemCase{"sys_status_healthy",
                 d::SysStatus{.voltage_battery = 12600,
                              .current_battery = 1250,
                              .battery_remaining = -1,
                              .prearm = true,
                              .rc_receiver = true,
                              .battery = true},
                 {R"-(battery.healthy "Battery healthy" none = 1)-", R"-(arming.ready "Ready to arm" none = 1)-",
                  R"-(battery.voltage_v "Battery" volt = 12.6)-", R"-(battery.current_a "Current" ampere = 12.5)-",
                  R"-(rc.status "RC receiver" none = - "Receiving")-"}},
        ItemCase{
            "sys_status_zero_voltage_with_remaining",
            d::SysStatus{.voltage_battery = 0,
                         .current_battery = -1,
                         .battery_remaining = 0,
                         .prearm = {},
                         .rc_receiver = {},
                         .battery = {}},
            {R"-(battery.healthy "Battery healthy" none = -)-", R"-(battery.voltage_v "Battery" volt = 0)-",
             R"-(battery.remaining_pct "Remaining" percent = 0)-", R"-(rc.status "RC receiver" none = - "Not seen")-"}},
        ItemCase{"vfr_hud",
                 d::VfrHud{.airspeed = 12.5f, .groundspeed = 11.25f, .climb = -0.5f, .heading = 359, .throttle = 45},
                 {R"-(speed.air_mps "Airspeed" meter-per-second = 12.5)-",
                  R"-(speed.ground_mps "Ground speed" meter-per-second = 11.25)-",
                  R"-(heading.true_deg "Heading" degree = 359)-", R"-(throttle.output_pct "Throttle" percent = 45)-",
                  R"-(speed.climb_mps "Climb" meter-per-second = -0.5)-"}},
        ItemCase{"mission_current",
                 d::MissionCurrent{.seq = 7, .total = 20, .mission_state = 3, .mission_mode = 1},
                 {R"-(mission.current "Mission item" none = 7)-", R"-(mission.state "Mission state" none = 3)-",
                  R"-(mission.mode "Mission execution mode" none = 1)-"}},
        ItemCase{"mission_reached",
                 d::MissionItemReached{.seq = 4},
                 {R"-(mission.reached "Mission item reached" none = 4)-"}},
        ItemCase{"nav_output_without_crosstrack",
                 d::NavControllerOutput{.xtrack_error = kNaN, .wp_dist = 120},
                 {R"-(navigation.waypoint_distance_m "To waypoint" meter = 120)-"}},
        ItemCase{"nav_output",
                 d::NavControllerOutput{.xtrack_error = -2.5f, .wp_dist = 0},
                 {R"-(navigation.waypoint_distance_m "To waypoint" meter = 0)-",
                  R"-(navigation.crosstrack_error_m "Off route" meter = -2.5)-"}},
        ItemCase{"target_in_frame_without_word",
                 d::PositionTarget{.lat_int = 475'000'000, .lon_int = 85'000'000, .alt = 50, .coordinate_frame = 1},
                 {R"-(navigation.target_latitude_deg "Target latitude" degree = 47.5)-",
                  R"-(navigation.target_longitude_deg "Target longitude" degree = 8.5)-",
                  R"-(navigation.target_altitude_m "Target altitude" meter = -)-",
                  R"-(navigation.target_altitude_frame "Target altitude frame" none = - "")-"}},
        ItemCase{"target_above_home",
                 d::PositionTarget{.lat_int = 1, .alt = 50, .coordinate_frame = 6},
                 {R"-(navigation.target_latitude_deg "Target latitude" degree = 1e-07)-",
                  R"-(navigation.target_longitude_deg "Target longitude" degree = 0)-",
                  R"-(navigation.target_altitude_m "Target altitude" meter = 50)-",
                  R"-(navigation.target_altitude_frame "Target altitude frame" none = - "above-home")-"}},
        ItemCase{"target_altitude_ignored",
                 d::PositionTarget{.lon_int = -1, .alt = 50, .type_mask = 0x4, .coordinate_frame = 11},
                 {R"-(navigation.target_latitude_deg "Target latitude" degree = 0)-",
                  R"-(navigation.target_longitude_deg "Target longitude" degree = -1e-07)-",
                  R"-(navigation.target_altitude_m "Target altitude" meter = -)-",
                  R"-(navigation.target_altitude_frame "Target altitude frame" none = - "above-ground")-"}},
        ItemCase{"target_altitude_nan",
                 d::PositionTarget{.lat_int = 1, .lon_int = 1, .alt = kNaN, .coordinate_frame = 0},
                 {R"-(navigation.target_latitude_deg "Target latitude" degree = 1e-07)-",
                  R"-(navigation.target_longitude_deg "Target longitude" degree = 1e-07)-",
                  R"-(navigation.target_altitude_m "Target altitude" meter = -)-",
                  R"-(navigation.target_altitude_frame "Target altitude frame" none = - "amsl")-"}},
        ItemCase{"target_position_ignored", d::PositionTarget{.lat_int = 1, .lon_int = 1, .type_mask = 0x2}, {}},
        ItemCase{"target_at_zero", d::PositionTarget{.lat_int = 0, .lon_int = 0, .type_mask = 0}, {}},
        ItemCase{"home",
                 d::HomePosition{.latitude = -337'500'000, .longitude = 1'512'500'000, .altitude = 42'500},
                 {R"-(home.latitude_deg "Home latitude" degree = -33.75)-",
                  R"-(home.longitude_deg "Home longitude" degree = 151.25)-",
                  R"-(home.altitude_msl_m "Home altitude" meter = 42.5)-"}},
        ItemCase{"origin",
                 d::GpsOrigin{.latitude = 10'000'000, .longitude = -20'000'000, .altitude = -1500},
                 {R"-(origin.latitude_deg "EKF origin latitude" degree = 1)-",
                  R"-(origin.longitude_deg "EKF origin longitude" degree = -2)-",
                  R"-(origin.altitude_msl_m "EKF origin altitude" meter = -1.5)-"}},
        ItemCase{"servos",
                 servos(),
                 {R"-(servo.time_s "Servo output time" second = 2.5)-", R"-(servo.2 "Servo 2" none = 1100)-",
                  R"-(servo.4 "Servo 4" none = 1400)-", R"-(servo.16 "Servo 16" none = 1600)-"}},
        ItemCase{"rc_four_channels",
                 rc_channels(4, 200, 2),
                 {R"-(rc.rssi "RC RSSI (raw)" none = 200)-", R"-(rc.channels "RC channels" count = 4)-",
                  R"-(rc.1 "RC 1" none = 1000)-", R"-(rc.3 "RC 3" none = 1002)-", R"-(rc.4 "RC 4" none = 1003)-"}},
        ItemCase{"rc_no_rssi_no_channels",
                 rc_channels(0, 255, 0),
                 {R"-(rc.rssi "RC RSSI (raw)" none = -)-", R"-(rc.channels "RC channels" count = 0)-"}},
        ItemCase{
            "terrain_without_spacing",
            d::TerrainReport{.spacing = 0, .terrain_height = 12, .pending = 3, .loaded = 9},
            {R"-(terrain.pending "Terrain pending" count = 3)-", R"-(terrain.loaded "Terrain loaded" count = 9)-"}},
        ItemCase{
            "terrain_nan_height",
            d::TerrainReport{.spacing = 100, .terrain_height = kNaN, .pending = 0, .loaded = 0},
            {R"-(terrain.pending "Terrain pending" count = 0)-", R"-(terrain.loaded "Terrain loaded" count = 0)-"}},
        ItemCase{
            "terrain",
            d::TerrainReport{.spacing = 100, .terrain_height = 312.5f, .pending = 0, .loaded = 504},
            {R"-(terrain.pending "Terrain pending" count = 0)-", R"-(terrain.loaded "Terrain loaded" count = 504)-",
             R"-(terrain.altitude_msl_m "Terrain altitude" meter = 312.5)-"}},
        ItemCase{"heartbeat_is_ignored", d::Heartbeat{}, {}},
        ItemCase{"other_message_is_ignored", d::Other{.id = 33}, {}}),
    [](const auto& info) { return info.param.name; });

TEST(ProducerItems, RcChannelsStopAtEighteen) {
  const auto items = run(rc_channels(20, 10, 0)).items;
  ASSERT_EQ(items.size(), 20u);
  EXPECT_EQ(items[2].key, "rc.1");
  EXPECT_EQ(items.back().key, "rc.18");
  EXPECT_EQ(items.back().label, "RC 18");
  EXPECT_EQ(items.back().value, 1017);
}

TEST(ProducerItems, EveryItemCarriesItsProducerSenderAndTime) {
  for (const d::Message& m :
       {d::Message{d::VfrHud{}}, d::Message{d::SysStatus{}}, d::Message{d::RcChannels{}}, d::Message{d::GpsRaw{}}}) {
    Produced out;
    for (const auto& p : producers()) {
      const std::size_t before = out.items.size();
      p->consume(42, m, 77, out);
      for (std::size_t i = before; i < out.items.size(); ++i) {
        EXPECT_EQ(out.items[i].source, p->id()) << out.items[i].key;
        EXPECT_EQ(out.items[i].componentId, 42);
        EXPECT_EQ(out.items[i].timeUs, 77u);
      }
    }
    EXPECT_FALSE(out.items.empty());
  }
}

PositionEstimate estimate(std::string source, double lat, double lon, std::vector<Altitude> altitudes) {
  PositionEstimate e;
  e.source = std::move(source);
  e.componentId = kComponent;
  e.latitudeDeg = lat;
  e.longitudeDeg = lon;
  e.altitudes = std::move(altitudes);
  e.timeUs = kTime;
  return e;
}

struct EstimateCase {
  std::string name;
  d::Message message;
  std::vector<PositionEstimate> expected;
};

void PrintTo(const EstimateCase& c, std::ostream* os) { *os << c.name; }

class ProducerEstimates : public ::testing::TestWithParam<EstimateCase> {};

TEST_P(ProducerEstimates, MessageGivesEstimates) { EXPECT_EQ(run(GetParam().message).positions, GetParam().expected); }

PositionEstimate fused(std::optional<double> heading, double speed, std::optional<double> course, double climb) {
  auto e = estimate("fused", -35.25, 149.5, {{584.5, AltitudeFrame::Amsl}, {10.25, AltitudeFrame::AboveHome}});
  e.headingDeg = heading;
  e.groundSpeedMps = speed;
  e.courseDeg = course;
  e.climbMps = climb;
  return e;
}

constexpr d::GlobalPosition kAt{.lat = -352'500'000, .lon = 1'495'000'000, .alt = 584'500, .relative_alt = 10'250};

d::GlobalPosition moving(std::int16_t vx, std::int16_t vy, std::int16_t vz, std::uint16_t hdg) {
  d::GlobalPosition m = kAt;
  m.vx = vx;
  m.vy = vy;
  m.vz = vz;
  m.hdg = hdg;
  return m;
}

PositionEstimate gps(double lat, double lon, std::vector<Altitude> altitudes) {
  return estimate("gps", lat, lon, std::move(altitudes));
}

PositionEstimate gps_full() {
  auto e = gps(47.5, 8.25, {{480.5, AltitudeFrame::Amsl}, {528.25, AltitudeFrame::Ellipsoid}});
  e.headingDeg = e.courseDeg = 27550 * 0.01;
  e.groundSpeedMps = 1250 * 0.01;
  e.horizontalAccuracyM = 1.5;
  e.verticalAccuracyM = 2.25;
  return e;
}

INSTANTIATE_TEST_SUITE_P(
    Messages, ProducerEstimates,
    ::testing::Values(
        EstimateCase{"fused_at_zero_has_none", d::GlobalPosition{.lat = 0, .lon = 0, .vx = 500}, {}},
        EstimateCase{"fused_slow_has_no_course", moving(40, 0, 0, 65535), {fused(std::nullopt, 0.4, std::nullopt, 0)}},
        EstimateCase{"fused_north", moving(50, 0, -120, 9000), {fused(90, 0.5, 0, 1.2)}},
        EstimateCase{"fused_east", moving(0, 300, 250, 0), {fused(0, 3, 90, -2.5)}},
        EstimateCase{"fused_west_wraps", moving(0, -300, 0, 35999), {fused(35999 * 0.01, 3, 270, 0)}},
        EstimateCase{"gps_without_fix_has_none", d::GpsRaw{.lat = 1, .lon = 1, .fix_type = 1}, {}},
        EstimateCase{"gps_2d_sparse",
                     d::GpsRaw{.lat = 0,
                               .lon = 0,
                               .alt = -1000,
                               .alt_ellipsoid = 0,
                               .h_acc = 0,
                               .v_acc = 0,
                               .vel = 65535,
                               .cog = 65535,
                               .fix_type = 2},
                     {gps(0, 0, {{-1, AltitudeFrame::Amsl}})}},
        EstimateCase{"gps_full",
                     d::GpsRaw{.lat = 475'000'000,
                               .lon = 82'500'000,
                               .alt = 480'500,
                               .alt_ellipsoid = 528'250,
                               .h_acc = 1500,
                               .v_acc = 2250,
                               .vel = 1250,
                               .cog = 27550,
                               .fix_type = 6},
                     {gps_full()}},
        EstimateCase{"items_only_messages_have_none", d::HomePosition{.latitude = 1, .longitude = 1}, {}}),
    [](const auto& info) { return info.param.name; });

TEST(WrapDegrees, TakesAnglesIntoOneTurn) {
  for (const auto& [in, out] : std::vector<std::pair<double, double>>{
           {0, 0}, {-90, 270}, {360, 0}, {725, 5}, {-720, 0}, {-1e-14, 0}, {359.5, 359.5}}) {
    const double w = wrap_degrees(in);
    EXPECT_NEAR(w, out, 1e-9) << in;
    EXPECT_TRUE(w >= 0 && w < 360) << in;
  }
}

TelemetryItem rssi_item(std::optional<double> value) {
  TelemetryItem it;
  it.key = "rc.rssi";
  it.label = "RC RSSI (raw)";
  it.value = value;
  it.source = "rc";
  it.componentId = 1;
  it.timeUs = 99;
  return it;
}

TEST(RcRssiPct, ScalesByAutopilot) {
  struct Case {
    std::string autopilot;
    std::optional<double> rssi;
    std::optional<double> expected;
  };
  for (const auto& c : std::vector<Case>{{"Ardupilotmega", 254, 100},
                                         {"Ardupilotmega", 127, 50},
                                         {"Ardupilotmega", 1, 0},
                                         {"Ardupilotmega", 3, 1},
                                         {"Ardupilotmega", 255, std::nullopt},
                                         {"Px4", 100, 100},
                                         {"Px4", 37, 37},
                                         {"Px4", 101, std::nullopt},
                                         {"px4", 50, std::nullopt},
                                         {"Generic", 50, std::nullopt},
                                         {"Ardupilotmega", std::nullopt, std::nullopt}}) {
    const TelemetryItem pct = rc_rssi_pct(c.autopilot, rssi_item(c.rssi));
    EXPECT_EQ(pct.value, c.expected) << c.autopilot << " " << c.rssi.value_or(-1);
    EXPECT_EQ(pct.key, "rc.rssi_pct");
    EXPECT_EQ(pct.label, "RC RSSI");
    EXPECT_EQ(pct.unit, Unit::Percent);
    EXPECT_EQ(pct.source, "rc");
    EXPECT_EQ(pct.componentId, 1);
    EXPECT_EQ(pct.timeUs, 99u);
    EXPECT_EQ(pct.text, std::nullopt);
  }
}

}  // namespace
}  // namespace tesmir_mavlink::producers
