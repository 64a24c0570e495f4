#include "contracts/dto/pairing.hpp"

#include <gtest/gtest.h>

namespace json = tesmir_core::encoding::json;
using namespace tesmir_contracts::dto::pairing;

namespace {
std::expected<PairingAnswerParams, json::Error> read(const char* text) {
  return json::from_value<PairingAnswerParams>(*json::parse(text));
}
}  // namespace

TEST(PairingAnswerParams, AccessIsOptionalAndReadAsItsWord) {
  auto only_code = read(R"({"code":"123456"})");
  ASSERT_TRUE(only_code) << only_code.error().text();
  EXPECT_EQ(*only_code, (PairingAnswerParams{"123456", std::nullopt}));
  EXPECT_EQ(json::to_string(*only_code), R"({"code":"123456"})");

  auto fly = read(R"({"code":"1","access":"fly"})");
  ASSERT_TRUE(fly);
  EXPECT_EQ(fly->access, NetworkAccess::Fly);
  EXPECT_EQ(json::to_string(*fly), R"({"code":"1","access":"fly"})");
  EXPECT_EQ(read(R"({"code":"1","access":{"watch":null}})")->access, NetworkAccess::Watch);

  const std::pair<const char*, const char*> refused[] = {
      {R"({"code":"1","access":"control"})", "unknown variant `control`, expected `watch` or `fly`"},
      {R"({"code":"1","access":"Fly"})", "unknown variant `Fly`, expected `watch` or `fly`"},
      {R"({"access":"fly"})", "missing field `code`"},
  };
  for (const auto& [text, message] : refused) {
    auto got = read(text);
    ASSERT_FALSE(got) << text;
    EXPECT_EQ(got.error().text(), message);
  }
}

TEST(PairingAnswerParams, Schema) {
  const json::Value s = json::schema<PairingAnswerParams>();
  EXPECT_EQ(*s.find("description"), json::Value("Params of `pairing/approve` and `pairing/deny`."));
  EXPECT_EQ(*s.find("required"), json::Value(json::Array{"code"}));
  const json::Value& access = *s.find("definitions")->find("NetworkAccess");
  EXPECT_EQ(*access.find("description"),
            json::Value("What a phone or tablet on the network may do. Either can be\nchanged later, and anything "
                        "else it tries asks at the computer."));
  EXPECT_EQ(access.find("oneOf")->as_array().size(), 2u);
}
