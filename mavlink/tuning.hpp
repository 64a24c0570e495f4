#pragma once
// Controller-tuning samples per vehicle: for each rotation axis, the rate the
// controller wanted and the rate the vehicle did, in degrees per second, with
// the controller's terms when the vehicle reports them. PID_TUNING is the
// preferred source; an axis without it falls back to ATTITUDE_TARGET's
// commanded body rate paired with ATTITUDE's measured one.

#include <array>
#include <cstdint>
#include <deque>
#include <optional>

#include "mavlink/decode.hpp"

namespace tesmir_mavlink::tuning {

enum Axis : std::uint8_t { ROLL = 0, PITCH = 1, YAW = 2 };
enum Source : std::uint8_t { PID_TUNING = 0, ATTITUDE_TARGET = 1 };

struct Terms {
  double P = 0;
  double I = 0;
  double D = 0;
  double FF = 0;
  bool operator==(const Terms&) const = default;
};

struct Sample {
  std::optional<Terms> terms;  // PID_TUNING samples only
  std::uint64_t time = 0;      // receive time, µs
  double desired = 0;          // degrees per second
  double achieved = 0;         // degrees per second
  std::uint8_t source = PID_TUNING;
  std::uint8_t axis = ROLL;
  bool operator==(const Sample&) const = default;
};

// The last ATTITUDE_TARGET: per axis whether its body rate is commanded, and
// the rate in rad/s.
struct Target {
  std::uint64_t time = 0;
  std::array<bool, 3> usable{};
  std::array<float, 3> rate{};
  bool operator==(const Target&) const = default;
};

struct Feed {
  static constexpr std::size_t CAPACITY = 600;

  std::array<std::optional<std::uint64_t>, 3> last_pid_tuning;
  std::optional<std::uint64_t> last_attitude;
  std::array<float, 3> measured{};  // rollspeed, pitchspeed, yawspeed of the last ATTITUDE, rad/s
  std::deque<Sample> samples;       // oldest first, the latest CAPACITY
  std::optional<Target> target;
  // Whether the axis's PID_TUNING reports degrees per second rather than rad/s.
  std::array<bool, 3> in_degrees{};
  bool operator==(const Feed&) const = default;

  // Reads PID_TUNING, ATTITUDE_TARGET and ATTITUDE received at `now_us`;
  // every other message leaves the feed as it is.
  void take(const decode::Message& message, std::uint64_t now_us);

 private:
  void add(Sample sample);
};

}  // namespace tesmir_mavlink::tuning
