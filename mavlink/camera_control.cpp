#include "mavlink/camera_control.hpp"

#include <limits>
#include <type_traits>
#include <variant>

namespace tesmir_mavlink::camera_control {

namespace cam = tesmir_core::domain::camera;

namespace {

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

constexpr std::uint16_t SET_CAMERA_MODE = 530;
constexpr std::uint16_t SET_CAMERA_ZOOM = 531;
constexpr std::uint16_t SET_CAMERA_FOCUS = 532;
constexpr std::uint16_t STORAGE_FORMAT = 526;
constexpr std::uint16_t RESET_CAMERA_SETTINGS = 529;
constexpr std::uint16_t SET_CAMERA_SOURCE = 534;
constexpr std::uint16_t IMAGE_START_CAPTURE = 2000;
constexpr std::uint16_t IMAGE_STOP_CAPTURE = 2001;
constexpr std::uint16_t VIDEO_START_CAPTURE = 2500;
constexpr std::uint16_t VIDEO_STOP_CAPTURE = 2501;
constexpr std::uint16_t CAMERA_TRACK_POINT = 2004;
constexpr std::uint16_t CAMERA_TRACK_RECTANGLE = 2005;
constexpr std::uint16_t CAMERA_STOP_TRACKING = 2010;

// ZOOM_TYPE and FOCUS_TYPE values.
constexpr float TYPE_STEP = 0;
constexpr float TYPE_CONTINUOUS = 1;
constexpr float TYPE_RANGE = 2;
constexpr float FOCUS_TYPE_AUTO = 4;

float mode_number(cam::CameraMode m) {
  switch (m) {
    case cam::CameraMode::Photo: return 0;
    case cam::CameraMode::Video: return 1;
    case cam::CameraMode::Survey: return 2;
  }
  return 0;
}

}  // namespace

std::optional<CameraCommand> encode(const cam::CameraAction& action, std::uint8_t target, std::uint32_t sequence) {
  const float d = target;
  return std::visit(
      [&](const auto& a) -> std::optional<CameraCommand> {
        using A = std::decay_t<decltype(a)>;
        using P = std::array<float, 7>;
        if constexpr (std::is_same_v<A, cam::SetMode>) {
          return CameraCommand{SET_CAMERA_MODE, P{d, mode_number(a.mode), kNaN, kNaN, kNaN, kNaN, kNaN}};
        } else if constexpr (std::is_same_v<A, cam::TakePhoto>) {
          return CameraCommand{IMAGE_START_CAPTURE, P{d, 0, 1, static_cast<float>(sequence), 0, 0, 0}};
        } else if constexpr (std::is_same_v<A, cam::StartInterval>) {
          return CameraCommand{IMAGE_START_CAPTURE,
                               P{d, a.intervalS, a.count ? static_cast<float>(*a.count) : 0.0f, 0, 0, 0, 0}};
        } else if constexpr (std::is_same_v<A, cam::StopInterval>) {
          return CameraCommand{IMAGE_STOP_CAPTURE, P{d, 0, 0, 0, 0, 0, 0}};
        } else if constexpr (std::is_same_v<A, cam::StartRecording>) {
          // Stream 0 (all), capture status at 1 Hz while recording.
          return CameraCommand{VIDEO_START_CAPTURE, P{0, 1, d, 0, 0, 0, 0}};
        } else if constexpr (std::is_same_v<A, cam::StopRecording>) {
          return CameraCommand{VIDEO_STOP_CAPTURE, P{0, d, 0, 0, 0, 0, 0}};
        } else if constexpr (std::is_same_v<A, cam::ZoomStep>) {
          return CameraCommand{SET_CAMERA_ZOOM, P{TYPE_STEP, static_cast<float>(a.steps), d, 0, 0, 0, 0}};
        } else if constexpr (std::is_same_v<A, cam::ZoomTo>) {
          return CameraCommand{SET_CAMERA_ZOOM, P{TYPE_RANGE, a.percent, d, 0, 0, 0, 0}};
        } else if constexpr (std::is_same_v<A, cam::ZoomRate>) {
          return CameraCommand{SET_CAMERA_ZOOM, P{TYPE_CONTINUOUS, a.rate, d, 0, 0, 0, 0}};
        } else if constexpr (std::is_same_v<A, cam::FocusStep>) {
          return CameraCommand{SET_CAMERA_FOCUS, P{TYPE_STEP, static_cast<float>(a.steps), d, 0, 0, 0, 0}};
        } else if constexpr (std::is_same_v<A, cam::FocusTo>) {
          return CameraCommand{SET_CAMERA_FOCUS, P{TYPE_RANGE, a.percent, d, 0, 0, 0, 0}};
        } else if constexpr (std::is_same_v<A, cam::FocusRate>) {
          return CameraCommand{SET_CAMERA_FOCUS, P{TYPE_CONTINUOUS, a.rate, d, 0, 0, 0, 0}};
        } else if constexpr (std::is_same_v<A, cam::FocusAuto>) {
          return CameraCommand{SET_CAMERA_FOCUS, P{FOCUS_TYPE_AUTO, 0, d, 0, 0, 0, 0}};
        } else if constexpr (std::is_same_v<A, cam::Format>) {
          // STORAGE_FORMAT names a card, not a camera: format it and reset the image list.
          return CameraCommand{STORAGE_FORMAT, P{static_cast<float>(a.storageId.value_or(1)), 1, 1, 0, 0, 0, 0}};
        } else if constexpr (std::is_same_v<A, cam::Reset>) {
          return CameraCommand{RESET_CAMERA_SETTINGS, P{1, d, 0, 0, 0, 0, 0}};
        } else if constexpr (std::is_same_v<A, cam::SetSource>) {
          const float source = a.source == cam::CameraSource::Thermal ? 2.0f : 1.0f;  // infrared : RGB
          return CameraCommand{SET_CAMERA_SOURCE, P{d, source, 0, 0, 0, 0, 0}};
        } else if constexpr (std::is_same_v<A, cam::TrackPoint>) {
          return CameraCommand{CAMERA_TRACK_POINT, P{a.x, a.y, 0, d, 0, 0, 0}};
        } else if constexpr (std::is_same_v<A, cam::TrackRectangle>) {
          return CameraCommand{CAMERA_TRACK_RECTANGLE, P{a.left, a.top, a.right, a.bottom, d, 0, 0}};
        } else if constexpr (std::is_same_v<A, cam::StopTracking>) {
          return CameraCommand{CAMERA_STOP_TRACKING, P{d, 0, 0, 0, 0, 0, 0}};
        } else {
          static_assert(std::is_same_v<A, cam::SetSetting> || std::is_same_v<A, cam::ToggleRecording> ||
                        std::is_same_v<A, cam::ToggleMode> || std::is_same_v<A, cam::ToggleSource>);
          return std::nullopt;
        }
      },
      static_cast<const cam::CameraActionVariant&>(action));
}

}  // namespace tesmir_mavlink::camera_control
