#pragma once
// A vehicle's radio-control mapping as its autopilot parameters describe it:
// which RC channel carries which stick axis, and every channel's minimum,
// maximum and trim pulse width. It turns game-controller or keyboard sticks
// into RC override channel values, and a rover's throttle stick into the
// MANUAL_CONTROL thrust that lands the throttle channel where it should.
// Reversal and dead-zone parameters are not used.

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>

namespace tesmir_mavlink::rc_input {

// The vehicle family as the mapping needs it: ArduPilot-style parameter sets
// for every kind but PX4.
namespace kind {
inline constexpr std::uint8_t COPTER = 0;
inline constexpr std::uint8_t PLANE = 1;
inline constexpr std::uint8_t ROVER = 2;
inline constexpr std::uint8_t SUBMARINE = 3;
inline constexpr std::uint8_t BLIMP = 4;
inline constexpr std::uint8_t PX4 = 5;
inline constexpr std::uint8_t NONE = 255;
}  // namespace kind

// Sticks as MANUAL_CONTROL carries them: x forward and y right from -1000 to
// 1000, z throttle from 0 to 1000, r yaw from -1000 to 1000.
struct Sticks {
  std::int16_t x = 0;
  std::int16_t y = 0;
  std::int16_t z = 0;
  std::int16_t r = 0;
  bool operator==(const Sticks&) const = default;
};

// An auxiliary output: RC channel number (1-based) and a value from -1000 to 1000.
struct AuxOutput {
  std::uint8_t channel = 0;
  std::int16_t value = 0;
  bool operator==(const AuxOutput&) const = default;
};

// Pulse widths in µs for RC channels 1 to 18.
using Channels = std::array<std::uint16_t, 18>;

struct RcInput {
  // Only parameters whose names begin with "RC".
  std::map<std::string, float, std::less<>> parameters;
  bool complete = false;  // a whole parameter set has been stored with `downloaded`
  bool changed = false;   // set whenever the parameters change
  bool operator==(const RcInput&) const = default;

  // Takes over a vehicle's complete parameter set, keeping its "RC" parameters.
  void downloaded(std::span<const std::pair<std::string, float>> params);

  // The 0-based channel index that carries an axis ("ROLL", "PITCH",
  // "THROTTLE", "YAW", "LATERAL", "FORWARD"); `fallback` is the ArduPilot
  // default channel number, used when its RCMAP_ parameter is absent.
  std::optional<std::size_t> channel(std::uint8_t family, std::string_view axis, std::uint8_t fallback) const;
  // The pulse width of channel `index` for a stick value from -1 to 1: from
  // minimum to maximum when unipolar, around the trim when not. Nothing when
  // the channel's range is unusable.
  std::optional<std::uint16_t> pwm(std::size_t index, bool unipolar, double value) const;

  // RC override values for the sticks and auxiliary outputs; channels not
  // driven are 65535 (ignored), or 0 for PX4. Nothing before a complete
  // download, for an unusable mapping or for an auxiliary output on a channel
  // outside 5 to 16 or already driven.
  std::optional<Channels> channels(std::uint8_t family, const Sticks& sticks,
                                   std::span<const AuxOutput> aux) const;
  // The MANUAL_CONTROL z that puts a rover's throttle channel where the
  // throttle stick asks: trim at mid-stick.
  std::optional<std::int16_t> rover_manual_z(std::int16_t z) const;

 private:
  std::optional<float> param(std::string_view name) const;
};

}  // namespace tesmir_mavlink::rc_input
