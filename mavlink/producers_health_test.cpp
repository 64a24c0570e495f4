#include <gtest/gtest.h>

#include <limits>

#include "mavlink/producers.hpp"
#include "mavlink/producers_test_util.hpp"

namespace tesmir_mavlink::producers {
namespace {

using testing::lines;
namespace d = decode;

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();

std::vector<std::string> health(const d::Message& message, std::uint8_t component = 1) {
  Produced out;
  Health{}.consume(component, message, 10, out);
  return lines(out);
}

struct Case {
  std::string name;
  d::Message message;
  std::vector<std::string> expected;
};

void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

class HealthItems : public ::testing::TestWithParam<Case> {};

TEST_P(HealthItems, MessageGivesItems) { EXPECT_EQ(health(GetParam().message), GetParam().expected); }

d::BatteryStatus battery(std::uint8_t id, std::vector<std::uint16_t> cells, std::vector<std::uint16_t> ext = {},
                         bool extensions = true) {
  d::BatteryStatus m;
  m.id = id;
  m.temperature = 32767;
  m.current_consumed = -1;
  m.voltages.fill(65535);
  std::copy(cells.begin(), cells.end(), m.voltages.begin());
  std::copy(ext.begin(), ext.end(), m.voltages_ext.begin());
  m.extensions = extensions;
  return m;
}

d::BatteryStatus battery_level(std::uint8_t charge_state, std::uint32_t faults) {
  d::BatteryStatus m = battery(0, {});
  m.charge_state = charge_state;
  m.fault_bitmask = faults;
  return m;
}

// Cell items of the first battery.
std::vector<std::string> cells(const std::vector<std::string>& values) {
  std::vector<std::string> v;
  for (std::size_t n = 1; n <= values.size(); ++n)
    v.push_back(fmt::format("battery.cell_{}_v \"Battery cell {}\" volt = {}", n, n, values[n - 1]));
  return v;
}

std::vector<std::string> with(std::vector<std::string> a, const std::vector<std::string>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

const std::vector<std::string> kTenCells{"4", "4", "4", "4", "4", "4", "4", "4", "4", "4"};
const std::vector<std::string> kFourteenUnknown(14, "-");

computer::ComputerStatus computer_status(bool full) {
  computer::ComputerStatus s;
  s.uptime_ms = 61'500;
  if (!full) return s;
  s.cpu_loads = {10, 20, 60};
  s.core_temperatures = {41, 55, -3};
  s.board_temperature = 38;
  s.ram_used_mib = 512;
  s.ram_total_mib = 2048;
  s.storage_used_mib = 10;
  s.storage_total_mib = 0;
  return s;
}

INSTANTIATE_TEST_SUITE_P(
    Messages, HealthItems,
    ::testing::Values(
        Case{"leak_in_any_case", d::StatusText{.text = "Water LEAK Detected in hull"},
             {R"-(leak.detected "Leak" none = 1)-"}},
        Case{"leak_word_alone", d::StatusText{.text = "leak sensor ok"}, {}},
        Case{"radio",
             d::RadioStatus{.rssi = 254, .remrssi = 127, .txbuf = 50, .noise = 255, .remnoise = 30, .rxerrors = 3,
                            .fixed = 1},
             {R"-(link.rssi_pct "Telemetry radio" percent = 100)-",
              R"-(link.remote_rssi_pct "Remote radio signal" percent = 50)-",
              R"-(link.remote_noise "Remote radio noise" none = 30)-",
              R"-(link.rx_errors "Radio receive errors" count = 3)-",
              R"-(link.fixed "Radio errors corrected" count = 1)-"}},
        Case{"radio_unknowns",
             d::RadioStatus{.rssi = 255, .remrssi = 255, .noise = 0, .remnoise = 255, .rxerrors = 0, .fixed = 0},
             {R"-(link.noise "Radio noise" none = 0)-", R"-(link.rx_errors "Radio receive errors" count = 0)-",
              R"-(link.fixed "Radio errors corrected" count = 0)-"}},
        Case{"ekf_report_good",
             d::EkfStatus{.flags = 0x0001 | 0x0002 | 0x0010, .velocity_variance = 0.25f, .pos_horiz_variance = kNaN,
                          .pos_vert_variance = 0.5f, .compass_variance = 0.125f, .terrain_alt_variance = 0.75f},
             {R"-(ekf.velocity_variance "EKF velocity variance" none = 0.25)-",
              R"-(ekf.height_variance "EKF height variance" none = 0.5)-",
              R"-(ekf.compass_variance "EKF compass variance" none = 0.125)-",
              R"-(ekf.terrain_variance "EKF terrain variance" none = 0.75)-", R"-(ekf.variance "EKF" none = 0.75)-",
              R"-(ekf.status "EKF state" none = - "Good")-"}},
        Case{"estimator_terrain_does_not_count",
             d::EstimatorStatus{.vel_ratio = 0.25f, .pos_horiz_ratio = kNaN, .pos_vert_ratio = 0.5f,
                                .mag_ratio = 0.125f, .hagl_ratio = 0.75f, .flags = 0x0001},
             {R"-(ekf.velocity_variance "EKF velocity variance" none = 0.25)-",
              R"-(ekf.height_variance "EKF height variance" none = 0.5)-",
              R"-(ekf.compass_variance "EKF compass variance" none = 0.125)-",
              R"-(ekf.terrain_variance "EKF terrain variance" none = 0.75)-", R"-(ekf.variance "EKF" none = 0.5)-",
              R"-(ekf.status "EKF state" none = - "Partial")-"}},
        Case{"ekf_nothing_finite",
             d::EkfStatus{.flags = 0x0400 | 0x0001 | 0x0002 | 0x0010, .velocity_variance = kNaN,
                          .pos_horiz_variance = kInf, .pos_vert_variance = -kInf, .compass_variance = kNaN,
                          .terrain_alt_variance = kNaN},
             {R"-(ekf.variance "EKF" none = 0)-", R"-(ekf.status "EKF state" none = - "Not started")-"}},
        Case{"ekf_gps_glitch", d::EkfStatus{.flags = 0x8000 | 0x0001 | 0x0080},
             {R"-(ekf.velocity_variance "EKF velocity variance" none = 0)-",
              R"-(ekf.position_variance "EKF position variance" none = 0)-",
              R"-(ekf.height_variance "EKF height variance" none = 0)-",
              R"-(ekf.compass_variance "EKF compass variance" none = 0)-",
              R"-(ekf.terrain_variance "EKF terrain variance" none = 0)-", R"-(ekf.variance "EKF" none = 0)-",
              R"-(ekf.status "EKF state" none = - "GPS glitching")-"}},
        Case{"vibration",
             d::Vibration{.vibration_x = 1.5f, .vibration_y = kNaN, .vibration_z = 3.25f, .clipping_0 = 4294967295u,
                          .clipping_1 = 1, .clipping_2 = 2},
             {R"-(vibration.x_mps2 "Vibration X" meter-per-second-squared = 1.5)-",
              R"-(vibration.y_mps2 "Vibration Y" meter-per-second-squared = -)-",
              R"-(vibration.z_mps2 "Vibration Z" meter-per-second-squared = 3.25)-",
              R"-(vibration.max_mps2 "Vibration" meter-per-second-squared = 3.25)-",
              R"-(vibration.clipping "Accelerometer clipping" count = 4294967298)-"}},
        Case{"battery_three_cells",
             [] {
               auto m = battery(0, {4100, 4050, 4120});
               m.current_consumed = 1200;
               m.temperature = -550;
               return m;
             }(),
             {R"-(battery.consumed_mah "Battery used" milliamp-hour = 1200)-",
              R"-(battery.cell_1_v "Battery cell 1" volt = 4.1)-",
              R"-(battery.cell_2_v "Battery cell 2" volt = 4.05)-",
              R"-(battery.cell_3_v "Battery cell 3" volt = 4.12)-", R"-(battery.cells "Battery cells" count = 3)-",
              R"-(battery.temperature_degc "Battery temperature" degree-celsius = -5.5)-"}},
        Case{"battery_pack_voltage_only", battery(0, {12600}),
             with(cells(kFourteenUnknown), {R"-(battery.cells "Battery cells" count = -)-"})},
        Case{"battery_split_pack_voltage", battery(0, {65534, 12000}),
             with(cells(kFourteenUnknown), {R"-(battery.cells "Battery cells" count = -)-"})},
        Case{"battery_no_cells", battery(0, {}), {R"-(battery.cells "Battery cells" count = -)-"}},
        Case{"battery_ten_cells_mavlink1",
             battery(0, {4000, 4000, 4000, 4000, 4000, 4000, 4000, 4000, 4000, 4000}, {}, false),
             with(cells(kTenCells), {R"-(battery.cells "Battery cells" count = -)-"})},
        Case{"battery_twelve_cells",
             battery(0, {4000, 4000, 4000, 4000, 4000, 4000, 4000, 4000, 4000, 4000}, {3900, 3910, 0, 4000}),
             with(cells(with(kTenCells, {"3.9", "3.91"})),
                  {R"-(battery.cells "Battery cells" count = 12)-"})},
        Case{"battery_ten_cells_with_empty_extension",
             battery(0, {4000, 4000, 4000, 4000, 4000, 4000, 4000, 4000, 4000, 4000}, {65535, 3900}),
             with(cells(kTenCells), {R"-(battery.cells "Battery cells" count = 10)-"})},
        Case{"battery_third_pack", battery(2, {3700, 3710}),
             {R"-(battery_3.cell_1_v "Battery 3 cell 1" volt = 3.7)-",
              R"-(battery_3.cell_2_v "Battery 3 cell 2" volt = 3.71)-",
              R"-(battery_3.cells "Battery 3 cells" count = 2)-"}},
        Case{"battery_not_charging_hides_faults", battery_level(0, 0x1ff),
             {R"-(battery.cells "Battery cells" count = -)-"}},
        Case{"battery_charge_state_out_of_range", battery_level(8, 1),
             {R"-(battery.cells "Battery cells" count = -)-"}},
        Case{"battery_low_with_faults", battery_level(2, 0x0005),
             {R"-(battery.cells "Battery cells" count = -)-",
              R"-(battery.charge_state "Battery charge state" none = 2 "Low")-",
              R"-(battery.faults "Battery faults" none = 5 "Deep discharge, Cell failed")-"}},
        Case{"battery_undefined_fault_bit", battery_level(7, 0x0200),
             {R"-(battery.cells "Battery cells" count = -)-",
              R"-(battery.charge_state "Battery charge state" none = 7 "Charging")-",
              R"-(battery.faults "Battery faults" none = 512)-"}},
        Case{"distance_sensor_forward",
             d::DistanceSensor{.min_distance = 20, .max_distance = 700, .current_distance = 150, .orientation = 0},
             {}},
        Case{"distance_sensor_down",
             d::DistanceSensor{.min_distance = 20, .max_distance = 700, .current_distance = 150, .orientation = 25},
             {R"-(rangefinder.distance_m "Rangefinder" meter = 1.5)-"}},
        Case{"distance_sensor_beyond_range",
             d::DistanceSensor{.min_distance = 20, .max_distance = 700, .current_distance = 800, .orientation = 25},
             {R"-(rangefinder.distance_m "Rangefinder" meter = -)-"}},
        Case{"distance_sensor_too_close",
             d::DistanceSensor{.min_distance = 20, .max_distance = 700, .current_distance = 19, .orientation = 25},
             {R"-(rangefinder.distance_m "Rangefinder" meter = -)-"}},
        Case{"distance_sensor_invalid_signal",
             d::DistanceSensor{.min_distance = 20, .max_distance = 700, .current_distance = 150, .orientation = 25,
                               .signal_quality = 1},
             {R"-(rangefinder.distance_m "Rangefinder" meter = -)-"}},
        Case{"rangefinder", d::Rangefinder{.distance = 2.5f}, {R"-(rangefinder.distance_m "Rangefinder" meter = 2.5)-"}},
        Case{"rangefinder_nan", d::Rangefinder{.distance = kNaN}, {}},
        Case{"fence", d::FenceStatus{.breached = true, .breach_count = 2},
             {R"-(fence.breached "Fence breached" none = 1)-", R"-(fence.breaches "Fence breaches" count = 2)-"}},
        Case{"extended_state", d::ExtendedSysState{.vtol_state = 3, .landed_state = 2},
             {R"-(flight.state "Flight state" none = - "In the air")-", R"-(vtol.state "VTOL state" none = - "Hover")-"}},
        Case{"extended_state_undefined", d::ExtendedSysState{.vtol_state = 0, .landed_state = 5}, {}},
        Case{"wind", d::Wind{.direction = -90, .speed = 4.5f, .speed_z = -0.25f},
             {R"-(wind.speed_mps "Wind" meter-per-second = 4.5)-", R"-(wind.direction_deg "Wind from" degree = 270)-",
              R"-(wind.vertical_mps "Vertical wind" meter-per-second = -0.25)-"}},
        Case{"airspeed_ratio", d::AirspeedCalibration{.ratio = 1.75f},
             {R"-(airspeed.ratio "Airspeed ratio estimate" none = 1.75)-"}},
        Case{"airspeed_ratio_nan", d::AirspeedCalibration{.ratio = kNaN}, {}},
        Case{"pressure_2", d::Pressure2{.temperature = 2550},
             {R"-(pressure_2.temperature_degc "Second barometer temperature" degree-celsius = 25.5)-"}},
        Case{"heartbeat_is_ignored", d::Heartbeat{}, {}},
        Case{"attitude_is_ignored", d::Attitude{}, {}}),
    [](const auto& info) { return info.param.name; });

TEST(HealthItems, CompanionComputerItemsTakeItsGroup) {
  EXPECT_EQ(health(d::ComputerStatus{computer_status(true)}, 191),
            (std::vector<std::string>{
                R"-(computer.cpu_temperature_degc "Companion computer CPU temperature" degree-celsius = 55)-",
                R"-(computer.board_temperature_degc "Companion computer board temperature" degree-celsius = 38)-",
                R"-(computer.cpu_load_pct "Companion computer CPU use" percent = 30)-",
                R"-(computer.memory_used_pct "Companion computer memory in use" percent = 25)-",
                R"-(computer.uptime_s "Companion computer uptime" second = 61.5)-"}));
  EXPECT_EQ(health(d::ComputerStatus{computer_status(false)}, 193),
            (std::vector<std::string>{R"-(computer_3.uptime_s "Companion computer 3 uptime" second = 61.5)-"}));
}

TEST(HealthItems, EveryItemCarriesTheContext) {
  Produced out;
  Health{}.consume(7, d::BatteryStatus{.id = 1, .voltages = {4000, 4000}, .charge_state = 1}, 123, out);
  ASSERT_FALSE(out.items.empty());
  for (const auto& it : out.items) {
    EXPECT_EQ(it.source, "health");
    EXPECT_EQ(it.componentId, 7);
    EXPECT_EQ(it.timeUs, 123u);
  }
}

}  // namespace
}  // namespace tesmir_mavlink::producers
