#include <gtest/gtest.h>

#include "mavlink/session.hpp"

namespace tesmir_mavlink::session {
namespace {

const Address kPx4{"udp", "p", 1};
const Address kOther{"udp", "p", 2};

Effect result(std::string command, CommandOutcome outcome, std::uint8_t attempts) {
  return CommandResult{std::move(command), std::move(outcome), attempts};
}

class ModeChecks : public ::testing::Test {
 protected:
  ModeChecks() {
    Vehicle px4;
    px4.autopilot = "Px4";
    px4.custom_mode = 0x03040000;  // position
    px4.mode_name = "Position";
    session.vehicles[kPx4] = px4;
    Vehicle ardupilot;
    ardupilot.autopilot = "Ardupilotmega";
    session.vehicles[kOther] = ardupilot;
  }
  // DO_SET_MODE to main mode 4, sub mode 4 (mission) by default.
  static PendingCommand set_mode(std::string id, Address to = kPx4, float main = 4, float sub = 4) {
    PendingCommand command;
    command.id = std::move(id);
    command.command = 176;
    command.to = std::move(to);
    command.params = {1, main, sub, 0, 0, 0, 0};
    command.sends = 2;
    command.last_sent_us = 1'000;
    return command;
  }
  Session session{SessionConfig{}};
  Effects effects;
};

TEST_F(ModeChecks, OnlyAnAcceptedPx4ModeChangeIsChecked) {
  auto other_command = set_mode("a");
  other_command.command = 400;
  auto as_int = set_mode("b");
  as_int.kind = FrameKind::Int;
  auto with_heading = set_mode("c");
  with_heading.follow_up = FollowUp{};
  auto in_follow_up = set_mode("d");
  in_follow_up.in_follow_up = true;
  for (const auto& command : {other_command, as_int, with_heading, in_follow_up, set_mode("e", kOther),
                              set_mode("f", {"gone", "", 1})}) {
    EXPECT_FALSE(session.check_px4_mode(command, 5'000, effects)) << command.id;
  }
  EXPECT_TRUE(effects.empty());
  EXPECT_TRUE(session.mode_checks.empty());
}

TEST_F(ModeChecks, StartsACheckFromTheCommandsModeNumbers) {
  auto command = set_mode("m", kPx4, 4, 4);
  command.first_sends = 254;  // tries saturate
  EXPECT_TRUE(session.check_px4_mode(command, 5'000, effects));
  EXPECT_TRUE(effects.empty());
  ASSERT_EQ(session.mode_checks.size(), 1u);
  EXPECT_EQ(session.mode_checks[0], (ModeCheck{"m", kPx4, 5'000, 0x04040000, 0x03040000, false, 255}));
}

TEST_F(ModeChecks, ModeNumbersAreClampedToUnsigned32Bits) {
  // Negative main mode as 0; a sub mode beyond 32 bits as the largest, of
  // which bits 24-31 stay.
  EXPECT_TRUE(session.check_px4_mode(set_mode("m", kPx4, -3, 1e12f), 0, effects));
  ASSERT_EQ(session.mode_checks.size(), 1u);
  EXPECT_EQ(session.mode_checks[0].target_mode, 0xFF000000u);
}

TEST_F(ModeChecks, ANewerModeCommandSettlesTheOlderChecksOfItsVehicleOnly) {
  session.mode_checks.push_back(ModeCheck{"old", kPx4, 0, 0x05040000, 0x03040000, true, 1});
  session.mode_checks.push_back(ModeCheck{"elsewhere", kOther, 0, 1, 2, false, 1});
  EXPECT_TRUE(session.check_px4_mode(set_mode("new"), 10, effects));
  EXPECT_EQ(effects, (Effects{result("old", Accepted{}, 1)}));
  ASSERT_EQ(session.mode_checks.size(), 2u);
  EXPECT_EQ(session.mode_checks[0].command, "elsewhere");
  EXPECT_EQ(session.mode_checks[1].command, "new");
}

TEST_F(ModeChecks, AlreadyInTheTargetModeIsAcceptedAtOnce) {
  EXPECT_TRUE(session.check_px4_mode(set_mode("m", kPx4, 4, 3), 10, effects));
  EXPECT_EQ(effects, (Effects{result("m", Accepted{}, 2)}));
  EXPECT_TRUE(session.mode_checks.empty());
}

TEST_F(ModeChecks, ARefusalTextSinceTheLastSendRefusesTheCommand) {
  session.status_text(kPx4, "Offboard is currently not available", 1'000, effects);
  EXPECT_TRUE(effects.empty());  // no check yet to refuse
  EXPECT_TRUE(session.check_px4_mode(set_mode("m"), 2'000, effects));
  EXPECT_EQ(effects, (Effects{result("m", Refused{"Offboard is currently not available"}, 2)}));
  EXPECT_TRUE(session.refusal_texts.empty());
  EXPECT_TRUE(session.mode_checks.empty());
}

TEST_F(ModeChecks, ARefusalTextFromBeforeTheLastSendIsIgnored) {
  session.status_text(kPx4, "Offboard is currently not available", 999, effects);
  EXPECT_TRUE(session.check_px4_mode(set_mode("m"), 2'000, effects));
  EXPECT_TRUE(effects.empty());
  EXPECT_EQ(session.mode_checks.size(), 1u);
  EXPECT_EQ(session.refusal_texts.size(), 1u);
}

TEST_F(ModeChecks, HeartbeatsMarkChecksHeardAndTheTargetModeAcceptsThem) {
  session.mode_checks.push_back(ModeCheck{"m", kPx4, 0, 0x04040000, 0x03040000, false, 1});
  session.mode_checks.push_back(ModeCheck{"n", kOther, 0, 0x04040000, 0, false, 1});
  session.modes_heard(kPx4, 0x03040000, effects);
  EXPECT_TRUE(effects.empty());
  EXPECT_TRUE(session.mode_checks[0].heard);
  EXPECT_FALSE(session.mode_checks[1].heard);
  session.modes_heard(kPx4, 0x04040000, effects);
  EXPECT_EQ(effects, (Effects{result("m", Accepted{}, 1)}));
  ASSERT_EQ(session.mode_checks.size(), 1u);
  EXPECT_EQ(session.mode_checks[0].command, "n");
}

TEST_F(ModeChecks, NotAvailableTextRefusesThePx4VehiclesChecks) {
  session.mode_checks.push_back(ModeCheck{"m", kPx4, 0, 0x04040000, 0x03040000, false, 3});
  session.status_text(kPx4, "Takeoff detected", 50, effects);
  session.status_text(kOther, "Auto is currently not available", 50, effects);  // not PX4
  EXPECT_TRUE(effects.empty());
  EXPECT_TRUE(session.refusal_texts.empty());
  session.status_text(kPx4, "Mission is currently not available", 60, effects);
  EXPECT_EQ(effects, (Effects{result("m", Refused{"Mission is currently not available"}, 3)}));
  EXPECT_TRUE(session.mode_checks.empty());
  EXPECT_EQ(session.refusal_texts.at(kPx4),
            (std::pair<std::string, std::uint64_t>{"Mission is currently not available", 60}));
}

struct Expiry {
  const char* name;
  std::uint64_t now;
  bool heard;
  std::optional<std::uint32_t> vehicle_mode;  // none: the vehicle is gone
  std::optional<std::string> mode_name;
  std::optional<CommandOutcome> outcome;  // none: still checked
};

TEST_F(ModeChecks, ExpiryAfterThreeSeconds) {
  const std::uint64_t start = 10'000'000;
  const Expiry cases[] = {
      {"kept just below 3 s", start + 2'999'999, true, 0x03040000, "Position", std::nullopt},
      {"kept before its start", start - 1, true, 0x03040000, "Position", std::nullopt},
      {"stayed, with its name", start + 3'000'000, true, 0x03040000, "Position", Refused{"It stayed in Position"}},
      {"stayed, name unknown", start + 3'000'000, true, 0x03040000, std::nullopt, Refused{"It stayed in its mode"}},
      {"never heard", start + 3'000'000, false, 0x03040000, "Position", Accepted{}},
      {"moved elsewhere", start + 3'000'000, true, 0x06040000, "Hold", Accepted{}},
      {"vehicle gone", start + 9'000'000, true, std::nullopt, std::nullopt, Accepted{}},
  };
  for (const auto& c : cases) {
    Session s{SessionConfig{}};
    if (c.vehicle_mode) {
      auto& v = s.vehicles[kPx4];
      v.autopilot = "Px4";
      v.custom_mode = *c.vehicle_mode;
      v.mode_name = c.mode_name;
    }
    s.mode_checks.push_back(ModeCheck{"m", kPx4, start, 0x04040000, 0x03040000, c.heard, 2});
    Effects out;
    s.expire_mode_checks(c.now, out);
    if (c.outcome) {
      EXPECT_EQ(out, (Effects{result("m", *c.outcome, 2)})) << c.name;
      EXPECT_TRUE(s.mode_checks.empty()) << c.name;
    } else {
      EXPECT_TRUE(out.empty()) << c.name;
      EXPECT_EQ(s.mode_checks.size(), 1u) << c.name;
    }
  }
}

PendingCommand pending(std::string id, std::uint16_t number, Address to) {
  PendingCommand command;
  command.id = std::move(id);
  command.command = number;
  command.to = std::move(to);
  command.sends = 1;
  return command;
}

TEST(CommandCleanUp, ANewerMotorTestWithdrawsTheOlderOnesOfItsVehicle) {
  Session session{SessionConfig{}};
  session.pending = {pending("motor", 209, kPx4), pending("arm", 400, kPx4), pending("actuator", 310, kPx4),
                     pending("other vehicle", 209, kOther)};
  session.pending[2].sends = 3;
  Effects effects;
  session.replace_motor_test(kPx4, effects);
  EXPECT_EQ(effects, (Effects{result("motor", Withdrawn{"a newer motor test replaced it"}, 1),
                              result("actuator", Withdrawn{"a newer motor test replaced it"}, 3)}));
  ASSERT_EQ(session.pending.size(), 2u);
  EXPECT_EQ(session.pending[0].id, "arm");
  EXPECT_EQ(session.pending[1].id, "other vehicle");
}

TEST(CommandCleanUp, TwoMotorTestsInARowEndTheFirstBeforeTheSecondIsPending) {
  Session session{SessionConfig{}};
  Effects effects;
  session.replace_motor_test(kPx4, effects);
  session.pending.push_back(pending("first", 209, kPx4));
  session.replace_motor_test(kPx4, effects);
  session.pending.push_back(pending("second", 209, kPx4));
  EXPECT_EQ(effects, (Effects{result("first", Withdrawn{"a newer motor test replaced it"}, 1)}));
  ASSERT_EQ(session.pending.size(), 1u);
  EXPECT_EQ(session.pending[0].id, "second");
}

TEST(CommandCleanUp, ASupersededHeadingIsWithdrawnOrDropped) {
  Session session{SessionConfig{}};
  auto first_step = pending("go-to", 192, kPx4);
  first_step.follow_up = FollowUp{115, {}, FrameKind::Long};
  auto heading = pending("go-to heading", 192, kPx4);
  heading.follow_up = FollowUp{115, {}, FrameKind::Long};
  heading.in_follow_up = true;
  heading.sends = 100;
  heading.first_sends = 200;
  auto elsewhere = pending("go-to elsewhere", 192, kOther);
  elsewhere.follow_up = FollowUp{115, {}, FrameKind::Long};
  session.pending = {first_step, heading, elsewhere};
  Effects effects;
  session.cancel_heading(kPx4, effects);
  EXPECT_EQ(effects, (Effects{result("go-to heading",
                                     Withdrawn{"destination accepted. Heading superseded by another command"}, 255)}));
  ASSERT_EQ(session.pending.size(), 2u);
  EXPECT_EQ(session.pending[0].id, "go-to");
  EXPECT_FALSE(session.pending[0].follow_up);  // still pending, without its heading
  EXPECT_TRUE(session.pending[1].follow_up);
}

TEST(CommandCleanUp, TerrainChecksUnansweredForMoreThanFiveSeconds) {
  Session session{SessionConfig{}};
  session.terrain_checks["a"] = {{1, 2, 1'000'000}, {3, 4, 0}};
  session.terrain_checks["b"] = {{5, 6, 0}};
  Effects effects;
  session.unanswered_checks(5'000'000, effects);
  EXPECT_TRUE(effects.empty());  // exactly 5 s old is still awaited
  session.unanswered_checks(5'000'001, effects);
  EXPECT_EQ(effects, (Effects{TerrainChecked{"a", 3, 4, TerrainUnanswered{}},
                              TerrainChecked{"b", 5, 6, TerrainUnanswered{}}}));
  EXPECT_FALSE(session.terrain_checks.contains("b"));  // nothing left for it
  EXPECT_EQ(session.terrain_checks.at("a"), (std::vector<TerrainCheck>{{1, 2, 1'000'000}}));
}

}  // namespace
}  // namespace tesmir_mavlink::session
