#include "mavlink/computer.hpp"

#include <gtest/gtest.h>

namespace tesmir_mavlink::computer {
namespace {

TEST(ComputerStatus, LeavesOutMarkedValues) {
  StatusFields f;
  const std::uint8_t cores[8] = {10, 255, 30, 255, 255, 255, 255, 255};
  std::copy(std::begin(cores), std::end(cores), f.cpu_cores);
  std::fill(std::begin(f.temperature_core), std::end(f.temperature_core), 127);
  f.temperature_core[3] = -5;
  f.ram_usage = 4294967295u;
  f.ram_total = 2048;
  const std::uint32_t usage[4] = {4294967000u, 1000, 4294967295u, 4294967295u};
  std::copy(std::begin(usage), std::end(usage), f.storage_usage);
  std::fill(std::begin(f.storage_total), std::end(f.storage_total), 4294967295u);
  f.temperature_board = 127;
  const auto s = ComputerStatus::from_message(f);
  EXPECT_EQ(s.cpu_loads, (std::vector<std::uint8_t>{10, 30}));
  EXPECT_EQ(s.core_temperatures, (std::vector<std::int8_t>{-5}));
  EXPECT_EQ(s.ram_used_mib, std::nullopt);
  EXPECT_EQ(s.ram_total_mib, 2048u);
  EXPECT_EQ(s.storage_used_mib, 4294967295u);  // saturated
  EXPECT_EQ(s.storage_total_mib, std::nullopt);
  EXPECT_EQ(s.board_temperature, std::nullopt);

  std::fill(std::begin(f.cpu_cores), std::end(f.cpu_cores), 255);
  f.temperature_board = 45;
  const auto t = ComputerStatus::from_message(f);
  EXPECT_TRUE(t.cpu_loads.empty());
  EXPECT_EQ(t.board_temperature, 45);
}

TEST(Group, KeysAndLabels) {
  EXPECT_EQ(group(191), (Group{"computer", "Companion computer"}));
  EXPECT_EQ(group(194), (Group{"computer_4", "Companion computer 4"}));
  EXPECT_EQ(group(195), (Group{"computer_195", "Companion computer 195"}));
  EXPECT_EQ(group(190), (Group{"computer_190", "Companion computer 190"}));
}

TEST(FreeId, FirstUnused) {
  const std::uint8_t a[] = {191, 191, 193};
  const std::uint8_t all[] = {192, 193, 194, 191};
  EXPECT_EQ(free_id(a), 192);
  EXPECT_EQ(free_id(all), std::nullopt);
  EXPECT_EQ(free_id({}), 191);
}

}  // namespace
}  // namespace tesmir_mavlink::computer
