// Missions and mission records: the sent parts, the record's words, and the
// JSON form with its omissions.

#include "core/domain/mission.hpp"

#include <gtest/gtest.h>

namespace json = tesmir_core::encoding::json;
using namespace tesmir_core::domain::mission;
using tesmir_core::domain::parameter::TransferProgress;
using tesmir_core::domain::parameter::TransferStatus;

namespace {

template <class T>
std::string read_error(std::string_view text) {
  auto r = json::from_string<T>(text);
  EXPECT_FALSE(r) << text;
  return r ? std::string() : r.error().message;
}

template <class T>
T read_ok(std::string_view text) {
  auto r = json::from_string<T>(text);
  EXPECT_TRUE(r) << text << ": " << (r ? "" : r.error().text());
  return r ? *r : T{};
}

MissionItem wp(double lat) { return MissionItem{16, 3, 0, 0, 0, 0, lat, 8.5, 50, true}; }

MissionRecord record(std::size_t items, std::size_t fence, std::size_t rally, MissionOrigin origin = origin::Found{}) {
  MissionRecord r;
  r.id = "mr1";
  r.vehicleId = "v1";
  r.items.assign(items, wp(47));
  r.fence.assign(fence, MissionItem{5001, 0, 4, 0, 0, 0, 47, 8, 0, true});
  r.rally.assign(rally, MissionItem{5100, 3, 0, 0, 0, 0, 47, 8, 30, true});
  r.origin = std::move(origin);
  return r;
}

TEST(MissionSentPart, AddsOnceAndKeepsAscending) {
  Mission m;
  m.sent_part(2);
  EXPECT_EQ(m.sent, (std::vector<std::uint8_t>{2}));
  m.sent_part(0);
  EXPECT_EQ(m.sent, (std::vector<std::uint8_t>{0, 2}));
  m.sent_part(2);
  EXPECT_EQ(m.sent, (std::vector<std::uint8_t>{0, 2}));
  m.sent_part(1);
  EXPECT_EQ(m.sent, (std::vector<std::uint8_t>{0, 1, 2}));
}

TEST(MissionJson, EmptyPartsLeftOut) {
  Mission m;
  m.vehicleId = "v1";
  m.items = {wp(47.25)};
  m.status = TransferStatus::Synced;
  m.version = 4;
  const std::string text = json::to_string(m);
  EXPECT_EQ(text, R"({"vehicleId":"v1","items":[{"command":16,"frame":3,"param1":0.0,"param2":0.0,"param3":0.0,)"
                  R"("param4":0.0,"latitudeDeg":47.25,"longitudeDeg":8.5,"altitudeM":50.0,"autocontinue":true}],)"
                  R"("status":"synced","version":4})");
  EXPECT_EQ(read_ok<Mission>(text), m);
}

TEST(MissionJson, EveryMemberInOrder) {
  Mission m;
  m.vehicleId = "v1";
  m.status = TransferStatus::Uploading;
  m.detail = "Writing";
  m.bootInstantUs = 11;
  m.syncedAtUs = 12;
  m.version = 3;
  m.progress = TransferProgress{2, std::nullopt, 1, 13, true};
  m.fence = {wp(1)};
  m.rally = {wp(2)};
  m.itemsRead = PartRead{ReadOutcome::Read, 14, std::nullopt};
  m.fenceRead = PartRead{ReadOutcome::Failed, 15, "Timed out"};
  m.rallyRead = PartRead{ReadOutcome::Unsupported, 16, std::nullopt};
  m.sent = {0, 2};
  const std::string text = json::to_string(m);
  const std::string item1 = json::to_string(wp(1));
  const std::string item2 = json::to_string(wp(2));
  EXPECT_EQ(text, R"({"vehicleId":"v1","items":[],"status":"uploading","detail":"Writing","bootInstantUs":11,)"
                  R"("syncedAtUs":12,"version":3,"progress":{"done":2,"attempt":1,"atUs":13,"upload":true},)"
                  R"("fence":[)" +
                      item1 + R"(],"rally":[)" + item2 +
                      R"(],"itemsRead":{"outcome":"read","atUs":14},)"
                      R"("fenceRead":{"outcome":"failed","atUs":15,"detail":"Timed out"},)"
                      R"("rallyRead":{"outcome":"unsupported","atUs":16},"sent":[0,2]})");
  EXPECT_EQ(read_ok<Mission>(text), m);
}

TEST(MissionJson, ReadErrors) {
  struct Case {
    const char* what;
    std::string error;
    const char* expected;
  };
  const Case cases[] = {
      {"no items", read_error<Mission>(R"({"vehicleId":"v","status":"synced","version":1})"), "missing field `items`"},
      {"no version", read_error<Mission>(R"({"vehicleId":"v","items":[],"status":"synced"})"),
       "missing field `version`"},
      {"status word", read_error<Mission>(R"({"vehicleId":"v","items":[],"status":"done","version":1})"),
       "unknown variant `done`, expected one of `unknown`, `downloading`, `uploading`, `synced`, `failed`"},
      {"outcome word",
       read_error<Mission>(
           R"({"vehicleId":"v","items":[],"status":"synced","version":1,"itemsRead":{"outcome":"ok","atUs":1}})"),
       "unknown variant `ok`, expected one of `read`, `failed`, `unsupported`"},
      {"part read without time", read_error<PartRead>(R"({"outcome":"read"})"), "missing field `atUs`"},
      {"sent part beyond 8 bits",
       read_error<Mission>(R"({"vehicleId":"v","items":[],"status":"synced","version":1,"sent":[256]})"),
       "invalid value: integer `256`, expected u8"},
      {"item without autocontinue",
       read_error<MissionItem>(R"({"command":16,"frame":3,"param1":0,"param2":0,"param3":0,"param4":0,)"
                               R"("latitudeDeg":1,"longitudeDeg":2,"altitudeM":3})"),
       "missing field `autocontinue`"},
      {"item without param3",
       read_error<MissionItem>(R"({"command":16,"frame":3,"param1":0,"param2":0,"param4":0,)"
                               R"("latitudeDeg":1,"longitudeDeg":2,"altitudeM":3,"autocontinue":true})"),
       "missing field `param3`"},
      {"mission not an object", read_error<Mission>("1"), "invalid type: integer `1`, expected struct Mission"},
      {"item not an object", read_error<MissionItem>("true"),
       "invalid type: boolean `true`, expected struct MissionItem"},
      {"progress without attempt", read_error<TransferProgress>(R"({"done":1,"atUs":2})"), "missing field `attempt`"},
  };
  for (const auto& c : cases) EXPECT_EQ(c.error, c.expected) << c.what;

  EXPECT_EQ(read_ok<TransferProgress>(R"({"done":1,"attempt":1,"atUs":2})"),
            (TransferProgress{1, std::nullopt, 1, 2, false}));
}

TEST(MissionRecordWords, Origins) {
  struct Case {
    MissionOrigin origin;
    const char* words;
  };
  const Case cases[] = {
      {origin::Found{}, "Found when it connected"},
      {origin::Uploaded{"pl1", "Field survey", true}, "Uploaded from Field survey"},
      {origin::Uploaded{"pl1", std::nullopt, std::nullopt}, "Uploaded"},
      {origin::Example{}, "Its example, as the simulation started"},
      {origin::ChangedElsewhere{}, "Changed by another ground station"},
  };
  for (const auto& c : cases) EXPECT_EQ(record(0, 0, 0, c.origin).origin_words(), c.words);
}

TEST(MissionRecordWords, Counts) {
  struct Case {
    std::size_t items, fence, rally;
    const char* words;
  };
  const Case cases[] = {
      {1, 5, 3, "1 item, a fence, 3 rally points"},
      {12, 0, 1, "12 items, 1 rally point"},
      {0, 0, 0, "No mission"},
      {0, 1, 0, "a fence"},
      {0, 0, 2, "2 rally points"},
      {2, 0, 0, "2 items"},
  };
  for (const auto& c : cases) EXPECT_EQ(record(c.items, c.fence, c.rally).counts(), c.words);
}

TEST(MissionRecordJson, WrittenFormDefaultsAndErrors) {
  MissionRecord r = record(1, 0, 0, origin::Uploaded{"pl1", std::nullopt, std::nullopt});
  r.firstSeenUs = 5;
  r.lastSeenUs = 6;
  r.times = 2;
  r.seq = 9;
  const std::string text = json::to_string(r);
  EXPECT_EQ(text, R"({"id":"mr1","vehicleId":"v1","items":[)" + json::to_string(wp(47)) +
                      R"(],"origin":{"kind":"uploaded","planId":"pl1"},"firstSeenUs":5,"lastSeenUs":6,"times":2,)"
                      R"("seq":9})");
  EXPECT_EQ(read_ok<MissionRecord>(text), r);

  r.fence = {wp(1)};
  r.rally = {wp(2)};
  r.clientId = "cl1";
  r.operatorId = "op1";
  r.origin = origin::Uploaded{"pl1", "Field", false};
  const std::string full = json::to_string(r);
  EXPECT_NE(full.find(R"("origin":{"kind":"uploaded","planId":"pl1","planName":"Field","verified":false},)"
                      R"("clientId":"cl1","operatorId":"op1")"),
            std::string::npos);
  EXPECT_EQ(read_ok<MissionRecord>(full), r);

  const MissionRecord no_seq = read_ok<MissionRecord>(
      R"({"id":"a","vehicleId":"v","items":[],"origin":{"kind":"found"},"firstSeenUs":1,"lastSeenUs":2,"times":1})");
  EXPECT_EQ(no_seq.seq, 0u);
  EXPECT_EQ(no_seq.origin, MissionOrigin{origin::Found{}});

  struct Case {
    const char* what;
    std::string error;
    const char* expected;
  };
  const Case cases[] = {
      {"no times",
       read_error<MissionRecord>(
           R"({"id":"a","vehicleId":"v","items":[],"origin":{"kind":"found"},"firstSeenUs":1,"lastSeenUs":2})"),
       "missing field `times`"},
      {"no origin", read_error<MissionRecord>(R"({"id":"a","vehicleId":"v","items":[]})"), "missing field `origin`"},
      {"origin word", read_error<MissionOrigin>(R"({"kind":"imported"})"),
       "unknown variant `imported`, expected one of `found`, `uploaded`, `example`, `changed-elsewhere`"},
      {"origin without kind", read_error<MissionOrigin>(R"({"planId":"x"})"), "missing field `kind`"},
      {"origin as text", read_error<MissionOrigin>("\"found\""),
       "invalid type: string \"found\", expected internally tagged enum MissionOrigin"},
      {"verified as text", read_error<MissionOrigin>(R"({"kind":"uploaded","verified":"yes"})"),
       "invalid type: string \"yes\", expected a boolean"},
      {"times beyond 32 bits",
       read_error<MissionRecord>(R"({"id":"a","vehicleId":"v","items":[],"origin":{"kind":"found"},)"
                                 R"("firstSeenUs":1,"lastSeenUs":2,"times":4294967296})"),
       "invalid value: integer `4294967296`, expected u32"},
      {"record not an object", read_error<MissionRecord>("null"), "invalid type: null, expected struct MissionRecord"},
  };
  for (const auto& c : cases) EXPECT_EQ(c.error, c.expected) << c.what;
}

}  // namespace
