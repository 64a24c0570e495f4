#include "mavlink/producers.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace tesmir_mavlink::producers {

namespace {

constexpr double kDegPerRad = 180.0 / std::numbers::pi;
constexpr std::uint16_t kUnknown16 = 65535;
constexpr std::uint8_t kUnknown8 = 255;

}  // namespace

void Produced::item(std::string key, std::string label, Unit unit, double value, const Context& context) {
  TelemetryItem it;
  it.key = std::move(key);
  it.label = std::move(label);
  it.unit = unit;
  if (std::isfinite(value)) it.value = value;
  it.source = std::string(context.source);
  it.componentId = context.componentId;
  it.timeUs = context.timeUs;
  items.push_back(std::move(it));
}

void Produced::text(std::string key, std::string label, std::string text, const Context& context) {
  TelemetryItem it;
  it.key = std::move(key);
  it.label = std::move(label);
  it.unit = Unit::None;
  it.text = std::move(text);
  it.source = std::string(context.source);
  it.componentId = context.componentId;
  it.timeUs = context.timeUs;
  items.push_back(std::move(it));
}

void Produced::unknown(std::string key, std::string label, Unit unit, const Context& context) {
  item(std::move(key), std::move(label), unit, 0, context);
  items.back().value.reset();
}

double wrap_degrees(double degrees) {
  double r = std::fmod(degrees, 360.0);
  if (r < 0) r += 360.0;
  // A tiny negative remainder rounds up to 360 when shifted.
  if (r >= 360.0) r = 0;
  return r;
}

void Fused::consume(std::uint8_t component, const decode::Message& message, std::uint64_t timeUs, Produced& out) const {
  const auto* m = std::get_if<decode::GlobalPosition>(&message);
  if (!m) return;
  const Context c{id(), component, timeUs};
  const double relative = m->relative_alt / 1000.0;
  out.item("altitude.relative_m", "Altitude above home", Unit::Meter, relative, c);
  if (m->lat == 0 && m->lon == 0) return;
  const double amsl = m->alt / 1000.0;
  out.item("altitude.amsl_m", "Altitude above sea level", Unit::Meter, amsl, c);

  PositionEstimate e;
  e.source = std::string(id());
  e.componentId = component;
  e.latitudeDeg = m->lat / 1e7;
  e.longitudeDeg = m->lon / 1e7;
  e.altitudes = {{amsl, AltitudeFrame::Amsl}, {relative, AltitudeFrame::AboveHome}};
  if (m->hdg != kUnknown16) e.headingDeg = m->hdg * 0.01;
  const double speed = std::hypot(m->vx / 100.0, m->vy / 100.0);
  e.groundSpeedMps = speed;
  if (speed >= 0.5) e.courseDeg = wrap_degrees(std::atan2(double(m->vy), double(m->vx)) * kDegPerRad);
  e.climbMps = -m->vz / 100.0;  // MAVLink's vz points down
  e.timeUs = timeUs;
  out.positions.push_back(std::move(e));
}

void Gps::consume(std::uint8_t component, const decode::Message& message, std::uint64_t timeUs, Produced& out) const {
  const auto* m = std::get_if<decode::GpsRaw>(&message);
  if (!m) return;
  static constexpr std::string_view kFixNames[] = {"No GPS",    "No fix",    "2D",     "3D", "DGPS",
                                                   "RTK float", "RTK fixed", "Static", "PPP"};
  const Context c{id(), component, timeUs};
  const std::string_view fix = m->fix_type < std::size(kFixNames) ? kFixNames[m->fix_type] : "Unknown";
  out.text("gps.fix", "GPS fix", std::string(fix), c);
  out.item("gps.fix_type", "GPS fix type", Unit::Count, m->fix_type, c);
  if (m->satellites_visible != kUnknown8)
    out.item("gps.satellites", "Satellites", Unit::Count, m->satellites_visible, c);
  if (m->eph != kUnknown16) out.item("gps.hdop", "HDOP", Unit::None, m->eph * 0.01, c);
  if (m->epv != kUnknown16) out.item("gps.vdop", "VDOP", Unit::None, m->epv * 0.01, c);
  if (m->fix_type < 2) return;

  PositionEstimate e;
  e.source = std::string(id());
  e.componentId = component;
  e.latitudeDeg = m->lat / 1e7;
  e.longitudeDeg = m->lon / 1e7;
  e.altitudes.push_back({m->alt / 1000.0, AltitudeFrame::Amsl});
  if (m->alt_ellipsoid != 0) e.altitudes.push_back({m->alt_ellipsoid / 1000.0, AltitudeFrame::Ellipsoid});
  if (m->cog != kUnknown16) e.headingDeg = e.courseDeg = m->cog * 0.01;
  if (m->vel != kUnknown16) e.groundSpeedMps = m->vel * 0.01;
  if (m->h_acc != 0) e.horizontalAccuracyM = m->h_acc / 1000.0;
  if (m->v_acc != 0) e.verticalAccuracyM = m->v_acc / 1000.0;
  e.timeUs = timeUs;
  out.positions.push_back(std::move(e));
}

void AttitudeProducer::consume(std::uint8_t component, const decode::Message& message, std::uint64_t timeUs,
                               Produced& out) const {
  const auto* m = std::get_if<decode::Attitude>(&message);
  if (!m) return;
  const Context c{id(), component, timeUs};
  out.item("attitude.roll_deg", "Roll", Unit::Degree, m->roll * kDegPerRad, c);
  out.item("attitude.pitch_deg", "Pitch", Unit::Degree, m->pitch * kDegPerRad, c);
  out.item("attitude.yaw_deg", "Yaw", Unit::Degree, wrap_degrees(m->yaw * kDegPerRad), c);
}

void QuaternionProducer::consume(std::uint8_t component, const decode::Message& message, std::uint64_t timeUs,
                                 Produced& out) const {
  const auto* m = std::get_if<decode::AttitudeQuaternion>(&message);
  if (!m) return;
  const auto norm = [](const std::array<double, 4>& q) {
    return std::sqrt(q[0] * q[0] + q[1] * q[1] + q[2] * q[2] + q[3] * q[3]);
  };
  const std::array<double, 4> q{m->q1, m->q2, m->q3, m->q4};
  const double n = norm(q);
  if (!(n > 1e-6) || !std::isfinite(n)) return;
  static constexpr char kLetters[] = {'w', 'x', 'y', 'z'};
  const Context c{id(), component, timeUs};
  for (std::size_t i = 0; i < 4; ++i)
    out.item(fmt::format("attitude.quaternion_{}", kLetters[i]), fmt::format("Attitude quaternion {}", kLetters[i]),
             Unit::None, q[i] / n, c);
  out.item("attitude.quaternion_boot_s", "Attitude boot time", Unit::Second, m->time_boot_ms / 1000.0, c);
  const std::pair<std::string_view, float> rates[] = {
      {"roll", m->rollspeed}, {"pitch", m->pitchspeed}, {"yaw", m->yawspeed}};
  for (const auto& [word, rate] : rates)
    if (std::isfinite(rate))
      out.item(fmt::format("attitude.quaternion_{}_degps", word), fmt::format("Body {} rate", word),
               Unit::DegreePerSecond, rate * 57.29577951308232, c);
  const std::array<double, 4> offset{m->repr_offset_q[0], m->repr_offset_q[1], m->repr_offset_q[2],
                                     m->repr_offset_q[3]};
  const double on = norm(offset);
  if (on > 1e-6 && std::isfinite(on))
    for (std::size_t i = 0; i < 4; ++i)
      out.item(fmt::format("attitude.display_offset_{}", kLetters[i]),
               fmt::format("Attitude display offset {}", kLetters[i]), Unit::None, offset[i] / on, c);
}

void Power::consume(std::uint8_t component, const decode::Message& message, std::uint64_t timeUs, Produced& out) const {
  const auto* m = std::get_if<decode::SysStatus>(&message);
  if (!m) return;
  const Context c{id(), component, timeUs};
  if (m->battery)
    out.item("battery.healthy", "Battery healthy", Unit::None, *m->battery ? 1 : 0, c);
  else
    out.unknown("battery.healthy", "Battery healthy", Unit::None, c);
  if (m->prearm) out.item("arming.ready", "Ready to arm", Unit::None, *m->prearm ? 1 : 0, c);
  if (m->voltage_battery != kUnknown16 && (m->voltage_battery != 0 || m->battery_remaining >= 0))
    out.item("battery.voltage_v", "Battery", Unit::Volt, m->voltage_battery * 0.001, c);
  if (m->current_battery >= 0) out.item("battery.current_a", "Current", Unit::Ampere, m->current_battery / 100.0, c);
  if (m->battery_remaining >= 0) out.item("battery.remaining_pct", "Remaining", Unit::Percent, m->battery_remaining, c);
}

void Hud::consume(std::uint8_t component, const decode::Message& message, std::uint64_t timeUs, Produced& out) const {
  const auto* m = std::get_if<decode::VfrHud>(&message);
  if (!m) return;
  const Context c{id(), component, timeUs};
  out.item("speed.air_mps", "Airspeed", Unit::MeterPerSecond, m->airspeed, c);
  out.item("speed.ground_mps", "Ground speed", Unit::MeterPerSecond, m->groundspeed, c);
  out.item("heading.true_deg", "Heading", Unit::Degree, m->heading, c);
  out.item("throttle.output_pct", "Throttle", Unit::Percent, m->throttle, c);
  out.item("speed.climb_mps", "Climb", Unit::MeterPerSecond, m->climb, c);
}

void MissionProgress::consume(std::uint8_t component, const decode::Message& message, std::uint64_t timeUs,
                              Produced& out) const {
  const Context c{id(), component, timeUs};
  if (const auto* m = std::get_if<decode::MissionCurrent>(&message)) {
    out.item("mission.current", "Mission item", Unit::None, m->seq, c);
    out.item("mission.state", "Mission state", Unit::None, m->mission_state, c);
    out.item("mission.mode", "Mission execution mode", Unit::None, m->mission_mode, c);
  } else if (const auto* r = std::get_if<decode::MissionItemReached>(&message)) {
    out.item("mission.reached", "Mission item reached", Unit::None, r->seq, c);
  }
}

void Navigation::consume(std::uint8_t component, const decode::Message& message, std::uint64_t timeUs,
                         Produced& out) const {
  const Context c{id(), component, timeUs};
  if (const auto* m = std::get_if<decode::NavControllerOutput>(&message)) {
    out.item("navigation.waypoint_distance_m", "To waypoint", Unit::Meter, m->wp_dist, c);
    if (std::isfinite(m->xtrack_error))
      out.item("navigation.crosstrack_error_m", "Off route", Unit::Meter, m->xtrack_error, c);
    return;
  }
  const auto* t = std::get_if<decode::PositionTarget>(&message);
  if (!t) return;
  if ((t->type_mask & 0x3) != 0) return;  // horizontal position ignored
  if (t->lat_int == 0 && t->lon_int == 0) return;
  out.item("navigation.target_latitude_deg", "Target latitude", Unit::Degree, t->lat_int / 1e7, c);
  out.item("navigation.target_longitude_deg", "Target longitude", Unit::Degree, t->lon_int / 1e7, c);
  std::string_view frame;
  switch (t->coordinate_frame) {
    case 0:
    case 5:
      frame = "amsl";
      break;
    case 3:
    case 6:
      frame = "above-home";
      break;
    case 10:
    case 11:
      frame = "above-ground";
      break;
    default:
      break;
  }
  out.item("navigation.target_altitude_m", "Target altitude", Unit::Meter, t->alt, c);
  if ((t->type_mask & 0x4) != 0 || frame.empty()) out.items.back().value.reset();
  out.text("navigation.target_altitude_frame", "Target altitude frame", std::string(frame), c);
}

void Home::consume(std::uint8_t component, const decode::Message& message, std::uint64_t timeUs, Produced& out) const {
  const auto* m = std::get_if<decode::HomePosition>(&message);
  if (!m) return;
  const Context c{id(), component, timeUs};
  out.item("home.latitude_deg", "Home latitude", Unit::Degree, m->latitude / 1e7, c);
  out.item("home.longitude_deg", "Home longitude", Unit::Degree, m->longitude / 1e7, c);
  out.item("home.altitude_msl_m", "Home altitude", Unit::Meter, m->altitude / 1000.0, c);
}

void Origin::consume(std::uint8_t component, const decode::Message& message, std::uint64_t timeUs,
                     Produced& out) const {
  const auto* m = std::get_if<decode::GpsOrigin>(&message);
  if (!m) return;
  const Context c{id(), component, timeUs};
  out.item("origin.latitude_deg", "EKF origin latitude", Unit::Degree, m->latitude / 1e7, c);
  out.item("origin.longitude_deg", "EKF origin longitude", Unit::Degree, m->longitude / 1e7, c);
  out.item("origin.altitude_msl_m", "EKF origin altitude", Unit::Meter, m->altitude / 1000.0, c);
}

void Servos::consume(std::uint8_t component, const decode::Message& message, std::uint64_t timeUs,
                     Produced& out) const {
  const auto* m = std::get_if<decode::ServoOutput>(&message);
  if (!m) return;
  const Context c{id(), component, timeUs};
  out.item("servo.time_s", "Servo output time", Unit::Second, m->time_usec / 1e6, c);
  for (std::size_t i = 0; i < m->servo_raw.size(); ++i) {
    const std::uint16_t raw = m->servo_raw[i];
    if (raw == 0 || raw == kUnknown16) continue;
    out.item(fmt::format("servo.{}", i + 1), fmt::format("Servo {}", i + 1), Unit::None, raw, c);
  }
}

void RcInputs::consume(std::uint8_t component, const decode::Message& message, std::uint64_t timeUs,
                       Produced& out) const {
  const Context c{id(), component, timeUs};
  if (const auto* m = std::get_if<decode::RcChannels>(&message)) {
    if (m->rssi != kUnknown8)
      out.item("rc.rssi", "RC RSSI (raw)", Unit::None, m->rssi, c);
    else
      out.unknown("rc.rssi", "RC RSSI (raw)", Unit::None, c);
    out.item("rc.channels", "RC channels", Unit::Count, m->chancount, c);
    const std::size_t count = std::min<std::size_t>(m->chancount, m->chan_raw.size());
    for (std::size_t i = 0; i < count; ++i) {
      const std::uint16_t raw = m->chan_raw[i];
      if (raw == 0 || raw == kUnknown16) continue;
      out.item(fmt::format("rc.{}", i + 1), fmt::format("RC {}", i + 1), Unit::None, raw, c);
    }
  } else if (const auto* s = std::get_if<decode::SysStatus>(&message)) {
    const char* status = !s->rc_receiver ? "Not seen" : *s->rc_receiver ? "Receiving" : "Signal lost";
    out.text("rc.status", "RC receiver", status, c);
  }
}

void Terrain::consume(std::uint8_t component, const decode::Message& message, std::uint64_t timeUs,
                      Produced& out) const {
  const auto* m = std::get_if<decode::TerrainReport>(&message);
  if (!m) return;
  const Context c{id(), component, timeUs};
  out.item("terrain.pending", "Terrain pending", Unit::Count, m->pending, c);
  out.item("terrain.loaded", "Terrain loaded", Unit::Count, m->loaded, c);
  if (m->spacing != 0 && std::isfinite(m->terrain_height))
    out.item("terrain.altitude_msl_m", "Terrain altitude", Unit::Meter, m->terrain_height, c);
}

std::vector<std::unique_ptr<Producer>> in_run_order() {
  std::vector<std::unique_ptr<Producer>> all;
  all.reserve(16);
  all.push_back(std::make_unique<Fused>());
  all.push_back(std::make_unique<Gps>());
  all.push_back(std::make_unique<AttitudeProducer>());
  all.push_back(std::make_unique<QuaternionProducer>());
  all.push_back(std::make_unique<Power>());
  all.push_back(std::make_unique<Hud>());
  all.push_back(std::make_unique<MissionProgress>());
  all.push_back(std::make_unique<Navigation>());
  all.push_back(std::make_unique<Home>());
  all.push_back(std::make_unique<Origin>());
  all.push_back(std::make_unique<Servos>());
  all.push_back(std::make_unique<RcInputs>());
  all.push_back(std::make_unique<Health>());
  all.push_back(std::make_unique<Terrain>());
  all.push_back(std::make_unique<Gimbal>());
  all.push_back(std::make_unique<CameraTracking>());
  return all;
}

TelemetryItem rc_rssi_pct(std::string_view autopilot, const TelemetryItem& rssi) {
  TelemetryItem pct;
  pct.key = "rc.rssi_pct";
  pct.label = "RC RSSI";
  pct.unit = Unit::Percent;
  pct.text = rssi.text;
  pct.source = rssi.source;
  pct.componentId = rssi.componentId;
  pct.timeUs = rssi.timeUs;
  const double scale = autopilot == "Px4" ? 100.0 : autopilot == "Ardupilotmega" ? 254.0 : 0.0;
  if (scale > 0 && rssi.value && *rssi.value <= scale) pct.value = std::round(*rssi.value * 100.0 / scale);
  return pct;
}

}  // namespace tesmir_mavlink::producers
