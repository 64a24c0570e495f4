#include "core/domain/preflight.hpp"

#include <gtest/gtest.h>

namespace json = tesmir_core::encoding::json;
using namespace tesmir_core::domain::preflight;

namespace {

TEST(CheckRefJson, WritesAndReadsBack) {
  const std::pair<CheckRef, const char*> table[] = {
      {CheckRef{"tesmir:plan", "Plan", CheckStatus::Fail, std::nullopt},
       R"({"id":"tesmir:plan","title":"Plan","status":"fail"})"},
      {CheckRef{"checklist:props", "Props (Spotter)", CheckStatus::ToDo, "not ticked"},
       R"j({"id":"checklist:props","title":"Props (Spotter)","status":"to-do","detail":"not ticked"})j"},
      {CheckRef{"vehicle:gps", "", CheckStatus::Waiting, ""},
       R"({"id":"vehicle:gps","title":"","status":"waiting","detail":""})"},
  };
  for (const auto& [ref, text] : table) {
    EXPECT_EQ(json::to_string(ref), text);
    auto back = json::from_string<CheckRef>(text);
    ASSERT_TRUE(back) << back.error().text();
    EXPECT_EQ(*back, ref);
  }
}

TEST(CheckRefJson, ReadingRules) {
  auto null_detail = json::from_string<CheckRef>(R"({"status":"pass","detail":null,"x":1,"title":"t","id":"i"})");
  ASSERT_TRUE(null_detail) << null_detail.error().text();
  EXPECT_EQ(*null_detail, (CheckRef{"i", "t", CheckStatus::Pass, std::nullopt}));

  const std::pair<const char*, const char*> failures[] = {
      {R"({"id":"i","status":"pass"})", "missing field `title`"},
      {R"({"id":"i","title":"t","status":"todo"})", "unknown variant `todo`"},
      {R"({"id":"i","title":"t","status":"pass","status":"fail"})", "duplicate field `status`"},
  };
  for (auto [text, message] : failures) {
    auto got = json::from_string<CheckRef>(text);
    ASSERT_FALSE(got) << text;
    EXPECT_NE(got.error().message.find(message), std::string::npos) << got.error().message;
  }
}

}  // namespace
