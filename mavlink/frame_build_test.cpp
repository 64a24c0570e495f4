#include "mavlink/frame_build.hpp"

#include <gtest/gtest.h>

#include "mavlink/decode.hpp"
#include "mavlink/frame_test_util.hpp"

namespace tesmir_mavlink::frame_build {
namespace {

TEST(FrameBuild, GroundHeartbeatMatchesAnIndependentlyBuiltFrameAndDecodes) {
  const auto bytes = ground_heartbeat(255, 42);
  const auto expected = testing::frame(testing::PayloadBuilder(0)
                                           .set("type", std::uint8_t{6})
                                           .set("autopilot", std::uint8_t{8})
                                           .set("system_status", std::uint8_t{4})
                                           .set("mavlink_version", std::uint8_t{3}),
                                       testing::FrameSpec{2, 42, 255, 190});
  EXPECT_EQ(bytes, expected);
  const auto d = decode::decode(bytes);
  ASSERT_TRUE(d);
  EXPECT_EQ(d->sender, (decode::Pair{255, 190}));
  EXPECT_EQ(std::get<decode::Heartbeat>(d->message).system_status, "Active");
}

TEST(FrameBuild, PayloadFieldsLandInWireOrderAndTrailingZerosAreCut) {
  // COMMAND_LONG: seven floats and the command before the u8 targets in wire order.
  Payload p(76);
  p.set("target_system", std::uint8_t{1}).set("command", std::uint16_t{400}).set("param1", 1.0f);
  ASSERT_TRUE(p.good());
  const auto bytes = frame(Header{255, 190, 9}, p);
  const auto d = decode::decode(bytes);
  ASSERT_TRUE(d);
  const auto& command = std::get<decode::CommandLong>(d->message);
  EXPECT_EQ(command.command, 400);
  EXPECT_EQ(command.param[0], 1.0f);
  // Payload ends after target_system: target_component and confirmation are zero.
  EXPECT_EQ(bytes[1], 31);
  EXPECT_EQ(bytes[4], 9);
}

TEST(FrameBuild, WhatCannotBeEncodedGivesNoBytes) {
  EXPECT_TRUE(frame(Header{}, 0xFFFFFF, std::vector<std::uint8_t>{1}).empty());
  EXPECT_TRUE(frame(Header{}, Payload(0xFFFFFF)).empty());
  EXPECT_TRUE(frame(Header{}, Payload(0).set("no_such_field", std::uint8_t{1})).empty());
  EXPECT_TRUE(frame(Header{}, Payload(0).set("type", std::uint32_t{1})).empty());  // wider than the field
  EXPECT_TRUE(frame(Header{}, Payload(76).set("param1", 1.0f, 1)).empty());       // no element 1
  EXPECT_TRUE(frame(Header{}, 0, std::vector<std::uint8_t>(256, 1)).empty());
}

}  // namespace
}  // namespace tesmir_mavlink::frame_build
