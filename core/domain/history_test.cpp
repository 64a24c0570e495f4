#include "core/domain/history.hpp"

#include <gtest/gtest.h>

#include <limits>
#include <string>

using namespace tesmir_core::domain::history;
using tesmir_core::domain::setup::SetupKind;
namespace json = tesmir_core::encoding::json;

namespace {

HistoryEntry note_entry() {
  HistoryEntry e;
  e.id = "hi0123456789abcdef";
  e.vehicleId = "v1";
  e.kind = Note{"Swapped the front left motor", std::nullopt, {}, {}};
  e.happenedAtUs = 100;
  e.writtenAtUs = 200;
  e.author = Author{"Tesmir", std::nullopt, std::nullopt, std::nullopt};
  e.version = 1;
  return e;
}

std::string event_text(const std::string& event) {
  return R"({"id":"hi1","vehicleId":"v1","kind":{"type":"event","event":)" + event +
         R"(},"happenedAtUs":1,"writtenAtUs":2,"author":{"clientName":"Tesmir"},"version":1})";
}

}  // namespace

TEST(HistoryJson, PlainNoteWritesOnlyWhatItHolds) {
  const HistoryEntry e = note_entry();
  const std::string text = json::to_string(e);
  EXPECT_EQ(text,
            R"({"id":"hi0123456789abcdef","vehicleId":"v1","kind":{"type":"note","text":"Swapped the front left motor"},)"
            R"("happenedAtUs":100,"writtenAtUs":200,"author":{"clientName":"Tesmir"},"version":1})");
  auto back = json::from_string<HistoryEntry>(text);
  ASSERT_TRUE(back) << back.error().text();
  EXPECT_EQ(*back, e);
  EXPECT_FALSE(back->local);

  // "type" may come after the note's members.
  auto late_tag = json::from_string<HistoryEntry>(
      R"({"id":"hi0123456789abcdef","vehicleId":"v1","kind":{"text":"Swapped the front left motor","type":"note"},)"
      R"("happenedAtUs":100,"writtenAtUs":200,"author":{"clientName":"Tesmir"},"version":1})");
  ASSERT_TRUE(late_tag) << late_tag.error().text();
  EXPECT_EQ(*late_tag, e);
}

TEST(HistoryJson, EditedDeletedLocalNoteRoundTrips) {
  HistoryEntry e = note_entry();
  e.kind = Note{"Props replaced", NoteCategory::Repair, {"props", "arm-2"},
                {NoteVersion{"Props", std::nullopt, {}, 90, 150}, NoteVersion{"Prop", NoteCategory::Other, {"x"}, 91, 160}}};
  e.author = Author{"Ground laptop", "operator-ui", "op1", "Ada"};
  e.editedAtUs = 160;
  e.deleted = Deletion{Author{"Ground laptop", "operator-ui", "op2", "Grace"}, 170};
  e.local = true;
  e.version = 4;
  const std::string text = json::to_string(e);
  EXPECT_EQ(text,
            R"({"id":"hi0123456789abcdef","vehicleId":"v1","kind":{"type":"note","text":"Props replaced",)"
            R"("category":"repair","tags":["props","arm-2"],"earlier":[)"
            R"({"text":"Props","happenedAtUs":90,"replacedAtUs":150},)"
            R"({"text":"Prop","category":"other","tags":["x"],"happenedAtUs":91,"replacedAtUs":160}]},)"
            R"("happenedAtUs":100,"writtenAtUs":200,)"
            R"("author":{"clientName":"Ground laptop","clientKind":"operator-ui","operatorId":"op1","operatorName":"Ada"},)"
            R"("editedAtUs":160,"deleted":{"by":{"clientName":"Ground laptop","clientKind":"operator-ui",)"
            R"("operatorId":"op2","operatorName":"Grace"},"atUs":170},"local":true,"version":4})");
  auto back = json::from_string<HistoryEntry>(text);
  ASSERT_TRUE(back) << back.error().text();
  EXPECT_EQ(*back, e);
}

TEST(HistoryJson, EventsWriteTheirMembersAfterType) {
  struct Case {
    HistoryEvent event;
    const char* text;
  };
  const Case cases[] = {
      {FirstSeen{"quadcopter"}, R"({"type":"first-seen","vehicleType":"quadcopter"})"},
      {Renamed{"A", "B"}, R"({"type":"renamed","from":"A","to":"B"})"},
      {FirmwareChanged{std::nullopt, "4.6.0", std::nullopt}, R"({"type":"firmware-changed","to":"4.6.0"})"},
      {FirmwareChanged{"4.5.7", "4.6.0", "abc123"},
       R"({"type":"firmware-changed","from":"4.5.7","to":"4.6.0","commit":"abc123"})"},
      {TypeChanged{"copter", "plane"}, R"({"type":"type-changed","from":"copter","to":"plane"})"},
      {SnapshotSaved{"sn1", "Before tuning"}, R"({"type":"snapshot-saved","snapshotId":"sn1","name":"Before tuning"})"},
      {FlightEnded{"fl1", "Flew 5 minutes"}, R"({"type":"flight-ended","flightId":"fl1","text":"Flew 5 minutes"})"},
      {MissionChanged{"mr1", "New mission"}, R"({"type":"mission-changed","recordId":"mr1","text":"New mission"})"},
      {ParameterChanged{"RTL_ALT", std::nullopt, 3000, ParamSource::Vehicle, std::nullopt, std::nullopt, std::nullopt},
       R"({"type":"parameter-changed","name":"RTL_ALT","to":3000.0,"source":"vehicle"})"},
      {ParameterChanged{"RTL_ALT", 0.1, 2.5, ParamSource::OtherStation, "tuning", 3, 5000000},
       R"({"type":"parameter-changed","name":"RTL_ALT","from":0.1,"to":2.5,"source":"other-station",)"
       R"("reason":"tuning","changes":3,"spanUs":5000000})"},
      {SupervisionLost{"return to launch"}, R"({"type":"supervision-lost","failsafe":"return to launch"})"},
      {SupervisionResumed{}, R"({"type":"supervision-resumed"})"},
      {Calibrated{SetupKind::CompassHeading, true, "All good"},
       R"({"type":"calibrated","kind":"compass-heading","succeeded":true,"text":"All good"})"},
      {Armed{std::nullopt, "Armed", {}},
       R"({"type":"armed","text":"Armed","record":{"steps":[]}})"},
      {Armed{"fl1", "Armed", {}},
       R"({"type":"armed","flightId":"fl1","text":"Armed","record":{"steps":[]}})"},
      {PreflightRun{"Preflight finished",
                    [] {
                      tesmir_core::domain::checklist::RunRecord run;
                      run.id = "r1";
                      run.started.by.clientName = "CLI";
                      run.started.atUs = 1;
                      return run;
                    }()},
       R"({"type":"preflight-run","text":"Preflight finished","run":{"id":"r1","started":{"by":{"clientName":"CLI"},)"
       R"("atUs":1},"steps":[]}})"},
      {ParametersApplied{"ps1", "Windy", "12 written"},
       R"({"type":"parameters-applied","setId":"ps1","name":"Windy","text":"12 written"})"},
      {AutoTuned{"Tuned roll", false, {}}, R"({"type":"auto-tuned","text":"Tuned roll","kept":false})"},
      {AutoTuned{"Tuned roll", true, {{"ATC_RAT_RLL_P", 0.1, 0.135}}},
       R"({"type":"auto-tuned","text":"Tuned roll","kept":true,"gains":[{"name":"ATC_RAT_RLL_P","from":0.1,"to":0.135}]})"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(json::to_string(c.event), c.text);
    auto back = json::from_string<HistoryEvent>(c.text);
    ASSERT_TRUE(back) << c.text << ": " << back.error().text();
    EXPECT_EQ(*back, c.event) << c.text;
  }
}

TEST(HistoryJson, LenientEventReads) {
  auto resumed = json::from_string<HistoryEvent>(R"({"extra":[1,{"a":2}],"type":"supervision-resumed","more":null})");
  ASSERT_TRUE(resumed) << resumed.error().text();
  EXPECT_EQ(*resumed, HistoryEvent{SupervisionResumed{}});

  auto whole = json::from_string<HistoryEvent>(
      R"({"name":"P","from":3,"to":4,"source":"download","type":"parameter-changed"})");
  ASSERT_TRUE(whole) << whole.error().text();
  const auto& p = std::get<ParameterChanged>(*whole);
  EXPECT_EQ(p.from, 3.0);
  EXPECT_EQ(p.to, 4.0);

  auto no_gains = json::from_string<HistoryEvent>(R"({"type":"auto-tuned","text":"t","kept":true})");
  ASSERT_TRUE(no_gains) << no_gains.error().text();
  EXPECT_TRUE(std::get<AutoTuned>(*no_gains).gains.empty());

  auto entry = json::from_string<HistoryEntry>(event_text(R"({"type":"first-seen","vehicleType":"rover"})"));
  ASSERT_TRUE(entry) << entry.error().text();
  EXPECT_EQ(std::get<Event>(entry->kind).event, HistoryEvent{FirstSeen{"rover"}});
}

TEST(HistoryJson, RefusedRecords) {
  struct Case {
    std::string text;
    std::string message;
  };
  const Case cases[] = {
      {event_text(R"({"type":"auto-tuned","text":"t"})"), "missing field `kept`"},
      {event_text(R"({"type":"armed","text":"t"})"), "missing field `record`"},
      {event_text(R"({"type":"preflight-run","text":"t"})"), "missing field `run`"},
      {event_text(R"({"vehicleType":"x"})"), "missing field `type`"},
      {event_text(R"({"type":"landed"})"),
       "unknown variant `landed`, expected one of `first-seen`, `renamed`, `firmware-changed`, `type-changed`, "
       "`snapshot-saved`, `flight-ended`, `mission-changed`, `parameter-changed`, `supervision-lost`, "
       "`supervision-resumed`, `calibrated`, `armed`, `preflight-run`, `parameters-applied`, `auto-tuned`"},
      {event_text(R"({"type":"renamed","from":"a"})"), "missing field `to`"},
      {event_text(R"({"type":"renamed","from":"a","to":"b","to":"c"})"), "duplicate field `to`"},
      {event_text(R"({"type":"parameter-changed","name":"P","to":"3","source":"person"})"),
       R"(invalid type: string "3", expected f64)"},
      {event_text(R"({"type":"parameter-changed","name":"P","to":3,"source":"Person"})"),
       "unknown variant `Person`, expected one of `person`, `agent`, `other-station`, `vehicle`, `download`"},
      {event_text(R"({"type":"parameter-changed","name":"P","to":3,"source":"person","changes":-1})"),
       "invalid value: integer `-1`, expected u32"},
      {event_text(R"({"type":"calibrated","kind":"air_speed","succeeded":true,"text":"t"})"),
       "unknown variant `air_speed`, expected one of `compass`, `compass-heading`, `accelerometer`, `level`, `radio`, "
       "`motors`, `firmware`, `airspeed-zero`, `airspeed-check`, `airspeed-ratio`, `escs`"},
      {event_text(R"({"type":"auto-tuned","text":"t","kept":true,"gains":[{"name":"g","from":1}]})"),
       "missing field `to`"},
      {event_text(R"("first-seen")"), R"(invalid type: string "first-seen", expected internally tagged enum HistoryEvent)"},
      {R"({"id":"hi1","vehicleId":"v1","kind":{"type":"note","text":"t","category":"Repair"},"happenedAtUs":1,"writtenAtUs":2,"author":{"clientName":"c"},"version":1})",
       "unknown variant `Repair`, expected one of `maintenance`, `repair`, `damage`, `configuration`, `calibration`, "
       "`firmware`, `test`, `other`"},
      {R"({"id":"hi1","vehicleId":"v1","kind":{"text":"t"},"happenedAtUs":1,"writtenAtUs":2,"author":{"clientName":"c"},"version":1})",
       "missing field `type`"},
      {R"({"id":"hi1","vehicleId":"v1","kind":{"type":"memo"},"happenedAtUs":1,"writtenAtUs":2,"author":{"clientName":"c"},"version":1})",
       "unknown variant `memo`, expected `note` or `event`"},
      {R"({"id":"hi1","vehicleId":"v1","kind":{"type":"note","text":"t"},"happenedAtUs":1,"writtenAtUs":2,"author":{},"version":1})",
       "missing field `clientName`"},
      {R"({"id":"hi1","vehicleId":"v1","kind":{"type":"note","text":"t"},"happenedAtUs":1,"writtenAtUs":2,"author":{"clientName":"c"},"deleted":{"atUs":3},"version":1})",
       "missing field `by`"},
      {R"({"id":"hi1","vehicleId":"v1","kind":{"type":"note","text":"t","earlier":[{"text":"a","happenedAtUs":1}]},"happenedAtUs":1,"writtenAtUs":2,"author":{"clientName":"c"},"version":1})",
       "missing field `replacedAtUs`"},
      {R"({"id":"hi1","vehicleId":"v1","kind":{"type":"note","text":"t"},"happenedAtUs":1,"writtenAtUs":2,"author":{"clientName":"c"}})",
       "missing field `version`"},
      {R"({"id":"hi1","vehicleId":"v1","kind":{"type":"note","text":"t"},"happenedAtUs":1,"writtenAtUs":2,"author":"c","version":1})",
       R"(invalid type: string "c", expected struct Author)"},
      {R"(7)", "invalid type: integer `7`, expected struct HistoryEntry"},
  };
  for (const auto& c : cases) {
    auto got = json::from_string<HistoryEntry>(c.text);
    ASSERT_FALSE(got) << c.text;
    EXPECT_EQ(got.error().message, c.message) << c.text;
  }
}

TEST(HistoryJson, AuthorWithOnlyClientName) {
  EXPECT_EQ(json::to_string(Author{"Tesmir", std::nullopt, std::nullopt, std::nullopt}), R"({"clientName":"Tesmir"})");
}

TEST(HistoryDescribe, Sentences) {
  struct Case {
    HistoryEvent event;
    std::string sentence;
  };
  const Case cases[] = {
      {FirstSeen{"quadcopter"}, "First seen, as a quadcopter"},
      {Renamed{"Heron", "Kite"}, "Renamed from \u201cHeron\u201d to \u201cKite\u201d"},
      {FirmwareChanged{"4.5.7", "4.6.0", "abc"}, "Firmware 4.5.7 \u2192 4.6.0"},
      {FirmwareChanged{std::nullopt, "4.6.0", "abc"}, "Firmware 4.6.0"},
      {TypeChanged{"quadcopter", "hexacopter"}, "Type changed from quadcopter to hexacopter"},
      {SnapshotSaved{"sn1", "Before tuning"}, "Snapshot \u201cBefore tuning\u201d saved"},
      {FlightEnded{"fl1", "Flew 5 minutes."}, "Flew 5 minutes."},
      {MissionChanged{"m", "Mission of 4 items"}, "Mission of 4 items"},
      {SupervisionLost{"Return to launch"},
       "Nobody was supervising it, so Tesmir stopped its ground station heartbeat: Return to launch"},
      {SupervisionResumed{}, "Supervised again: Tesmir's ground station heartbeat resumed"},
      {Calibrated{SetupKind::Compass, false, "Compass 2 failed"}, "Compass 2 failed"},
      {Armed{"fl1", "Armed with its checklist", {}}, "Armed with its checklist"},
      {PreflightRun{"Preflight finished", {}}, "Preflight finished"},
      {ParametersApplied{"s", "n", "3 written"}, "3 written"},
      {AutoTuned{"Tuned pitch", true, {}}, "Tuned pitch"},
  };
  for (const auto& c : cases) EXPECT_EQ(c.event.describe(), c.sentence);
  EXPECT_EQ(HistoryEvent{SupervisionResumed{}}.describe().size(), 59u);
}

TEST(HistoryDescribe, ParameterChangeSummaries) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  using O = std::optional<double>;
  using U = std::optional<std::uint32_t>;
  using S = std::optional<std::uint64_t>;
  using R = std::optional<std::string>;
  struct Case {
    O from;
    double to;
    U changes;
    S spanUs;
    R reason;
    std::string sentence;
  };
  const Case cases[] = {
      {1500, 3000, {}, {}, {}, "RTL_ALT 1500 \u2192 3000"},
      {{}, 3000, {}, {}, {}, "RTL_ALT set to 3000"},
      {1500, 3000, 1, 90'000'000, {}, "RTL_ALT 1500 \u2192 3000"},
      {{}, 3000, 1, 90'000'000, {}, "RTL_ALT set to 3000"},
      {0.5, 0.5, 4, 90'000'000, {}, "RTL_ALT changed 4 times over a minute and is back at 0.5"},
      {{}, 3000, 4, {}, {}, "RTL_ALT set to 3000 in 4 changes over a few seconds"},
      {1, 2, 4, 7'200'000'000, {}, "RTL_ALT 1 \u2192 2 in 4 changes over 2 hours"},
      {0.1, 0.10000000149011612, 2, {}, {}, "RTL_ALT changed 2 times over a few seconds and is back at 0.1"},
      {1500, 3000, {}, {}, "higher hills", "RTL_ALT 1500 \u2192 3000: higher hills"},
      {{}, 3000, {}, {}, "", "RTL_ALT set to 3000: "},
      {{}, 3000, 0, {}, {}, "RTL_ALT set to 3000 in 0 changes over a few seconds"},
      {{}, 0.30000001192092896, {}, {}, {}, "RTL_ALT set to 0.3"},
      {{}, 1e-7, {}, {}, {}, "RTL_ALT set to 0.0000001"},
      {{}, 1.0, {}, {}, {}, "RTL_ALT set to 1"},
      {{}, -0.0, {}, {}, {}, "RTL_ALT set to -0"},
      {{}, 16777217.0, {}, {}, {}, "RTL_ALT set to 16777216"},
      {{}, 1e20, {}, {}, {}, "RTL_ALT set to 100000000000000000000"},
      {nan, inf, {}, {}, {}, "RTL_ALT NaN \u2192 inf"},
      {-inf, 1e300, {}, {}, {}, "RTL_ALT -inf \u2192 inf"},
  };
  for (const auto& c : cases) {
    const HistoryEvent e =
        ParameterChanged{"RTL_ALT", c.from, c.to, ParamSource::Person, c.reason, c.changes, c.spanUs};
    EXPECT_EQ(e.describe(), c.sentence);
  }
}

TEST(HistorySpan, Boundaries) {
  const std::pair<std::uint64_t, const char*> cases[] = {
      {0, "a few seconds"},
      {59'999'999, "a few seconds"},
      {60'000'000, "a minute"},
      {119'999'999, "a minute"},
      {120'000'000, "2 minutes"},
      {3'599'999'999, "59 minutes"},
      {3'600'000'000, "an hour"},
      {7'199'999'999, "an hour"},
      {7'200'000'000, "2 hours"},
      {86'399'999'999, "23 hours"},
      {86'400'000'000, "a day"},
      {172'799'999'999, "a day"},
      {172'800'000'000, "2 days"},
      {std::numeric_limits<std::uint64_t>::max(), "213503982 days"},
  };
  for (const auto& [us, text] : cases) EXPECT_EQ(span(us), text) << us;
}

TEST(HistoryUnrecorded, Names) {
  for (const char* name : {"SIM_SPEEDUP", "COMPASS_DEV_ID", "ARSPD_OFFSET", "ARSPD2_OFFSET", "STAT_RUNTIME",
                           "INS_GYROFFS_X", "INS_GYR1_CALTEMP", "INS_ACC_ID", "BARO1_GND_PRESS", "BARO_GND_TEMP",
                           "BARO2_GND_ABS_PRESS", "GPS_DEVID", "UAVCAN_NODEID_CAN_NODEID", "CAN_NODEID", "MIS_TOTAL",
                           "VTX_FREQ", "ALT_OFFSET", "FENCE_TOTAL", "RALLY_TOTAL", "FORMAT_VERSION", "BARO_FIELD_ELV",
                           "INS_ID"})
    EXPECT_TRUE(unrecorded(name)) << name;
  for (const char* name : {"RTL_ALT", "INS_GYR", "INS_GYR_CAL", "ARSPD_USE", "sim_speedup", "STAT", "STATS_X",
                           "ALT_OFFSET2", "CAN_D1_UC_NODE", "MIS_TOTAL_X", "INS_ACC_IDX", "ARSPD_OFFSET_X", "", "SIM", "INSID"})
    EXPECT_FALSE(unrecorded(name)) << name;
}
