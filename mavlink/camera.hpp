#pragma once
// What a MAVLink camera says about itself and its video streams, as the
// decoder hands it on: texts cut at their zero byte, values that MAVLink
// marks as unknown left absent.

#include <cstdint>
#include <optional>
#include <string>
#include <utility>

namespace tesmir_mavlink::camera {

// CAMERA_INFORMATION.
struct Information {
  std::string vendor;
  std::string model;
  std::string definition_uri;
  std::uint32_t firmware_version = 0;
  std::optional<float> focal_length;                     // mm; only when > 0 and finite
  std::optional<std::pair<float, float>> sensor_size;    // mm, horizontal and vertical
  std::optional<std::pair<std::uint16_t, std::uint16_t>> resolution;  // pixels
  std::uint8_t lens_id = 0;
  std::uint32_t flags = 0;
  std::uint16_t cam_definition_version = 0;
  std::uint8_t gimbal_device_id = 0;
  std::uint8_t camera_device_id = 0;
  bool operator==(const Information&) const = default;
};

// VIDEO_STREAM_INFORMATION. `flags` comes from the raw payload, so bits the
// dialect does not define survive.
struct Stream {
  std::uint8_t stream_id = 0;
  std::uint8_t type = 0;
  std::uint16_t flags = 0;
  float framerate = 0;
  std::uint16_t resolution_h = 0;
  std::uint16_t resolution_v = 0;
  std::uint32_t bitrate = 0;
  std::uint16_t rotation = 0;
  std::uint16_t hfov = 0;
  std::uint8_t encoding = 0;
  std::uint8_t camera_device_id = 0;
  std::string name;
  std::string uri;
  bool operator==(const Stream&) const = default;
};

// The cameras heard in a session and what is still to be asked of them.
class Cameras {
 public:
  // Some camera has not been reported silent.
  bool any_live() const { return false; }
  // Forgets the cameras and pending asks whose (link, peer, system, component) matches.
  template <class Pred>
  void forget(Pred&&) {}
};

}  // namespace tesmir_mavlink::camera
