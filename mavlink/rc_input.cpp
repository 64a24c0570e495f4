#include "mavlink/rc_input.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>

#include "core/domain/controller.hpp"

namespace tesmir_mavlink::rc_input {

namespace {

constexpr std::uint16_t IGNORE = 65535;  // RC override: leave this channel alone

}  // namespace

std::optional<float> RcInput::param(std::string_view name) const {
  const auto it = parameters.find(name);
  if (it == parameters.end()) return std::nullopt;
  return it->second;
}

void RcInput::downloaded(std::span<const std::pair<std::string, float>> params) {
  parameters.clear();
  for (const auto& [name, value] : params)
    if (name.size() >= 2 && name.starts_with("RC")) parameters.insert_or_assign(name, value);
  complete = true;
  changed = true;
}

std::optional<std::size_t> RcInput::channel(std::uint8_t family, std::string_view axis, std::uint8_t fallback) const {
  const bool px4 = family == kind::PX4;
  const std::string name = fmt::format("{}{}", px4 ? "RC_MAP_" : "RCMAP_", axis);
  const float value = param(name).value_or(px4 ? 0.0f : static_cast<float>(fallback));
  if (!(value >= 1 && value <= 16 && value == std::floor(value))) return std::nullopt;
  return static_cast<std::size_t>(value) - 1;
}

std::optional<std::uint16_t> RcInput::pwm(std::size_t index, bool unipolar, double value) const {
  const std::size_t n = index + 1;
  const double min = param(fmt::format("RC{}_MIN", n)).value_or(1000);
  const double max = param(fmt::format("RC{}_MAX", n)).value_or(2000);
  const double trim = param(fmt::format("RC{}_TRIM", n)).value_or(1500);
  if (!std::isfinite(min) || !std::isfinite(max) || !std::isfinite(trim)) return std::nullopt;
  if (!(min >= 800 && min <= 2200 && max >= 800 && max <= 2200 && min < max && trim >= min && trim <= max))
    return std::nullopt;
  const double s = std::isnan(value) ? 0.0 : std::clamp(value, -1.0, 1.0);
  double u;
  if (unipolar)
    u = min + (max - min) * (s + 1) / 2;
  else
    u = s >= 0 ? trim + s * (max - trim) : trim + s * (trim - min);
  return static_cast<std::uint16_t>(std::clamp(std::round(u), 0.0, 65535.0));
}

std::optional<Channels> RcInput::channels(std::uint8_t family, const Sticks& sticks,
                                          std::span<const AuxOutput> aux) const {
  if (!complete) return std::nullopt;
  const bool sub = family == kind::SUBMARINE;
  const bool rover = family == kind::ROVER;
  const auto side = sub ? channel(family, "LATERAL", 6) : channel(family, "ROLL", 1);
  const auto ahead = sub ? channel(family, "FORWARD", 5) : channel(family, "PITCH", 2);
  const auto throttle = channel(family, "THROTTLE", 3);
  const auto yaw = channel(family, "YAW", 4);
  if (!side || !ahead || !throttle || !yaw) return std::nullopt;
  // A rover steers with the roll channel and drives with the throttle only.
  if (rover) {
    if (*side == *throttle) return std::nullopt;
  } else {
    const std::size_t used[] = {*side, *ahead, *throttle, *yaw};
    for (std::size_t i = 0; i < 4; ++i)
      for (std::size_t j = i + 1; j < 4; ++j)
        if (used[i] == used[j]) return std::nullopt;
  }

  const std::uint16_t start = family == kind::PX4 ? 0 : IGNORE;
  Channels out;
  out.fill(start);
  auto set = [&](std::size_t index, bool unipolar, double value) {
    const auto p = pwm(index, unipolar, value);
    if (p) out[index] = *p;
    return p.has_value();
  };

  if (!set(*side, false, sticks.y / 1000.0)) return std::nullopt;
  const double z = std::clamp<int>(sticks.z, 0, 1000) / 500.0 - 1;
  const bool throttle_from_bottom =
      family == kind::COPTER || family == kind::PLANE || family == kind::PX4 || family == kind::NONE;
  if (!set(*throttle, throttle_from_bottom, z)) return std::nullopt;
  if (!rover) {
    // Pushing forward lowers an ArduPilot aircraft's pitch channel.
    const double sign = family == kind::COPTER || family == kind::PLANE ? -1 : 1;
    if (!set(*ahead, false, sign * sticks.x / 1000.0)) return std::nullopt;
    if (!set(*yaw, false, sticks.r / 1000.0)) return std::nullopt;
  }

  for (const AuxOutput& a : aux) {
    if (a.channel < 5 || a.channel > 16) return std::nullopt;
    const std::size_t index = a.channel - 1;
    if (out[index] != start) return std::nullopt;
    if (!set(index, false, a.value / 1000.0)) return std::nullopt;
  }
  return out;
}

std::optional<std::int16_t> RcInput::rover_manual_z(std::int16_t z) const {
  if (!complete) return std::nullopt;
  const auto setup = tesmir_core::domain::controller::RoverThrottle::from_params(
      [this](std::string_view name) { return param(name); });
  if (!setup) return std::nullopt;
  const double min = setup->min, trim = setup->trim, max = setup->max;
  const double g = std::clamp<int>(z, 0, 1000) / 500.0 - 1;
  const double p = g >= 0 ? trim + g * (max - trim) : trim + g * (trim - min);
  // The autopilot maps -1000..1000 linearly onto min..max; the small offset
  // keeps a result that is whole in exact arithmetic from rounding up.
  const double thrust = std::clamp(std::ceil((p - min) * 2000 / (max - min) - 1e-9), -32768.0, 32767.0) - 1000;
  return static_cast<std::int16_t>(std::clamp(thrust, -32768.0, 32767.0));
}

}  // namespace tesmir_mavlink::rc_input
