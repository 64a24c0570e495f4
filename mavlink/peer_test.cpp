// Checked against an independent MAVLink implementation: node-mavlink builds
// frames (MAVLink 1 and 2, extension fields, signed) and reads its shipped
// flight capture; Tesmir must split, check and decode the same frames to the
// same values. Skipped only when Node or the package is missing (the set-up
// script installs both, so CI never skips).

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "core/encoding/json.hpp"
#include "mavlink/decode.hpp"
#include "mavlink/dialect.hpp"
#include "mavlink/framing.hpp"
#include "mavlink/peer_test_util.hpp"

namespace tesmir_mavlink {
namespace {

namespace json = tesmir_core::encoding::json;
using Bytes = std::vector<std::uint8_t>;
using test::camel;
using test::from_hex;


std::optional<std::string> run_peer() {
  if (!test::peer_available()) return std::nullopt;
  const std::string command = test::peer_command("frames.js");
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) return std::nullopt;
  std::string out;
  char buffer[65536];
  for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) out.append(buffer, n);
  if (pclose(pipe) != 0) return std::nullopt;
  return out;
}

// The peer's output, produced once for all tests.
const json::Value* peer() {
  static const std::optional<json::Value> value = []() -> std::optional<json::Value> {
    const auto text = run_peer();
    if (!text) return std::nullopt;
    auto parsed = json::parse(*text);
    if (!parsed) return std::nullopt;
    return *parsed;
  }();
  return value ? &*value : nullptr;
}

#define REQUIRE_PEER()                                                             \
  const json::Value* peer_output = peer();                                         \
  if (!peer_output) GTEST_SKIP() << "node or node-mavlink missing: run scripts/setup.sh"


// A value as the peer prints it: 64-bit integers as decimal text, non-finite
// reals as null, arrays element by element.
::testing::AssertionResult same(const json::Value& ours, const json::Value& theirs) {
  if (theirs.is_string() && ours.is_number()) {
    const std::string text = ours.kind() == json::Value::Kind::sint ? std::to_string(ours.as_sint())
                                                                    : std::to_string(ours.as_uint());
    if (text == theirs.as_string()) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << text << " vs " << theirs.as_string();
  }
  if (ours.is_number() && theirs.is_number()) {
    if (ours.as_number() == theirs.as_number()) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << ours.as_number() << " vs " << theirs.as_number();
  }
  if (ours.is_array() && theirs.is_array()) {
    if (ours.as_array().size() != theirs.as_array().size()) return ::testing::AssertionFailure() << "array length";
    for (std::size_t i = 0; i < ours.as_array().size(); ++i)
      if (auto r = same(ours.as_array()[i], theirs.as_array()[i]); !r) return r << " at [" << i << "]";
    return ::testing::AssertionSuccess();
  }
  if (ours == theirs) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << json::to_string(ours) << " vs " << json::to_string(theirs);
}

TEST(Peer, FramesNodeMavlinkBuildsAreSplitCheckedAndDecodedToTheSameValues) {
  REQUIRE_PEER();
  const auto& frames = peer_output->find("frames")->as_array();
  ASSERT_GE(frames.size(), 10u);
  Bytes stream;
  for (const auto& f : frames) {
    const std::string name = f.find("name")->as_string();
    SCOPED_TRACE(name);
    const Bytes bytes = from_hex(f.find("hex")->as_string());
    stream.insert(stream.end(), bytes.begin(), bytes.end());
    const auto split = framing::split(bytes);
    ASSERT_EQ(split.frames.size(), 1u);
    EXPECT_EQ(split.skipped, 0u);
    EXPECT_EQ(decode::check(bytes), decode::FrameCheck::Valid);
    const auto d = decode::decode(bytes);
    ASSERT_TRUE(d);
    EXPECT_EQ(d->sender, (decode::Pair{42, 1}));

    // Every field by the generic decoder against the peer's reading.
    const auto frame = decode::read_frame(bytes);
    ASSERT_TRUE(frame);
    const auto values = dialect::decode(frame->message_id, frame->payload);
    ASSERT_TRUE(values);
    const auto& theirs = *f.find("fields");
    for (const auto& [field, value] : values->values) {
      const std::string key = field.starts_with("param") && frame->message_id == 76 && field.size() == 6
                                  ? "_" + field
                                  : camel(field);
      const json::Value* other = theirs.find(key);
      ASSERT_TRUE(other) << field;
      EXPECT_TRUE(same(value, *other)) << field;
    }
  }
  // The same frames as one byte stream, cut by the reassembler.
  framing::Reassembler r;
  const auto out = r.push(stream, decode::check);
  EXPECT_EQ(out.size(), frames.size());
  EXPECT_EQ(r.skipped(), 0u);
}

TEST(Peer, TypedMessagesCarryThePeersValues) {
  REQUIRE_PEER();
  std::map<std::string, decode::Decoded> by_name;
  for (const auto& f : peer_output->find("frames")->as_array())
    if (auto d = decode::decode(from_hex(f.find("hex")->as_string()))) by_name.emplace(f.find("name")->as_string(), *d);

  EXPECT_EQ(std::get<decode::Heartbeat>(by_name.at("heartbeat_v2").message),
            (decode::Heartbeat{"Quadrotor", "Ardupilotmega", "Active", 5, 0x81}));
  EXPECT_EQ(std::get<decode::Heartbeat>(by_name.at("heartbeat_v1").message),
            (decode::Heartbeat{"FixedWing", "Px4", "Standby", 65536, 0}));
  EXPECT_EQ(std::get<decode::SysStatus>(by_name.at("sys_status_v2_extensions").message),
            (decode::SysStatus{12600, -150, 77, false, true, false}));
  EXPECT_EQ(std::get<decode::GlobalPosition>(by_name.at("global_position_v1").message),
            (decode::GlobalPosition{123456, -338765432, 1512345678, 45000, -1200, -12, 300, -5, 35999}));
  EXPECT_EQ(std::get<decode::Attitude>(by_name.at("attitude_signed").message).yawspeed, 1000.5f);
  EXPECT_EQ(std::get<decode::StatusText>(by_name.at("statustext_v2_extensions").message),
            (decode::StatusText{4, "PreArm: Compass not calibrated", false, 513, 2}));
  const auto battery = std::get<decode::BatteryStatus>(by_name.at("battery_status_v2_extensions").message);
  EXPECT_EQ(battery.voltages_ext, (std::array<std::uint16_t, 4>{0, 0, 3999, 4001}));
  EXPECT_EQ(battery.fault_bitmask, 0x80000004u);
  EXPECT_EQ(battery.charge_state, 2);
  EXPECT_TRUE(battery.extensions);
  const auto command = std::get<decode::CommandLong>(by_name.at("command_long_signed").message);
  EXPECT_EQ(command.command, 400);
  EXPECT_EQ(command.param[1], 21196.0f);
  EXPECT_EQ(command.param[6], -1.5f);
  const auto& item = by_name.at("mission_item_int_v2");
  EXPECT_EQ(item.target, (decode::Pair{1, 1}));
  EXPECT_EQ(std::get<decode::MissionItem>(item.message).item.x, 473977418);
  EXPECT_TRUE(std::isnan(std::get<decode::MissionItem>(item.message).item.param4));
  EXPECT_EQ(std::get<decode::ParamValue>(by_name.at("param_value_v1").message),
            (decode::ParamValue{"RC1_MIN", 1100, 9, 812, 77}));
  EXPECT_EQ(std::get<decode::Timesync>(by_name.at("timesync_v2").message).ts1, 1700000000123456789LL);
  const auto servos = std::get<decode::ServoOutput>(by_name.at("servo_output_raw_v2_extensions").message);
  EXPECT_EQ(servos.servo_raw[9], 2000);
  EXPECT_EQ(servos.servo_raw[15], 2100);
  EXPECT_EQ(std::get<decode::RcOverride>(by_name.at("rc_channels_override_v1").message).chan_raw[7], 65535);
}

TEST(Peer, TheShippedFlightCaptureIsReadCompletely) {
  REQUIRE_PEER();
  const auto& tlog = *peer_output->find("tlog");
  std::ifstream in(tlog.find("path")->as_string(), std::ios::binary);
  ASSERT_TRUE(in);
  const Bytes bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::size_t valid = 0, invalid = 0, decoded = 0, at = 0;
  std::uint64_t last_stamp = 0;
  bool ordered = true;
  while (at + 8 < bytes.size()) {
    std::uint64_t stamp = 0;
    for (int i = 0; i < 8; ++i) stamp = (stamp << 8) | bytes[at + i];
    ordered = ordered && stamp >= last_stamp;
    last_stamp = stamp;
    const auto rest = std::span(bytes).subspan(at + 8);
    const std::size_t length = framing::frame_length(rest);
    if (length == 0 || length > rest.size()) break;
    const auto frame = rest.first(length);
    if (decode::check(frame) == decode::FrameCheck::Valid) {
      ++valid;
      decoded += decode::decode(frame).has_value();
    } else {
      ++invalid;
    }
    at += 8 + length;
  }
  EXPECT_EQ(at, bytes.size());
  EXPECT_EQ(valid, tlog.find("valid")->as_uint());
  EXPECT_EQ(tlog.find("invalid")->as_uint(), 0u);
  EXPECT_EQ(invalid, 0u);
  EXPECT_EQ(decoded, valid);
  EXPECT_TRUE(ordered);
}

}  // namespace
}  // namespace tesmir_mavlink
