#include "contracts/dto.hpp"

#include <gtest/gtest.h>

namespace {

namespace json = tesmir_core::encoding::json;
using tesmir_contracts::dto::Empty;

TEST(Empty, ReadsAnyObjectOrAnEmptyArrayAndWritesAnEmptyObject) {
  for (const char* text : {"{}", R"({"a":1,"b":[true]})", "[]"}) {
    EXPECT_TRUE(json::from_string<Empty>(text)) << text;
    auto v = json::parse(text);
    ASSERT_TRUE(v);
    EXPECT_TRUE(json::from_value<Empty>(*v)) << text;
  }
  auto one = json::from_string<Empty>("[1]");
  ASSERT_FALSE(one);
  EXPECT_EQ(one.error().message, "invalid length 1, expected fewer elements in array");
  EXPECT_FALSE(json::from_string<Empty>("null"));
  EXPECT_FALSE(json::from_string<Empty>("\"x\""));
  EXPECT_EQ(json::to_string(Empty{}), "{}");
}

TEST(Empty, PublishesItsSchema) {
  const json::Value s = json::schema<Empty>();
  EXPECT_EQ(s.find("title")->as_string(), "Empty");
  EXPECT_EQ(s.find("description")->as_string(), "Params or result of a call that carries nothing. Params may be omitted.");
  EXPECT_EQ(s.find("type")->as_string(), "object");
  EXPECT_EQ(s.find("required"), nullptr);
}

}  // namespace
