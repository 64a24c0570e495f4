#pragma once

// Where a vehicle's motors sit, the order in which the motor test drives them
// and which way each propeller turns, for the motor test and setup screens.
// One fixed table and pure functions.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/encoding/json.hpp"

namespace tesmir_core::domain::frames {

// Which way a propeller turns, seen from above.
enum class Spin : std::uint8_t { Clockwise, CounterClockwise };

constexpr auto json_describe(const Spin*) {
  using W = encoding::json::Word<Spin>;
  return encoding::json::enumeration<Spin>(
      "Spin", {W{Spin::Clockwise, "clockwise"}, W{Spin::CounterClockwise, "counter-clockwise"}});
}

// One motor or output the motor test drives, and where it is drawn.
struct MotorPlace {
  std::uint8_t order = 0;     // place in the test's order, from 1
  std::string label;          // "A", "B", ... or a rover output's name
  std::uint8_t motor = 0;     // output function Motor N it is wired to; a rover's test instance
  double right = 0;           // nose up: right of the middle (negative: left); the farthest motor is about 1
  double forward = 0;         // ahead of the middle (negative: behind)
  std::optional<Spin> spin;   // absent for rover outputs and motors without yaw torque
  std::uint8_t stack = 0;     // motors before it in test order that share its place
  bool operator==(const MotorPlace&) const = default;
};

constexpr auto json_describe(const MotorPlace*) {
  using encoding::json::member;
  return encoding::json::record<MotorPlace>(
      "MotorPlace", member("order", &MotorPlace::order), member("label", &MotorPlace::label),
      member("motor", &MotorPlace::motor), member("right", &MotorPlace::right),
      member("forward", &MotorPlace::forward), member("spin", &MotorPlace::spin), member("stack", &MotorPlace::stack));
}

struct MotorLayout {
  std::string frame;               // "Quad X", "Rover", or "Frame class 7, type 1" when unknown
  std::vector<MotorPlace> motors;  // in test order; empty for an unknown frame
  bool operator==(const MotorLayout&) const = default;
};

constexpr auto json_describe(const MotorLayout*) {
  using encoding::json::member;
  return encoding::json::record<MotorLayout>("MotorLayout", member("frame", &MotorLayout::frame),
                                             member("motors", &MotorLayout::motors));
}

// The layout of a multicopter (or a VTOL aircraft's lifting motors) from its
// frame class and frame type parameters.
MotorLayout multicopter(std::uint8_t frame_class, std::uint8_t frame_type);

// A rover's throttle and steering outputs, or its left and right outputs when
// it steers by skid steering.
MotorLayout rover(bool skid_steering);

// The name of a motor in the test: "A" to "Z" for 1 to 26, otherwise the
// number in decimal.
std::string letter(std::uint8_t number);

}  // namespace tesmir_core::domain::frames
