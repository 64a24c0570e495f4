#include "core/domain/gimbal.hpp"

#include <gtest/gtest.h>

#include <cmath>

#include "core/domain/record_json_test_util.hpp"

namespace tesmir_core::domain::gimbal {
namespace {

using testing::check_cases;
using testing::JsonCase;
using testing::rewrite;
using testing::rewrite_from_value;
namespace json = encoding::json;

TEST(GimbalJson, DefaultsOmissionsAndErrors) {
  const JsonCase cases[] = {
      {"missing flags take their defaults and are written", rewrite<Gimbal>,
       R"({"id":"v/154/1","vehicleId":"v","componentId":154,"deviceId":1,"present":true,"capabilities":0,)"
       R"("limits":{},"holder":"unknown","version":1})",
       R"({"id":"v/154/1","vehicleId":"v","componentId":154,"deviceId":1,"present":true,"capabilities":0,)"
       R"("limits":{},"holder":"unknown","retracted":false,"neutral":false,"failureFlags":0,"version":1})"},
      {"everything", rewrite<Gimbal>,
       R"({"id":"v/1/2","vehicleId":"v","componentId":1,"deviceId":2,"deviceComponentId":154,)"
       R"("deviceSilentSinceUs":5000000,"present":false,"capabilities":4095,)"
       R"("limits":{"rollMinDeg":-45.0,"rollMaxDeg":45.0,"pitchMinDeg":-90.0,"pitchMaxDeg":30.5,)"
       R"("yawMinDeg":-180.0,"yawMaxDeg":180.0},"primary":{"systemId":255,"componentId":190},)"
       R"("secondary":{"systemId":1,"componentId":1},"holder":"other","yawLocked":false,"retracted":true,)"
       R"("neutral":true,"failureFlags":8,"version":7})",
       nullptr},
      {"without holder", rewrite<Gimbal>,
       R"({"id":"g","vehicleId":"v","componentId":1,"deviceId":1,"present":true,"capabilities":0,"limits":{},)"
       R"("version":1})",
       "error: missing field `holder`"},
      {"without version", rewrite<Gimbal>,
       R"({"id":"g","vehicleId":"v","componentId":1,"deviceId":1,"present":true,"capabilities":0,"limits":{},)"
       R"("holder":"tesmir"})",
       "error: missing field `version`"},
      {"without limits", rewrite<Gimbal>,
       R"({"id":"g","vehicleId":"v","componentId":1,"deviceId":1,"present":true,"capabilities":0,"holder":"tesmir",)"
       R"("version":1})",
       "error: missing field `limits`"},
      {"holder in upper case", rewrite<GimbalHolder>, R"("Tesmir")",
       "error: unknown variant `Tesmir`, expected one of `unknown`, `no-one`, `tesmir`, `autopilot`, `mission`, "
       "`other`"},
      {"holder", rewrite<GimbalHolder>, R"("tesmir")", nullptr},
      {"holder object form", rewrite<GimbalHolder>, R"({"no-one":null})", R"("no-one")"},
      {"controller beyond 8 bits", rewrite<GimbalController>, R"({"systemId":256,"componentId":1})",
       "error: invalid value: integer `256`, expected u8"},
      {"controller id as text", rewrite<GimbalController>, R"({"systemId":"1","componentId":1})",
       "error: invalid type: string \"1\", expected u8"},
      {"empty limits", rewrite<GimbalLimits>, "{}", "{}"},
      {"limit null reads absent", rewrite<GimbalLimits>, R"({"yawMinDeg":null,"yawMaxDeg":0.1})",
       R"({"yawMaxDeg":0.1})"},
      {"point without lock", rewrite<GimbalAction>, R"({"type":"point","pitchDeg":-30,"yawDeg":10})",
       R"({"type":"point","pitchDeg":-30.0,"yawDeg":10.0})"},
      {"point with lock", rewrite<GimbalAction>, R"({"type":"point","lock":true,"pitchDeg":-30,"yawDeg":10})",
       R"({"type":"point","pitchDeg":-30.0,"yawDeg":10.0,"lock":true})"},
      {"point without yaw", rewrite<GimbalAction>, R"({"type":"point","pitchDeg":-30})",
       "error: missing field `yawDeg`"},
      {"look-at without altitude", rewrite<GimbalAction>,
       R"({"type":"look-at","latitudeDeg":47.1,"longitudeDeg":8.5})", nullptr},
      {"look-at with altitude", rewrite<GimbalAction>,
       R"({"type":"look-at","latitudeDeg":47.1,"longitudeDeg":8.5,"altitudeAmslM":512.3})", nullptr},
      {"hold-north by index", rewrite<GimbalAction>, R"({"type":5})", R"({"type":"hold-north"})"},
      {"index out of range", rewrite<GimbalAction>, R"({"type":7})",
       "error: invalid value: integer `7`, expected variant index 0 <= i < 7"},
      {"unknown type", rewrite<GimbalAction>, R"({"type":"center"})",
       "error: unknown variant `center`, expected one of `take-control`, `release-control`, `point`, `centre`, "
       "`follow`, `hold-north`, `look-at`"},
      {"kinds without members", rewrite<GimbalAction>, R"({"type":"take-control","pitchDeg":1})",
       R"({"type":"take-control"})"},
      {"from a parsed value alike", rewrite_from_value<GimbalAction>, R"({"type":"look-at","latitudeDeg":1})",
       "error: missing field `longitudeDeg`"},
  };
  check_cases(cases);
}

TEST(GimbalJson, ReadingByIndexAndByWordGivesTheSameAction) {
  auto by_word = json::from_string<GimbalAction>(R"({"type":"hold-north"})");
  auto by_index = json::from_string<GimbalAction>(R"({"type":5})");
  ASSERT_TRUE(by_word && by_index);
  EXPECT_EQ(*by_word, *by_index);
  EXPECT_EQ(*by_word, GimbalAction(HoldNorth{}));
}

TEST(GimbalJson, NonFiniteAnglesAreWrittenAsNullAndDoNotReadBack) {
  const GimbalAction a = Point{std::nanf(""), 0, false};
  const std::string text = json::to_string(a);
  EXPECT_EQ(text, R"({"type":"point","pitchDeg":null,"yawDeg":0.0})");
  EXPECT_FALSE(json::from_string<GimbalAction>(text).has_value());
}

TEST(GimbalEquality, LimitsCompareLimitByLimit) {
  Gimbal a;
  a.limits.pitchMinDeg = -90;
  Gimbal b = a;
  EXPECT_EQ(a, b);
  b.limits.pitchMinDeg.reset();
  EXPECT_NE(a, b);
  b = a;
  b.version = 2;
  EXPECT_NE(a, b);
}

}  // namespace
}  // namespace tesmir_core::domain::gimbal
