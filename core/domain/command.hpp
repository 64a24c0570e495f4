#pragma once
// The vehicle command record: what an operator asks a vehicle to do. Only the
// kinds controller bindings need so far are here: setting a flight mode,
// returning to launch and driving a camera.

#include <cstdint>
#include <optional>
#include <string>
#include <variant>

#include "core/domain/camera.hpp"
#include "core/encoding/json.hpp"

namespace tesmir_core::domain::command {

namespace json = tesmir_core::encoding::json;

// Puts the vehicle in a flight mode by name, as its autopilot family names it.
struct SetMode {
  std::string mode;
  bool operator==(const SetMode&) const = default;
};
constexpr auto json_describe(const SetMode*) {
  return json::record<SetMode>("SetMode", json::member("mode", &SetMode::mode));
}

// Returns to launch.
struct Rtl {
  bool operator==(const Rtl&) const = default;
};
constexpr auto json_describe(const Rtl*) { return json::record<Rtl>("Rtl"); }

// Has one of the vehicle's cameras act; with neither id, the first camera.
struct Camera {
  std::optional<std::uint8_t> componentId;
  std::optional<std::uint8_t> deviceId;
  camera::CameraAction action;
  bool operator==(const Camera&) const = default;
};
constexpr auto json_describe(const Camera*) {
  using json::member;
  return json::record<Camera>("Camera", member("componentId", &Camera::componentId),
                              member("deviceId", &Camera::deviceId), member("action", &Camera::action));
}

struct Command : std::variant<SetMode, Rtl, Camera> {
  using Variant = std::variant<SetMode, Rtl, Camera>;
  using Variant::Variant;
  bool operator==(const Command&) const = default;

  // The short line buttons, receipts and notices show.
  std::string label() const;
};
constexpr auto json_describe(const Command*) {
  return json::tagged<Command>("Command", "type", {"set-mode", "rtl", "camera"});
}

}  // namespace tesmir_core::domain::command
