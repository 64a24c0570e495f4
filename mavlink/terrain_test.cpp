#include "mavlink/terrain.hpp"

#include <gtest/gtest.h>

#include <numeric>

namespace tesmir_mavlink::terrain {
namespace {

constexpr Block kBlock{-353632620, 1491652370, 100};
constexpr Block kOther{-353632620, 1491752370, 100};
constexpr std::uint64_t kAll = (std::uint64_t{1} << 56) - 1;

Group group(std::uint8_t bit, std::int16_t height = 0) {
  Group g;
  g.gridbit = bit;
  g.heights.fill(height);
  return g;
}

std::vector<Group> groups(std::uint8_t from, std::uint8_t count) {
  std::vector<Group> all;
  for (std::uint8_t i = 0; i < count; ++i) all.push_back(group(static_cast<std::uint8_t>(from + i)));
  return all;
}

std::vector<std::uint8_t> bits(const std::vector<Due>& due) {
  std::vector<std::uint8_t> out;
  for (const auto& d : due) out.push_back(d.group.gridbit);
  return out;
}

// Calls `due` every 100 ms from `start` and counts what each call gives.
std::vector<std::size_t> per_call(Outbox& box, std::uint64_t start, int calls) {
  std::vector<std::size_t> counts;
  for (int i = 1; i <= calls; ++i) counts.push_back(box.due(start + 100'000 * static_cast<std::uint64_t>(i)).size());
  return counts;
}

TEST(TerrainOutbox, UnpacedSendsEveryGroupAtOnceInOrder) {
  Outbox box;
  box.queue("v", "udp", kBlock, groups(0, 56), kAll, false, 4, 1000);
  box.queue("v", "udp", kOther, groups(0, 2), kAll, false, 4, 1000);
  auto due = box.due(1000);
  ASSERT_EQ(due.size(), 58u);
  EXPECT_EQ(due.front(), (Due{"v", kBlock, group(0)}));
  EXPECT_EQ(due[55].group.gridbit, 55);
  EXPECT_EQ(due[56].block, kOther);
  EXPECT_FALSE(box.has_queues());
  EXPECT_TRUE(box.due(2000).empty());
}

TEST(TerrainOutbox, PacedAtRate4StartsWithOneAndThenFourPerSecond) {
  Outbox box;
  box.queue("v", "udp", kBlock, groups(0, 56), kAll, true, 4, 0);
  EXPECT_EQ(box.due(0).size(), 1u);  // the new queue's credit of one
  // 0.4 per call: one group every two or three calls, four a second.
  auto counts = per_call(box, 0, 10);
  EXPECT_EQ(std::accumulate(counts.begin(), counts.end(), std::size_t{0}), 4u);
  for (auto c : counts) EXPECT_LE(c, 1u);
}

TEST(TerrainOutbox, PacedAtRate12GivesOneACallWithAnOccasionalSecond) {
  Outbox box;
  box.queue("v", "udp", kBlock, groups(0, 56), kAll, true, 12, 0);
  auto counts = per_call(box, 0, 10);
  // Credit 1 + 1.2 per call, capped at 3: two at first, then one with a second every fifth call.
  EXPECT_EQ(counts, (std::vector<std::size_t>{2, 1, 1, 1, 2, 1, 1, 1, 1, 2}));
}

TEST(TerrainOutbox, BurstsAreCappedAfterAQuietSpell) {
  Outbox box;
  box.queue("v", "udp", kBlock, groups(0, 56), kAll, true, 12, 0);
  EXPECT_EQ(box.due(60'000'000).size(), 3u);  // max(12 / 4, 2)
  box.queue("w", "udp", kBlock, groups(0, 56), kAll, true, 1, 0);
  EXPECT_EQ(box.due(120'000'000).size(), 3u + 2u);  // w: the cap of 2 at slow rates
}

TEST(TerrainOutbox, VehiclesComeInIdOrderAndAClockGoingBackAddsNothing) {
  Outbox box;
  box.queue("b", "udp", kBlock, groups(0, 3), kAll, true, 4, 1'000'000);
  box.queue("a", "udp", kBlock, groups(5, 3), kAll, true, 4, 1'000'000);
  auto due = box.due(500'000);  // earlier than the queues were made
  ASSERT_EQ(due.size(), 2u);
  EXPECT_EQ(due[0].vehicle, "a");
  EXPECT_EQ(due[1].vehicle, "b");
  EXPECT_TRUE(box.due(500'000).empty());
}

TEST(TerrainOutbox, ANewRequestForTheSameBlockReplacesWhatItNoLongerWants) {
  Outbox box;
  box.queue("v", "udp", kBlock, groups(0, 6), kAll, false, 4, 0);
  box.queue("v", "udp", kOther, groups(0, 1), kAll, false, 4, 0);
  std::uint64_t mask = kAll & ~(std::uint64_t{1} << 3) & ~(std::uint64_t{1} << 4);
  box.queue("v", "udp", kBlock, {group(5, 77)}, mask, false, 4, 0);
  auto due = box.due(0);
  // The block keeps its place; 3 and 4 are gone and the new 5 replaces the old one at the end.
  EXPECT_EQ(bits(due), (std::vector<std::uint8_t>{0, 1, 2, 5, 0}));
  EXPECT_EQ(due[3].group, group(5, 77));
  EXPECT_EQ(due[4].block, kOther);
}

TEST(TerrainOutbox, AnEmptyAnswerChangesOnlyTheSettingsAndAnEmptiedBlockLeaves) {
  Outbox box;
  box.queue("v", "udp", kOther, {}, kAll, false, 4, 0);
  EXPECT_FALSE(box.has_queues());

  box.queue("v", "udp", kBlock, groups(0, 2), kAll, true, 4, 0);
  box.queue("v", "serial", kOther, {}, kAll, false, 4, 0);  // now unpaced
  EXPECT_EQ(box.due(0).size(), 2u);

  box.queue("v", "udp", kBlock, groups(0, 2), kAll, true, 4, 0);
  box.queue("v", "udp", kBlock, {}, 0, true, 4, 0);  // nothing wanted any more
  EXPECT_FALSE(box.has_queues());
}

TEST(TerrainOutbox, DropForgetsAVehicleAndANewQueueStartsWithCreditOne) {
  Outbox box;
  box.queue("v", "udp", kBlock, groups(0, 10), kAll, true, 4, 0);
  box.queue("w", "udp", kBlock, groups(0, 10), kAll, true, 4, 0);
  box.drop("v");
  auto due = box.due(0);
  ASSERT_EQ(due.size(), 1u);
  EXPECT_EQ(due[0].vehicle, "w");
  box.queue("v", "udp", kBlock, groups(0, 10), kAll, true, 4, 9'000'000);
  due = box.due(9'000'000);
  ASSERT_EQ(due.size(), 3u);
  EXPECT_EQ(due[0], (Due{"v", kBlock, group(0)}));  // a fresh queue: credit one
  EXPECT_EQ(due[1], (Due{"w", kBlock, group(1)}));  // w: credit capped at two
  EXPECT_EQ(due[2], (Due{"w", kBlock, group(2)}));
}

// Queues `blocks` full blocks for vehicle `v` on `link`.
void fill(Outbox& box, const std::string& v, const std::string& link, std::uint8_t rate, int blocks,
          std::uint64_t now) {
  for (int b = 0; b < blocks; ++b)
    box.queue(v, link, Block{0, b * 1000, 100}, groups(0, 56), kAll, true, rate, now);
}

// How many groups a paced vehicle gets in 5 s of 10 Hz calls, after the
// starting credit, when its link's radio reported `free` at the start.
struct PaceCase {
  std::uint8_t rate;
  std::uint8_t free;
  double pace;  // the link's pace the report leads to
};

class TerrainPace : public ::testing::TestWithParam<PaceCase> {};

TEST_P(TerrainPace, FollowsTheRadiosFreeBufferOncePerReport) {
  const auto& c = GetParam();
  Outbox box;
  fill(box, "v", "radio", c.rate, 6, 0);
  box.radio_status("radio", c.free, 0);
  ASSERT_EQ(box.due(0).size(), 1u);
  std::size_t sent = 0;
  for (std::uint64_t t = 100'000; t <= 5'000'000; t += 100'000) sent += box.due(t).size();
  EXPECT_NEAR(static_cast<double>(sent), 5 * c.pace, 1.0) << int(c.rate) << " " << int(c.free);
}

INSTANTIATE_TEST_SUITE_P(Outbox, TerrainPace,
                         ::testing::Values(PaceCase{12, 10, 6},     // below 20 %: halved
                                           PaceCase{12, 30, 9.6},   // below 50 %: 0.8 of it
                                           PaceCase{12, 60, 12},    // unchanged
                                           PaceCase{12, 95, 16},    // 90 % or more: plus 4
                                           PaceCase{2, 0, 2},       // 2 halved stays 2
                                           PaceCase{56, 200, 56},   // free counts as 100; 56 + 4 stays 56
                                           PaceCase{0, 60, 2}));    // rate 0 counts as 1, raised to 2

TEST(TerrainOutbox, WithoutARecentRadioReportTheStartingRateHolds) {
  Outbox box;
  box.radio_status("radio", 10, 0);
  fill(box, "v", "radio", 12, 2, 5'100'000);  // the report is older than 5 s
  ASSERT_EQ(box.due(5'100'000).size(), 1u);
  std::size_t sent = 0;
  for (std::uint64_t t = 5'200'000; t <= 6'100'000; t += 100'000) sent += box.due(t).size();
  EXPECT_NEAR(static_cast<double>(sent), 12.0, 1.0);

  Outbox plain;
  fill(plain, "v", "udp", 0, 1, 0);  // no radio at all; rate 0 counts as 1
  ASSERT_EQ(plain.due(0).size(), 1u);
  EXPECT_EQ(plain.due(4'000'000).size(), 2u);  // capped at two
}

TEST(TerrainOutbox, ALinksPaceOutlivesTheQueueThatSetIt) {
  Outbox box;
  fill(box, "v", "radio", 12, 1, 0);
  box.radio_status("radio", 10, 0);
  box.due(0);
  box.drop("v");
  // Another vehicle on that link, the report still recent but used: pace 6, not its own 12.
  fill(box, "w", "radio", 12, 1, 1'000'000);
  ASSERT_EQ(box.due(1'000'000).size(), 1u);
  std::size_t sent = 0;
  for (std::uint64_t t = 1'100'000; t <= 3'000'000; t += 100'000) sent += box.due(t).size();
  EXPECT_NEAR(static_cast<double>(sent), 12.0, 1.0);
}

}  // namespace
}  // namespace tesmir_mavlink::terrain
