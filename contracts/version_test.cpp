#include "contracts/version.hpp"

#include <gtest/gtest.h>

#include <string>

namespace {

namespace json = tesmir_core::encoding::json;
namespace version = tesmir_contracts::version;
using version::Semver;

TEST(Version, ReadsMajorMinorPatchIgnoringPreReleaseAndBuild) {
  struct Case {
    const char* text;
    Semver want;
  };
  const Case cases[] = {
      {"1.2.3", {1, 2, 3}},
      {"1.2.3-beta.1", {1, 2, 3}},
      {"1.2.3+build", {1, 2, 3}},
      {"1.2.3+build-7.x", {1, 2, 3}},
      {"0.1.0", {0, 1, 0}},
      {"007.08.09", {7, 8, 9}},
      {"18446744073709551615.0.1", {18446744073709551615ULL, 0, 1}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    auto v = version::parse(c.text);
    ASSERT_TRUE(v);
    EXPECT_EQ(*v, c.want);
  }
}

TEST(Version, RefusesAnythingElse) {
  for (const char* text : {"", "1.2", "1.2.3.4", "1..3", ".1.2", "1.2.", "v1.2.3", "1.2.x", "1.-2.3", "-1.2.3",
                           "1.2.3beta", " 1.2.3", "1.2.+3", "18446744073709551616.0.0", "1.2.3 "}) {
    EXPECT_FALSE(version::parse(text)) << '"' << text << '"';
  }
}

TEST(Version, ComparesMajorThenMinorThenPatch) {
  const auto min = version::parse(version::MIN_CLIENT_VERSION);
  ASSERT_TRUE(min);
  EXPECT_LT(*version::parse("0.0.9"), *min);
  EXPECT_FALSE(*version::parse("0.1.0") < *min);
  EXPECT_LT(*version::parse("0.9.99"), *version::parse("1.0.0"));
  EXPECT_LT(*version::parse("1.2.9"), *version::parse("1.10.0"));
  EXPECT_TRUE(version::parse(version::DAEMON_VERSION));
}

TEST(ReleaseStage, WordsAndPublishedSchema) {
  EXPECT_EQ(json::to_string(version::ReleaseStage::Flight), R"("flight")");
  EXPECT_EQ(json::to_string(version::ReleaseStage::GroundTesting), R"("ground-testing")");
  const json::Value s = json::schema<version::ReleaseStage>();
  EXPECT_EQ(s.find("title")->as_string(), "ReleaseStage");
  EXPECT_EQ(s.find("description")->as_string(),
            "What a release may be used for, on the wire in `initialize` and\n`daemon/about`. Tesmir now flies real "
            "vehicles and always says `flight`;\nthe field stays because an older interface held real vehicles on "
            "the\nground unless it read `flight`.");
  const auto& alts = s.find("oneOf")->as_array();
  ASSERT_EQ(alts.size(), 2u);
  EXPECT_EQ(alts[0].find("enum")->as_array(), json::Array{"ground-testing"});
  EXPECT_EQ(alts[0].find("description")->as_string(),
            "Only an older Tesmir says this: it flew simulated vehicles and armed\na real one only for a ground test.");
  EXPECT_EQ(alts[1].find("enum")->as_array(), json::Array{"flight"});
  EXPECT_EQ(alts[1].find("description")->as_string(), "Nothing is held back.");
}

}  // namespace
