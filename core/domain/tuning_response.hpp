#pragma once
// A verdict per axis on how well the achieved rotation rate follows the rate
// the controller asked for, from the last seconds of samples.

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "core/encoding/json.hpp"

namespace tesmir_core::domain::tuning_response {

namespace json = tesmir_core::encoding::json;

struct Sample {
  std::uint64_t timeUs = 0;
  double desired = 0;   // degrees per second
  double achieved = 0;  // degrees per second
  bool operator==(const Sample&) const = default;
};

enum class Verdict : std::uint8_t {
  Gathering,  // not enough data yet
  Still,      // the pilot asks for almost nothing
  Following,
  Slow,
  Overshooting,
  Oscillating,
};

constexpr auto json_describe(const Verdict*) {
  using V = Verdict;
  using W = json::Word<V>;
  return json::enumeration<V>("Verdict", {W{V::Gathering, "gathering"}, W{V::Still, "still"},
                                          W{V::Following, "following"}, W{V::Slow, "slow"},
                                          W{V::Overshooting, "overshooting"}, W{V::Oscillating, "oscillating"}});
}

struct Summary {
  // RMS of (achieved - desired) in percent of the RMS of desired.
  std::optional<double> trackingErrorPct;
  // How far the achieved peak goes past the desired one, in percent of the asked rate.
  std::optional<double> overshootPct;
  std::optional<double> oscillationHz;
  std::optional<double> oscillationDegps;
  double askedDegps = 0;  // the largest absolute desired rate in the window
  Verdict verdict = Verdict::Gathering;
  bool operator==(const Summary&) const = default;
};

constexpr auto json_describe(const Summary*) {
  using json::member;
  using S = Summary;
  return json::record<S>("Summary", member("trackingErrorPct", &S::trackingErrorPct),
                         member("overshootPct", &S::overshootPct), member("oscillationHz", &S::oscillationHz),
                         member("oscillationDegps", &S::oscillationDegps), member("askedDegps", &S::askedDegps),
                         member("verdict", &S::verdict));
}

// One evenly spaced point: seconds from the window's start.
struct Point {
  double t = 0;
  double desired = 0;
  double achieved = 0;
};

// The window's samples at even steps of `step_us` from its first time on.
std::vector<Point> resample(std::span<const Sample> window, std::uint64_t step_us);

// One frequency of the tracking error's spectrum.
struct Ring {
  double hz = 0;
  double error = 0;    // amplitude of the tracking error, degrees per second
  double desired = 0;  // amplitude of the asked rate
};

// The Hann-windowed spectrum of the points from 2 Hz in steps of 0.1 Hz up to
// 0.1 Hz below the Nyquist frequency of the step.
std::vector<Ring> ring(std::span<const Point> points, double step_s);

// The summary of samples in time order; too few gives gathering.
Summary summarize(std::span<const Sample> samples);

}  // namespace tesmir_core::domain::tuning_response
