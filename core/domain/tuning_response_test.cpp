#include "core/domain/tuning_response.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <numbers>

using namespace tesmir_core::domain::tuning_response;
namespace json = tesmir_core::encoding::json;

namespace {

// Samples every `step_us` from `start_us` over `span_us`, from functions of seconds.
std::vector<Sample> signal(std::uint64_t step_us, std::uint64_t span_us, const std::function<double(double)>& desired,
                           const std::function<double(double)>& achieved, std::uint64_t start_us = 1'000'000'000) {
  std::vector<Sample> out;
  for (std::uint64_t t = 0; t <= span_us; t += step_us) {
    const double s = static_cast<double>(t) / 1e6;
    out.push_back({start_us + t, desired(s), achieved(s)});
  }
  return out;
}

double sine(double amplitude, double hz, double t) { return amplitude * std::sin(2 * std::numbers::pi * hz * t); }

TEST(Summarize, NotEnoughData) {
  EXPECT_EQ(summarize({}), Summary{});

  std::vector<Sample> few;
  for (int i = 0; i < 24; ++i) few.push_back({static_cast<std::uint64_t>(i) * 217'391, -40.0 + i, 0});
  auto got = summarize(few);
  EXPECT_EQ(got.verdict, Verdict::Gathering);
  EXPECT_EQ(got.askedDegps, 40);
  EXPECT_FALSE(got.trackingErrorPct || got.overshootPct || got.oscillationHz);

  const auto short_window = signal(79'166, 1'900'000, [](double) { return 12.0; }, [](double) { return 0.0; });
  ASSERT_EQ(short_window.size(), 25u);
  got = summarize(short_window);
  EXPECT_EQ(got.verdict, Verdict::Gathering);
  EXPECT_EQ(got.askedDegps, 12);

  std::vector<Sample> same_time(40, Sample{5'000'000, 30, 30});
  EXPECT_EQ(summarize(same_time).verdict, Verdict::Gathering);

  // Only the last 10 s count: older samples are left out of asked.
  auto old_and_new = signal(10'000, 3'000'000, [](double) { return 500.0; }, [](double) { return 500.0; }, 0);
  auto recent = signal(10'000, 1'000'000, [](double) { return 20.0; }, [](double) { return 20.0; }, 20'000'000);
  old_and_new.insert(old_and_new.end(), recent.begin(), recent.end());
  got = summarize(old_and_new);
  EXPECT_EQ(got.askedDegps, 20);
  EXPECT_EQ(got.verdict, Verdict::Gathering);  // one second in the window
}

TEST(Summarize, Verdicts) {
  auto step = [](double t) { return std::fmod(t, 1.0) < 0.5 ? 100.0 : -60.0; };
  const struct {
    const char* label;
    std::function<double(double)> desired;
    std::function<double(double)> achieved;
    Verdict verdict;
  } cases[] = {
      {"follows exactly", step, step, Verdict::Following},
      {"lags far behind", [](double t) { return sine(100, 1, t); }, [](double) { return 0.0; }, Verdict::Slow},
      {"overshoots", [](double t) { return sine(100, 1, t); }, [](double t) { return sine(130, 1, t); },
       Verdict::Overshooting},
      {"commanded ringing is followed", [](double t) { return sine(50, 20, t); },
       [](double t) { return sine(55, 20, t); }, Verdict::Following},
      {"rings while flying", [](double t) { return sine(100, 1, t); },
       [](double t) { return sine(100, 1, t) + sine(20, 15, t); }, Verdict::Oscillating},
      {"still", [](double) { return 5.0; }, [](double) { return 5.0; }, Verdict::Still},
      {"rings while still", [](double) { return 0.0; }, [](double t) { return sine(10, 20, t); },
       Verdict::Oscillating},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    const auto got = summarize(signal(5'000, 5'000'000, c.desired, c.achieved));
    EXPECT_EQ(got.verdict, c.verdict) << json::to_string(got);
  }

  auto exact = summarize(signal(5'000, 5'000'000, step, step));
  EXPECT_EQ(exact.trackingErrorPct, 0.0);
  EXPECT_EQ(exact.overshootPct, 0.0);
  EXPECT_EQ(exact.askedDegps, 100);
  EXPECT_FALSE(exact.oscillationHz);

  auto over = summarize(signal(5'000, 5'000'000, [](double t) { return sine(100, 1, t); },
                               [](double t) { return sine(130, 1, t); }));
  EXPECT_NEAR(*over.overshootPct, 30, 0.01);
  EXPECT_NEAR(*over.trackingErrorPct, 30, 0.5);

  auto ringing = summarize(signal(5'000, 5'000'000, [](double) { return 0.0; },
                                  [](double t) { return sine(10, 20, t); }));
  EXPECT_NEAR(*ringing.oscillationHz, 20, 1e-9);
  EXPECT_NEAR(*ringing.oscillationDegps, 10, 0.2);
  EXPECT_FALSE(ringing.trackingErrorPct || ringing.overshootPct);
  EXPECT_EQ(ringing.askedDegps, 0);

  // A desired rate of zero everywhere does not divide by zero.
  auto zero = summarize(signal(5'000, 5'000'000, [](double) { return 0.0; }, [](double) { return 0.0; }));
  EXPECT_EQ(zero.verdict, Verdict::Still);

  // The largest desired rate is negative: overshoot is measured downwards.
  auto negative = summarize(signal(5'000, 5'000'000, [](double t) { return -std::fabs(sine(100, 1, t)); },
                                   [](double t) { return -1.25 * std::fabs(sine(100, 1, t)); }));
  EXPECT_EQ(negative.verdict, Verdict::Overshooting);
  EXPECT_NEAR(*negative.overshootPct, 25, 0.01);
}

TEST(Summarize, SampleStepIsClamped) {
  // 1 ms samples are resampled every 5 ms: a 150 Hz ringing lies above the
  // highest frequency looked at (99.9 Hz) and folds to 50 Hz.
  auto fast = summarize(signal(1'000, 3'000'000, [](double) { return 0.0; },
                               [](double t) { return sine(10, 150, t); }));
  ASSERT_TRUE(fast.oscillationHz);
  EXPECT_NEAR(*fast.oscillationHz, 50, 1e-9);
  // 500 ms between samples is treated as 200 ms: only 2.0 to 2.4 Hz are looked at.
  std::vector<Sample> slow;
  for (int i = 0; i < 40; ++i) slow.push_back({static_cast<std::uint64_t>(i / 2) * 500'000, 20, 20});
  auto got = summarize(slow);
  EXPECT_EQ(got.verdict, Verdict::Following);
}

TEST(Resample, InterpolatesAtEvenSteps) {
  const std::vector<Sample> samples = {{1'000, 0, 0}, {11'000, 10, 20}, {31'000, 30, 0}};
  const auto points = resample(samples, 5'000);
  ASSERT_EQ(points.size(), 7u);
  const double desired[] = {0, 5, 10, 15, 20, 25, 30};
  const double achieved[] = {0, 10, 20, 15, 10, 5, 0};
  for (std::size_t i = 0; i < points.size(); ++i) {
    EXPECT_DOUBLE_EQ(points[i].t, 0.005 * static_cast<double>(i));
    EXPECT_DOUBLE_EQ(points[i].desired, desired[i]);
    EXPECT_DOUBLE_EQ(points[i].achieved, achieved[i]);
  }
}

TEST(Ring, FrequenciesUpToBelowNyquist) {
  std::vector<Point> flat(100, Point{0, 1, 1});
  for (std::size_t i = 0; i < flat.size(); ++i) flat[i].t = 0.2 * static_cast<double>(i);
  const auto slow = ring(flat, 0.2);
  ASSERT_EQ(slow.size(), 5u);  // 2.0 to 2.4 Hz
  EXPECT_EQ(slow.front().hz, 2.0);
  for (const auto& r : slow) EXPECT_EQ(r.error, 0);
  const auto fast = ring(flat, 0.005);
  EXPECT_NEAR(fast.back().hz, 99.9, 1e-9);
  EXPECT_EQ(fast.size(), 980u);
}

TEST(SummaryJson, WireKeys) {
  Summary s;
  s.askedDegps = 12.5;
  s.verdict = Verdict::Overshooting;
  s.overshootPct = 21;
  EXPECT_EQ(json::to_string(s), R"({"overshootPct":21.0,"askedDegps":12.5,"verdict":"overshooting"})");
}

}  // namespace
