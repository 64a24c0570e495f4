// The health producer: leak alarms, the telemetry radio, the estimator,
// vibration, every battery with its cells, the downward rangefinder, the
// fence, landed and VTOL states, wind, the airspeed ratio, the second
// barometer and the companion computers.

#include <fmt/format.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <type_traits>
#include <variant>

#include "mavlink/computer.hpp"
#include "mavlink/producers.hpp"

namespace tesmir_mavlink::producers {

namespace {

constexpr std::string_view kChargeStates[] = {"OK", "Low", "Critical", "Emergency", "Failed", "Unhealthy", "Charging"};
constexpr std::string_view kFaults[] = {"Deep discharge",       "Voltage spikes",        "Cell failed",
                                        "Over current",         "Over temperature",      "Under temperature",
                                        "Incompatible voltage", "Incompatible firmware", "Incompatible cells"};
constexpr std::string_view kLandedStates[] = {"On the ground", "In the air", "Taking off", "Landing"};
constexpr std::string_view kVtolStates[] = {"Transition to forward flight", "Transition to hover", "Hover",
                                            "Forward flight"};

void status_text(const decode::StatusText& m, const Context& c, Produced& out) {
  std::string lower = m.text;
  std::transform(lower.begin(), lower.end(), lower.begin(),
                 [](unsigned char ch) { return static_cast<char>(std::tolower(ch)); });
  if (lower.find("leak detected") != std::string::npos) out.item("leak.detected", "Leak", Unit::None, 1, c);
}

void radio(const decode::RadioStatus& m, const Context& c, Produced& out) {
  if (m.rssi != 255) out.item("link.rssi_pct", "Telemetry radio", Unit::Percent, m.rssi * 100.0 / 254.0, c);
  if (m.remrssi != 255)
    out.item("link.remote_rssi_pct", "Remote radio signal", Unit::Percent, m.remrssi * 100.0 / 254.0, c);
  if (m.noise != 255) out.item("link.noise", "Radio noise", Unit::None, m.noise, c);
  if (m.remnoise != 255) out.item("link.remote_noise", "Remote radio noise", Unit::None, m.remnoise, c);
  out.item("link.rx_errors", "Radio receive errors", Unit::Count, m.rxerrors, c);
  out.item("link.fixed", "Radio errors corrected", Unit::Count, m.fixed, c);
}

// The estimator's five values and its flags in the EKF_STATUS_REPORT layout;
// the terrain value counts towards the overall variance only when asked.
void ekf(const std::array<float, 5>& values, std::uint16_t flags, bool terrain_counts, const Context& c,
         Produced& out) {
  static constexpr std::pair<std::string_view, std::string_view> kNames[] = {
      {"ekf.velocity_variance", "EKF velocity variance"},
      {"ekf.position_variance", "EKF position variance"},
      {"ekf.height_variance", "EKF height variance"},
      {"ekf.compass_variance", "EKF compass variance"},
      {"ekf.terrain_variance", "EKF terrain variance"}};
  double largest = 0;
  for (std::size_t i = 0; i < values.size(); ++i) {
    if (!std::isfinite(values[i])) continue;
    out.item(std::string(kNames[i].first), std::string(kNames[i].second), Unit::None, values[i], c);
    if (i < 4 || terrain_counts) largest = std::max<double>(largest, values[i]);
  }
  out.item("ekf.variance", "EKF", Unit::None, largest, c);
  const char* state = (flags & 0x0400)                         ? "Not started"
                      : !(flags & 0x0001)                      ? "No attitude"
                      : (flags & 0x8000)                       ? "GPS glitching"
                      : (flags & 0x0080)                       ? "No position"
                      : ((flags & 0x0002) && (flags & 0x0010)) ? "Good"
                                                               : "Partial";
  out.text("ekf.status", "EKF state", state, c);
}

void vibration(const decode::Vibration& m, const Context& c, Produced& out) {
  out.item("vibration.x_mps2", "Vibration X", Unit::MeterPerSecondSquared, m.vibration_x, c);
  out.item("vibration.y_mps2", "Vibration Y", Unit::MeterPerSecondSquared, m.vibration_y, c);
  out.item("vibration.z_mps2", "Vibration Z", Unit::MeterPerSecondSquared, m.vibration_z, c);
  double largest = 0;
  for (const float v : {m.vibration_x, m.vibration_y, m.vibration_z})
    if (v > largest) largest = v;  // a NaN axis never compares greater
  out.item("vibration.max_mps2", "Vibration", Unit::MeterPerSecondSquared, largest, c);
  const double clipping = double(m.clipping_0) + double(m.clipping_1) + double(m.clipping_2);
  out.item("vibration.clipping", "Accelerometer clipping", Unit::Count, clipping, c);
}

// The cell voltages (mV) a BATTERY_STATUS lists, and its cell items and count.
void battery(const decode::BatteryStatus& m, const std::string& p, const std::string& label, const Context& c,
             Produced& out) {
  std::vector<std::uint16_t> cells;
  for (const std::uint16_t v : m.voltages) {
    if (v == 65535) break;
    cells.push_back(v);
  }
  if (cells.size() == m.voltages.size() && m.extensions)
    for (const std::uint16_t v : m.voltages_ext) {
      if (v == 0 || v == 65535) break;
      cells.push_back(v);
    }
  // 65534 first: the pack voltage is split over the first cells, which are
  // no cell readings; a single value is the pack voltage alone.
  const bool split = !cells.empty() && cells.front() == 65534;
  if (cells.size() >= 2 && !split) {
    for (std::size_t n = 1; n <= cells.size(); ++n)
      out.item(fmt::format("{}.cell_{}_v", p, n), fmt::format("{} cell {}", label, n), Unit::Volt,
               cells[n - 1] / 1000.0, c);
  } else if (!cells.empty()) {
    // Clears the cell voltages an earlier message showed.
    for (std::size_t n = 1; n <= 14; ++n)
      out.unknown(fmt::format("{}.cell_{}_v", p, n), fmt::format("{} cell {}", label, n), Unit::Volt, c);
  }
  const bool more_may_exist = cells.size() == m.voltages.size() && !m.extensions;
  if (cells.size() < 2 || split || more_may_exist)
    out.unknown(p + ".cells", label + " cells", Unit::Count, c);
  else
    out.item(p + ".cells", label + " cells", Unit::Count, double(cells.size()), c);
}

// The charge state and faults; only for charge states 1 to 7.
void battery_level(const decode::BatteryStatus& m, const std::string& p, const std::string& label, const Context& c,
                   Produced& out) {
  if (m.charge_state < 1 || m.charge_state > 7) return;
  out.item(p + ".charge_state", label + " charge state", Unit::None, m.charge_state, c);
  out.items.back().text = std::string(kChargeStates[m.charge_state - 1]);
  out.item(p + ".faults", label + " faults", Unit::None, m.fault_bitmask, c);
  std::string words;
  for (std::size_t bit = 0; bit < std::size(kFaults); ++bit) {
    if (!(m.fault_bitmask & (1u << bit))) continue;
    if (!words.empty()) words += ", ";
    words += kFaults[bit];
  }
  if (!words.empty()) out.items.back().text = std::move(words);
}

void battery_status(const decode::BatteryStatus& m, const Context& c, Produced& out) {
  const std::string p = m.id == 0 ? "battery" : fmt::format("battery_{}", m.id + 1);
  const std::string label = m.id == 0 ? "Battery" : fmt::format("Battery {}", m.id + 1);
  if (m.current_consumed >= 0)
    out.item(p + ".consumed_mah", label + " used", Unit::MilliampHour, m.current_consumed, c);
  battery(m, p, label, c, out);
  if (m.temperature != 32767)
    out.item(p + ".temperature_degc", label + " temperature", Unit::DegreeCelsius, m.temperature / 100.0, c);
  battery_level(m, p, label, c, out);
}

void rangefinder(std::optional<double> metres, const Context& c, Produced& out) {
  if (metres)
    out.item("rangefinder.distance_m", "Rangefinder", Unit::Meter, *metres, c);
  else
    out.unknown("rangefinder.distance_m", "Rangefinder", Unit::Meter, c);
}

void distance_sensor(const decode::DistanceSensor& m, const Context& c, Produced& out) {
  if (m.orientation != 25) return;  // only the one facing down
  const bool invalid =
      m.signal_quality == 1 || m.current_distance > m.max_distance || m.current_distance < m.min_distance;
  rangefinder(invalid ? std::nullopt : std::optional<double>(m.current_distance / 100.0), c, out);
}

void extended_state(const decode::ExtendedSysState& m, const Context& c, Produced& out) {
  if (m.landed_state >= 1 && m.landed_state <= 4)
    out.text("flight.state", "Flight state", std::string(kLandedStates[m.landed_state - 1]), c);
  if (m.vtol_state >= 1 && m.vtol_state <= 4)
    out.text("vtol.state", "VTOL state", std::string(kVtolStates[m.vtol_state - 1]), c);
}

void computer_status(const computer::ComputerStatus& s, std::uint8_t component, const Context& c, Produced& out) {
  const computer::Group g = computer::group(component);
  const auto add = [&](std::string_view name, std::string_view label, Unit unit, double value) {
    out.item(fmt::format("{}.{}", g.key, name), fmt::format("{} {}", g.label, label), unit, value, c);
  };
  if (!s.core_temperatures.empty())
    add("cpu_temperature_degc", "CPU temperature", Unit::DegreeCelsius,
        *std::max_element(s.core_temperatures.begin(), s.core_temperatures.end()));
  if (s.board_temperature)
    add("board_temperature_degc", "board temperature", Unit::DegreeCelsius, *s.board_temperature);
  if (!s.cpu_loads.empty()) {
    double sum = 0;
    for (const std::uint8_t load : s.cpu_loads) sum += load;
    add("cpu_load_pct", "CPU use", Unit::Percent, sum / double(std::min<std::size_t>(s.cpu_loads.size(), 255)));
  }
  if (s.ram_used_mib && s.ram_total_mib && *s.ram_total_mib != 0)
    add("memory_used_pct", "memory in use", Unit::Percent, double(*s.ram_used_mib) / *s.ram_total_mib * 100.0);
  if (s.storage_used_mib && s.storage_total_mib && *s.storage_total_mib != 0)
    add("storage_used_pct", "storage in use", Unit::Percent,
        double(*s.storage_used_mib) / *s.storage_total_mib * 100.0);
  add("uptime_s", "uptime", Unit::Second, s.uptime_ms / 1000.0);
}

}  // namespace

void Health::consume(std::uint8_t component, const decode::Message& message, std::uint64_t timeUs,
                     Produced& out) const {
  const Context c{id(), component, timeUs};
  std::visit(
      [&](const auto& m) {
        using M = std::decay_t<decltype(m)>;
        if constexpr (std::is_same_v<M, decode::StatusText>) {
          status_text(m, c, out);
        } else if constexpr (std::is_same_v<M, decode::RadioStatus>) {
          radio(m, c, out);
        } else if constexpr (std::is_same_v<M, decode::EkfStatus>) {
          ekf({m.velocity_variance, m.pos_horiz_variance, m.pos_vert_variance, m.compass_variance,
               m.terrain_alt_variance},
              m.flags, true, c, out);
        } else if constexpr (std::is_same_v<M, decode::EstimatorStatus>) {
          ekf({m.vel_ratio, m.pos_horiz_ratio, m.pos_vert_ratio, m.mag_ratio, m.hagl_ratio}, m.flags, false, c, out);
        } else if constexpr (std::is_same_v<M, decode::Vibration>) {
          vibration(m, c, out);
        } else if constexpr (std::is_same_v<M, decode::BatteryStatus>) {
          battery_status(m, c, out);
        } else if constexpr (std::is_same_v<M, decode::DistanceSensor>) {
          distance_sensor(m, c, out);
        } else if constexpr (std::is_same_v<M, decode::Rangefinder>) {
          if (std::isfinite(m.distance)) rangefinder(m.distance, c, out);
        } else if constexpr (std::is_same_v<M, decode::FenceStatus>) {
          out.item("fence.breached", "Fence breached", Unit::None, m.breached ? 1 : 0, c);
          out.item("fence.breaches", "Fence breaches", Unit::Count, m.breach_count, c);
        } else if constexpr (std::is_same_v<M, decode::ExtendedSysState>) {
          extended_state(m, c, out);
        } else if constexpr (std::is_same_v<M, decode::Wind>) {
          out.item("wind.speed_mps", "Wind", Unit::MeterPerSecond, m.speed, c);
          out.item("wind.direction_deg", "Wind from", Unit::Degree, wrap_degrees(m.direction), c);
          out.item("wind.vertical_mps", "Vertical wind", Unit::MeterPerSecond, m.speed_z, c);
        } else if constexpr (std::is_same_v<M, decode::AirspeedCalibration>) {
          if (std::isfinite(m.ratio)) out.item("airspeed.ratio", "Airspeed ratio estimate", Unit::None, m.ratio, c);
        } else if constexpr (std::is_same_v<M, decode::Pressure2>) {
          out.item("pressure_2.temperature_degc", "Second barometer temperature", Unit::DegreeCelsius,
                   m.temperature / 100.0, c);
        } else if constexpr (std::is_same_v<M, decode::ComputerStatus>) {
          computer_status(*m.status, component, c, out);
        }
      },
      static_cast<const decode::MessageVariant&>(message));
}

}  // namespace tesmir_mavlink::producers
