#include "contracts/dto/location.hpp"

#include <gtest/gtest.h>

namespace json = tesmir_core::encoding::json;
using namespace tesmir_contracts::dto::location;

TEST(LocationFix, WrittenWithoutAccuracyWhenTheSystemGaveNone) {
  EXPECT_EQ(json::to_string(LocationFix{51.5, -0.125, std::nullopt, 1700000000000}),
            R"({"latitudeDeg":51.5,"longitudeDeg":-0.125,"atMs":1700000000000})");
  EXPECT_EQ(json::to_string(LocationFix{1.0, 2.0, 15.0, 3}),
            R"({"latitudeDeg":1.0,"longitudeDeg":2.0,"accuracyM":15.0,"atMs":3})");
}

TEST(LocationStatus, WritesStateFixAndReason) {
  EXPECT_EQ(json::to_string(LocationStatus{}), R"({"state":"off"})");
  LocationStatus s{LocationState::Unavailable, LocationFix{1.5, 2.5, std::nullopt, 9}, "no Wi-Fi"};
  EXPECT_EQ(json::to_string(s),
            R"({"state":"unavailable","fix":{"latitudeDeg":1.5,"longitudeDeg":2.5,"atMs":9},"reason":"no Wi-Fi"})");
  auto back = json::from_string<LocationStatus>(json::to_string(s));
  ASSERT_TRUE(back) << back.error().text();
  EXPECT_EQ(*back, s);
}

TEST(TrayLocationParams, ReadsAndWritesBackWithoutCoordinates) {
  const char* text = R"({"state":"denied","reason":"Location Services are off"})";
  auto got = json::from_value<TrayLocationParams>(*json::parse(text));
  ASSERT_TRUE(got) << got.error().text();
  EXPECT_EQ(got->state, LocationState::Denied);
  EXPECT_FALSE(got->latitudeDeg);
  EXPECT_EQ(json::to_string(*got), text);

  auto fix = json::from_value<TrayLocationParams>(
      *json::parse(R"({"state":"on","latitudeDeg":48.1,"longitudeDeg":11.5,"accuracyM":null})"));
  ASSERT_TRUE(fix);
  EXPECT_EQ(fix->longitudeDeg, 11.5);
  EXPECT_FALSE(fix->accuracyM);

  const std::pair<const char*, const char*> refused[] = {
      {R"({"reason":"x"})", "missing field `state`"},
      {R"({"state":"lost"})",
       "unknown variant `lost`, expected one of `off`, `asking`, `on`, `denied`, `unavailable`, `unsupported`"},
      {R"({"state":"on","latitudeDeg":"48"})", "invalid type: string \"48\", expected f64"},
  };
  for (const auto& [t, message] : refused) {
    auto r = json::from_value<TrayLocationParams>(*json::parse(t));
    ASSERT_FALSE(r) << t;
    EXPECT_EQ(r.error().text(), message);
  }
}

TEST(LocationStatus, SchemaDocumentsTheFixTimeAsAnExactInteger) {
  const json::Value s = json::schema<LocationStatus>();
  const json::Value& fix = *s.find("definitions")->find("LocationFix");
  EXPECT_EQ(*fix.find("required"), json::Value(json::Array{"latitudeDeg", "longitudeDeg", "atMs"}));
  const json::Value& at = *fix.find("properties")->find("atMs");
  EXPECT_EQ(json::to_string(at),
            R"({"type":"integer","minimum":0,"maximum":9007199254740991,)"
            R"("description":"When Tesmir received it, Unix milliseconds."})");
  const json::Value& state = *s.find("definitions")->find("LocationState");
  EXPECT_EQ(*state.find("description"), json::Value("Where location stands."));
  EXPECT_EQ(state.find("oneOf")->as_array().size(), 6u);
}
