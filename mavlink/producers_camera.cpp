// Where a gimbal points, and what a camera's tracker follows: its tracked
// point or box, its geo-tracked target and the extremes of a thermal picture.

#include <algorithm>
#include <cmath>
#include <numbers>

#include "mavlink/producers.hpp"

namespace tesmir_mavlink::producers {

namespace {

constexpr double kDegPerRad = 180.0 / std::numbers::pi;

void gimbal_attitude(const decode::GimbalAttitude& m, const Context& c, Produced& out) {
  if (!std::all_of(m.q.begin(), m.q.end(), [](float v) { return std::isfinite(v); })) return;
  const double w = m.q[0], x = m.q[1], y = m.q[2], z = m.q[3];
  const double pitch = std::asin(std::clamp(2 * (w * y - x * z), -1.0, 1.0)) * kDegPerRad;
  out.item("gimbal.pitch_deg", "Gimbal pitch", Unit::Degree, pitch, c);
  const double yaw = std::atan2(2 * (x * y + w * z), 1 - 2 * (y * y + z * z)) * kDegPerRad;
  const bool locked = (m.flags & 0x10) != 0 && (m.flags & 0x20) == 0;
  const bool earth_frame = (m.flags & 0x40) != 0;
  if (locked || earth_frame)
    out.item("gimbal.heading_deg", "Gimbal heading", Unit::Degree, wrap_degrees(yaw), c);
  else
    out.item("gimbal.yaw_deg", "Gimbal yaw", Unit::Degree, yaw, c);
}

void tracking_image(const decode::TrackingImage& m, const Context& c, Produced& out) {
  out.item("camera.tracking", "Camera tracking status", Unit::None, m.tracking_status, c);
  out.item("camera.tracking_mode", "Camera tracking mode", Unit::None, m.tracking_mode, c);
  if (m.point_known) {
    out.item("camera.tracking_x", "Tracked point across", Unit::None, m.point_x, c);
    out.item("camera.tracking_y", "Tracked point down", Unit::None, m.point_y, c);
  }
  if (m.radius_known) out.item("camera.tracking_radius", "Tracked point radius", Unit::None, m.radius, c);
  if (m.rectangle_known) {
    out.item("camera.tracking_left", "Tracked box left", Unit::None, m.rec_top_x, c);
    out.item("camera.tracking_top", "Tracked box top", Unit::None, m.rec_top_y, c);
    out.item("camera.tracking_right", "Tracked box right", Unit::None, m.rec_bottom_x, c);
    out.item("camera.tracking_bottom", "Tracked box bottom", Unit::None, m.rec_bottom_y, c);
  }
}

void tracking_geo(const decode::TrackingGeo& m, const Context& c, Produced& out) {
  out.item("camera.target", "Camera target status", Unit::None, m.tracking_status, c);
  out.item("camera.target_latitude_deg", "Camera target latitude", Unit::Degree, m.lat, c);
  out.item("camera.target_longitude_deg", "Camera target longitude", Unit::Degree, m.lon, c);
  if (m.alt_known) out.item("camera.target_altitude_msl_m", "Camera target altitude", Unit::Meter, m.alt, c);
  if (m.dist_known) out.item("camera.target_distance_m", "Camera target distance", Unit::Meter, m.dist, c);
}

void thermal_range(const decode::ThermalRange& m, const Context& c, Produced& out) {
  if (std::isfinite(m.min)) out.item("camera.thermal_min_degc", "Thermal coldest", Unit::DegreeCelsius, m.min, c);
  if (std::isfinite(m.max)) out.item("camera.thermal_max_degc", "Thermal warmest", Unit::DegreeCelsius, m.max, c);
  if (m.min_point_known) {
    out.item("camera.thermal_min_x", "Thermal coldest across", Unit::None, m.min_point_x, c);
    out.item("camera.thermal_min_y", "Thermal coldest down", Unit::None, m.min_point_y, c);
  }
  if (m.max_point_known) {
    out.item("camera.thermal_max_x", "Thermal warmest across", Unit::None, m.max_point_x, c);
    out.item("camera.thermal_max_y", "Thermal warmest down", Unit::None, m.max_point_y, c);
  }
}

}  // namespace

void Gimbal::consume(std::uint8_t component, const decode::Message& message, std::uint64_t timeUs,
                     Produced& out) const {
  const Context c{id(), component, timeUs};
  if (const auto* m = std::get_if<decode::MountStatus>(&message)) {
    out.item("gimbal.pitch_deg", "Gimbal pitch", Unit::Degree, m->pointing_a / 100.0, c);
    out.item("gimbal.yaw_deg", "Gimbal yaw", Unit::Degree, m->pointing_c / 100.0, c);
  } else if (const auto* a = std::get_if<decode::GimbalAttitude>(&message)) {
    gimbal_attitude(*a, c, out);
  }
}

void CameraTracking::consume(std::uint8_t component, const decode::Message& message, std::uint64_t timeUs,
                             Produced& out) const {
  const Context c{id(), component, timeUs};
  if (const auto* image = std::get_if<decode::TrackingImage>(&message))
    tracking_image(*image, c, out);
  else if (const auto* geo = std::get_if<decode::TrackingGeo>(&message))
    tracking_geo(*geo, c, out);
  else if (const auto* thermal = std::get_if<decode::ThermalRange>(&message))
    thermal_range(*thermal, c, out);
}

}  // namespace tesmir_mavlink::producers
