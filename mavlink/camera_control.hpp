#pragma once
// Operator camera actions as MAVLink camera-protocol commands (COMMAND_LONG).

#include <array>
#include <cstdint>
#include <optional>

#include "core/domain/camera.hpp"

namespace tesmir_mavlink::camera_control {

struct CameraCommand {
  std::uint16_t command = 0;
  std::array<float, 7> params{};
  bool operator==(const CameraCommand&) const = default;
};

// The command for one action aimed at camera `target` (0: every camera of the
// component; 1 to 6: a camera the autopilot speaks for). `sequence` goes with
// a single photo. Nothing for the actions that are no single command: a
// setting (written as an extended parameter) and the three toggles (resolved
// against the camera's state first). Values are passed through unchecked;
// `CameraAction::invalid` checks them before.
std::optional<CameraCommand> encode(const tesmir_core::domain::camera::CameraAction& action, std::uint8_t target,
                                    std::uint32_t sequence);

}  // namespace tesmir_mavlink::camera_control
