#include "core/domain/dialect.hpp"

#include <gtest/gtest.h>

#include "core/domain/record_json_test_util.hpp"

using namespace tesmir_core::domain::dialect;
using tesmir_core::domain::testing::check_cases;
using tesmir_core::domain::testing::JsonCase;
using tesmir_core::domain::testing::rewrite;
using tesmir_core::domain::testing::rewrite_from_value;
namespace json = tesmir_core::encoding::json;

namespace {

std::string dialect(std::string_view t) { return rewrite<Dialect>(t); }
std::string dialect_v(std::string_view t) { return rewrite_from_value<Dialect>(t); }
std::string message(std::string_view t) { return rewrite<CustomMessage>(t); }
std::string command(std::string_view t) { return rewrite<CustomCommand>(t); }
std::string custom_enum(std::string_view t) { return rewrite<CustomEnum>(t); }
std::string choice(std::string_view t) { return rewrite<DialectChoice>(t); }

constexpr const char* kMinimal = R"({"id":"d1","label":"Acme","files":["acme.xml"],"messages":[],)"
                                 R"("unchanged":0,"addedAtUs":1,"updatedAtUs":0})";

TEST(DialectJson, OmissionsDefaultsAndRefusals) {
  const JsonCase cases[] = {
      {"minimal", dialect, kMinimal, nullptr},
      {"without updatedAtUs, unchanged and placesRead", dialect,
       R"({"id":"d1","label":"Acme","files":["acme.xml"],"messages":[],"addedAtUs":1,"placesRead":false})",
       kMinimal},
      {"every member", dialect,
       R"({"id":"d1","label":"Acme","files":["a.xml","b.xml"],"commits":["1a2b3c4"],"everyVehicle":true,)"
       R"("messages":[{"id":50000,"name":"ACME_STATUS","change":"new","crcExtra":17,"description":"d",)"
       R"("fields":[{"name":"mode","kind":"uint8_t","enum":"ACME_MODE"},{"name":"label","kind":"char","length":16,)"
       R"("extension":true,"units":"s","description":"text"}]}],)"
       R"("enums":[{"name":"ACME_MODE","bitmask":true,"entries":[{"value":1,"name":"ON"}]}],)"
       R"("commands":[{"value":31000,"name":"MAV_CMD_ACME_DROP","description":"Drop","hasLocation":true,)"
       R"("noLocation":true,"params":[{"index":1,"label":"Count","units":"","description":"How many"}]}],)"
       R"("unchanged":212,"addedAtUs":1,"updatedAtUs":2,"profileId":"fp1","placesRead":true})",
       nullptr},
      {"commits as one text", dialect,
       R"({"id":"d1","label":"Acme","files":["acme.xml"],"commits":"1a2b3c4","messages":[],"addedAtUs":1})",
       R"({"id":"d1","label":"Acme","files":["acme.xml"],"commits":["1a2b3c4"],"messages":[],)"
       R"("unchanged":0,"addedAtUs":1,"updatedAtUs":0})"},
      {"commits null", dialect,
       R"({"id":"d1","label":"Acme","files":["acme.xml"],"commits":null,"messages":[],"addedAtUs":1})", kMinimal},
      {"commits from a parsed value", dialect_v,
       R"({"id":"d1","label":"Acme","files":["acme.xml"],"commits":"abc","messages":[],"addedAtUs":1})",
       R"({"id":"d1","label":"Acme","files":["acme.xml"],"commits":["abc"],"messages":[],)"
       R"("unchanged":0,"addedAtUs":1,"updatedAtUs":0})"},
      {"commits a number", dialect,
       R"({"id":"d1","label":"Acme","files":["acme.xml"],"commits":5,"messages":[],"addedAtUs":1})",
       "error: data did not match any variant of untagged enum Commits"},
      {"commits a list with a number", dialect,
       R"({"id":"d1","label":"Acme","files":["acme.xml"],"commits":["a",5],"messages":[],"addedAtUs":1})",
       "error: data did not match any variant of untagged enum Commits"},
      {"without files", dialect, R"({"id":"d1","label":"Acme","messages":[],"addedAtUs":1})",
       "error: missing field `files`"},
      {"without addedAtUs", dialect, R"({"id":"d1","label":"Acme","files":[],"messages":[]})",
       "error: missing field `addedAtUs`"},
      {"nulls are absent", message,
       R"({"id":1,"name":"M","change":"layout","crcExtra":0,"description":null,"fields":[)"
       R"({"name":"a","kind":"float","length":null,"units":null,"enum":null,"description":null}]})",
       R"({"id":1,"name":"M","change":"layout","crcExtra":0,"fields":[{"name":"a","kind":"float"}]})"},
      {"field kind in capitals", message,
       R"({"id":1,"name":"M","change":"new","crcExtra":0,"fields":[{"name":"a","kind":"UINT8_T"}]})",
       "error: unknown variant `UINT8_T`, expected one of `uint8_t`, `int8_t`, `uint16_t`, `int16_t`, `uint32_t`, "
       "`int32_t`, `uint64_t`, `int64_t`, `float`, `double`, `char`"},
      {"crcExtra above a byte", message, R"({"id":1,"name":"M","change":"new","crcExtra":256,"fields":[]})",
       "error: invalid value: integer `256`, expected u8"},
      {"change unknown", message, R"({"id":1,"name":"M","change":"changed","crcExtra":1,"fields":[]})",
       "error: unknown variant `changed`, expected one of `new`, `layout`, `extensions`"},
      {"command flags false and no params", command,
       R"({"value":31000,"name":"MAV_CMD_X","hasLocation":false,"noLocation":false,"params":[]})",
       R"({"value":31000,"name":"MAV_CMD_X"})"},
      {"command number too large", command, R"({"value":65536,"name":"MAV_CMD_X"})",
       "error: invalid value: integer `65536`, expected u16"},
      {"enum without entries", custom_enum, R"({"name":"E"})", "error: missing field `entries`"},
      {"enum not a bitmask", custom_enum, R"({"name":"E","bitmask":false,"entries":[]})",
       R"({"name":"E","entries":[]})"},
      {"chosen with ids", choice, R"({"ids":["d1"],"type":"chosen"})", R"({"type":"chosen","ids":["d1"]})"},
      {"chosen without ids", choice, R"({"type":"chosen"})", "error: missing field `ids`"},
  };
  check_cases(cases);
}

TEST(DialectDescribes, ChoiceCommitsAndEveryVehicle) {
  Dialect every;
  every.id = "every";
  every.everyVehicle = true;
  Dialect bound;
  bound.id = "bound";
  bound.commits = {"1a2b3c4"};
  Dialect any_commit;
  any_commit.id = "any";
  any_commit.commits = {""};

  const std::string full = "1a2b3c4d5e6f708192a3b4c5d6e7f8091a2b3c4d";
  const DialectChoice automatic;
  const DialectChoice none = ChosenDialects{};
  const DialectChoice chosen_bound = ChosenDialects{{"x", "bound"}};
  const struct {
    const Dialect* d;
    const DialectChoice* choice;
    std::optional<std::string> commit;
    bool want;
  } cases[] = {
      {&every, &none, full, true},
      {&every, &automatic, std::nullopt, true},
      {&bound, &none, full, false},
      {&bound, &chosen_bound, std::nullopt, true},
      {&bound, &automatic, full, true},
      {&bound, &automatic, std::string("1a2b"), true},
      {&bound, &automatic, std::string("1a2b3c5"), false},
      {&bound, &automatic, std::nullopt, false},
      {&bound, &automatic, std::string(), false},
      {&any_commit, &automatic, std::string("ffff"), true},
      {&any_commit, &automatic, std::string(), false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.d->id + " " + json::to_string(*c.choice) + " " + c.commit.value_or("(none)"));
    EXPECT_EQ(c.d->describes(*c.choice, c.commit), c.want);
  }
}

TEST(FieldKindParse, ExactWords) {
  const std::pair<const char*, std::optional<FieldKind>> cases[] = {
      {"uint8_t_mavlink_version", FieldKind::Uint8},
      {"char", FieldKind::Char},
      {"double", FieldKind::Double},
      {"int64_t", FieldKind::Int64},
      {"UINT8_T", std::nullopt},
      {"uint8_t ", std::nullopt},
      {"uint8_t[4]", std::nullopt},
      {"", std::nullopt},
  };
  for (const auto& [word, want] : cases) EXPECT_EQ(field_kind_parse(word), want) << word;
}

TEST(CustomEnumLabel, PlainAndBitmask) {
  CustomEnum bits{"B", true, {{1, "ONE"}, {2, "TWO"}, {4, "FOUR"}, {6, "TWO_FOUR"}}};
  EXPECT_EQ(bits.label(5), "ONE | FOUR");
  EXPECT_EQ(bits.label(8), std::nullopt);
  EXPECT_EQ(bits.label(0), std::nullopt);
  EXPECT_EQ(bits.label(13), "ONE | FOUR");  // bit 8 has no name
  EXPECT_EQ(bits.label(6), "TWO | FOUR | TWO_FOUR");
  bits.entries.push_back({0, "NONE"});
  EXPECT_EQ(bits.label(0), "NONE");

  CustomEnum plain{"P", false, {{3, "FIRST"}, {3, "SECOND"}, {0, "ZERO"}}};
  EXPECT_EQ(plain.label(3), "FIRST");
  EXPECT_EQ(plain.label(0), "ZERO");
  EXPECT_EQ(plain.label(1), std::nullopt);
}

}  // namespace
