#include "mavlink/decode.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>

#include "mavlink/custom.hpp"
#include "mavlink/frame_test_util.hpp"
#include "mavlink/generated/definitions.hpp"

namespace tesmir_mavlink::decode {
namespace {

using testing::FrameSpec;
using testing::PayloadBuilder;
using testing::frame;

constexpr float nan = std::numeric_limits<float>::quiet_NaN();

struct Case {
  const char* name;
  std::function<std::vector<std::uint8_t>()> bytes;
  std::optional<Decoded> expected;
};

void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

class DecodeTable : public ::testing::TestWithParam<Case> {};

TEST_P(DecodeTable, GivesTheExpectedMessage) {
  const Case& c = GetParam();
  const auto d = decode(c.bytes());
  ASSERT_EQ(d.has_value(), c.expected.has_value());
  if (d) {
    EXPECT_EQ(d->message.index(), c.expected->message.index());
    EXPECT_EQ(*d, *c.expected);
  }
}

Decoded from(Message m, std::optional<Pair> target = std::nullopt, Pair sender = {1, 1}) {
  return Decoded{std::move(m), target, sender};
}

std::vector<std::uint8_t> statustext_full() {
  PayloadBuilder p(253);
  p.set<std::uint8_t>("severity", 4).text("text", std::string(50, 'x')).set<std::uint16_t>("id", 9);
  return frame(p);
}

INSTANTIATE_TEST_SUITE_P(
    Messages, DecodeTable,
    ::testing::Values(
        Case{"heartbeat_quadrotor_ardupilot",
             [] {
               return frame(PayloadBuilder(0)
                                .set<std::uint8_t>("type", 2)
                                .set<std::uint8_t>("autopilot", 3)
                                .set<std::uint8_t>("system_status", 4)
                                .set<std::uint32_t>("custom_mode", 5)
                                .set<std::uint8_t>("base_mode", 0x81),
                            FrameSpec{.system = 3, .component = 1});
             },
             from(Heartbeat{"Quadrotor", "Ardupilotmega", "Active", 5, 0x81}, std::nullopt, {3, 1})},
        Case{"heartbeat_fixed_wing_px4_v1",
             [] {
               return frame(PayloadBuilder(0).set<std::uint8_t>("type", 1).set<std::uint8_t>("autopilot", 12),
                            FrameSpec{.version = 1});
             },
             from(Heartbeat{"FixedWing", "Px4", "Uninit", 0, 0})},
        Case{"heartbeat_type_the_dialect_does_not_list",
             [] { return frame(PayloadBuilder(0).set<std::uint8_t>("type", 250).set<std::uint8_t>("autopilot", 3)); },
             from(Heartbeat{"250", "Ardupilotmega", "Uninit", 0, 0})},
        Case{"sys_status_prearm_not_enabled_is_not_reported",
             [] {
               return frame(PayloadBuilder(1)
                                .set<std::uint32_t>("onboard_control_sensors_present", (1u << 28) | (1u << 16))
                                .set<std::uint32_t>("onboard_control_sensors_enabled", 0)
                                .set<std::uint32_t>("onboard_control_sensors_health", (1u << 28) | (1u << 16))
                                .set<std::uint16_t>("voltage_battery", 12600)
                                .set<std::int16_t>("current_battery", -1)
                                .set<std::int8_t>("battery_remaining", 80));
             },
             from(SysStatus{12600, -1, 80, std::nullopt, true, std::nullopt})},
        Case{"sys_status_failing_prearm_and_battery",
             [] {
               return frame(PayloadBuilder(1)
                                .set<std::uint32_t>("onboard_control_sensors_present", (1u << 25))
                                .set<std::uint32_t>("onboard_control_sensors_enabled", (1u << 28) | (1u << 25))
                                .set<std::uint32_t>("onboard_control_sensors_health", 0));
             },
             from(SysStatus{0, 0, 0, false, std::nullopt, false})},
        Case{"statustext_without_zero_byte_keeps_all_50_bytes", statustext_full,
             from(StatusText{4, std::string(50, 'x'), true, 9, 0})},
        Case{"statustext_cut_at_zero_and_invalid_utf8_replaced",
             [] {
               PayloadBuilder p(253);
               p.set<std::uint8_t>("severity", 6).text("text", std::string("ok \xff!\0tail", 10));
               return frame(p);
             },
             from(StatusText{6, "ok \xEF\xBF\xBD!", false, 0, 0})},
        Case{"wind_cov_from_the_vector",
             [] { return frame(PayloadBuilder(231).set<float>("wind_x", 1).set<float>("wind_y", 0).set<float>("wind_z", 0.5f)); },
             from(Wind{-180.0f, 1.0f, 0.5f})},
        Case{"wind_cov_not_finite_is_other",
             [] { return frame(PayloadBuilder(231).set<float>("wind_x", nan)); }, from(Other{231})},
        Case{"servo_output_port_1_is_other",
             [] { return frame(PayloadBuilder(36).set<std::uint8_t>("port", 1).set<std::uint16_t>("servo1_raw", 1500)); },
             from(Other{36})},
        Case{"servo_output_port_0",
             [] {
               return frame(PayloadBuilder(36)
                                .set<std::uint32_t>("time_usec", 77)
                                .set<std::uint16_t>("servo1_raw", 1100)
                                .set<std::uint16_t>("servo16_raw", 1900));
             },
             from(ServoOutput{77, {1100, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1900}})},
        Case{"estimator_status_gps_glitch_moves_to_bit_15",
             [] { return frame(PayloadBuilder(230).set<std::uint16_t>("flags", 0x07FF | 0x0800).set<float>("vel_ratio", 0.5f)); },
             from(EstimatorStatus{0.5f, 0, 0, 0, 0, 0x83FF})},
        Case{"battery_status_v2_carries_extensions",
             [] {
               return frame(PayloadBuilder(147)
                                .set<std::uint8_t>("id", 1)
                                .set<std::uint16_t>("voltages", 4100, 0)
                                .set<std::uint16_t>("voltages_ext", 3900, 3)
                                .set<std::uint32_t>("fault_bitmask", 4)
                                .set<std::uint8_t>("charge_state", 2));
             },
             from(BatteryStatus{1, 0, {4100}, {0, 0, 0, 3900}, 0, 4, 2, true})},
        Case{"battery_status_v1_has_no_extensions",
             [] { return frame(PayloadBuilder(147).set<std::uint8_t>("id", 2).set<std::int16_t>("temperature", 2500), FrameSpec{.version = 1}); },
             from(BatteryStatus{2, 2500, {}, {}, 0, 0, 0, false})},
        Case{"battery_status_v1_with_extension_bytes_reads_base_fields",
             [] {
               return testing::frame(147, PayloadBuilder(147)
                                              .set<std::uint8_t>("id", 3)
                                              .set<std::uint16_t>("voltages_ext", 3900, 0)
                                              .set<std::uint8_t>("charge_state", 2)
                                              .bytes(),
                                     FrameSpec{.version = 1});
             },
             from(BatteryStatus{3, 0, {}, {}, 0, 0, 0, false})},
        Case{"camera_information_unknown_focal_length_and_resolution",
             [] {
               return frame(PayloadBuilder(259)
                                .text("vendor_name", "Acme")
                                .text("model_name", "Eye")
                                .set<float>("focal_length", 0)
                                .set<float>("sensor_size_h", 6.2f)
                                .set<float>("sensor_size_v", 4.6f)
                                .set<std::uint16_t>("resolution_h", 1920)
                                .set<std::uint8_t>("camera_device_id", 2));
             },
             from(CameraInformation{camera::Information{"Acme", "Eye", "", 0, std::nullopt, std::pair{6.2f, 4.6f},
                                                        std::nullopt, 0, 0, 0, 0, 2}})},
        Case{"mission_count_has_target",
             [] {
               return frame(PayloadBuilder(44)
                                .set<std::uint8_t>("target_system", 255)
                                .set<std::uint8_t>("target_component", 190)
                                .set<std::uint16_t>("count", 12)
                                .set<std::uint8_t>("mission_type", 1));
             },
             from(MissionCount{12, 1}, Pair{255, 190})},
        Case{"mission_request_int_is_a_mission_request",
             [] { return frame(PayloadBuilder(51).set<std::uint16_t>("seq", 3).set<std::uint8_t>("target_system", 9)); },
             from(MissionRequest{3, 0}, Pair{9, 0})},
        Case{"mission_item_int_unknown_command_keeps_it",
             [] {
               return frame(PayloadBuilder(73)
                                .set<std::uint16_t>("command", 60000)
                                .set<std::uint16_t>("seq", 4)
                                .set<std::int32_t>("x", 473977418)
                                .set<float>("z", 50)
                                .set<std::uint8_t>("frame", 6)
                                .set<std::uint8_t>("current", 2)
                                .set<std::uint8_t>("target_system", 255)
                                .set<std::uint8_t>("target_component", 190)
                                .set<std::uint8_t>("mission_type", 2));
             },
             from(MissionItem{MissionItemInt{0, 0, 0, 0, 473977418, 0, 50, 4, 60000, 6, 2, true, false}}, Pair{255, 190})},
        Case{"command_ack_unknown_command_v1_short_payload_read_raw",
             [] {
               return frame(77, {0x34, 0x12, 4}, FrameSpec{.version = 1});
             },
             from(CommandAck{0x1234, 4, 0, 0})},
        Case{"command_ack_v2_with_targets_has_no_target_pair",
             [] {
               return frame(PayloadBuilder(77)
                                .set<std::uint16_t>("command", 400)
                                .set<std::uint8_t>("result", 0)
                                .set<std::uint8_t>("target_system", 255)
                                .set<std::uint8_t>("target_component", 190));
             },
             from(CommandAck{400, 0, 255, 190})},
        Case{"v1_length_mismatch_of_another_message_is_other",
             [] { return frame(30, {1, 2, 3}, FrameSpec{.version = 1}); }, from(Other{30})},
        Case{"payload_longer_than_known_is_cut",
             [] {
               auto p = PayloadBuilder(30).set<std::uint32_t>("time_boot_ms", 42).set<float>("yawspeed", 1.5f).bytes();
               p.insert(p.end(), {9, 9, 9, 9});
               return frame(30, p);
             },
             from(Attitude{42, 0, 0, 0, 0, 0, 1.5f})},
        Case{"param_value_id_of_16_bytes",
             [] {
               return frame(PayloadBuilder(22)
                                .text("param_id", "ABCDEFGHIJKLMNOP")
                                .set<float>("param_value", 2.5f)
                                .set<std::uint8_t>("param_type", 9)
                                .set<std::uint16_t>("param_count", 700)
                                .set<std::uint16_t>("param_index", 3));
             },
             from(ParamValue{"ABCDEFGHIJKLMNOP", 2.5f, 9, 700, 3})},
        Case{"param_ext_value_real32",
             [] {
               return frame(PayloadBuilder(322)
                                .text("param_id", "CAM_EV")
                                .set<float>("param_value", 0.5f)
                                .set<std::uint8_t>("param_type", 9)
                                .set<std::uint16_t>("param_count", 20)
                                .set<std::uint16_t>("param_index", 1));
             },
             from(ParamExtValue{camera_params::Said{"CAM_EV", camera_params::Value{0.5f}, 20, 1, 0}})},
        Case{"param_ext_ack_type_outside_1_to_11_gives_nothing",
             [] { return frame(PayloadBuilder(324).text("param_id", "X").set<std::uint8_t>("param_type", 12)); },
             std::nullopt},
        Case{"onboard_computer_status",
             [] {
               PayloadBuilder p(390);
               const std::uint8_t cores[8] = {10, 255, 30, 255, 255, 255, 255, 255};
               for (int i = 0; i < 8; ++i) p.set<std::uint8_t>("cpu_cores", cores[i], i);
               for (int i = 0; i < 8; ++i) p.set<std::int8_t>("temperature_core", i == 0 ? 40 : 127, i);
               for (int i = 0; i < 4; ++i) p.set<std::uint32_t>("storage_usage", i == 0 ? 4294967000u : i == 1 ? 1000u : 4294967295u, i);
               for (int i = 0; i < 4; ++i) p.set<std::uint32_t>("storage_total", 4294967295u, i);
               p.set<std::uint32_t>("ram_usage", 512).set<std::uint32_t>("ram_total", 4294967295u);
               p.set<std::int8_t>("temperature_board", 127).set<std::uint64_t>("time_usec", 99).set<std::uint32_t>("uptime", 5);
               return frame(p, FrameSpec{.component = 191});
             },
             from(ComputerStatus{computer::ComputerStatus{{10, 30}, {40}, 512, std::nullopt, 4294967295u, std::nullopt,
                                                          99, 5, std::nullopt}},
                  std::nullopt, {1, 191})},
        Case{"video_stream_flags_keep_undefined_bits",
             [] {
               return frame(PayloadBuilder(269)
                                .set<std::uint8_t>("stream_id", 1)
                                .set<std::uint16_t>("flags", 0x8003)
                                .text("name", "main")
                                .text("uri", "rtsp://x"));
             },
             from(VideoStreamInformation{camera::Stream{1, 0, 0x8003, 0, 0, 0, 0, 0, 0, 0, 0, "main", "rtsp://x"}})},
        Case{"tracking_image_with_unknown_radius",
             [] {
               return frame(PayloadBuilder(275)
                                .set<float>("point_x", 0.25f)
                                .set<float>("point_y", 0.75f)
                                .set<float>("radius", nan)
                                .set<float>("rec_top_x", nan)
                                .set<std::uint8_t>("tracking_status", 1)
                                .set<std::uint8_t>("camera_device_id", 3));
             },
             from(TrackingImage{true, 0.25f, 0.75f, false, 0, false, 0, 0, 0, 0, 1, 0, 3})},
        Case{"mag_cal_report_unlisted_status_v1_short_read_raw",
             [] {
               std::vector<std::uint8_t> p(43, 0);  // one byte short of the base length
               p[42] = 9;
               p[40] = 1;
               return frame(192, p, FrameSpec{.version = 1});
             },
             from(MagCalReport{0, 0, 0, 0, 1, 0, 9, false})},
        Case{"mag_cal_report_v1_short_other_status_is_other",
             [] { std::vector<std::uint8_t> p(43, 0); p[42] = 4; return frame(192, p, FrameSpec{.version = 1}); },
             from(Other{192})},
        Case{"signed_frame_decodes",
             [] { return frame(PayloadBuilder(111).set<std::int64_t>("tc1", -5).set<std::int64_t>("ts1", 1LL << 40), FrameSpec{.sign = true}); },
             from(Timesync{-5, 1LL << 40, 0, 0})},
        Case{"message_without_variant_is_other",
             [] { return frame(PayloadBuilder(2).set<std::uint64_t>("time_unix_usec", 1)); }, from(Other{2})},
        Case{"wrong_checksum_gives_nothing",
             [] { auto f = frame(PayloadBuilder(30).set<std::uint32_t>("time_boot_ms", 1)); f[f.size() - 1] ^= 1; return f; },
             std::nullopt},
        Case{"unknown_message_gives_nothing", [] { return frame(60001, {1, 2, 3}, {}, 17); }, std::nullopt},
        Case{"truncated_frame_gives_nothing",
             [] { auto f = frame(PayloadBuilder(30).set<std::uint32_t>("time_boot_ms", 1)); f.pop_back(); return f; },
             std::nullopt},
        Case{"unknown_incompatibility_flag_gives_nothing",
             [] { auto f = frame(PayloadBuilder(0).set<std::uint8_t>("type", 2)); f[2] = 0x02; return f; }, std::nullopt}),
    [](const ::testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

TEST(Decode, EveryBuiltInMessageDecodesWhateverItsBytes) {
  for (const auto& m : definitions::messages()) {
    for (const std::uint8_t fill : {0x00, 0xFF, 0x01}) {
      PayloadBuilder p(m.id);
      auto bytes = p.bytes();
      std::fill(bytes.begin(), bytes.end(), fill);
      const auto d2 = decode(frame(m.id, bytes, FrameSpec{.trim = false}));
      const auto d1 = decode(frame(m.id, p.base(), FrameSpec{.version = 1}));
      const bool ext_param = m.id == 322 || m.id == 324;
      if (ext_param && fill != 1) continue;  // no PARAM_EXT type 0 or 255
      ASSERT_TRUE(d2) << m.name;
      if (m.id < 256) {
        ASSERT_TRUE(d1) << m.name;
      }
    }
  }
}

TEST(Decode, ReadsTellsWhichMessagesHaveAVariant) {
  EXPECT_TRUE(reads(0));
  EXPECT_TRUE(reads(36));   // port 0 when zero-filled
  EXPECT_TRUE(reads(322));  // only with the all-ones payload (type 1)
  EXPECT_TRUE(reads(231));
  EXPECT_FALSE(reads(2));
  EXPECT_FALSE(reads(999999));
  int count = 0;
  for (const auto& m : definitions::messages()) count += reads(m.id);
  // Every dedicated variant with a message in the table (EVENT is not in it).
  EXPECT_EQ(count, 76);
}

TEST(Check, SortsCandidates) {
  const auto good = frame(PayloadBuilder(0).set<std::uint8_t>("type", 2));
  EXPECT_EQ(check(good), FrameCheck::Valid);
  EXPECT_EQ(check(frame(PayloadBuilder(0).set<std::uint8_t>("type", 2), FrameSpec{.version = 1})), FrameCheck::Valid);
  EXPECT_EQ(check(frame(PayloadBuilder(0), FrameSpec{.sign = true})), FrameCheck::Valid);
  auto bad = good;
  bad[bad.size() - 2] ^= 0x40;
  EXPECT_EQ(check(bad), FrameCheck::Invalid);
  EXPECT_EQ(check(std::vector<std::uint8_t>{0xFD, 0, 0}), FrameCheck::Invalid);
  EXPECT_EQ(check(std::vector<std::uint8_t>{}), FrameCheck::Invalid);
  EXPECT_EQ(check(std::vector<std::uint8_t>{0x55, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}), FrameCheck::Invalid);
  EXPECT_EQ(check(frame(60002, {1, 2}, {}, 99)), FrameCheck::UnknownMessage);
}

TEST(Check, AsksTheUserDialectsForUnknownIdsAndFailedBuiltInChecksums) {
  const auto custom_frame = frame(60003, {4, 5, 6}, {}, 123);
  EXPECT_EQ(check(custom_frame), FrameCheck::UnknownMessage);
  // A user dialect that redefines HEARTBEAT with another layout.
  const auto other_heartbeat = frame(0, {1, 2, 3}, {}, 77);
  EXPECT_EQ(check(other_heartbeat), FrameCheck::Invalid);
  custom::publish_checksums("decode-test", {{60003, 123}, {0, 77}});
  EXPECT_EQ(check(custom_frame), FrameCheck::Valid);
  EXPECT_EQ(check(other_heartbeat), FrameCheck::Valid);
  EXPECT_FALSE(decode(custom_frame));      // user messages are not decoded here
  EXPECT_FALSE(decode(other_heartbeat));   // nor a built-in id whose built-in checksum fails
  custom::forget_checksums("decode-test");
  EXPECT_EQ(check(custom_frame), FrameCheck::UnknownMessage);
}

TEST(Texts, ParamNameAndText) {
  const std::uint8_t id[16] = {'R', 'C', '1', '_', 'M', 'I', 'N', 0, 'X', 'X'};
  EXPECT_EQ(param_name(id), "RC1_MIN");
  const std::uint8_t bad[] = {'a', 0xC3, 'b'};
  EXPECT_EQ(text(bad), "a\xEF\xBF\xBD" "b");
  EXPECT_EQ(text({}), "");
}

TEST(AvailableModes, KeepsOnlyDefinedPropertyBits) {
  AvailableModesFields f{5, 2, 0, 0x10000, 0xFFFFFFFFu, {}};
  const char name[] = "Position";
  std::copy(std::begin(name), std::end(name) - 1, f.mode_name.begin());
  const auto m = available_modes(f);
  EXPECT_EQ(m.mode_name, "Position");
  EXPECT_EQ(m.custom_mode, 0x10000u);
  EXPECT_EQ(m.number_modes, 5);
  EXPECT_EQ(m.mode_index, 2);
  EXPECT_NE(m.properties, 0u);
  EXPECT_NE(m.properties, 0xFFFFFFFFu);
}

TEST(FirmwareCommit, Table) {
  struct C {
    std::string bytes;
    std::optional<std::string> commit;
  };
  const C cases[] = {{"00000000", std::nullopt},
                     {"ABCDEF12", "abcdef12"},
                     {"0a1b2c3d", "0a1b2c3d"},
                     {std::string("1234567\0", 8), std::nullopt},
                     {"1234567g", std::nullopt}};
  for (const auto& c : cases) {
    std::array<std::uint8_t, 8> b{};
    std::copy(c.bytes.begin(), c.bytes.end(), b.begin());
    EXPECT_EQ(firmware_commit(b), c.commit) << c.bytes;
  }
}

TEST(TimeBootMs, FastAndFullPaths) {
  const auto att = frame(PayloadBuilder(30).set<std::uint32_t>("time_boot_ms", 123456).set<float>("yawspeed", 1));
  EXPECT_EQ(time_boot_ms(att), 123456u);
  // Last payload byte zero: the full decoder answers.
  const auto att_zero_tail = frame(PayloadBuilder(30).set<std::uint32_t>("time_boot_ms", 99));
  EXPECT_EQ(time_boot_ms(att_zero_tail), 99u);
  const auto gpi = frame(PayloadBuilder(33).set<std::uint32_t>("time_boot_ms", 7).set<std::uint16_t>("hdg", 1),
                         FrameSpec{.version = 1});
  EXPECT_EQ(time_boot_ms(gpi), 7u);
  auto broken = att;
  broken.back() ^= 1;
  EXPECT_EQ(time_boot_ms(broken), std::nullopt);
  EXPECT_EQ(time_boot_ms(frame(PayloadBuilder(0).set<std::uint8_t>("type", 1))), std::nullopt);
  EXPECT_EQ(time_boot_ms(std::vector<std::uint8_t>(att.begin(), att.begin() + 20)), std::nullopt);
  EXPECT_EQ(time_boot_ms(std::vector<std::uint8_t>(att.begin(), att.end() - 1)), std::nullopt);
}

}  // namespace
}  // namespace tesmir_mavlink::decode
