#include <gtest/gtest.h>

#include "mavlink/session.hpp"
#include "mavlink/session_gimbal_test_util.hpp"

namespace tesmir_mavlink::session {
namespace {

using testing::add_vehicle;
using testing::kAddress;

constexpr terrain::Block kGrid{-353632620, 1491652370, 100};
constexpr terrain::Block kNextGrid{-353632620, 1491752370, 100};

terrain::Group group(std::uint8_t bit) {
  terrain::Group g;
  g.gridbit = bit;
  for (std::size_t i = 0; i < 16; ++i) g.heights[i] = static_cast<std::int16_t>(bit * 100 + i - 8);
  return g;
}

terrain::Request unpaced(const terrain::Block& block) { return {block, ~std::uint64_t{0}, false, 0}; }

TEST(SessionTerrain, FramesFirstThenOneReportPerGridWithABitPerGroup) {
  Session session{SessionConfig{}};
  add_vehicle(session);
  auto effects = session.terrain_data("veh", {group(0), group(3), group(55)}, unpaced(kGrid), 0);
  ASSERT_EQ(effects.size(), 4u);
  for (std::size_t i = 0; i < 3; ++i) {
    const auto* send = std::get_if<Send>(&effects[i]);
    ASSERT_NE(send, nullptr);
    EXPECT_EQ(send->link, kAddress.link);
    EXPECT_EQ(send->peer, kAddress.peer);
    auto decoded = decode::decode(send->frame);
    ASSERT_TRUE(decoded);
    EXPECT_EQ(decoded->sender, (decode::Pair{255, 190}));
    EXPECT_EQ(send->frame[4], i + 1);  // the session's sequence
    const auto& data = std::get<decode::TerrainData>(decoded->message);
    const auto expected = group(i == 0 ? 0 : i == 1 ? 3 : 55);
    EXPECT_EQ(data.lat, kGrid.lat);
    EXPECT_EQ(data.lon, kGrid.lon);
    EXPECT_EQ(data.grid_spacing, kGrid.spacing);
    EXPECT_EQ(data.gridbit, expected.gridbit);
    EXPECT_EQ(data.data, expected.heights);
  }
  const std::uint64_t mask = 1 | (1u << 3) | (std::uint64_t{1} << 55);
  EXPECT_EQ(effects[3], Effect(TerrainSent{"veh", kGrid.lat, kGrid.lon, kGrid.spacing, mask}));
  EXPECT_FALSE(session.terrain_outbox.has_queues());
}

TEST(SessionTerrain, TwoGridsGiveTwoReportsInTheOrderTheyWereFirstSent) {
  Session session{SessionConfig{}};
  add_vehicle(session);
  session.terrain_outbox.queue("veh", "udp", kNextGrid, {group(1)}, ~0ull, false, 0, 0);
  session.terrain_outbox.queue("veh", "udp", kGrid, {group(2), group(4)}, ~0ull, false, 0, 0);
  auto effects = session.send_terrain(0);
  ASSERT_EQ(effects.size(), 5u);
  for (std::size_t i = 0; i < 3; ++i) EXPECT_TRUE(std::holds_alternative<Send>(effects[i]));
  EXPECT_EQ(effects[3], Effect(TerrainSent{"veh", kNextGrid.lat, kNextGrid.lon, 100, 1u << 1}));
  EXPECT_EQ(effects[4], Effect(TerrainSent{"veh", kGrid.lat, kGrid.lon, 100, (1u << 2) | (1u << 4)}));
}

TEST(SessionTerrain, PacedGroupsGoOutOverLaterTicks) {
  Session session{SessionConfig{}};
  add_vehicle(session);
  auto effects = session.terrain_data("old", {group(0), group(1), group(2)}, {kGrid, ~0ull, true, 4}, 0);
  ASSERT_EQ(effects.size(), 2u);  // one group at once, and its report under the id given
  EXPECT_EQ(effects[1], Effect(TerrainSent{"old", kGrid.lat, kGrid.lon, 100, 1}));
  EXPECT_TRUE(session.send_terrain(100'000).empty());
  effects = session.send_terrain(600'000);
  ASSERT_EQ(effects.size(), 3u);
  EXPECT_EQ(effects[2], Effect(TerrainSent{"old", kGrid.lat, kGrid.lon, 100, 0b110}));
}

TEST(SessionTerrain, AVehicleWithoutAnAddressLosesItsQueueUnreported) {
  Session session{SessionConfig{}};
  add_vehicle(session);
  session.terrain_data("veh", {group(0), group(1)}, {kGrid, ~0ull, true, 4}, 0);
  ASSERT_TRUE(session.terrain_outbox.has_queues());

  session.route.current_routes.clear();
  EXPECT_TRUE(session.send_terrain(2'000'000).empty());
  EXPECT_FALSE(session.terrain_outbox.has_queues());

  session.terrain_outbox.queue("veh", "udp", kGrid, {group(0)}, ~0ull, true, 4, 0);
  EXPECT_TRUE(session.terrain_data("veh", {group(1)}, unpaced(kGrid), 0).empty());
  EXPECT_FALSE(session.terrain_outbox.has_queues());
  EXPECT_EQ(session.sequence(), 1);  // only the first group ever went out
}

}  // namespace
}  // namespace tesmir_mavlink::session
