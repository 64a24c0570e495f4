#include "mavlink/px4_events.hpp"

#include <gtest/gtest.h>

#include <cstring>

namespace tesmir_mavlink::px4_events {
namespace {

using Bytes = std::array<std::uint8_t, 40>;

// Packs argument values back to back, little-endian (the test host's order).
struct Args {
  Bytes bytes{};
  std::size_t at = 0;
  template <class T>
  Args& put(T v) {
    std::memcpy(bytes.data() + at, &v, sizeof v);
    at += sizeof v;
    return *this;
  }
};

// A check event's first two arguments: the modes it applies to and a health component.
Args check_args(std::uint32_t modes = 0xFFFFFFFFu) { return Args{}.put(modes).put(std::uint32_t{0}); }

Bytes arming_summary(std::uint32_t can_arm) {
  return Args{}.put(std::uint8_t{0}).put(std::uint32_t{0}).put(std::uint32_t{0}).put(can_arm).put(can_arm).bytes;
}

constexpr std::uint32_t cpu_load = 1001;

TEST(Px4Catalogue, BuiltInParsesAndBadDocumentsAreRefused) {
  const auto& c = *CATALOGUE;
  ASSERT_TRUE(c.events.contains(HEALTH_SUMMARY));
  ASSERT_TRUE(c.events.contains(ARMING_CHECK_SUMMARY));
  EXPECT_EQ(c.events.at(cpu_load).message, "CPU load too high: {3:.1}%");
  const auto& modes = c.enums.at("px4::navigation_mode_group_t");
  EXPECT_TRUE(modes.bitfield);
  EXPECT_EQ(modes.entries.begin()->second, "Manual");

  EXPECT_EQ(parse_catalogue(R"({"enums": {}, "events": {"x1": {"message": "m", "arguments": []}}})").error(),
            "event id `x1` is not an unsigned 32-bit number");
  EXPECT_EQ(parse_catalogue(R"({"enums": {"e": {"type": "uint8_t", "entries": {"-1": "a"}}}, "events": {}})").error(),
            "entry `-1` of enum `e` is not an unsigned number");
  EXPECT_FALSE(parse_catalogue(R"({"enums": {}})").has_value());
  EXPECT_FALSE(parse_catalogue("{").has_value());
}

TEST(Px4Catalogue, FillsMessagesFromArguments) {
  struct Case {
    std::uint32_t id;
    Bytes args;
    const char* message;
  };
  const Case cases[] = {
      {cpu_load, check_args().put(95.5f).bytes, "CPU load too high: 95.5%"},
      {1002, check_args().put(std::uint8_t{2}).put(std::uint8_t{1}).bytes, "Magnetometer 1 not calibrated"},
      {1002, check_args().put(std::uint8_t{7}).put(std::uint8_t{1}).bytes, "7 1 not calibrated"},
      {1003, Args{}.put(std::uint32_t{1}).put(std::uint32_t{0}).bytes, "Failing: "},
      {1003, Args{}.put(std::uint32_t{1}).put(std::uint32_t{0x45}).bytes, "Failing: Accelerometer, Magnetometer"},
      {1004, check_args().put(10.5f).put(11.0f).bytes, "Battery at 10.50 V, needs 11.0 V (10.5)"},
      {1005, check_args().put(std::int16_t{-3}).put(std::int64_t{40}).put(std::uint8_t{7}).bytes,
       "IMU temperature -3 degC, limit 40, code 7"},
      {1006, check_args().put(std::uint64_t{5}).put(std::int64_t{-9}).bytes, "Odd ? ? ? ? ? 5 -9 {broken"},
      {1006, check_args().put(std::uint64_t{1} << 63).put(std::int64_t{-9}).bytes, "Odd ? ? ? ? ? ? -9 {broken"},
      {1007, check_args().put(std::uint64_t{1}).put(std::uint64_t{2}).put(std::uint64_t{3}).put(std::uint64_t{4}).bytes,
       "Values 1 4 ?"},
      {424242, check_args().bytes, "A PX4 check this Tesmir does not know (event 424242)"},
  };
  for (const auto& c : cases) {
    const decode::Event e{.id = c.id, .sequence = 0, .log_levels = 0x63, .arguments = c.args};
    const Check got = check(*CATALOGUE, e);
    EXPECT_EQ(got.message, c.message) << c.id;
    EXPECT_EQ(got.level, 3) << c.id;
    EXPECT_FALSE(got.blocks);
  }
  const decode::Event known{.id = cpu_load, .arguments = check_args(0x14).put(1.0f).bytes};
  EXPECT_EQ(check(*CATALOGUE, known).description, "The flight computer is too busy to fly safely.");
  EXPECT_EQ(check(*CATALOGUE, known).modes, 0x14u);
  EXPECT_EQ(check(*CATALOGUE, decode::Event{.id = 424242}).description, "");

  EXPECT_EQ(with_unit("3", "m"), "3 m");
  EXPECT_EQ(with_unit("3", ""), "3");
}

// Feeds events in order; gives the result of the last.
struct Feed {
  Events events;
  EventResult send(std::uint16_t sequence, std::uint32_t id, Bytes args = check_args().bytes,
                   std::uint8_t level = 4) {
    return events.event(sequence, id, level, args);
  }
};

TEST(Px4Events, AssemblesReportsAndAsksForWhatIsMissing) {
  // All received: the checks in sending order and can-arm from the summary.
  Feed f;
  EXPECT_EQ(f.send(10, ARMING_CHECK_SUMMARY, arming_summary(0x5)), EventResult{Nothing{}});
  f.send(11, cpu_load, check_args().put(1.0f).bytes);
  f.send(12, cpu_load, check_args().put(2.0f).bytes);
  f.send(13, cpu_load, check_args().put(3.0f).bytes);
  auto r = f.send(14, HEALTH_SUMMARY);
  ASSERT_TRUE(std::holds_alternative<Report>(r));
  const auto& report = std::get<Report>(r);
  EXPECT_EQ(report.can_arm, 0x5u);
  ASSERT_EQ(report.checks.size(), 3u);
  EXPECT_EQ(report.checks[0].message, "CPU load too high: 1.0%");
  EXPECT_EQ(report.checks[2].message, "CPU load too high: 3.0%");
  // A repeat is ignored and not stored again.
  EXPECT_EQ(f.send(14, HEALTH_SUMMARY), EventResult{Nothing{}});
  EXPECT_EQ(f.events.recent.size(), 5u);

  // The middle check lost: one request for it; its arrival completes the report.
  Feed g;
  g.send(100, ARMING_CHECK_SUMMARY, arming_summary(0));
  g.send(101, cpu_load);
  g.send(103, cpu_load);
  EXPECT_EQ(g.send(104, HEALTH_SUMMARY), EventResult{(Missing{102, 102})});
  EXPECT_EQ(g.events.pending, 104);
  const auto late = g.send(102, cpu_load);
  ASSERT_TRUE(std::holds_alternative<Report>(late));
  EXPECT_EQ(std::get<Report>(late).checks.size(), 3u);
  EXPECT_EQ(g.events.pending, std::nullopt);

  // No arming-check summary within reach, nothing missing: the 32 before.
  Feed h;
  for (std::uint16_t s = 0; s < 70; ++s) h.send(s, cpu_load);
  EXPECT_EQ(h.events.recent.size(), 64u);
  EXPECT_EQ(h.events.recent.front().sequence, 6);
  EXPECT_EQ(h.send(70, HEALTH_SUMMARY), EventResult{(Missing{38, 69})});

  // The range runs the short way across the 16-bit wrap; the last missing
  // event completes the report.
  Feed w;
  w.send(65533, ARMING_CHECK_SUMMARY, arming_summary(0));
  w.send(0, cpu_load);
  EXPECT_EQ(w.send(2, HEALTH_SUMMARY), EventResult{(Missing{65534, 1})});
  EXPECT_EQ(w.send(65534, cpu_load), EventResult{Nothing{}});
  EXPECT_EQ(w.send(65535, cpu_load), EventResult{Nothing{}});
  const auto done = w.send(1, cpu_load);
  ASSERT_TRUE(std::holds_alternative<Report>(done));
  EXPECT_EQ(std::get<Report>(done).checks.size(), 4u);

  // An earlier health summary ends the search.
  Feed e;
  e.send(20, ARMING_CHECK_SUMMARY, arming_summary(0));
  e.send(21, HEALTH_SUMMARY);
  e.send(22, cpu_load);
  EXPECT_EQ(e.send(23, HEALTH_SUMMARY), EventResult{(Missing{65527, 22})});
}

TEST(Px4Events, ModeGroups) {
  const auto mode = [](unsigned main, unsigned sub) { return main << 16 | sub << 24; };
  const std::pair<std::uint32_t, std::optional<std::uint8_t>> cases[] = {
      {mode(1, 0), 0},   {mode(2, 0), 1},   {mode(3, 0), 2},   {mode(3, 1), 21},  {mode(3, 2), 6},
      {mode(3, 3), {}},  {mode(4, 2), 17},  {mode(4, 3), 4},   {mode(4, 4), 3},   {mode(4, 5), 5},
      {mode(4, 6), 18},  {mode(4, 7), {}},  {mode(4, 8), 19},  {mode(4, 9), 20},  {mode(4, 10), 22},
      {mode(4, 11), 23}, {mode(4, 18), 30}, {mode(4, 19), {}}, {mode(5, 0), 10},  {mode(6, 0), 14},
      {mode(7, 0), 15},  {mode(8, 0), {}},  {0, {}},
  };
  for (const auto& [custom, bit] : cases) EXPECT_EQ(mode_group(custom), bit) << std::hex << custom;
}

TEST(Px4Events, ChecksForOneMode) {
  const auto c = [](std::string m, std::uint32_t modes, std::uint8_t level) {
    return Check{m, "", modes, false, level};
  };
  Report report;
  report.checks = {c("warn all", 0xFFFFFFFFu, 4), c("error all", 0xFFFFFFFFu, 3), c("warn loiter", 1u << 4, 4),
                   c("notice mission", 1u << 3, 5), c("critical all", 0xFFFFFFFFu, 2)};
  const std::uint32_t hold = 4u << 16 | 3u << 24;

  report.can_arm = 0;
  const auto no = report.for_mode(hold, "Hold");
  EXPECT_EQ(no.can_arm, CanArm::No);
  EXPECT_EQ(no.mode, "Hold");
  std::vector<std::pair<std::string, bool>> got;
  for (const auto& k : no.checks) got.emplace_back(k.message, k.blocks);
  EXPECT_EQ(got, (std::vector<std::pair<std::string, bool>>{
                     {"critical all", true}, {"error all", true}, {"warn all", false}, {"warn loiter", true}}));

  report.can_arm = 1u << 4;
  const auto yes = report.for_mode(hold, std::nullopt);
  EXPECT_EQ(yes.can_arm, CanArm::Yes);
  EXPECT_EQ(yes.checks.size(), 4u);
  for (const auto& k : yes.checks) EXPECT_FALSE(k.blocks) << k.message;

  const auto unknown = report.for_mode(4u << 16 | 7u << 24, std::nullopt);
  EXPECT_EQ(unknown.can_arm, CanArm::Unknown);
  ASSERT_EQ(unknown.checks.size(), 5u);
  EXPECT_EQ(unknown.checks.back().message, "notice mission");
  for (const auto& k : unknown.checks) EXPECT_FALSE(k.blocks) << k.message;
}

}  // namespace
}  // namespace tesmir_mavlink::px4_events
