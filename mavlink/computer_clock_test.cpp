#include "mavlink/computer_clock.hpp"

#include <gtest/gtest.h>

#include <limits>

#include "mavlink/frame_test_util.hpp"

namespace tesmir_mavlink::computer_clock {
namespace {

constexpr std::uint64_t s = 1'000'000;      // µs
constexpr std::uint64_t ms = 1'000;         // µs
constexpr std::int64_t epoch = 1'700'000'000'000'000'000;  // own wall clock at monotonic 0, ns
constexpr std::uint8_t own = 255;

std::int64_t wall(std::uint64_t mono_us) { return epoch + static_cast<std::int64_t>(mono_us) * 1000; }

std::vector<std::uint8_t> answer(std::int64_t ts1, std::int64_t tc1, std::uint8_t component = 191,
                                 std::uint8_t target = own) {
  testing::PayloadBuilder p(111);
  p.set<std::int64_t>("tc1", tc1).set<std::int64_t>("ts1", ts1).set<std::uint8_t>("target_system", target);
  return testing::frame(p, {.system = 1, .component = component});
}

std::vector<std::uint8_t> status(std::uint64_t time_usec, std::uint8_t component = 191) {
  testing::PayloadBuilder p(390);
  p.set<std::uint64_t>("time_usec", time_usec);
  return testing::frame(p, {.system = 1, .component = component});
}

// A companion whose clock runs `ahead` ns before ours answers a probe sent at
// `sent` after `trip` µs, stamping the middle of the trip.
std::vector<std::uint8_t> reply(std::int64_t token, std::uint64_t sent, std::uint64_t trip, std::int64_t ahead,
                                std::uint8_t component = 191) {
  return answer(token, wall(sent + trip / 2) + ahead, component);
}

TEST(ComputerClockExchange, AnswersThatCountAndThatDoNot) {
  Clocks c;
  const auto token = c.ask(10 * s, wall(10 * s));
  const auto at = 10 * s + 6 * ms;
  c.heard("l", reply(token, 10 * s, 6 * ms, 0, 1), own, at, wall(at));  // the autopilot's answer
  c.heard("l", answer(token, 5'000'000'000), own, at, wall(at));        // a clock counting from boot
  c.heard("l", answer(token, wall(at), 191, 7), own, at, wall(at));      // to another ground station
  c.heard("l", answer(token + 1, wall(at)), own, at, wall(at));          // no such probe
  EXPECT_TRUE(c.report(at).empty());

  c.heard("l", reply(token, 10 * s, 6 * ms, 250'000'000), own, at, wall(at));
  c.heard("l", reply(token, 10 * s, 8 * ms, 250'000'000, 192), own, at + 2 * ms, wall(at + 2 * ms));
  const auto r = c.report(at + 2 * ms);
  ASSERT_EQ(r.size(), 2u);  // one probe, answered by two companions
  EXPECT_EQ(r[0], (std::pair<std::string, ComputerClock>{"l", {191, 250.0, 3.0}}));
  EXPECT_EQ(r[1], (std::pair<std::string, ComputerClock>{"l", {192, 250.0, 4.0}}));

  // An answer 5 s after its probe finds nothing pending.
  const auto late = 15 * s;
  c.heard("l", reply(token, 10 * s, 5 * s, 999'000'000, 193), own, late, wall(late));
  EXPECT_EQ(c.report(late).size(), 2u);
  EXPECT_TRUE(c.pending().empty());
}

TEST(ComputerClockExchange, SmallestRoundTripWinsAndJumpsStartAfresh) {
  Clocks c;
  std::uint64_t now = 100 * s;
  const std::int64_t offsets[] = {20'000'000, 21'000'000, 22'000'000};  // ns, within the tolerance
  const std::uint64_t trips[] = {8 * ms, 4 * ms, 4 * ms};
  for (int i = 0; i < 3; ++i) {
    const auto token = c.ask(now, wall(now));
    c.heard("l", reply(token, now, trips[i], offsets[i]), own, now + trips[i], wall(now + trips[i]));
    now += s;
  }
  EXPECT_EQ(c.report(now).at(0).second, (ComputerClock{191, 22.0, 2.0}));

  // The companion's clock steps by a second: earlier exchanges go.
  const auto token = c.ask(now, wall(now));
  c.heard("l", reply(token, now, 10 * ms, 1'022'000'000), own, now + 10 * ms, wall(now + 10 * ms));
  EXPECT_EQ(c.samples().at({"l", 191}).exchanges.size(), 1u);
  EXPECT_EQ(c.report(now + 10 * ms).at(0).second, (ComputerClock{191, 1022.0, 5.0}));
}

TEST(ComputerClockStatus, LargestOffsetWithoutBoundThenGone) {
  Clocks c;
  const std::int64_t ahead = 3'000'000'000;  // 3 s
  // Two status messages that took 5 ms and 1 ms on the way.
  c.heard("l", status((wall(10 * s - 5 * ms) + ahead) / 1000), own, 10 * s, wall(10 * s));
  c.heard("l", status((wall(11 * s - 1 * ms) + ahead) / 1000), own, 11 * s, wall(11 * s));
  c.heard("l", status(123'456), own, 12 * s, wall(12 * s));          // time since boot: ignored
  c.heard("l", status(~std::uint64_t{0}), own, 12 * s, wall(12 * s));  // out of range: ignored
  c.heard("l", status(wall(12 * s) / 1000, 190), own, 12 * s, wall(12 * s));  // not a companion
  EXPECT_EQ(c.samples().at({"l", 191}).status_offsets.size(), 2u);
  EXPECT_EQ(c.report(12 * s), (std::vector<std::pair<std::string, ComputerClock>>{{"l", {191, 2999.0, std::nullopt}}}));
  EXPECT_EQ(c.report(70 * s).size(), 1u);  // the second is 59 s old
  EXPECT_TRUE(c.report(71 * s).empty());
  EXPECT_TRUE(c.samples().empty());
}

TEST(ComputerClockTokens, UniqueAndShared) {
  Clocks c;
  const auto a = c.ask(3 * s, wall(3 * s));
  const auto b = c.ask(3 * s, wall(3 * s));
  EXPECT_EQ(a, 3'000'000'000);
  EXPECT_EQ(b, 3'000'000'001);
  c.asked(b, 3 * s + 1, wall(3 * s + 1));  // already pending: kept once, with its first moment
  c.asked(42, 3 * s + 2, wall(3 * s + 2));
  ASSERT_EQ(c.pending().size(), 3u);
  EXPECT_EQ(c.pending()[1].sent.mono_us, 3 * s);
  // At most 256 pending: the oldest goes.
  for (int i = 0; i < 256; ++i) c.ask(4 * s, wall(4 * s));
  EXPECT_EQ(c.pending().size(), 256u);
  EXPECT_EQ(c.pending().front().sent.mono_us, 4 * s);
  // Saturated tokens still end the search.
  constexpr auto max = std::numeric_limits<std::int64_t>::max();
  Clocks d;
  EXPECT_EQ(d.ask(~std::uint64_t{0}, 0), max);
  EXPECT_EQ(d.ask(~std::uint64_t{0}, 0), max - 1);
}

TEST(ComputerClockRecords, RetainAndReportOrder) {
  Clocks c;
  for (const char* link : {"b", "a"})
    for (const std::uint8_t comp : {194, 191}) c.heard(link, status(wall(s) / 1000, comp), own, s, wall(s));
  std::vector<std::pair<std::string, std::uint8_t>> order;
  for (const auto& [link, clock] : c.report(s)) order.emplace_back(link, clock.componentId);
  EXPECT_EQ(order, (std::vector<std::pair<std::string, std::uint8_t>>{{"a", 191}, {"a", 194}, {"b", 191}, {"b", 194}}));
  c.retain([](const std::string& link, std::uint8_t comp) { return link == "a" && comp == 194; });
  ASSERT_EQ(c.report(s).size(), 1u);
  // Frames too short to read are ignored.
  const std::vector<std::uint8_t> junk = {0xFD, 9, 0, 0, 0, 1, 191, 0x86, 1};
  c.heard("a", junk, own, s, wall(s));
  c.heard("a", {}, own, s, wall(s));
  EXPECT_EQ(c.samples().size(), 1u);
}

}  // namespace
}  // namespace tesmir_mavlink::computer_clock

#include "mavlink/computer.hpp"
#include "mavlink/link_health.hpp"
#include "mavlink/probe.hpp"

namespace tesmir_mavlink::computer_clock {
namespace {

// Received bytes are outside input: every cut of a frame, and every frame
// with one byte changed, passes through the readers of companion and link
// bookkeeping without harm.
TEST(ReceivedBytes, CutAndDamagedFramesAreHarmless) {
  const std::vector<std::vector<std::uint8_t>> whole = {
      answer(1, wall(s)), status(wall(s) / 1000, 192), testing::frame(testing::PayloadBuilder(111), {.version = 1}),
      testing::frame(testing::PayloadBuilder(0), {.component = 191})};
  Clocks c;
  link_health::Tracker t;
  c.ask(0, wall(0));
  for (const auto& f : whole) {
    std::vector<std::vector<std::uint8_t>> variants;
    for (std::size_t n = 0; n <= f.size(); ++n) variants.emplace_back(f.begin(), f.begin() + static_cast<std::ptrdiff_t>(n));
    for (std::size_t i = 0; i < f.size(); ++i) {
      auto g = f;
      g[i] ^= 0x5A;
      variants.push_back(std::move(g));
    }
    for (const auto& v : variants) {
      c.heard("l", v, own, s, wall(s));
      t.heard({"l", "p", 1}, v, own, s);
      (void)computer::asks_ground(v, own);
      (void)computer::timesync_reply(v, 1, 191, 0, 1);
      const std::span<const std::uint8_t> one(v);
      (void)probe::heartbeat_in(std::span(&one, 1));
    }
  }
  EXPECT_LE(c.report(s).size(), 2u);
  EXPECT_TRUE(t.report({"l", "p", 1}, s).ageMs);
}

}  // namespace
}  // namespace tesmir_mavlink::computer_clock
