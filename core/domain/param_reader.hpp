#pragma once

#include <cmath>
#include <cstdint>
#include <functional>
#include <optional>
#include <string_view>

namespace tesmir_core::domain {

// Answers a parameter name with the vehicle's current value, absent when the
// vehicle has not reported that parameter. The engine supplies one over its
// parameter store; tests supply a map.
using ParamReader = std::function<std::optional<double>(std::string_view name)>;

// A parameter value used as a whole number: rounded to the nearest integer,
// halves away from zero. Absent for NaN, infinities and values too large for
// a signed 64-bit integer, so that callers never convert out of range.
inline std::optional<std::int64_t> rounded_whole(double value) {
  if (!std::isfinite(value)) return std::nullopt;
  const double r = std::round(value);
  // 2^63 is exactly representable; anything at or beyond it does not fit.
  if (r >= 9223372036854775808.0 || r < -9223372036854775808.0) return std::nullopt;
  return static_cast<std::int64_t>(r);
}

inline std::optional<std::int64_t> rounded_whole(std::optional<double> value) {
  if (!value) return std::nullopt;
  return rounded_whole(*value);
}

}  // namespace tesmir_core::domain
