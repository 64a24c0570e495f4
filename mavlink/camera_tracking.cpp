#include "mavlink/camera_tracking.hpp"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstring>

namespace tesmir_mavlink::camera_tracking {

namespace {

// Wire offsets follow MAVLink's field order (largest element size first).
struct Bytes {
  std::array<std::uint8_t, 50> b{};
  float f32(std::size_t at) const {
    float v;
    std::memcpy(&v, b.data() + at, 4);
    return v;
  }
  std::int32_t i32(std::size_t at) const {
    std::int32_t v;
    std::memcpy(&v, b.data() + at, 4);
    return v;
  }
};
static_assert(std::endian::native == std::endian::little);

// A finite value, or 0 with its mark clear.
float known(float v, bool& mark) {
  mark = std::isfinite(v);
  return mark ? v : 0.0f;
}

}  // namespace

std::optional<Tracking> read(std::uint32_t id, std::span<const std::uint8_t> payload) {
  if (id < 275 || id > 277) return std::nullopt;
  Bytes p;
  std::copy_n(payload.begin(), std::min<std::size_t>(payload.size(), p.b.size()), p.b.begin());
  if (id == 275) {
    TrackingImage m;
    const float px = p.f32(0), py = p.f32(4);
    m.point_known = std::isfinite(px) && std::isfinite(py);
    if (m.point_known) m.point_x = px, m.point_y = py;
    m.radius = known(p.f32(8), m.radius_known);
    const float c[4] = {p.f32(12), p.f32(16), p.f32(20), p.f32(24)};
    m.rectangle_known = std::all_of(std::begin(c), std::end(c), [](float v) { return std::isfinite(v); });
    if (m.rectangle_known) m.rec_top_x = c[0], m.rec_top_y = c[1], m.rec_bottom_x = c[2], m.rec_bottom_y = c[3];
    m.tracking_status = p.b[28];
    m.tracking_mode = p.b[29];
    m.camera_device_id = p.b[31];
    return m;
  }
  if (id == 276) {
    TrackingGeo m;
    m.lat = p.i32(0) / 1e7;
    m.lon = p.i32(4) / 1e7;
    m.alt = known(p.f32(8), m.alt_known);
    m.dist = known(p.f32(36), m.dist_known);
    m.tracking_status = p.b[48];
    m.camera_device_id = p.b[49];
    return m;
  }
  ThermalRange m;
  m.max = p.f32(4);
  const float xx = p.f32(8), xy = p.f32(12), nx = p.f32(20), ny = p.f32(24);
  m.min = p.f32(16);
  m.max_point_known = std::isfinite(xx) && std::isfinite(xy);
  if (m.max_point_known) m.max_point_x = xx, m.max_point_y = xy;
  m.min_point_known = std::isfinite(nx) && std::isfinite(ny);
  if (m.min_point_known) m.min_point_x = nx, m.min_point_y = ny;
  if (!std::isfinite(m.max)) m.max = 0;
  if (!std::isfinite(m.min)) m.min = 0;
  m.stream_id = p.b[28];
  m.camera_device_id = p.b[29];
  return m;
}

}  // namespace tesmir_mavlink::camera_tracking
