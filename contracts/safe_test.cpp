#include "contracts/safe.hpp"

#include <gtest/gtest.h>

#include <regex>
#include <string>

namespace {

namespace json = tesmir_core::encoding::json;
namespace safe = tesmir_contracts::safe;

std::string sorted_text(json::Value v) {
  json::sort_members(v);
  std::string out;
  json::write_value(out, v);
  return out;
}

TEST(SafeIntegers, FragmentsCarryExactIntegerBounds) {
  json::SchemaGen g;
  struct Case {
    json::Value fragment;
    const char* text;
  };
  const Case cases[] = {
      {safe::integer(g), R"({"maximum":9007199254740991,"minimum":0,"type":"integer"})"},
      {safe::signed_integer(g), R"({"maximum":9007199254740991,"minimum":-9007199254740991,"type":"integer"})"},
      {safe::optional_integer(g), R"({"maximum":9007199254740991,"minimum":0,"type":["integer","null"]})"},
      {safe::optional_signed_integer(g),
       R"({"maximum":9007199254740991,"minimum":-9007199254740991,"type":["integer","null"]})"},
      {safe::optional_commit(g), R"({"pattern":"^[0-9a-f]{7,40}$","type":["string","null"]})"},
  };
  for (const auto& c : cases) EXPECT_EQ(sorted_text(c.fragment), c.text);
  // The generator is not consulted and each call builds a fresh fragment.
  EXPECT_TRUE(g.definitions.empty());
  EXPECT_EQ(safe::integer(), safe::integer(g));
}

TEST(SafeIntegers, CommitPatternAcceptsSevenToFortyLowerCaseHexDigits) {
  const json::Value fragment = safe::optional_commit();
  const std::regex pattern(fragment.find("pattern")->as_string());
  const std::string forty(40, 'a');
  for (const std::string& ok : {std::string("0123abc"), forty, std::string("deadbeef12")})
    EXPECT_TRUE(std::regex_search(ok, pattern)) << ok;
  for (const std::string& bad : {std::string("0123ab"), forty + "0", std::string("0123ABC"), std::string("0123abg")})
    EXPECT_FALSE(std::regex_search(bad, pattern)) << bad;
}

struct Counted {
  std::uint64_t expectedVersion = 0;
  bool operator==(const Counted&) const = default;
};
constexpr auto json_describe(const Counted*) {
  return json::record<Counted>("Counted", json::member("expectedVersion", &Counted::expectedVersion).schema(safe::integer));
}

TEST(SafeIntegers, MemberTablesNameAFragmentAndStillReadPlainIntegers) {
  const json::Value s = json::schema<Counted>();
  EXPECT_EQ(*s.find("properties")->find("expectedVersion"), safe::integer());
  // Describing bounds does not limit reading: the member keeps its width.
  auto v = json::from_string<Counted>(R"({"expectedVersion":18446744073709551615})");
  ASSERT_TRUE(v) << v.error().text();
  EXPECT_EQ(v->expectedVersion, 18446744073709551615ULL);
}

}  // namespace
