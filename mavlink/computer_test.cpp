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

#include "mavlink/decode.hpp"
#include "mavlink/dialect.hpp"
#include "mavlink/frame_test_util.hpp"

namespace tesmir_mavlink::computer {
namespace {

namespace json = tesmir_core::encoding::json;

json::Value field(const dialect::FieldValues& v, const std::string& name) { return v.values.at(name); }

json::Value all(std::size_t n, json::Value v) { return json::Value(json::Array(n, v)); }

TEST(StatusFrame, FillsValuesAndMarksTheRest) {
  ComputerStatus s;
  s.cpu_loads = {1, 2, 3, 4, 5, 6, 7, 8, 9};
  s.core_temperatures = {40, -3};
  s.ram_used_mib = 512;
  s.storage_total_mib = 4096;
  s.time_us = 1'700'000'000'000'000;
  s.uptime_ms = 60'000;
  s.board_temperature = 35;
  const auto f = status_frame({7, 193, 42}, s);
  const auto frame = decode::read_frame(f);
  ASSERT_TRUE(frame);
  EXPECT_EQ(frame->system_id, 7);
  EXPECT_EQ(frame->component_id, 193);
  EXPECT_EQ(frame->sequence, 42);
  EXPECT_EQ(frame->version, 2);
  EXPECT_EQ(decode::check(f), decode::FrameCheck::Valid);
  const auto v = dialect::decode(390, frame->payload);
  ASSERT_TRUE(v);
  const json::Value u32 = std::uint32_t{4294967295u};
  EXPECT_EQ(field(*v, "type"), json::Value(2));
  EXPECT_EQ(field(*v, "time_usec"), json::Value(s.time_us));
  EXPECT_EQ(field(*v, "uptime"), json::Value(60'000));
  EXPECT_EQ(field(*v, "cpu_cores"), json::Value(json::Array{1, 2, 3, 4, 5, 6, 7, 8}));
  EXPECT_EQ(field(*v, "temperature_core"), json::Value(json::Array{40, -3, 127, 127, 127, 127, 127, 127}));
  EXPECT_EQ(field(*v, "temperature_board"), json::Value(35));
  EXPECT_EQ(field(*v, "ram_usage"), json::Value(512));
  EXPECT_EQ(field(*v, "ram_total"), u32);
  EXPECT_EQ(field(*v, "storage_usage"), all(4, u32));
  EXPECT_EQ(field(*v, "storage_total"), json::Value(json::Array{4096, u32, u32, u32}));
  EXPECT_EQ(field(*v, "storage_type"), all(4, u32));
  EXPECT_EQ(field(*v, "fan_speed"), all(4, 32767));
  EXPECT_EQ(field(*v, "cpu_combined"), all(10, 255));
  EXPECT_EQ(field(*v, "gpu_cores"), all(4, 255));
  EXPECT_EQ(field(*v, "gpu_combined"), all(10, 255));
  for (const char* link : {"link_type", "link_tx_rate", "link_rx_rate", "link_tx_max", "link_rx_max"})
    EXPECT_EQ(field(*v, link), all(6, u32)) << link;

  // What the ground station reads back is what was sent, the ninth load aside.
  const auto decoded = decode::decode(f);
  ASSERT_TRUE(decoded);
  auto expected = s;
  expected.cpu_loads.pop_back();
  EXPECT_EQ(*std::get<decode::ComputerStatus>(decoded->message).status, expected);

  const auto primary = status_frame({1, 1, 0}, ComputerStatus{});
  EXPECT_EQ(field(*dialect::decode(390, decode::read_frame(primary)->payload), "type"), json::Value(0));
}

std::vector<std::uint8_t> timesync(std::int64_t tc1, std::int64_t ts1, std::uint8_t target_system,
                                   std::uint8_t target_component, std::uint8_t system, std::uint8_t component,
                                   std::uint8_t version = 2) {
  testing::PayloadBuilder p(111);
  p.set<std::int64_t>("tc1", tc1).set<std::int64_t>("ts1", ts1);
  p.set<std::uint8_t>("target_system", target_system).set<std::uint8_t>("target_component", target_component);
  return testing::frame(p, {.version = version, .system = system, .component = component});
}

TEST(AsksGround, OnlyCompanionRequestsToThisStation) {
  EXPECT_EQ(asks_ground(timesync(0, 77, 255, 0, 1, 191), 255), (GroundAsk{77, 1, 191}));
  EXPECT_EQ(asks_ground(timesync(0, 78, 255, 190, 2, 194), 255), (GroundAsk{78, 2, 194}));
  struct Case {
    const char* what;
    std::vector<std::uint8_t> frame;
  };
  const Case refused[] = {
      {"from the autopilot", timesync(0, 1, 255, 0, 1, 1)},
      {"to system 0", timesync(0, 1, 0, 0, 1, 191)},
      {"to another system", timesync(0, 1, 254, 0, 1, 191)},
      {"MAVLink 1, which carries no target", timesync(0, 1, 255, 0, 1, 191, 1)},
      {"to component 1", timesync(0, 1, 255, 1, 1, 191)},
      {"an answer", timesync(5, 1, 255, 0, 1, 191)},
      {"truncated", {0xFD, 20, 0, 0, 0, 1, 191, 111, 0}},
      {"bad checksum", [] {
         auto f = timesync(0, 1, 255, 0, 1, 191);
         f.back() ^= 1;
         return f;
       }()},
  };
  for (const auto& c : refused) EXPECT_EQ(asks_ground(c.frame, 255), std::nullopt) << c.what;
}

TEST(TimesyncReply, AnswersRequestsToThisComputer) {
  const auto reply = timesync_reply(timesync(0, 1234, 0, 0, 255, 190), 1, 191, 9, 5'000'000'000);
  ASSERT_TRUE(reply);
  const auto d = decode::decode(*reply);
  ASSERT_TRUE(d);
  EXPECT_EQ(d->sender, (decode::Pair{1, 191}));
  EXPECT_EQ(decode::read_frame(*reply)->sequence, 9);
  EXPECT_EQ(std::get<decode::Timesync>(d->message), (decode::Timesync{5'000'000'000, 1234, 255, 190}));

  EXPECT_TRUE(timesync_reply(timesync(0, 1, 1, 191, 255, 190), 1, 191, 0, 1));
  EXPECT_TRUE(timesync_reply(timesync(0, 1, 1, 191, 255, 190, 1), 1, 191, 0, 1));  // MAVLink 1: to everyone
  struct Case {
    const char* what;
    std::vector<std::uint8_t> frame;
    std::uint8_t component;
  };
  const Case silent[] = {
      {"not an onboard computer", timesync(0, 1, 0, 0, 255, 190), 190},
      {"looped back", timesync(0, 1, 0, 0, 1, 191), 191},
      {"to another system", timesync(0, 1, 2, 0, 255, 190), 191},
      {"to another component", timesync(0, 1, 1, 192, 255, 190), 191},
      {"an answer", timesync(7, 1, 1, 191, 255, 190), 191},
      {"truncated", {0xFE, 18, 0, 255, 190}, 191},
  };
  for (const auto& c : silent) EXPECT_EQ(timesync_reply(c.frame, 1, c.component, 0, 1), std::nullopt) << c.what;
}

}  // namespace
}  // namespace tesmir_mavlink::computer
