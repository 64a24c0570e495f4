#include "mavlink/link_health.hpp"

#include <gtest/gtest.h>

#include <limits>

#include "mavlink/frame_test_util.hpp"

namespace tesmir_mavlink::link_health {
namespace {

constexpr std::uint64_t s = 1'000'000;  // one second in µs
constexpr std::uint8_t own = 255;

const Key vehicle{"link-a", "10.0.0.2:14550", 1};

std::vector<std::uint8_t> beat(std::uint8_t sequence, std::uint8_t component = 1, std::uint8_t version = 2) {
  testing::PayloadBuilder p(0);
  p.set<std::uint8_t>("type", 2).set<std::uint8_t>("autopilot", 3);
  return testing::frame(p, {.version = version, .sequence = sequence, .system = 1, .component = component});
}

std::vector<std::uint8_t> answer(std::int64_t ts1, std::uint8_t component = 1, std::uint8_t target = own,
                                 std::int64_t tc1 = 123456789) {
  testing::PayloadBuilder p(111);
  p.set<std::int64_t>("tc1", tc1).set<std::int64_t>("ts1", ts1).set<std::uint8_t>("target_system", target);
  return testing::frame(p, {.sequence = 0, .system = 1, .component = component});
}

std::pair<std::uint64_t, std::uint64_t> counts(const Tracker& t, const Key& k = vehicle) {
  std::uint64_t received = 0, lost = 0;
  for (const auto& b : t.records().at(k).buckets) {
    received += b.received;
    lost += b.lost;
  }
  return {received, lost};
}

TEST(LinkHealthLoss, GapsLateFramesAndDuplicates) {
  Tracker t;
  std::uint64_t now = 100 * s;
  for (std::uint8_t q : {10, 11, 13}) t.heard(vehicle, beat(q), own, now += 1000);
  EXPECT_EQ(counts(t), (std::pair<std::uint64_t, std::uint64_t>{3, 1}));
  EXPECT_EQ(t.report(vehicle, now).lossPercent, 25.0);

  t.heard(vehicle, beat(12), own, now += 1000);  // late: fills the gap
  EXPECT_EQ(counts(t), (std::pair<std::uint64_t, std::uint64_t>{4, 0}));
  EXPECT_EQ(t.report(vehicle, now).lossPercent, 0.0);

  t.heard(vehicle, beat(13), own, now += 1000);  // duplicate
  t.heard(vehicle, beat(12), own, now += 1000);  // late, already seen
  EXPECT_EQ(counts(t), (std::pair<std::uint64_t, std::uint64_t>{4, 0}));

  t.heard(vehicle, beat(200), own, now += 1000);  // 187 ahead: taken as a late frame too far back
  EXPECT_EQ(counts(t), (std::pair<std::uint64_t, std::uint64_t>{4, 0}));

  // Wrapping forward across 255 is a gap like any other.
  t.heard(vehicle, beat(130), own, now += 1000);
  t.heard(vehicle, beat(2), own, now += 1000);  // 128 ahead
  EXPECT_EQ(counts(t), (std::pair<std::uint64_t, std::uint64_t>{6, 116 + 127}));
}

TEST(LinkHealthLoss, FreshStartAfterSilenceAndComponentsApart) {
  Tracker t;
  std::uint64_t now = 50 * s;
  t.heard(vehicle, beat(10, 1), own, now);
  t.heard(vehicle, beat(100, 154), own, now);  // a camera of the same vehicle
  t.heard(vehicle, beat(11, 1), own, now + 1000);
  t.heard(vehicle, beat(101, 154, 1), own, now + 2000);  // MAVLink 1 frames count as well
  EXPECT_EQ(counts(t), (std::pair<std::uint64_t, std::uint64_t>{4, 0}));
  EXPECT_EQ(t.records().at(vehicle).buckets.size(), 1u);

  // Silent for 3 s: the autopilot starts afresh, the gap is not counted.
  now += 3 * s + 2000;
  t.heard(vehicle, beat(90, 1), own, now);
  EXPECT_EQ(counts(t), (std::pair<std::uint64_t, std::uint64_t>{5, 0}));
  EXPECT_EQ(t.records().at(vehicle).buckets.size(), 2u);

  // Loss covers the last 10 s only; nothing heard in that time leaves it absent.
  EXPECT_EQ(t.report(vehicle, now + 5 * s).lossPercent, 0.0);
  EXPECT_EQ(t.report(vehicle, now + 10 * s).lossPercent, std::nullopt);
  EXPECT_EQ(t.report(vehicle, now + 10 * s).ageMs, 10'000u);
}

TEST(LinkHealthLoss, IgnoresFramesTooShortToRead) {
  Tracker t;
  const std::vector<std::vector<std::uint8_t>> junk = {
      {}, {0xFD, 1, 0, 0, 5, 1, 1, 111, 0}, {0xFE, 1, 0, 1, 1}, {0x55, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10}};
  for (const auto& j : junk) t.heard(vehicle, j, own, s);
  EXPECT_TRUE(t.records().empty());
  EXPECT_EQ(t.report(vehicle, s), LinkHealth{});
  // A TIMESYNC header on a frame that does not decode still counts as heard.
  const std::vector<std::uint8_t> bad = {0xFD, 3, 0, 0, 5, 1, 1, 111, 0, 0, 1, 2, 3, 0, 0};
  t.heard(vehicle, bad, own, s);
  EXPECT_EQ(t.report(vehicle, s).ageMs, 0u);
}

TEST(LinkHealthRoundTrip, MedianOfAnswers) {
  struct Case {
    std::vector<std::uint64_t> trips_ms;
    double median_ms;
  };
  const Case cases[] = {{{10, 30, 20}, 20.0}, {{10, 20, 30, 40}, 25.0}, {{7}, 7.0}};
  for (const auto& c : cases) {
    Tracker t;
    std::uint64_t now = 10 * s;
    for (const auto ms : c.trips_ms) {
      const auto token = t.asked(vehicle, now);
      t.heard(vehicle, answer(token), own, now + ms * 1000);
      now += 100'000;
    }
    const auto r = t.report(vehicle, now);
    EXPECT_EQ(r.roundTripMs, c.median_ms);
    EXPECT_EQ(r.roundTripMissing, std::nullopt);
  }
  // The halved middle pair is rounded down to a whole microsecond.
  Tracker t;
  for (const std::uint64_t us : {1001, 1002}) t.heard(vehicle, answer(t.asked(vehicle, s)), own, s + us);
  EXPECT_EQ(t.report(vehicle, s + 2000).roundTripMs, 1.001);
}

TEST(LinkHealthRoundTrip, AnswersThatDoNotCount) {
  Tracker t;
  const auto token = t.asked(vehicle, s);
  t.heard(vehicle, answer(token, 191), own, s + 1000);         // a companion computer's answer
  t.heard(vehicle, answer(token, 1, 7), own, s + 1000);        // to another ground station
  t.heard(vehicle, answer(token, 1, own, 0), own, s + 1000);   // a request, not an answer
  t.heard(vehicle, answer(token + 1), own, s + 1000);          // no such probe
  EXPECT_EQ(t.report(vehicle, s + 2000).roundTripMs, std::nullopt);
  t.heard(vehicle, answer(token, 1, 0), own, s + 3000);  // addressed to everyone
  EXPECT_EQ(t.report(vehicle, s + 4000).roundTripMs, 3.0);
  t.heard(vehicle, answer(token), own, s + 5000);  // answered once only
  EXPECT_EQ(t.records().at(vehicle).answers.size(), 1u);
}

TEST(LinkHealthRoundTrip, WaitingThenNoReplyAndLateAnswers) {
  Tracker t;
  const auto token = t.asked(vehicle, 20 * s);
  EXPECT_EQ(t.report(vehicle, 20 * s).roundTripMissing, RoundTripMissing::Waiting);
  EXPECT_EQ(t.report(vehicle, 25 * s - 1).roundTripMissing, RoundTripMissing::Waiting);
  EXPECT_EQ(t.report(vehicle, 25 * s).roundTripMissing, RoundTripMissing::NoReply);
  t.heard(vehicle, answer(token), own, 25 * s);  // 5 s late: the probe is gone
  EXPECT_EQ(t.report(vehicle, 25 * s).roundTripMs, std::nullopt);
  // Probing goes on, so the waiting period does not restart.
  t.asked(vehicle, 26 * s);
  EXPECT_EQ(t.report(vehicle, 26 * s).roundTripMissing, RoundTripMissing::NoReply);

  // A vehicle heard but never asked has no known start of asking.
  const Key other{"link-a", "10.0.0.2:14550", 2};
  t.heard(other, beat(1), own, 26 * s);
  EXPECT_EQ(t.report(other, 26 * s).roundTripMissing, RoundTripMissing::NoReply);
}

TEST(LinkHealthRoundTrip, ReasonsReplaceRoundTrips) {
  Tracker t;
  t.heard(vehicle, answer(t.asked(vehicle, s)), own, s + 4000);
  ASSERT_EQ(t.report(vehicle, s + 5000).roundTripMs, 4.0);
  t.not_asked(vehicle, RoundTripMissing::Paused);
  const auto paused = t.report(vehicle, s + 6000);
  EXPECT_EQ(paused.roundTripMs, std::nullopt);
  EXPECT_EQ(paused.roundTripMissing, RoundTripMissing::Paused);
  EXPECT_EQ(paused.lossPercent, 0.0);  // frames stay accounted
  // Asking again restarts the waiting period and forgets the old answers.
  t.asked(vehicle, 30 * s);
  EXPECT_EQ(t.report(vehicle, 34 * s).roundTripMissing, RoundTripMissing::Waiting);
}

TEST(LinkHealthTokens, UniqueAmongPendingProbes) {
  Tracker t;
  const Key a{"l", "p", 1}, b{"l", "p", 2};
  const auto first = t.asked(a, 7 * s);
  const auto second = t.asked(b, 7 * s);
  EXPECT_EQ(first, 7'000'000'000);
  EXPECT_EQ(second, 7'000'000'001);
  // At most eight pending per key: the oldest goes.
  for (int i = 1; i <= 8; ++i) t.asked(a, 7 * s + i);
  EXPECT_EQ(t.records().at(a).asked.size(), 8u);
  EXPECT_EQ(t.records().at(a).asked.front().time, 7 * s + 1);
  // Times too large for nanoseconds saturate, and the search still ends.
  constexpr auto max = std::numeric_limits<std::int64_t>::max();
  const auto huge = std::numeric_limits<std::uint64_t>::max();
  EXPECT_EQ(t.asked(b, huge), max);
  EXPECT_EQ(t.asked(a, huge), max - 1);
}

TEST(LinkHealthRecords, AgeAndRetain) {
  Tracker t;
  const Key other{"link-b", "serial", 1};
  t.heard(vehicle, beat(1), own, 10 * s);
  t.heard(other, beat(1), own, 10 * s);
  EXPECT_EQ(t.report(vehicle, 10 * s + 2'500'999).ageMs, 2500u);
  EXPECT_EQ(t.report(vehicle, 9 * s).ageMs, 0u);  // time running backwards reads as 0
  t.retain([](const Key& k) { return k.link == "link-b"; });
  EXPECT_EQ(t.report(vehicle, 11 * s), LinkHealth{});
  EXPECT_TRUE(t.report(other, 11 * s).ageMs);
}

}  // namespace
}  // namespace tesmir_mavlink::link_health

namespace tesmir_mavlink::link_health {
namespace {

TEST(LinkHealthRecords, JsonForm) {
  namespace json = tesmir_core::encoding::json;
  EXPECT_EQ(json::to_string(LinkHealth{}), "{}");
  const LinkHealth h{std::nullopt, 12.5, 300, RoundTripMissing::NoReply};
  const auto text = json::to_string(h);
  EXPECT_EQ(text, R"({"lossPercent":12.5,"ageMs":300,"roundTripMissing":"no-reply"})");
  EXPECT_EQ(json::from_string<LinkHealth>(text), h);
  const tesmir_core::domain::telemetry::ComputerClock c{191, -1.5, std::nullopt};
  EXPECT_EQ(json::to_string(c), R"({"componentId":191,"offsetMs":-1.5})");
}

}  // namespace
}  // namespace tesmir_mavlink::link_health
