#include "core/domain/tuning_response.hpp"

#include <algorithm>
#include <cmath>
#include <compare>
#include <complex>
#include <numbers>

namespace tesmir_core::domain::tuning_response {

namespace {

constexpr std::uint64_t kWindowUs = 10'000'000;
constexpr std::uint64_t kShortestUs = 2'000'000;
constexpr std::size_t kFewest = 25;
constexpr std::uint64_t kMinStepUs = 5'000;
constexpr std::uint64_t kMaxStepUs = 200'000;

}  // namespace

std::vector<Point> resample(std::span<const Sample> window, std::uint64_t step_us) {
  std::vector<Point> out;
  if (window.empty() || step_us == 0) return out;
  const std::uint64_t first = window.front().timeUs;
  const std::uint64_t last = window.back().timeUs;
  std::size_t after = 1;
  for (std::uint64_t u = first; u <= last; u += step_us) {
    while (after < window.size() && window[after].timeUs < u) ++after;
    const std::size_t a = std::min(after, window.size() - 1);
    const std::size_t b = a == 0 ? 0 : a - 1;
    const Sample& s0 = window[b];
    const Sample& s1 = window[a];
    double frac = 1;
    if (s1.timeUs != s0.timeUs)
      frac = std::min(1.0, (static_cast<double>(u) - static_cast<double>(s0.timeUs)) /
                               (static_cast<double>(s1.timeUs) - static_cast<double>(s0.timeUs)));
    out.push_back({static_cast<double>(u - first) / 1e6, s0.desired + (s1.desired - s0.desired) * frac,
                   s0.achieved + (s1.achieved - s0.achieved) * frac});
  }
  return out;
}

std::vector<Ring> ring(std::span<const Point> points, double step_s) {
  std::vector<Ring> out;
  const std::size_t n = points.size();
  if (n < 2) return out;
  std::vector<double> w(n);
  double total = 0;
  double mean_desired = 0;
  double mean_error = 0;
  for (std::size_t i = 0; i < n; ++i) {
    w[i] = 0.5 - 0.5 * std::cos(2 * std::numbers::pi * static_cast<double>(i) / static_cast<double>(n - 1));
    total += w[i];
    mean_desired += points[i].desired;
    mean_error += points[i].achieved - points[i].desired;
  }
  mean_desired /= static_cast<double>(n);
  mean_error /= static_cast<double>(n);
  const double top = 0.5 / step_s - 0.1;
  for (std::uint32_t k = 0; k <= 65535; ++k) {
    const double f = 2 + 0.1 * k;
    if (f > top) break;
    std::complex<double> err{};
    std::complex<double> des{};
    for (std::size_t i = 0; i < n; ++i) {
      const std::complex<double> turn = std::polar(1.0, -2 * std::numbers::pi * f * points[i].t);
      err += w[i] * (points[i].achieved - points[i].desired - mean_error) * turn;
      des += w[i] * (points[i].desired - mean_desired) * turn;
    }
    out.push_back({f, 2 * std::abs(err) / total, 2 * std::abs(des) / total});
  }
  return out;
}

Summary summarize(std::span<const Sample> samples) {
  Summary out;
  if (samples.empty()) return out;
  const std::uint64_t end = samples.back().timeUs;
  const std::uint64_t from = end >= kWindowUs ? end - kWindowUs : 0;
  const auto start = std::partition_point(samples.begin(), samples.end(),
                                          [&](const Sample& s) { return s.timeUs < from; });
  const std::span<const Sample> window(start, samples.end());

  const Sample* largest = nullptr;
  for (const auto& s : window) {
    if (std::isnan(s.desired)) continue;
    if (!largest || std::fabs(s.desired) >= std::fabs(largest->desired)) largest = &s;
  }
  out.askedDegps = largest ? std::fabs(largest->desired) : 0;

  if (window.size() < kFewest || end - window.front().timeUs < kShortestUs) return out;

  std::vector<std::uint64_t> intervals;
  for (std::size_t i = 1; i < window.size(); ++i)
    if (window[i].timeUs > window[i - 1].timeUs) intervals.push_back(window[i].timeUs - window[i - 1].timeUs);
  if (intervals.empty()) return out;
  std::sort(intervals.begin(), intervals.end());
  const std::uint64_t step = std::clamp(intervals[intervals.size() / 2], kMinStepUs, kMaxStepUs);

  const auto points = resample(window, step);
  const auto rings = ring(points, static_cast<double>(step) / 1e6);

  bool oscillating = false;
  if (!rings.empty()) {
    std::vector<double> errors;
    for (const auto& r : rings) errors.push_back(r.error);
    std::sort(errors.begin(), errors.end(), [](double a, double b) {
      return std::strong_order(a, b) < 0;
    });
    const double median = errors[errors.size() / 2];
    const Ring* peak = nullptr;
    for (const auto& r : rings)
      if (r.error >= 2 * r.desired && (!peak || r.error >= peak->error)) peak = &r;
    if (peak && peak->error >= 4 * median && peak->error >= 3.0) {
      oscillating = true;
      out.oscillationHz = peak->hz;
      out.oscillationDegps = peak->error;
    }
  }

  if (out.askedDegps < 10) {
    out.verdict = oscillating ? Verdict::Oscillating : Verdict::Still;
    return out;
  }

  double error_sq = 0;
  double desired_sq = 0;
  for (const auto& p : points) {
    error_sq += (p.achieved - p.desired) * (p.achieved - p.desired);
    desired_sq += p.desired * p.desired;
  }
  const double n = static_cast<double>(points.size());
  const double tracking =
      100 * std::sqrt(error_sq / n) / std::max(std::sqrt(desired_sq / n), 2.220446049250313e-16);
  out.trackingErrorPct = tracking;

  const double sign = largest->desired < 0 ? -1 : 1;
  double top_achieved = -INFINITY;
  double top_desired = -INFINITY;
  for (const auto& s : window) {
    if (!std::isnan(s.achieved)) top_achieved = std::max(top_achieved, sign * s.achieved);
    if (!std::isnan(s.desired)) top_desired = std::max(top_desired, sign * s.desired);
  }
  double overshoot = (top_achieved - top_desired) * 100 / out.askedDegps;
  if (!(overshoot >= 0)) overshoot = 0;
  out.overshootPct = overshoot;

  if (oscillating)
    out.verdict = Verdict::Oscillating;
  else if (overshoot >= 20)
    out.verdict = Verdict::Overshooting;
  else if (tracking < 60)
    out.verdict = Verdict::Following;
  else
    out.verdict = Verdict::Slow;
  return out;
}

}  // namespace tesmir_core::domain::tuning_response
