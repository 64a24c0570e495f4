#include "contracts/dto/messages.hpp"

#include <gtest/gtest.h>

namespace json = tesmir_core::encoding::json;
using namespace tesmir_contracts::dto::messages;

TEST(VehicleMessagesParams, OnlyTheVehicleMeansEverythingFolded) {
  auto got = json::from_value<VehicleMessagesParams>(*json::parse(R"({"vehicleId":"v1"})"));
  ASSERT_TRUE(got) << got.error().text();
  VehicleMessagesParams expected;
  expected.vehicleId = "v1";
  EXPECT_EQ(*got, expected);
  EXPECT_FALSE(got->maxSeverity || got->query || got->limit || got->raw || got->subscribe);
  EXPECT_EQ(json::to_string(*got), R"({"vehicleId":"v1"})");

  VehicleMessagesParams all{"v1", 4, "gps", true, 50, true};
  EXPECT_EQ(json::to_string(all),
            R"({"vehicleId":"v1","maxSeverity":4,"query":"gps","raw":true,"limit":50,"subscribe":true})");
  EXPECT_EQ(json::from_value<VehicleMessagesParams>(json::to_value(all)), all);
}

TEST(VehicleMessagesParams, RefusesValuesOutOfRange) {
  const std::pair<const char*, const char*> refused[] = {
      {R"({"vehicleId":"v1","maxSeverity":256})", "invalid value: integer `256`, expected u8"},
      {R"({"vehicleId":"v1","limit":-1})", "invalid value: integer `-1`, expected u32"},
      {R"({"vehicleId":"v1","raw":null})", "invalid type: null, expected a boolean"},
      {R"({"limit":5})", "missing field `vehicleId`"},
  };
  for (const auto& [text, message] : refused) {
    auto got = json::from_value<VehicleMessagesParams>(*json::parse(text));
    ASSERT_FALSE(got) << text;
    EXPECT_EQ(got.error().text(), message);
  }
}

TEST(VehicleMessage, WritesEveryMember) {
  VehicleMessage once{7, "v1", 1, 6, "EKF3 IMU0 is using GPS", 1700000000000000, 1700000000000000, 1};
  EXPECT_EQ(json::to_string(once),
            R"({"id":7,"vehicleId":"v1","componentId":1,"severity":6,"text":"EKF3 IMU0 is using GPS",)"
            R"("firstUs":1700000000000000,"lastUs":1700000000000000,"count":1})");
  EXPECT_EQ(json::to_string(VehicleMessagesResult{{once}}), "{\"messages\":[" + json::to_string(once) + "]}");
}

TEST(VehicleMessage, SchemaDocumentsExactIntegers) {
  const json::Value s = json::schema<VehicleMessagesResult>();
  const json::Value& props = *s.find("definitions")->find("VehicleMessage")->find("properties");
  for (const char* name : {"id", "firstUs", "lastUs"}) {
    const json::Value& m = *props.find(name);
    EXPECT_EQ(*m.find("maximum"), json::Value(std::uint64_t{9007199254740991})) << name;
    EXPECT_EQ(*m.find("minimum"), json::Value(0)) << name;
  }
  EXPECT_EQ(*props.find("id")->find("description"), json::Value("Unique in this run of Tesmir, rising."));
  EXPECT_FALSE(props.find("lastUs")->find("description"));
}
