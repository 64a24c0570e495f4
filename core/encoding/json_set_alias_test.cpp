#include <gtest/gtest.h>

#include <array>
#include <set>
#include <string>

#include "core/encoding/json.hpp"

namespace json = tesmir_core::encoding::json;

namespace set_alias_test {

struct Renamed {
  bool shown = true;
  std::set<std::string> ids;
  std::array<std::uint16_t, 2> pair{};
  bool operator==(const Renamed&) const = default;
};
constexpr auto json_describe(const Renamed*) {
  using json::member;
  return json::record<Renamed>("Renamed", member("shown", &Renamed::shown, json::defaulted).also_read_as("visible"),
                               member("ids", &Renamed::ids, json::optional_default),
                               member("pair", &Renamed::pair, json::defaulted));
}

}  // namespace set_alias_test

using set_alias_test::Renamed;

TEST(JsonAlias, OlderNameReadsTheMemberAndIsNeverWritten) {
  auto old = json::from_string<Renamed>(R"({"visible":false})");
  ASSERT_TRUE(old) << old.error().text();
  EXPECT_FALSE(old->shown);
  EXPECT_EQ(json::to_string(*old), R"({"shown":false,"pair":[0,0]})");

  for (const char* text : {R"({"shown":true,"visible":false})", R"({"visible":false,"shown":true})",
                           R"({"visible":false,"visible":false})"}) {
    auto twice = json::from_string<Renamed>(text);
    ASSERT_FALSE(twice) << text;
    EXPECT_EQ(twice.error().message, "duplicate field `shown`") << text;
  }
}

TEST(JsonSet, RepeatsCollapseAndWriteAscending) {
  auto got = json::from_string<Renamed>(R"({"ids":["b","a","b"]})");
  ASSERT_TRUE(got) << got.error().text();
  EXPECT_EQ(got->ids, (std::set<std::string>{"a", "b"}));
  EXPECT_EQ(json::to_string(*got), R"({"shown":true,"ids":["a","b"],"pair":[0,0]})");

  auto wrong = json::from_string<Renamed>(R"({"ids":"a"})");
  ASSERT_FALSE(wrong);
  EXPECT_EQ(wrong.error().message, R"(invalid type: string "a", expected a sequence)");
  EXPECT_FALSE(json::from_string<Renamed>(R"({"ids":[1]})"));
}

TEST(JsonArray, PairsHoldExactlyTwo) {
  auto got = json::from_string<Renamed>(R"({"pair":[3,65535]})");
  ASSERT_TRUE(got) << got.error().text();
  EXPECT_EQ(got->pair, (std::array<std::uint16_t, 2>{3, 65535}));
  EXPECT_FALSE(json::from_string<Renamed>(R"({"pair":[3]})"));
  EXPECT_FALSE(json::from_string<Renamed>(R"({"pair":[3,4,5]})"));
  EXPECT_FALSE(json::from_string<Renamed>(R"({"pair":[3,65536]})"));
}
