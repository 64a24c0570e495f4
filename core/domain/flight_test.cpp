#include "core/domain/flight.hpp"

#include <gtest/gtest.h>

#include <string>

using namespace tesmir_core::domain::flight;
namespace json = tesmir_core::encoding::json;

namespace {

constexpr const char* kMinimal =
    R"({"id":"fl0123456789abcdef","vehicleId":"v1","vehicleName":"Heron","vehicleType":"quadrotor",)"
    R"("armedAtUs":1700000000000000,"version":1})";

Flight minimal() {
  Flight f;
  f.id = "fl0123456789abcdef";
  f.vehicleId = "v1";
  f.vehicleName = "Heron";
  f.vehicleType = "quadrotor";
  f.armedAtUs = 1700000000000000;
  f.version = 1;
  return f;
}

// kMinimal with `extra` spliced in before its closing brace.
std::string with(const std::string& extra) {
  std::string s = kMinimal;
  s.insert(s.size() - 1, "," + extra);
  return s;
}

}  // namespace

TEST(FlightJson, SixKeysReadAsAnOpenFlight) {
  auto got = json::from_string<Flight>(kMinimal);
  ASSERT_TRUE(got) << got.error().text();
  EXPECT_EQ(*got, minimal());
  EXPECT_EQ(got->end, FlightEnd::Open);
  EXPECT_EQ(got->airUs, 0u);
  EXPECT_EQ(got->log, FlightLog::None);
  EXPECT_FALSE(got->simulated || got->seenArmed || got->keep || got->recordedHere || got->leftAccount ||
               got->syncVideo);
  EXPECT_TRUE(got->modes.empty() && got->operators.empty() && got->copies.empty());
  EXPECT_FALSE(got->systemId || got->name || got->endedAtUs || got->movingUs || got->tlog || got->mission ||
               got->params || got->checklist);

  EXPECT_EQ(json::to_string(*got),
            R"({"id":"fl0123456789abcdef","vehicleId":"v1","vehicleName":"Heron","vehicleType":"quadrotor",)"
            R"("armedAtUs":1700000000000000,"end":"open","airUs":0,"version":1})");
}

TEST(FlightJson, EveryMemberRoundTripsInDeclarationOrder) {
  Flight f = minimal();
  f.systemId = 7;
  f.name = "Morning survey";
  f.simulated = true;
  f.seenArmed = true;
  f.endedAtUs = 1700000000900000;
  f.end = FlightEnd::ContactLost;
  f.airUs = 800000;
  f.movingUs = 700000;
  f.maxHeightM = 120.5;
  f.maxSpeedMps = 14.0;
  f.modes = {"LOITER", "AUTO"};
  f.batteryStartPct = 98.0;
  f.batteryEndPct = 41.5;
  f.operators = {{"op1", "Ada", 1700000000100000}};
  f.keep = true;
  f.recordedHere = true;
  f.leftAccount = true;
  f.contactLostAtUs = 1700000000800000;
  f.linkId = "ln1";
  f.tlog = FlightTlog{"2024-01-01.tlog", 1024};
  f.tlogEnd = FlightTlog{"2024-01-01.tlog", 99999};
  f.log = FlightLog::Stored;
  f.syncVideo = true;
  f.mission = FlightMission{"m1", "p1", "Fields", true, "fl0123456789abcdef"};
  f.params = FlightParams{std::string(64, 'a'), 812};
  f.checklist = tesmir_core::domain::checklist::ChecklistRecord{};
  f.copies = {{"/media/card/flight.tesmir"}};

  const std::string text = json::to_string(f);
  EXPECT_EQ(text,
            R"({"id":"fl0123456789abcdef","vehicleId":"v1","systemId":7,"vehicleName":"Heron",)"
            R"("vehicleType":"quadrotor","name":"Morning survey","simulated":true,"seenArmed":true,)"
            R"("armedAtUs":1700000000000000,"endedAtUs":1700000000900000,"end":"contact-lost","airUs":800000,)"
            R"("movingUs":700000,"maxHeightM":120.5,"maxSpeedMps":14.0,"modes":["LOITER","AUTO"],)"
            R"("batteryStartPct":98.0,"batteryEndPct":41.5,)"
            R"("operators":[{"operatorId":"op1","name":"Ada","fromUs":1700000000100000}],)"
            R"("keep":true,"recordedHere":true,"leftAccount":true,"contactLostAtUs":1700000000800000,)"
            R"("linkId":"ln1","tlog":{"file":"2024-01-01.tlog","offset":1024},)"
            R"("tlogEnd":{"file":"2024-01-01.tlog","offset":99999},"log":"stored","syncVideo":true,)"
            R"("mission":{"missionId":"m1","planId":"p1","planName":"Fields","completed":true,)"
            R"("runId":"fl0123456789abcdef"},"params":{"digest":")" +
                std::string(64, 'a') +
                R"(","count":812},"checklist":{"steps":[]},"copies":[{"path":"/media/card/flight.tesmir"}],)"
                R"("version":1})");
  auto back = json::from_string<Flight>(text);
  ASSERT_TRUE(back) << back.error().text();
  EXPECT_EQ(*back, f);

  // Inside a generic value (as pushed to the account) keys are sorted by name.
  const json::Value v = json::to_value(minimal());
  ASSERT_TRUE(v.is_object());
  std::string keys;
  for (const auto& [k, _] : v.as_object()) keys += k + " ";
  EXPECT_EQ(keys, "airUs armedAtUs end id vehicleId vehicleName vehicleType version ");
}

TEST(FlightJson, FlagsListsAndLogAppearOnlyWhenSet) {
  struct Case {
    const char* name;
    void (*set)(Flight&);
    const char* key;
  };
  const Case cases[] = {
      {"simulated", [](Flight& f) { f.simulated = true; }, R"("simulated":true)"},
      {"seenArmed", [](Flight& f) { f.seenArmed = true; }, R"("seenArmed":true)"},
      {"keep", [](Flight& f) { f.keep = true; }, R"("keep":true)"},
      {"recordedHere", [](Flight& f) { f.recordedHere = true; }, R"("recordedHere":true)"},
      {"leftAccount", [](Flight& f) { f.leftAccount = true; }, R"("leftAccount":true)"},
      {"syncVideo", [](Flight& f) { f.syncVideo = true; }, R"("syncVideo":true)"},
      {"modes", [](Flight& f) { f.modes = {"RTL"}; }, R"("modes":["RTL"])"},
      {"operators", [](Flight& f) { f.operators = {{"o", "n", 1}}; }, R"("operators":[)"},
      {"copies", [](Flight& f) { f.copies = {{"/p"}}; }, R"("copies":[{"path":"/p"}])"},
      {"log", [](Flight& f) { f.log = FlightLog::Asked; }, R"("log":"asked")"},
  };
  const std::string plain = json::to_string(minimal());
  for (const auto& c : cases) {
    EXPECT_EQ(plain.find(std::string("\"") + c.name + "\""), std::string::npos) << c.name;
    Flight f = minimal();
    c.set(f);
    EXPECT_NE(json::to_string(f).find(c.key), std::string::npos) << c.name;
  }

  // `log` stands between `tlogEnd` and `syncVideo`.
  Flight f = minimal();
  f.tlogEnd = FlightTlog{"a.tlog", 5};
  f.log = FlightLog::Asked;
  f.syncVideo = true;
  EXPECT_NE(json::to_string(f).find(R"("tlogEnd":{"file":"a.tlog","offset":5},"log":"asked","syncVideo":true)"),
            std::string::npos);
}

TEST(FlightJson, LenientReads) {
  struct Case {
    const char* name;
    std::string text;
    void (*expect)(const Flight&);
  };
  const Case cases[] = {
      {"unknown key from a newer version", with(R"("futureThing":{"a":[1,2,null]})"),
       [](const Flight& f) { EXPECT_EQ(f, minimal()); }},
      {"null optional reads as absent", with(R"("systemId":null,"name":null,"mission":null)"),
       [](const Flight& f) { EXPECT_EQ(f, minimal()); }},
      {"systemId at its top", with(R"("systemId":255)"), [](const Flight& f) { EXPECT_EQ(f.systemId, 255); }},
      {"mission with only runId", with(R"("mission":{"runId":"flr"})"),
       [](const Flight& f) {
         ASSERT_TRUE(f.mission);
         EXPECT_EQ(*f.mission, (FlightMission{std::nullopt, std::nullopt, std::nullopt, false, "flr"}));
       }},
      {"keys in any order",
       R"({"version":3,"armedAtUs":5,"end":"disarmed","vehicleType":"rover","vehicleName":"R","vehicleId":"v","id":"fl1"})",
       [](const Flight& f) {
         EXPECT_EQ(f.version, 3u);
         EXPECT_EQ(f.end, FlightEnd::Disarmed);
       }},
      {"end and log as single-key objects", with(R"("end":{"interrupted":null},"log":{"asked":null})"),
       [](const Flight& f) {
         EXPECT_EQ(f.end, FlightEnd::Interrupted);
         EXPECT_EQ(f.log, FlightLog::Asked);
       }},
  };
  for (const auto& c : cases) {
    auto got = json::from_string<Flight>(c.text);
    ASSERT_TRUE(got) << c.name << ": " << got.error().text();
    c.expect(*got);
  }
}

TEST(FlightJson, RefusedRecords) {
  struct Case {
    std::string text;
    std::string message;
  };
  const Case cases[] = {
      {R"({"id":"fl1","vehicleId":"v","vehicleName":"n","vehicleType":"t"})", "missing field `armedAtUs`"},
      {R"({"id":"fl1","vehicleId":"v","vehicleName":"n","vehicleType":"t","armedAtUs":1})",
       "missing field `version`"},
      {R"({"vehicleId":"v","vehicleName":"n","vehicleType":"t","armedAtUs":1,"version":1})", "missing field `id`"},
      {with(R"("id":"again")"), "duplicate field `id`"},
      {with(R"("end":"landed")"),
       "unknown variant `landed`, expected one of `open`, `disarmed`, `interrupted`, `contact-lost`"},
      {with(R"("end":"Open")"), "unknown variant `Open`, expected one of `open`, `disarmed`, `interrupted`, `contact-lost`"},
      {with(R"("log":"sent")"), "unknown variant `sent`, expected one of `none`, `asked`, `stored`"},
      {with(R"("systemId":256)"), "invalid value: integer `256`, expected u8"},
      {with(R"("systemId":-1)"), "invalid value: integer `-1`, expected u8"},
      {with(R"("modes":null)"), "invalid type: null, expected a sequence"},
      {with(R"("end":null)"), "invalid type: null, expected variant identifier"},
      {with(R"("simulated":"yes")"), R"(invalid type: string "yes", expected a boolean)"},
      {R"({"id":"fl1","vehicleId":"v","vehicleName":"n","vehicleType":"t","armedAtUs":1.5,"version":1})",
       "invalid type: floating point `1.5`, expected u64"},
      {with(R"("mission":{"planId":"p"})"), "missing field `runId`"},
      {with(R"("tlog":{"file":"a"})"), "missing field `offset`"},
      {with(R"("params":{"digest":"d","count":4294967296})"), "invalid value: integer `4294967296`, expected u32"},
      {with(R"("operators":[{"operatorId":"o","name":"n"}])"), "missing field `fromUs`"},
      {with(R"("copies":[{}])"), "missing field `path`"},
      {"[]", "invalid length 0, expected struct Flight with 33 elements"},
      {"\"fl1\"", R"(invalid type: string "fl1", expected struct Flight)"},
  };
  for (const auto& c : cases) {
    auto got = json::from_string<Flight>(c.text);
    ASSERT_FALSE(got) << c.text;
    EXPECT_EQ(got.error().message, c.message) << c.text;
  }
}
