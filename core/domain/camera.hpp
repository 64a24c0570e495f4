#pragma once
// Camera actions an operator asks of a vehicle's camera. Only the step
// actions are here so far: the ones a controller button may repeat.

#include <cstdint>
#include <string>
#include <variant>

#include "core/encoding/json.hpp"

namespace tesmir_core::domain::camera {

namespace json = tesmir_core::encoding::json;

// Zooms by steps: in when positive, out when negative.
struct ZoomStep {
  std::int8_t steps = 0;
  bool operator==(const ZoomStep&) const = default;
};
constexpr auto json_describe(const ZoomStep*) {
  return json::record<ZoomStep>("ZoomStep", json::member("steps", &ZoomStep::steps));
}

// Focuses by steps: farther when positive, nearer when negative.
struct FocusStep {
  std::int8_t steps = 0;
  bool operator==(const FocusStep&) const = default;
};
constexpr auto json_describe(const FocusStep*) {
  return json::record<FocusStep>("FocusStep", json::member("steps", &FocusStep::steps));
}

struct CameraAction : std::variant<ZoomStep, FocusStep> {
  using Variant = std::variant<ZoomStep, FocusStep>;
  using Variant::Variant;
  bool operator==(const CameraAction&) const = default;

  // The short line buttons and receipts show.
  std::string label() const;
};
constexpr auto json_describe(const CameraAction*) {
  return json::tagged<CameraAction>("CameraAction", "type", {"zoom-step", "focus-step"});
}

}  // namespace tesmir_core::domain::camera
