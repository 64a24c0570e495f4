#include "core/domain/link.hpp"

#include <gtest/gtest.h>

using namespace tesmir_core::domain::link;
namespace json = tesmir_core::encoding::json;

TEST(SimFaultJson, WritesCommandOnlyWhenPresent) {
  EXPECT_EQ(json::to_string(SimFault{SimFaultKind::CardFull, std::nullopt}), R"({"kind":"card-full"})");
  EXPECT_EQ(json::to_string(SimFault{SimFaultKind::CommandRefused, 2000}), R"({"kind":"command-refused","command":2000})");

  auto null_command = json::from_string<SimFault>(R"({"command":null,"kind":"gimbal-error"})");
  ASSERT_TRUE(null_command) << null_command.error().text();
  EXPECT_EQ(*null_command, (SimFault{SimFaultKind::GimbalError, std::nullopt}));

  auto no_kind = json::from_string<SimFault>(R"({"command":2000})");
  ASSERT_FALSE(no_kind);
  EXPECT_EQ(no_kind.error().message, "missing field `kind`");
  EXPECT_FALSE(json::from_string<SimFault>(R"({"kind":"command-refused","command":65536})"));
}

TEST(SimFaultJson, ListsCompareByKindAndCommand) {
  const std::vector<SimFault> a{{SimFaultKind::CardFull, std::nullopt}, {SimFaultKind::CommandRefused, 2000}};
  EXPECT_EQ(a, (std::vector<SimFault>{{SimFaultKind::CardFull, std::nullopt}, {SimFaultKind::CommandRefused, 2000}}));
  EXPECT_NE(a, (std::vector<SimFault>{{SimFaultKind::CardFull, std::nullopt}, {SimFaultKind::CommandRefused, 2001}}));
  EXPECT_NE(a, (std::vector<SimFault>{{SimFaultKind::CardFull, 0}, {SimFaultKind::CommandRefused, 2000}}));
  EXPECT_NE(a, (std::vector<SimFault>{{SimFaultKind::CardFull, std::nullopt}}));
}

TEST(LaunchJson, DetailOnlyWhenPresent) {
  EXPECT_EQ(json::to_string(Launch{LaunchStage::Climbing, std::nullopt}), R"({"stage":"climbing"})");
  EXPECT_EQ(json::to_string(Launch{LaunchStage::Failed, "no GPS lock"}), R"({"stage":"failed","detail":"no GPS lock"})");
  auto back = json::from_string<Launch>(R"({"detail":"x","stage":"failed"})");
  ASSERT_TRUE(back) << back.error().text();
  EXPECT_EQ(*back, (Launch{LaunchStage::Failed, "x"}));
}

TEST(SceneryHitJson, SignedWholeNumbers) {
  EXPECT_EQ(json::to_string(SceneryHit{-338688000, -701234567}), R"({"latitudeE7":-338688000,"longitudeE7":-701234567})");
  auto back = json::from_string<SceneryHit>(R"({"latitudeE7":-2147483648,"longitudeE7":2147483647})");
  ASSERT_TRUE(back) << back.error().text();
  EXPECT_EQ(*back, (SceneryHit{-2147483648, 2147483647}));
  EXPECT_FALSE(json::from_string<SceneryHit>(R"({"latitudeE7":2147483648,"longitudeE7":0})"));
  EXPECT_FALSE(json::from_string<SceneryHit>(R"({"latitudeE7":-2147483649,"longitudeE7":0})"));
  EXPECT_FALSE(json::from_string<SceneryHit>(R"({"latitudeE7":1.5,"longitudeE7":0})"));
}

TEST(SimulationWords, ReadExactly) {
  EXPECT_EQ(json::from_string<SimAutopilot>(R"("px4")"), SimAutopilot::Px4);
  EXPECT_EQ(json::from_string<SimVehicle>(R"("plane")"), SimVehicle::Plane);
  EXPECT_EQ(json::from_string<ArdupilotGimbal>(R"("avt-cm62")"), ArdupilotGimbal::AvtCm62);
  EXPECT_EQ(json::from_string<PayloadProfile>(R"("thermal-tracking")"), PayloadProfile::ThermalTracking);
  EXPECT_EQ(json::from_string<SimFaultKind>(R"("autopilot-holds")"), SimFaultKind::AutopilotHolds);
  EXPECT_FALSE(json::from_string<SimAutopilot>(R"("PX4")"));
  auto plane = json::from_string<SimVehicle>(R"("Plane")");
  ASSERT_FALSE(plane);
  EXPECT_EQ(plane.error().message,
            "unknown variant `Plane`, expected one of `plane`, `multicopter`, `vtol`, `rover`, `boat`, `submarine`, "
            "`airship`, `jet`");
}
