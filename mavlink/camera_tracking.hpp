#pragma once
// Camera tracking and thermal range reports, read from their raw payload
// (at most 50 bytes, zero-filled). A real that is not finite is not known:
// its mark is clear and its value reads 0.

#include <cstdint>
#include <optional>
#include <span>
#include <variant>

namespace tesmir_mavlink::camera_tracking {

// CAMERA_TRACKING_IMAGE_STATUS.
struct TrackingImage {
  bool point_known = false;  // point_x and point_y finite
  float point_x = 0;
  float point_y = 0;
  bool radius_known = false;
  float radius = 0;
  bool rectangle_known = false;  // all four corners finite
  float rec_top_x = 0;
  float rec_top_y = 0;
  float rec_bottom_x = 0;
  float rec_bottom_y = 0;
  std::uint8_t tracking_status = 0;
  std::uint8_t tracking_mode = 0;
  std::uint8_t camera_device_id = 0;
  bool operator==(const TrackingImage&) const = default;
};

// CAMERA_TRACKING_GEO_STATUS.
struct TrackingGeo {
  bool alt_known = false;
  float alt = 0;
  bool dist_known = false;
  float dist = 0;
  double lat = 0;  // degrees
  double lon = 0;  // degrees
  std::uint8_t tracking_status = 0;
  std::uint8_t camera_device_id = 0;
  bool operator==(const TrackingGeo&) const = default;
};

// CAMERA_THERMAL_RANGE.
struct ThermalRange {
  bool min_point_known = false;  // coldest point: both coordinates finite
  bool max_point_known = false;  // hottest point
  float min_point_x = 0;
  float min_point_y = 0;
  float max_point_x = 0;
  float max_point_y = 0;
  float min = 0;
  float max = 0;
  std::uint8_t stream_id = 0;
  std::uint8_t camera_device_id = 0;
  bool operator==(const ThermalRange&) const = default;
};

using Tracking = std::variant<TrackingImage, TrackingGeo, ThermalRange>;

// What the ground station asks of a camera to keep its tracking and thermal
// reports coming: stop a message's stream, stream it at an interval, or send
// it once.
struct Stop {
  std::uint32_t message_id = 0;
  bool operator==(const Stop&) const = default;
};
struct Every {
  std::uint32_t message_id = 0;
  std::uint32_t interval_us = 0;
  bool operator==(const Every&) const = default;
};
struct Once {
  std::uint32_t message_id = 0;
  bool operator==(const Once&) const = default;
};
struct Ask : std::variant<Stop, Every, Once> {
  using Variant = std::variant<Stop, Every, Once>;
  using Variant::Variant;
  bool operator==(const Ask&) const = default;
};

// The report of message 275, 276 or 277; nothing for any other id.
std::optional<Tracking> read(std::uint32_t id, std::span<const std::uint8_t> payload);

}  // namespace tesmir_mavlink::camera_tracking
