#include "core/domain/parameter.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "core/domain/record_json_test_util.hpp"

using namespace tesmir_core::domain::parameter;
using tesmir_core::domain::testing::check_cases;
using tesmir_core::domain::testing::JsonCase;
using tesmir_core::domain::testing::rewrite;
using tesmir_core::domain::testing::rewrite_from_value;
namespace json = tesmir_core::encoding::json;

namespace {

constexpr double kNan = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

TEST(ParamKindRefuses, ChecksFiniteWholeAndRange) {
  const struct {
    ParamKind kind;
    double value;
    const char* want;  // nullptr: accepted
  } cases[] = {
      {ParamKind::Uint8, 255, nullptr},
      {ParamKind::Uint8, 0, nullptr},
      {ParamKind::Uint8, 256, "takes a whole number from 0 to 255"},
      {ParamKind::Uint8, -1, "takes a whole number from 0 to 255"},
      {ParamKind::Uint8, 1.5, "takes a whole number"},
      {ParamKind::Uint8, kNan, "takes a number"},
      {ParamKind::Int8, -128, nullptr},
      {ParamKind::Int8, 128, "takes a whole number from -128 to 127"},
      {ParamKind::Uint16, 65536, "takes a whole number from 0 to 65535"},
      {ParamKind::Int16, -32769, "takes a whole number from -32768 to 32767"},
      {ParamKind::Uint32, 4294967295.0, nullptr},
      {ParamKind::Uint32, 4294967296.0, "takes a whole number from 0 to 4294967295"},
      {ParamKind::Int32, -2147483648.0, nullptr},
      {ParamKind::Int32, -2147483649.0, "takes a whole number from -2147483648 to 2147483647"},
      {ParamKind::Int32, -0.5, "takes a whole number"},
      // 18446744073709551615 is 2^64 as a double.
      {ParamKind::Uint64, 18446744073709551615.0, "takes a whole number of 0 or more, less than 2^64"},
      {ParamKind::Uint64, 18446744073709549568.0, nullptr},
      {ParamKind::Uint64, -1, "takes a whole number of 0 or more, less than 2^64"},
      {ParamKind::Int64, -9223372036854775808.0, nullptr},
      {ParamKind::Int64, 9223372036854775808.0, "takes a whole number of -2^63 or more, less than 2^63"},
      {ParamKind::Real32, 1e300, nullptr},
      {ParamKind::Real32, 0.1, nullptr},
      {ParamKind::Real64, kInf, "takes a number"},
      {ParamKind::Real64, -kInf, "takes a number"},
      {ParamKind::Int16, kInf, "takes a number"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(json::to_string(c.kind) + " " + std::to_string(c.value));
    auto got = refuses(c.kind, c.value);
    if (c.want)
      EXPECT_EQ(got, std::optional<std::string>(c.want));
    else
      EXPECT_EQ(got, std::nullopt);
  }
}

TEST(FileValue, ShortestPlainTextPreferringSinglePrecision) {
  const std::pair<double, const char*> cases[] = {
      {1.0, "1"},
      {static_cast<double>(0.1f), "0.1"},  // 0.100000001490116...
      {0.1, "0.1"},
      {1e10, "10000000000"},
      {-0.0, "-0"},
      {0.0, "0"},
      {-2.5, "-2.5"},
      {static_cast<double>(1e-7f), "0.0000001"},
      {static_cast<double>(3.14159f), "3.14159"},
      {16777217.0, "16777217"},         // not a single-precision value
      {0.30000000000000004, "0.30000000000000004"},
      {1e20, "100000000000000000000"},  // single precision's nearest is not 1e20 exactly
  };
  for (const auto& [value, want] : cases) {
    SCOPED_TRACE(want);
    EXPECT_EQ(file_value(value), want);
  }
  EXPECT_EQ(file_value(1e300), "1" + std::string(300, '0'));
  EXPECT_EQ(file_value(123456.789), "123456.789");
}

TEST(ParameterId, VehicleSlashNameUnescaped) {
  EXPECT_EQ(parameter_id("ab12", "RC1_MIN"), "ab12/RC1_MIN");
  EXPECT_EQ(parameter_id("ab12", "A/B"), "ab12/A/B");
  Parameter p;
  p.vehicleId = "v1";
  p.name = "ARMING_CHECK";
  EXPECT_EQ(p.id(), "v1/ARMING_CHECK");
}

std::string set(std::string_view t) { return rewrite<ParameterSet>(t); }
std::string progress(std::string_view t) { return rewrite<TransferProgress>(t); }
std::string param(std::string_view t) { return rewrite<Parameter>(t); }
std::string param_v(std::string_view t) { return rewrite_from_value<Parameter>(t); }

TEST(ParameterJson, OmissionsDefaultsAndRefusals) {
  const JsonCase cases[] = {
      {"minimal set", set, R"({"vehicleId":"v1","status":"unknown","count":0})", nullptr},
      {"full set", set,
       R"({"vehicleId":"v1","status":"failed","detail":"received 3 of 9 parameters","count":9,)"
       R"("bootInstantUs":1700000000000000,"syncedAtUs":1700000000500000,)"
       R"("progress":{"done":3,"total":9,"attempt":2,"atUs":1700000000600000,"upload":false}})",
       nullptr},
      {"set nulls read as absent", set,
       R"({"vehicleId":"v1","status":"synced","count":2,"detail":null,"progress":null,"syncedAtUs":null,"x":1})",
       R"({"vehicleId":"v1","status":"synced","count":2})"},
      {"set without count", set, R"({"vehicleId":"v1","status":"synced"})", "error: missing field `count`"},
      {"set status in capitals", set, R"({"vehicleId":"v1","status":"Synced","count":1})",
       "error: unknown variant `Synced`, expected one of `unknown`, `downloading`, `uploading`, `synced`, `failed`"
       ""},
      {"set count too large", set, R"({"vehicleId":"v1","status":"synced","count":4294967296})",
       "error: invalid value: integer `4294967296`, expected u32"},
      {"progress without upload is a download", progress, R"({"done":1,"attempt":1,"atUs":5})",
       R"({"done":1,"attempt":1,"atUs":5,"upload":false})"},
      {"progress upload", progress, R"({"done":1,"total":4,"attempt":1,"atUs":5,"upload":true})", nullptr},
      {"progress attempt is a byte", progress, R"({"done":1,"attempt":256,"atUs":5})",
       "error: invalid value: integer `256`, expected u8"},
      {"progress without atUs", progress, R"({"done":1,"attempt":1})", "error: missing field `atUs`"},
      {"parameter", param, R"({"vehicleId":"v1","name":"RC1_MIN","value":1100.0,"kind":"int16"})", nullptr},
      {"parameter with default", param,
       R"({"vehicleId":"v1","name":"BATT_CAPACITY","value":5200.0,"kind":"int32","default":3300.0})", nullptr},
      {"parameter integer value", param, R"({"vehicleId":"v1","name":"P","value":1,"kind":"real32"})",
       R"({"vehicleId":"v1","name":"P","value":1.0,"kind":"real32"})"},
      {"parameter without kind", param, R"({"vehicleId":"v1","name":"P","value":1})",
       "error: missing field `kind`"},
      {"parameter kind unknown", param, R"({"vehicleId":"v1","name":"P","value":1,"kind":"float"})",
       "error: unknown variant `float`, expected one of `uint8`, `int8`, `uint16`, `int16`, `uint32`, `int32`, "
       "`uint64`, `int64`, `real32`, `real64`"},
      {"parameter name twice", param,
       R"({"vehicleId":"v1","name":"P","name":"Q","value":1,"kind":"real32"})",
       "error: duplicate field `name`"},
      {"parameter from a value", param_v, R"({"kind":"uint8","value":3,"name":"P","vehicleId":"v1"})",
       R"({"vehicleId":"v1","name":"P","value":3.0,"kind":"uint8"})"},
  };
  check_cases(cases);
}

std::string saved(std::string_view t) { return rewrite<SavedParams>(t); }
std::string baseline(std::string_view t) { return rewrite<ParamBaseline>(t); }

TEST(SavedParamsJson, OmissionsDefaultsAndRefusals) {
  const JsonCase cases[] = {
      {"minimal saved set", saved,
       R"({"id":"sp1","vehicleId":"v1","name":"Before tuning","origin":"imported","savedBy":"Ana",)"
       R"("savedAtUs":1,"values":{},"version":1})",
       nullptr},
      {"every member", saved,
       R"({"id":"sp1","vehicleId":"v1","name":"Tuned","note":"calm day","origin":"tuning","savedBy":"Ana",)"
       R"("savedAtUs":1,"firmware":"ArduCopter V4.5.7","values":{"A":1.0,"B":-0.5},"file":"tuned.param",)"
       R"("fileId":"f1","version":3})",
       nullptr},
      {"empty note left out, values by name", saved,
       R"({"id":"sp1","vehicleId":"v1","name":"n","note":"","origin":"saved","savedBy":"Ana","savedAtUs":1,)"
       R"("values":{"B":2,"A":1,"C":3},"version":1,"firmware":null})",
       R"({"id":"sp1","vehicleId":"v1","name":"n","origin":"saved","savedBy":"Ana","savedAtUs":1,)"
       R"("values":{"A":1.0,"B":2.0,"C":3.0},"version":1})"},
      {"origin in capitals", saved,
       R"({"id":"sp1","vehicleId":"v1","name":"n","origin":"Saved","savedBy":"Ana","savedAtUs":1,"values":{},"version":1})",
       "error: unknown variant `Saved`, expected one of `saved`, `imported`, `before`, `firmware`, `tuning`"
       ""},
      {"without values", saved,
       R"({"id":"sp1","vehicleId":"v1","name":"n","origin":"saved","savedBy":"Ana","savedAtUs":1,"version":1})",
       "error: missing field `values`"},
      {"a value that is not a number", saved,
       R"({"id":"sp1","vehicleId":"v1","name":"n","origin":"saved","savedBy":"Ana","savedAtUs":1,)"
       R"("values":{"A":"1"},"version":1})",
       "error: invalid type: string \"1\", expected f64"},
      {"baseline without accountId", baseline,
       R"({"id":"bl1","vehicleId":"v1","name":"Factory","setBy":"Ana","values":{"A":1.0},"createdAtUs":1,"version":1})",
       nullptr},
      {"baseline with note and account", baseline,
       R"({"id":"bl1","vehicleId":"v1","name":"Factory","note":"as delivered","setBy":"Ana","accountId":"acc1",)"
       R"("values":{},"createdAtUs":1,"version":2})",
       nullptr},
      {"baseline without setBy", baseline,
       R"({"id":"bl1","vehicleId":"v1","name":"Factory","values":{},"createdAtUs":1,"version":1})",
       "error: missing field `setBy`"},
  };
  check_cases(cases);
}

TEST(SavedParamsJson, EmptyNoteReadsBackEmpty) {
  SavedParams s;
  s.id = "sp1";
  s.vehicleId = "v1";
  s.name = "n";
  s.savedBy = "Ana";
  s.values = {{"Z", 1}, {"A", 2}};
  const std::string text = json::to_string(s);
  EXPECT_EQ(text.find("note"), std::string::npos);
  EXPECT_LT(text.find("\"A\""), text.find("\"Z\""));
  auto back = json::from_string<SavedParams>(text);
  ASSERT_TRUE(back) << back.error().text();
  EXPECT_EQ(*back, s);
}

}  // namespace
