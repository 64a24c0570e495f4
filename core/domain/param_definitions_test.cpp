#include "core/domain/param_definitions.hpp"

#include <gtest/gtest.h>

#include "core/domain/record_json_test_util.hpp"

using namespace tesmir_core::domain::param_definitions;
using tesmir_core::domain::testing::check_cases;
using tesmir_core::domain::testing::JsonCase;
using tesmir_core::domain::testing::rewrite;
namespace json = tesmir_core::encoding::json;

namespace {

TEST(Firmware, ParseNamesAndShortNames) {
  const std::pair<const char*, std::optional<Firmware>> cases[] = {
      {"arducopter", Firmware::ArduCopter}, {"COPTER", Firmware::ArduCopter}, {"Copter", Firmware::ArduCopter},
      {"tracker", Firmware::AntennaTracker}, {"ArduSub", Firmware::ArduSub},  {"sub", Firmware::ArduSub},
      {"blimp", Firmware::Blimp},           {"PX4", std::nullopt},           {"Px4", std::nullopt},
      {"Copter ", std::nullopt},            {" Copter", std::nullopt},       {"", std::nullopt},
      {"ArduCopter V4.7.0-dev (1a2b3c4d)", std::nullopt},
  };
  for (const auto& [word, want] : cases) EXPECT_EQ(firmware_parse(word), want) << word;
  EXPECT_EQ(firmware_name(Firmware::Px4), "PX4");
  EXPECT_EQ(firmware_short_name(Firmware::AntennaTracker), "Tracker");
  EXPECT_EQ(firmware_name(Firmware::ArduPlane), "ArduPlane");
}

TEST(Firmware, OfVehicleType) {
  const std::pair<const char*, std::optional<Firmware>> cases[] = {
      {"VtolTailsitter", Firmware::ArduPlane}, {"Vtol", Firmware::ArduPlane},
      {"vtolTailsitter", std::nullopt},        {"Vto", std::nullopt},
      {"Helicopter", Firmware::ArduCopter},    {"Coaxial", Firmware::ArduCopter},
      {"FixedWing", Firmware::ArduPlane},      {"SurfaceBoat", Firmware::Rover},
      {"Submarine", Firmware::ArduSub},        {"AntennaTracker", Firmware::AntennaTracker},
      {"Airship", Firmware::Blimp},            {"Generic", std::nullopt},
      {"quadrotor", std::nullopt},
  };
  for (const auto& [word, want] : cases) EXPECT_EQ(firmware_of(word), want) << word;
}

TEST(Version, ParsesTheNumbersOutOfAText) {
  const std::pair<const char*, std::optional<Version>> cases[] = {
      {"4.5.7", Version{4, 5, 7}},
      {"V4.5.7", Version{4, 5, 7}},
      {"ArduCopter V4.7.0-dev (1a2b3c4d)", Version{4, 7, 0}},
      {"4.5", Version{4, 5, 0}},
      {"4-5-6", Version{4, 5, 6}},
      {"4.5.999", Version{4, 5, 0}},
      {"4.5.", Version{4, 5, 0}},
      {"007.08.009", Version{7, 8, 9}},
      {"4.5.6.7", Version{4, 5, 6}},
      {"4\xC2\xB7" "5\xC2\xB7" "6", Version{4, 5, 6}},  // a two-byte separator cuts once
      {"4", std::nullopt},
      {"4.", std::nullopt},
      {"4..1", std::nullopt},
      {"4.256.0", std::nullopt},
      {"latest", std::nullopt},
      {"", std::nullopt},
  };
  for (const auto& [text, want] : cases) EXPECT_EQ(Version::parse(text), want) << text;
  EXPECT_LT((Version{4, 5, 7}), (Version{4, 6, 0}));
  EXPECT_LT((Version{4, 5, 7}), (Version{4, 5, 8}));
}

std::string definition(std::string_view t) { return rewrite<ParamDefinition>(t); }
std::string set(std::string_view t) { return rewrite<DefinitionSet>(t); }
std::string own(std::string_view t) { return rewrite<OwnSet>(t); }
std::string vehicle(std::string_view t) { return rewrite<VehicleDefinitions>(t); }
std::string set_choice(std::string_view t) { return rewrite<SetChoice>(t); }

TEST(ParamDefinitionJson, OmissionsDefaultsAndRefusals) {
  const JsonCase cases[] = {
      {"minimal reads as advanced", definition,
       R"({"name":"BATT_CAPACITY","displayName":"","description":"","group":"BATT_"})",
       R"({"name":"BATT_CAPACITY","displayName":"","description":"","group":"BATT_","user":"advanced"})"},
      {"every member", definition,
       R"({"name":"FLTMODE1","displayName":"Flight Mode 1","description":"Mode","group":"FLTMODE","units":"s",)"
       R"("range":{"low":0.0,"high":27.5},"increment":0.5,"values":[{"value":0.0,"name":"Stabilize"}],)"
       R"("bitmask":[{"bit":0,"name":"Roll"}],"user":"standard","rebootRequired":true,"readOnly":true,)"
       R"("volatile":true,"calibration":true,"variant":"AC_AttitudeControl_Heli"})",
       nullptr},
      {"empty lists, false flags and nulls are left out", definition,
       R"({"name":"A","displayName":"d","description":"","group":"","units":null,"range":null,"increment":null,)"
       R"("values":[],"bitmask":[],"rebootRequired":false,"readOnly":false,"volatile":false,"calibration":false,)"
       R"("variant":null,"user":"standard","other":1})",
       R"({"name":"A","displayName":"d","description":"","group":"","user":"standard"})"},
      {"without group", definition, R"({"name":"A","displayName":"","description":""})",
       "error: missing field `group`"},
      {"user level unknown", definition,
       R"({"name":"A","displayName":"","description":"","group":"","user":"Standard"})",
       "error: unknown variant `Standard`, expected `standard` or `advanced`"},
      {"bit above 255", definition,
       R"({"name":"A","displayName":"","description":"","group":"","bitmask":[{"bit":256,"name":"x"}]})",
       "error: invalid value: integer `256`, expected u8"},
      {"negative bit", definition,
       R"({"name":"A","displayName":"","description":"","group":"","bitmask":[{"bit":-1,"name":"x"}]})",
       "error: invalid value: integer `-1`, expected u8"},
      {"name twice", definition, R"({"name":"A","name":"B","displayName":"","description":"","group":""})",
       "error: duplicate field `name`"},
      {"own set file", set,
       R"({"source":{"type":"own","label":"Mine"},"firmware":"Px4","version":"1.15.0","commit":"abc",)"
       R"("parameters":[{"name":"A","displayName":"","description":"","group":"","user":"advanced"}]})",
       nullptr},
      {"without version and commit", set, R"({"source":{"type":"ardupilot"},"firmware":"ArduPlane","parameters":[]})",
       nullptr},
      {"tag after the label", set,
       R"({"source":{"label":"Mine","other":2,"type":"own"},"firmware":"Rover","parameters":[]})",
       R"({"source":{"type":"own","label":"Mine"},"firmware":"Rover","parameters":[]})"},
      {"own source without label", set, R"({"source":{"type":"own"},"firmware":"Rover","parameters":[]})",
       "error: missing field `label`"},
      {"unknown source", set, R"({"source":{"type":"catalogue"},"firmware":"Rover","parameters":[]})",
       "error: unknown variant `catalogue`, expected one of `ardupilot`, `own`, `vehicle`"},
      {"without source", set, R"({"firmware":"Rover","parameters":[]})", "error: missing field `source`"},
      {"PX4 in another case", set, R"({"source":{"type":"vehicle"},"firmware":"PX4","parameters":[]})",
       "error: unknown variant `PX4`, expected one of `ArduCopter`, `ArduPlane`, `Rover`, `ArduSub`, "
       "`AntennaTracker`, `Blimp`, `Px4`"},
  };
  check_cases(cases);
}

TEST(ChoiceJson, OmissionsDefaultsAndRefusals) {
  const JsonCase cases[] = {
      {"own set minimal", own,
       R"({"id":"os1","label":"Mine","firmware":"ArduCopter","parameterCount":12,"addedAtUs":1})", nullptr},
      {"own set full", own,
       R"({"id":"os1","label":"Mine","firmware":"ArduCopter","version":"4.5.7","commit":"abcdef0",)"
       R"("vehicleId":"v1","parameterCount":12,"addedAtUs":1,"url":"https://example.com/set.json",)"
       R"("fetchedAtUs":2,"profileId":"fp1"})",
       nullptr},
      {"own set without addedAtUs", own, R"({"id":"os1","label":"Mine","firmware":"ArduCopter","parameterCount":1})",
       "error: missing field `addedAtUs`"},
      {"vehicle definitions minimal", vehicle, R"({"vehicleId":"v1","status":"missing"})", nullptr},
      {"vehicle definitions full", vehicle,
       R"({"vehicleId":"v1","status":"ready","firmware":"ArduCopter","setId":"copter-4.5.7","title":"Copter 4.5.7",)"
       R"("matched":"exact","ownSetId":"os1","ownTitle":"Mine","choice":{"ardupilot":{"type":"set","id":"x"},)"
       R"("own":{"type":"none"}},"detail":"Copter 4.5.7 and Mine"})",
       nullptr},
      {"both automatic is left out", vehicle,
       R"({"vehicleId":"v1","status":"loading","choice":{"ardupilot":{"type":"automatic"}},"matched":null})",
       R"({"vehicleId":"v1","status":"loading"})"},
      {"one automatic kind is left out", vehicle,
       R"({"vehicleId":"v1","status":"loading","choice":{"ardupilot":{"type":"automatic"},"own":{"type":"none"}}})",
       R"({"vehicleId":"v1","status":"loading","choice":{"own":{"type":"none"}}})"},
      {"match unknown", vehicle, R"({"vehicleId":"v1","status":"ready","matched":"close"})",
       "error: unknown variant `close`, expected one of `own`, `commit`, `exact`, `approximate`"
       ""},
      {"status unknown", vehicle, R"({"vehicleId":"v1","status":"done"})",
       "error: unknown variant `done`, expected one of `loading`, `ready`, `missing`, `failed`"},
      {"set choice tag last", set_choice, R"({"id":"s1","type":"set"})", R"({"type":"set","id":"s1"})"},
      {"set choice without id", set_choice, R"({"type":"set"})", "error: missing field `id`"},
  };
  check_cases(cases);
}

ParamDefinition def(std::string name, std::optional<std::string> variant = std::nullopt, std::string display = "") {
  ParamDefinition d;
  d.name = std::move(name);
  d.variant = std::move(variant);
  d.displayName = std::move(display);
  return d;
}

TEST(DefinitionSetFind, BinarySearchAndHelicopterVariant) {
  DefinitionSet empty;
  EXPECT_EQ(empty.find("A", false), nullptr);

  DefinitionSet s;
  s.parameters = {def("ATC_RAT_RLL_P"), def("ATC_RAT_RLL_PD"), def("BATT"), def("BATT_CAPACITY")};
  EXPECT_EQ(s.find("ATC_RAT_RLL_P", false), &s.parameters[0]);
  EXPECT_EQ(s.find("BATT", true), &s.parameters[2]);
  EXPECT_EQ(s.find("ZZZ", false), nullptr);     // after every name
  EXPECT_EQ(s.find("ATC_RAT", false), nullptr);  // only a prefix of stored names
  EXPECT_EQ(s.find("AAA", false), nullptr);

  for (bool heli_first : {true, false}) {
    SCOPED_TRACE(heli_first);
    DefinitionSet two;
    auto heli = def("X", "AC_AttitudeControl_Heli", "heli");
    auto multi = def("X", "AC_AttitudeControl_Multi", "multi");
    two.parameters = heli_first ? std::vector{heli, multi} : std::vector{multi, heli};
    EXPECT_EQ(two.find("X", true)->displayName, "heli");
    EXPECT_EQ(two.find("X", false)->displayName, "multi");
  }

  DefinitionSet lower;
  lower.parameters = {def("X", "AC_heli", "lower"), def("X", "Other", "other")};
  EXPECT_EQ(lower.find("X", true)->displayName, "lower");  // none has "Heli": the first
  EXPECT_EQ(lower.find("X", false)->displayName, "lower");

  DefinitionSet all_heli;
  all_heli.parameters = {def("X", "A_Heli", "first"), def("X", "B_Heli", "second"), def("Y")};
  EXPECT_EQ(all_heli.find("X", false)->displayName, "first");
  EXPECT_EQ(all_heli.find("X", true)->displayName, "first");
  EXPECT_EQ(all_heli.find("Y", true), &all_heli.parameters[2]);
}

TEST(MeaningScore, DisplayTextFullTextAndCounterparts) {
  ParamDefinition battery = def("BATT_CAPACITY", std::nullopt, "Battery capacity");
  battery.description = "Capacity of the battery in mAh when full";
  ParamDefinition rtl = def("RTL_ALT", std::nullopt, "RTL Altitude");
  ParamDefinition home = def("HOME_SPEED", std::nullopt, "Home speed");
  home.description = "Speed when it flies to its RETURN point";
  ParamDefinition modes = def("FLTMODE1", std::nullopt, "Flight Mode 1");
  modes.values = {{0, "Stabilize"}, {6, "Loiter"}};
  modes.bitmask = {{0, "Ground Station"}};
  ParamDefinition greek = def("X", std::nullopt, "\xCE\x9F\xCE\x94\xCE\x9F\xCE\xA3");

  const struct {
    const ParamDefinition* d;
    const char* query;
    int want;
  } cases[] = {
      {&battery, "batt", 2},
      {&battery, "battery capacity", 2},
      {&battery, "mah", 1},
      {&battery, "capacity mah", 1},
      {&battery, "batt  \t capacity ", 2},
      {&battery, "voltage", 0},
      {&battery, "", 0},
      {&battery, " \u3000 ", 0},
      {&rtl, "return", 2},     // the counterpart in the display text
      {&rtl, "altitude rtl", 2},
      {&home, "rtl", 1},       // "return" only in the description
      {&home, "home", 2},
      {&home, "speed_", 0},
      {&modes, "loiter", 1},
      {&modes, "gcs", 1},
      {&modes, "fltmode1", 1},  // the name with "_" as a space is in the full text
      // A capital sigma ending a word lower-cases to the final sigma.
      {&greek, "\xCE\xBF\xCE\xB4\xCE\xBF\xCF\x82", 2},
      {&greek, "\xCE\xBF\xCE\xB4\xCE\xBF\xCF\x83", 0},
  };
  for (const auto& c : cases) EXPECT_EQ(c.d->meaning_score(c.query), c.want) << c.query;
}

Candidate own_set(std::string id, Firmware f, std::optional<std::string> vehicle, std::optional<std::string> commit) {
  OwnSet s;
  s.id = std::move(id);
  s.firmware = f;
  s.vehicleId = std::move(vehicle);
  s.commit = std::move(commit);
  s.version = "4.5.7";
  return s.candidate();
}

Candidate catalogue(std::string id, std::optional<std::string> version, std::optional<std::string> commit = {},
                    Firmware f = Firmware::ArduCopter) {
  return Candidate{.id = std::move(id), .version = std::move(version), .commit = std::move(commit), .vehicle = {},
                   .own = false, .firmware = f};
}

Running copter(std::optional<std::string> version, std::optional<std::string> commit = {}) {
  Running r;
  r.vehicleId = "v1";
  r.firmware = Firmware::ArduCopter;
  r.version = version ? Version::parse(*version) : std::nullopt;
  r.commit = std::move(commit);
  return r;
}

std::string own_id(const Chosen& c) { return c.own ? c.own->id : "-"; }
std::string ardupilot_id(const Chosen& c) {
  if (!c.ardupilot) return "-";
  return c.ardupilot->candidate->id + " " + json::to_string(c.ardupilot->match);
}

TEST(Choose, OwnSetCandidateCopiesFields) {
  OwnSet s;
  s.id = "os1";
  s.firmware = Firmware::Rover;
  s.version = "4.5.1";
  s.commit = "abc";
  s.vehicleId = "v9";
  EXPECT_EQ(s.candidate(), (Candidate{"os1", "4.5.1", "abc", "v9", true, Firmware::Rover}));
}

TEST(Choose, CommitsAgreeByPrefixEitherWay) {
  const std::string full = "1a2b3c4d5e6f";
  EXPECT_TRUE(commits_agree("1a2b3c4", full));
  EXPECT_TRUE(commits_agree("1a2b3c4", std::string("1a2b")));
  EXPECT_FALSE(commits_agree("", full));
  EXPECT_FALSE(commits_agree(std::nullopt, full));
  EXPECT_TRUE(commits_agree("1a2b3c4", std::string()));
  EXPECT_FALSE(commits_agree("1a2b3c4", std::nullopt));
  EXPECT_FALSE(commits_agree("1a2b3c4", std::string("1a2b3c5")));
}

TEST(Choose, OwnSet) {
  const DefinitionsChoice automatic;
  EXPECT_EQ(own_id(choose({}, copter("4.5.7"), automatic)), "-");
  EXPECT_FALSE(choose({}, copter("4.5.7"), automatic).ardupilot);

  const std::vector<Candidate> other_and_unbound = {own_set("other", Firmware::ArduCopter, "v2", {}),
                                                    own_set("unbound", Firmware::ArduCopter, {}, {})};
  EXPECT_EQ(own_id(choose(other_and_unbound, copter("4.5.7"), automatic)), "unbound");

  auto with_mine = other_and_unbound;
  with_mine.push_back(own_set("mine", Firmware::ArduCopter, "v1", {}));
  EXPECT_EQ(own_id(choose(with_mine, copter("4.5.7"), automatic)), "mine");

  // Without a vehicle commit, sets bound only to a commit are never chosen.
  const std::vector<Candidate> by_commit = {own_set("commit", Firmware::ArduCopter, {}, "abc"),
                                            own_set("commit-other-vehicle", Firmware::ArduCopter, "v2", "abc")};
  EXPECT_EQ(own_id(choose(by_commit, copter("4.5.7"), automatic)), "-");
  EXPECT_EQ(own_id(choose(by_commit, copter("4.5.7", "abcdef"), automatic)), "commit");

  // Another firmware never takes part.
  const std::vector<Candidate> plane = {own_set("plane", Firmware::ArduPlane, {}, {})};
  EXPECT_EQ(own_id(choose(plane, copter("4.5.7"), automatic)), "-");
  DefinitionsChoice by_id;
  by_id.own = SetById{"plane"};
  EXPECT_EQ(own_id(choose(plane, copter("4.5.7"), by_id)), "-");
  by_id.own = SetById{"other"};
  EXPECT_EQ(own_id(choose(with_mine, copter("4.5.7"), by_id)), "other");
  DefinitionsChoice none;
  none.own = NoSet{};
  EXPECT_EQ(own_id(choose(with_mine, copter("4.5.7"), none)), "-");
}

TEST(Choose, ArdupilotSet) {
  const DefinitionsChoice automatic;
  const struct {
    const char* label;
    std::vector<Candidate> candidates;
    Running running;
    const char* want;
  } cases[] = {
      {"fallback below the patch",
       {catalogue("456", "4.5.6"), catalogue("455", "4.5.5"), catalogue("449", "4.4.9"), catalogue("dev", "latest")},
       copter("4.5.7"),
       "456 \"approximate\""},
      {"exact wherever it stands",
       {catalogue("456", "4.5.6"), catalogue("455", "4.5.5"), catalogue("dev", "latest"), catalogue("457", "4.5.7")},
       copter("4.5.7"),
       "457 \"exact\""},
      {"the later of equal fallbacks",
       {catalogue("a", "4.5.6"), catalogue("b", "4.5.6"), catalogue("c", "4.5.4")},
       copter("4.5.7"),
       "b \"approximate\""},
      {"the earlier of equal exact ones",
       {catalogue("a", "4.5.7"), catalogue("b", "V4.5.7")},
       copter("4.5.7"),
       "a \"exact\""},
      {"only newer: latest",
       {catalogue("458", "4.5.8"), catalogue("460", "4.6.0"), catalogue("dev", "latest")},
       copter("4.5.7"),
       "dev \"approximate\""},
      {"only newer and no latest", {catalogue("458", "4.5.8"), catalogue("460", "4.6.0")}, copter("4.5.7"), "-"},
      {"commit wins over an earlier exact",
       {catalogue("457", "4.5.7"), catalogue("build", "odd", "1a2b3c4d5e6f")},
       copter("4.5.7", "1a2b3c4"),
       "build \"commit\""},
      {"version unknown: latest",
       {catalogue("457", "4.5.7"), catalogue("dev", "latest")},
       copter(std::nullopt),
       "dev \"approximate\""},
      {"other firmware and own sets take no part",
       {catalogue("plane", "4.5.7", {}, Firmware::ArduPlane), own_set("own", Firmware::ArduCopter, {}, {})},
       copter("4.5.7"),
       "-"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    EXPECT_EQ(ardupilot_id(choose(c.candidates, c.running, automatic)), c.want);
  }

  DefinitionsChoice by_id;
  by_id.ardupilot = SetById{"449"};
  const std::vector<Candidate> list = {catalogue("457", "4.5.7"), catalogue("449", "4.4.9", "ffff")};
  EXPECT_EQ(ardupilot_id(choose(list, copter(std::nullopt, "1a2b"), by_id)), "449 \"approximate\"");
  by_id.ardupilot = SetById{"457"};
  EXPECT_EQ(ardupilot_id(choose(list, copter("4.5.7"), by_id)), "457 \"exact\"");
  by_id.ardupilot = SetById{"missing"};
  EXPECT_EQ(ardupilot_id(choose(list, copter("4.5.7"), by_id)), "-");
  by_id.ardupilot = NoSet{};
  EXPECT_EQ(ardupilot_id(choose(list, copter("4.5.7"), by_id)), "-");
}

TEST(Layered, OwnSetWinsByName) {
  auto own = std::make_shared<DefinitionSet>();
  own->parameters = {def("A", {}, "own A"), def("C", {}, "own C")};
  auto ardu = std::make_shared<DefinitionSet>();
  ardu->parameters = {def("A", {}, "ardupilot A"), def("B", {}, "ardupilot B")};
  Layered layered{Layer{"Mine", own}, Layer{"Copter 4.5.7", ardu}};

  auto a = layered.find("A", false);
  ASSERT_TRUE(a);
  EXPECT_EQ(a->definition->displayName, "own A");
  EXPECT_EQ(a->layer->title, "Mine");
  auto b = layered.find("B", false);
  ASSERT_TRUE(b);
  EXPECT_EQ(b->definition->displayName, "ardupilot B");
  EXPECT_EQ(b->layer->title, "Copter 4.5.7");
  EXPECT_FALSE(layered.find("D", false));
  EXPECT_EQ(layered.names(), (std::vector<std::string>{"A", "B", "C"}));

  Layered only_ardupilot{std::nullopt, Layer{"Copter", ardu}};
  EXPECT_EQ(only_ardupilot.find("A", false)->definition->displayName, "ardupilot A");
  EXPECT_EQ(Layered{}.names(), std::vector<std::string>{});
}

}  // namespace
