#include "core/domain/operator.hpp"

#include <gtest/gtest.h>

namespace tesmir_core::domain::operator_ {
namespace {

namespace json = tesmir_core::encoding::json;

TEST(QuantityUnitsJson, DefaultsAndWords) {
  auto q = json::from_string<QuantityUnits>("{}");
  ASSERT_TRUE(q);
  EXPECT_EQ(*q, QuantityUnits{});
  EXPECT_EQ(json::to_string(*q), R"({"distance":"kilometers","altitude":"meters","speed":"meters-per-second",)"
                                 R"("verticalSpeed":"meters-per-second","temperature":"celsius"})");
  auto knots = json::from_string<QuantityUnits>(R"({"speed":"knots","colour":"red"})");
  ASSERT_TRUE(knots);
  EXPECT_EQ(knots->speed, SpeedUnit::Knots);
  EXPECT_EQ(knots->distance, DistanceUnit::Kilometers);
  for (const char* bad : {R"("Knots")", R"("knot")", R"("mph")"}) EXPECT_FALSE(json::from_string<SpeedUnit>(bad));
  EXPECT_EQ(json::from_string<VerticalSpeedUnit>(R"("meters-per-second")"), VerticalSpeedUnit::MetersPerSecond);
  EXPECT_FALSE(json::from_string<CoordinateFormat>(R"("DMS")"));
  EXPECT_EQ(QuantityUnits::of(UnitSystem::Imperial),
            (QuantityUnits{DistanceUnit::Miles, AltitudeUnit::Feet, SpeedUnit::Knots, VerticalSpeedUnit::FeetPerMinute,
                           TemperatureUnit::Fahrenheit}));
  EXPECT_EQ(QuantityUnits::of(UnitSystem::Metric), QuantityUnits{});
}

TEST(OperatorJson, DefaultsAndOmissions) {
  auto op = json::from_string<Operator>(
      R"({"id":"o1","name":"Ann","units":"metric","coordinateFormat":"dms","version":4,"unknown":1})");
  ASSERT_TRUE(op);
  EXPECT_EQ(op->altitudeFrame, AltitudeFrame::AboveHome);
  EXPECT_TRUE(op->placeSearch);
  EXPECT_EQ(op->basemap, Basemap::Imagery);
  EXPECT_EQ(op->layout, Layout::initial());
  EXPECT_FALSE(op->quantityUnits);
  const std::string text = json::to_string(*op);
  EXPECT_EQ(text, R"({"id":"o1","name":"Ann","units":"metric","coordinateFormat":"dms","altitudeFrame":"above-home",)"
                  R"("layout":)" + json::to_string(Layout::initial()) +
                      R"(,"placeSearch":true,"basemap":"imagery","shortcuts":{},"skippedConfirmations":[],"version":4})");
  EXPECT_EQ(json::from_string<Operator>(text), *op);

  op->shortcuts = {{"open-map", "Alt+G"}, {"a-cleared", std::nullopt}};
  op->vehicleTelemetry = {{"v2", "t"}, {"v1", "t"}};
  op->terms = TermsAcceptance{"2026-11-03", 1700000000000, std::nullopt};
  op->controllerMappings = {ControllerMapping{"c", "Pad", std::nullopt, "mode-2", true}};
  const std::string full = json::to_string(*op);
  EXPECT_NE(full.find(R"("shortcuts":{"a-cleared":null,"open-map":"Alt+G"})"), std::string::npos);
  EXPECT_NE(full.find(R"("vehicleTelemetry":{"v1":"t","v2":"t"})"), std::string::npos);
  EXPECT_NE(full.find(R"("controllerMappings":[{"controllerId":"c","controllerName":"Pad","mappingId":"mode-2",)"
                      R"("retired":true}],"terms":{"version":"2026-11-03","acceptedAtMs":1700000000000},"version":4})"),
            std::string::npos);
  EXPECT_EQ(json::from_string<Operator>(full), *op);
}

TEST(OperatorJson, RequiredMembers) {
  const std::pair<const char*, const char*> cases[] = {
      {R"({"id":"o","name":"n","units":"metric","version":1})", "missing field `coordinateFormat`"},
      {R"({"id":"o","name":"n","units":"metric","coordinateFormat":"dms"})", "missing field `version`"},
      {R"({"name":"n","version":1})", "missing field `id`"},
      {R"({"id":"o","id":"o","name":"n","units":"metric","coordinateFormat":"dms","version":1})",
       "duplicate field `id`"},
  };
  for (const auto& [text, message] : cases) {
    auto r = json::from_string<Operator>(text);
    ASSERT_FALSE(r) << text;
    EXPECT_EQ(r.error().message, message) << text;
  }
  // A stored layout of an older form is brought up to date on reading.
  auto op = json::from_string<Operator>(
      R"({"id":"o","name":"n","units":"metric","coordinateFormat":"dms","version":1,"layout":{"groups":[{"tabs":["map"],"active":0}]}})");
  ASSERT_TRUE(op);
  EXPECT_EQ(op->layout.dock.shape(), "Row([chat:chat:],[map:map:])");
}

TEST(ControllerChoices, ChooseMapping) {
  Operator op;
  EXPECT_TRUE(op.choose_mapping("C", "Pad", std::nullopt, "M1"));
  EXPECT_FALSE(op.choose_mapping("C", "Pad", std::nullopt, "M1"));
  EXPECT_EQ(op.controllerMappings.size(), 1u);
  EXPECT_TRUE(op.choose_mapping("C", "Pad", "V", "M1"));
  EXPECT_TRUE(op.choose_mapping("C", "Pad", "V", "M2"));
  ASSERT_EQ(op.controllerMappings.size(), 2u);
  EXPECT_EQ(op.controllerMappings[0].vehicleId, std::nullopt);
  EXPECT_EQ(op.controllerMappings[1].mappingId, "M2");

  Operator retired;
  retired.controllerMappings = {ControllerMapping{"C", "Other name", "V", "M1", true},
                                ControllerMapping{"D", "Pad", "V", "M1", false}};
  EXPECT_FALSE(retired.choose_mapping("C", "Pad", std::string("V"), "M1"));
  EXPECT_TRUE(retired.controllerMappings[0].retired);
  EXPECT_TRUE(retired.choose_mapping("C", "Pad", std::string("V"), "M3"));
  EXPECT_EQ(retired.controllerMappings.back(), (ControllerMapping{"C", "Pad", "V", "M3", false}));
  EXPECT_EQ(retired.controllerMappings.front().controllerId, "D");
}

TEST(ControllerChoices, VehicleMapping) {
  Operator op;
  op.controllerMappings = {ControllerMapping{"C", "Pad", "alias", "M-alias"},
                           ControllerMapping{"C", "Pad", "V", "M-id"},
                           ControllerMapping{"C", "Pad", std::nullopt, "M-none"},
                           ControllerMapping{"D", "Radio", "V", "M-radio"},
                           ControllerMapping{"E", "Stick", "W", "M-stick"}};
  EXPECT_EQ(op.vehicle_mapping("C", "Pad", {}), std::nullopt);
  EXPECT_EQ(op.vehicle_mapping("C", "Pad", {"V", "alias"}), "M-id");  // the later entry wins
  EXPECT_EQ(op.vehicle_mapping("C", "Pad", {"alias"}), "M-alias");
  EXPECT_EQ(op.vehicle_mapping("new", "Radio", {"V"}), "M-radio");  // by name for an unknown controller
  EXPECT_EQ(op.vehicle_mapping("E", "Radio", {"V"}), std::nullopt);  // known controller: no lookup by name
  EXPECT_EQ(op.vehicle_mapping("C", "Pad", {"X"}), std::nullopt);    // entries without a vehicle never serve
}

TEST(ControllerChoices, RetireController) {
  Operator op;
  EXPECT_FALSE(op.retire_controller("C"));
  op.controllerMappings = {ControllerMapping{"A", "Pad", "V", "M", true}, ControllerMapping{"B", "Pad", "V", "M", true},
                           ControllerMapping{"C", "Pad", std::nullopt, "M", false}};
  EXPECT_TRUE(op.retire_controller("nobody"));  // collapses the retired duplicates
  ASSERT_EQ(op.controllerMappings.size(), 2u);
  EXPECT_EQ(op.controllerMappings[0].controllerId, "B");
  EXPECT_FALSE(op.retire_controller("B"));
  EXPECT_TRUE(op.retire_controller("C"));
  EXPECT_TRUE(op.controllerMappings[1].retired);
}

TEST(OperatorLists, ControlActions) {
  using VC = VehicleClass;
  const auto clean = [](std::vector<ControlActions> in) { return clean_control_actions(in); };
  EXPECT_TRUE(clean({{VC::Copter, {"vehicle:take-off", "vehicle:mode:loiter turns"}}}));
  EXPECT_FALSE(clean({{VC::Copter, {"vehicle:Take-off"}}}));
  EXPECT_FALSE(clean({{VC::Copter, {"vehicle:"}}}));
  EXPECT_FALSE(clean({{VC::Copter, {"vehicle:" + std::string(57, 'a')}}}));
  EXPECT_TRUE(clean({{VC::Copter, {"vehicle:" + std::string(56, 'a')}}}));
  EXPECT_FALSE(clean({{VC::Copter, {}}, {VC::Copter, {}}}));
  auto sorted = clean({{VC::Rover, {"vehicle:arm", "vehicle:rtl", "vehicle:arm"}}, {VC::Plane, {}}});
  ASSERT_TRUE(sorted);
  EXPECT_EQ(sorted->at(0).vehicleClass, VehicleClass(VC::Plane));
  EXPECT_EQ(sorted->at(1).actions, (std::vector<std::string>{"vehicle:arm", "vehicle:rtl"}));
  EXPECT_EQ(json::to_string(sorted->at(1)), R"({"class":"rover","actions":["vehicle:arm","vehicle:rtl"]})");
  EXPECT_TRUE(clean({})->empty());
}

TEST(OperatorLists, InspectorPinned) {
  using V = std::vector<std::string>;
  EXPECT_EQ(clean_inspector_pinned({"received:HEARTBEAT", "sent:COMMAND_LONG", "received:HEARTBEAT"}),
            (V{"received:HEARTBEAT", "sent:COMMAND_LONG"}));
  for (const char* bad : {"received:heartbeat", "received:", "sent:", "got:HEARTBEAT", "sent:A B"})
    EXPECT_FALSE(clean_inspector_pinned({bad})) << bad;
  EXPECT_TRUE(clean_inspector_pinned({"received:" + std::string(64, 'A')}));
  EXPECT_FALSE(clean_inspector_pinned({"received:" + std::string(65, 'A')}));
  EXPECT_TRUE(clean_inspector_pinned({"sent:MSG_#1"}));
}

TEST(OperatorLists, ParameterGroups) {
  const auto clean = [](std::vector<ParameterGroup> in) { return clean_parameter_groups(in); };
  auto r = clean({{"  Hover  ", {"ATC_INPUT_TC", "ATC_INPUT_TC", "PSC_ACCZ_P"}}, {"Alt", {}}});
  ASSERT_TRUE(r);
  EXPECT_EQ(r->at(0).name, "Alt");
  EXPECT_EQ(r->at(1), (ParameterGroup{"Hover", {"ATC_INPUT_TC", "PSC_ACCZ_P"}}));
  EXPECT_FALSE(clean({{"Hover", {}}, {"Hover ", {}}}));
  EXPECT_TRUE(clean({{"Hover", {}}, {"hover", {}}}));
  EXPECT_TRUE(clean({{std::string(40, 'n'), {}}}));
  EXPECT_FALSE(clean({{std::string(41, 'n'), {}}}));
  std::string wide;
  for (int i = 0; i < 40; ++i) wide += "\u00e9";
  EXPECT_TRUE(clean({{wide, {}}}));
  EXPECT_FALSE(clean({{wide + "\u00e9", {}}}));
  EXPECT_FALSE(clean({{"G", {std::string(17, 'A')}}}));
  EXPECT_FALSE(clean({{"G", {"atc_rat"}}}));
  EXPECT_FALSE(clean({{"   ", {}}}));
  EXPECT_EQ(kParameterGroupsRule,
            "each parameter group a unique name of 1 to 40 characters, and each parameter 1 to 16 characters A-Z, 0-9 "
            "or _");
}

}  // namespace
}  // namespace tesmir_core::domain::operator_
