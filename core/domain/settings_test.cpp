#include "core/domain/settings.hpp"

#include <gtest/gtest.h>

#include <string>

using namespace tesmir_core::domain::settings;
namespace json = tesmir_core::encoding::json;

namespace {

constexpr const char* kDefaultTraffic =
    R"({"rangeM":10000,"limitRange":true,"heightM":1000,"limitHeight":true,"allVehicles":true,"vehicleIds":[],)"
    R"("deviceLocation":false,"sites":[],"alwaysLabel":false,"refreshS":30,"alertsEnabled":true})";

// A record holding only its version, as an old journal may, written back.
std::string defaults_text(std::uint64_t version) {
  return std::string(R"({"includeBeta":false,"simulatorLogRetentionDays":null,"simulatorLogMaxBytes":0,)"
                     R"("storageCleanupChosen":false,"simulatorCleanupTold":false,"launchAction":"window",)"
                     R"("usageAnalytics":true,"shareConversations":false,"shareFlightData":false,)"
                     R"("videoRecording":"while-armed","videoReencoder":"automatic","agentCameras":"ask",)"
                     R"("showInMenuBar":true,"startAtLogin":false,"messageNotifySeverity":4,)"
                     R"("startAtLoginSuggested":false,"liveSharing":true,"supervisionGraceS":10,"gcsSystemId":255,)"
                     R"("uploadFlightLogs":false,"saveFlights":false,"uploadWhileArmed":true,)"
                     R"("uploadVideoWhileFlying":false,"syncContent":"logs","waitForUnmetered":true,)"
                     R"("syncMerged":false,"recreateSimulations":false,"trafficAlertM":2000,"trafficAlertUpM":300,)"
                     R"("batteryLowPct":20,"batteryCriticalPct":10,"controllerRumble":true,"trafficControls":)") +
         kDefaultTraffic + R"(,"terrainDataset":"alos","version":)" + std::to_string(version) + "}";
}

Settings read(const std::string& text) {
  auto got = json::from_string<Settings>(text);
  EXPECT_TRUE(got) << text << ": " << got.error().text();
  return got ? *got : Settings{};
}

std::string point(double lat, double lon) {
  return R"({"latitudeDeg":)" + json::to_string(lat) + R"(,"longitudeDeg":)" + json::to_string(lon) + "}";
}

}  // namespace

TEST(SettingsJson, VersionAloneReadsEveryDefault) {
  const Settings s = read(R"({"version":7})");
  Settings expected;
  expected.version = 7;
  EXPECT_EQ(s, expected);

  // The defaults themselves, member by member.
  EXPECT_FALSE(s.includeBeta);
  EXPECT_FALSE(s.closePolicy);
  EXPECT_TRUE(s.autoDeleteDays.empty());
  EXPECT_FALSE(s.simulatorLogRetentionDays);
  EXPECT_EQ(s.simulatorLogMaxBytes, 0u);
  EXPECT_EQ(s.launchAction, LaunchAction::Window);
  EXPECT_TRUE(s.usageAnalytics);
  EXPECT_EQ(s.videoRecording, tesmir_core::domain::video::RecordPolicy::WhileArmed);
  EXPECT_EQ(s.videoReencoder, tesmir_core::domain::video::Reencoder::Automatic);
  EXPECT_EQ(s.agentCameras, AgentCameras::Ask);
  EXPECT_TRUE(s.showInMenuBar);
  EXPECT_EQ(s.messageNotifySeverity, 4);
  EXPECT_TRUE(s.liveSharing);
  EXPECT_TRUE(s.connectToAccount);
  EXPECT_FALSE(s.watchLinksEndPending);
  EXPECT_EQ(s.supervisionGraceS, 10u);
  EXPECT_EQ(s.gcsSystemId, 255);
  EXPECT_TRUE(s.uploadWhileArmed);
  EXPECT_EQ(s.syncContent, SyncContent::Logs);
  EXPECT_TRUE(s.waitForUnmetered);
  EXPECT_FALSE(s.syncMerged);
  EXPECT_EQ(s.trafficAlertM, 2000u);
  EXPECT_EQ(s.trafficAlertUpM, 300u);
  EXPECT_EQ(s.batteryLowPct, 20);
  EXPECT_EQ(s.batteryCriticalPct, 10);
  EXPECT_TRUE(s.controllerRumble);
  EXPECT_EQ(s.trafficControls, TrafficControls{});
  EXPECT_EQ(s.terrainDataset, TerrainDataset::Alos);

  // Written back: 35 members in table order, no optional, empty or omitted one.
  EXPECT_EQ(json::to_string(s), defaults_text(7));

  // The record a data directory starts from differs in the merge mark and version.
  const Settings fresh = initial();
  EXPECT_NE(s, fresh);
  EXPECT_TRUE(fresh.syncMerged);
  EXPECT_EQ(fresh.version, 0u);
  Settings same = s;
  same.syncMerged = true;
  same.version = 0;
  EXPECT_EQ(same, fresh);
}

TEST(SettingsJson, EveryMemberRoundTrips) {
  Settings s;
  s.includeBeta = true;
  s.closePolicy = ClosePolicy::Quit;
  s.autoDeleteDays = {{StorageCategory::Logs, 30}, {StorageCategory::Tlogs, 90}, {StorageCategory::DemoVideos, 1}};
  s.simulatorLogRetentionDays = 14;
  s.simulatorLogMaxBytes = 5'000'000'000;
  s.storageCleanupChosen = true;
  s.simulatorCleanupTold = true;
  s.shellPath = "/opt/tesmir/window";
  s.launchAction = LaunchAction::MenuBar;
  s.usageAnalytics = false;
  s.shareConversations = true;
  s.shareFlightData = true;
  s.videoPorts = {5601, 5602};
  s.videoRecording = tesmir_core::domain::video::RecordPolicy::Always;
  s.videoReencoder = tesmir_core::domain::video::Reencoder::Software;
  s.agentCameras = AgentCameras::Never;
  s.showInMenuBar = false;
  s.startAtLogin = true;
  s.messageNotifySeverity = 7;
  s.startAtLoginSuggested = true;
  s.liveSharing = false;
  s.connectToAccount = false;
  s.watchLinksEndPending = true;
  s.networkAddress = "192.0.2.4";
  s.networkAddresses = {"192.0.2.4", "fe80::1"};
  s.supervisionGraceS = 30;
  s.gcsSystemId = 250;
  s.connectionOrder = {"ln2", "ln1"};
  s.uploadFlightLogs = true;
  s.saveFlights = true;
  s.uploadWhileArmed = false;
  s.uploadVideoWhileFlying = true;
  s.syncContent = SyncContent::Video;
  s.waitForUnmetered = false;
  s.syncMerged = true;
  s.pilotInputMethods = {{"v2", PilotInputMethod::RcChannelsOverride}, {"v1", PilotInputMethod::ManualControl}};
  s.recreateSimulations = true;
  s.simBuilds = {{"sb1", "My copter", "/home/a/arducopter"}};
  s.physicsModels = {{"pm1", "Heavy lift", "/home/a/heavy.json"}};
  s.trafficAlertM = 5000;
  s.trafficAlertUpM = 150;
  s.batteryLowPct = 0;
  s.batteryCriticalPct = 5;
  s.controllerRumble = false;
  s.trafficControls.rangeM = 20000;
  s.trafficControls.allVehicles = false;
  s.trafficControls.vehicleIds = {"v1"};
  s.trafficControls.sites = {{"s1", "Field", -338688000, 1512093000, 40}};
  s.terrainDataset = TerrainDataset::Copernicus;
  s.vehicleTerrainDatasets = {{"v1", TerrainDataset::Alos}};
  s.terrainAreas = {{"ta1", "Farm", {{1.5, 2.0}}, false}};
  s.vehiclesWithoutTerrainAreas = {"v3", "v2"};
  s.terrainOnVehicles = {{"v1", "ta1", {{1.5, 2.0}}, 100, TerrainDataset::Alos, "2024.1",
                          {{"S34E151", {{0, 1}, {65535, 2}}}}, 3, true, 1700000000000000, false}};
  s.version = 42;

  const std::string text = json::to_string(s);
  // Keyed maps: categories in the list's order, vehicle ids in byte order.
  EXPECT_NE(text.find(R"("autoDeleteDays":{"tlogs":90,"logs":30,"demo-videos":1})"), std::string::npos) << text;
  EXPECT_NE(text.find(R"("pilotInputMethods":{"v1":"manual-control","v2":"rc-channels-override"})"), std::string::npos);
  EXPECT_NE(text.find(R"("vehiclesWithoutTerrainAreas":["v2","v3"])"), std::string::npos);
  EXPECT_NE(text.find(R"("connectToAccount":false,"watchLinksEndPending":true,)"), std::string::npos);
  EXPECT_NE(text.find(R"("terrainAreas":[{"id":"ta1","name":"Farm","points":[{"latitudeDeg":1.5,"longitudeDeg":2.0}],"enabled":false}])"),
            std::string::npos);
  EXPECT_NE(text.find(R"("blocks":{"S34E151":[[0,1],[65535,2]]},"skipped":3,"complete":true,)"), std::string::npos);
  EXPECT_NE(text.find(R"("sites":[{"id":"s1","name":"Field","latitudeE7":-338688000,"longitudeE7":1512093000,"altitudeM":40}])"),
            std::string::npos);
  EXPECT_EQ(text.find("watchFromAccount"), std::string::npos);
  EXPECT_EQ(text.find("backupsMerged"), std::string::npos);

  auto back = json::from_string<Settings>(text);
  ASSERT_TRUE(back) << back.error().text();
  EXPECT_EQ(*back, s);
}

TEST(SettingsJson, LenientReads) {
  struct Case {
    const char* name;
    std::string text;
    void (*expect)(const Settings&);
  };
  const Case cases[] = {
      {"older live-sharing key", R"({"version":1,"watchFromAccount":false})",
       [](const Settings& s) {
         EXPECT_FALSE(s.liveSharing);
         EXPECT_NE(json::to_string(s).find(R"("liveSharing":false)"), std::string::npos);
       }},
      {"older merge key", R"({"backupsMerged":true,"version":1})", [](const Settings& s) { EXPECT_TRUE(s.syncMerged); }},
      {"unknown object", R"({"version":1,"retired":{"a":[1]}})",
       [](const Settings& s) { EXPECT_EQ(json::to_string(s), defaults_text(1)); }},
      {"unknown array", R"({"retired":[null],"version":1})",
       [](const Settings& s) { EXPECT_EQ(json::to_string(s), defaults_text(1)); }},
      {"unknown null", R"({"version":1,"retired":null})",
       [](const Settings& s) { EXPECT_EQ(json::to_string(s), defaults_text(1)); }},
      {"connectToAccount true is left out", R"({"version":1,"connectToAccount":true})",
       [](const Settings& s) {
         EXPECT_TRUE(s.connectToAccount);
         EXPECT_EQ(json::to_string(s), defaults_text(1));
       }},
      {"watchLinksEndPending false is left out", R"({"version":1,"watchLinksEndPending":false})",
       [](const Settings& s) { EXPECT_EQ(json::to_string(s), defaults_text(1)); }},
      {"null optionals", R"({"version":1,"closePolicy":null,"shellPath":null,"networkAddress":null,"simulatorLogRetentionDays":null})",
       [](const Settings& s) {
         EXPECT_FALSE(s.closePolicy || s.shellPath || s.networkAddress || s.simulatorLogRetentionDays);
         EXPECT_EQ(json::to_string(s), defaults_text(1));
       }},
      {"ranges are not checked here", R"({"version":1,"gcsSystemId":0,"batteryLowPct":255})",
       [](const Settings& s) {
         EXPECT_EQ(s.gcsSystemId, 0);
         EXPECT_EQ(s.batteryLowPct, 255);
       }},
      {"repeated vehicle ids", R"({"version":1,"vehiclesWithoutTerrainAreas":["b","a","b"]})",
       [](const Settings& s) {
         EXPECT_EQ(s.vehiclesWithoutTerrainAreas, (std::set<std::string>{"a", "b"}));
         EXPECT_NE(json::to_string(s).find(R"("vehiclesWithoutTerrainAreas":["a","b"])"), std::string::npos);
       }},
      {"category map written in list order", R"({"version":1,"autoDeleteDays":{"logs":3,"tlogs":7}})",
       [](const Settings& s) {
         EXPECT_NE(json::to_string(s).find(R"("autoDeleteDays":{"tlogs":7,"logs":3})"), std::string::npos);
       }},
      {"value-list word as a single-key object", R"({"version":1,"closePolicy":{"quit":null}})",
       [](const Settings& s) { EXPECT_EQ(s.closePolicy, ClosePolicy::Quit); }},
      {"partial traffic controls", R"({"version":1,"trafficControls":{"refreshS":60,"alertsEnabled":false}})",
       [](const Settings& s) {
         TrafficControls t;
         t.refreshS = 60;
         t.alertsEnabled = false;
         EXPECT_EQ(s.trafficControls, t);
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    c.expect(read(c.text));
  }
}

TEST(SettingsJson, RefusedRecords) {
  struct Case {
    std::string text;
    std::string message;
  };
  const Case cases[] = {
      {"{}", "missing field `version`"},
      {R"({"includeBeta":true})", "missing field `version`"},
      {R"({"version":1,"version":1})", "duplicate field `version`"},
      {R"({"version":1,"syncMerged":true,"backupsMerged":false})", "duplicate field `syncMerged`"},
      {R"({"version":1,"liveSharing":true,"watchFromAccount":false})", "duplicate field `liveSharing`"},
      {R"({"version":1,"watchFromAccount":true,"liveSharing":false})", "duplicate field `liveSharing`"},
      {R"({"version":1,"closePolicy":null,"closePolicy":null})", "duplicate field `closePolicy`"},
      {R"({"version":1,"includeBeta":null})", "invalid type: null, expected a boolean"},
      {R"({"version":1,"videoPorts":null})", "invalid type: null, expected a sequence"},
      {R"({"version":1,"videoPorts":[65536]})", "invalid value: integer `65536`, expected u16"},
      {R"({"version":1,"gcsSystemId":256})", "invalid value: integer `256`, expected u8"},
      {R"({"version":1,"batteryLowPct":-1})", "invalid value: integer `-1`, expected u8"},
      {R"({"version":-1})", "invalid value: integer `-1`, expected u64"},
      {R"({"version":1,"launchAction":"tray"})", "unknown variant `tray`, expected one of `window`, `browser`, `menu-bar`"},
      {R"({"version":1,"pilotInputMethods":{"v1":"Automatic"}})",
       "unknown variant `Automatic`, expected one of `automatic`, `manual-control`, `rc-channels-override`"},
      {R"({"version":1,"autoDeleteDays":{"caches":3}})",
       "unknown variant `caches`, expected one of `tlogs`, `event-log`, `database`, `backups`, `logs`, `plugins`, "
       "`video`, `simulators`, `simulator-logs`, `simulator-data`, `parameters`, `vehicle-files`, `demo-videos`"},
      {R"({"version":1,"videoRecording":"armed"})",
       "unknown variant `armed`, expected one of `by-hand`, `while-armed`, `always`"},
      {R"({"version":1,"videoReencoder":7})", "invalid type: integer `7`, expected variant identifier"},
      {R"({"version":1,"terrainAreas":[{"id":"a","name":"n","points":[{"latitudeDeg":1}]}]})",
       "missing field `longitudeDeg`"},
      {R"({"version":1,"terrainDataset":"srtm"})", "unknown variant `srtm`, expected `alos` or `copernicus`"},
      {R"({"version":1,"simBuilds":[{"id":"s","name":"n"}]})", "missing field `path`"},
      {R"({"version":1,"trafficControls":{"sites":[{"id":"s","name":"n","longitudeE7":1}]}})",
       "missing field `latitudeE7`"},
      {R"({"version":1,"terrainAreas":[{"name":"n"}]})", "missing field `id`"},
      {"\"settings\"", R"(invalid type: string "settings", expected struct Settings)"},
      {"null", "invalid type: null, expected struct Settings"},
      {"true", "invalid type: boolean `true`, expected struct Settings"},
  };
  for (const auto& c : cases) {
    auto got = json::from_string<Settings>(c.text);
    ASSERT_FALSE(got) << c.text;
    EXPECT_EQ(got.error().message, c.message) << c.text;
  }
}

TEST(TrafficControlsJson, EmptyObjectGivesDefaults) {
  auto got = json::from_string<TrafficControls>("{}");
  ASSERT_TRUE(got) << got.error().text();
  EXPECT_EQ(*got, TrafficControls{});
  EXPECT_EQ(json::to_string(*got), kDefaultTraffic);

  EXPECT_EQ(json::to_string(TrafficSite{"s", "n", 1, -2, std::nullopt}),
            R"({"id":"s","name":"n","latitudeE7":1,"longitudeE7":-2})");
  auto no_lat = json::from_string<TrafficSite>(R"({"id":"s","name":"n","longitudeE7":1})");
  ASSERT_FALSE(no_lat);
  EXPECT_EQ(no_lat.error().message, "missing field `latitudeE7`");
  auto not_site = json::from_string<TrafficSite>("[1]");
  ASSERT_FALSE(not_site);
  auto not_controls = json::from_string<TrafficControls>("3");
  ASSERT_FALSE(not_controls);
  EXPECT_EQ(not_controls.error().message, "invalid type: integer `3`, expected struct TrafficControls");
}

TEST(TerrainAreaJson, StoredFormsConvert) {
  struct Case {
    const char* name;
    std::string text;
    std::vector<std::string> points;
    bool enabled;
  };
  const Case cases[] = {
      {"bounding box becomes its corners", R"({"id":"a","name":"n","southDeg":1,"westDeg":2,"northDeg":3,"eastDeg":4})",
       {point(1, 2), point(1, 4), point(3, 4), point(3, 2)}, true},
      {"points win over bounds",
       R"({"id":"a","name":"n","points":[{"latitudeDeg":5.5,"longitudeDeg":6.0}],"southDeg":1,"westDeg":2,"northDeg":3,"eastDeg":4})",
       {point(5.5, 6)}, true},
      {"three bounds are not a box", R"({"id":"a","name":"n","southDeg":1,"westDeg":2,"northDeg":3,"enabled":false})",
       {}, false},
      {"nothing but id and name", R"({"name":"n","id":"a"})", {}, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto got = json::from_string<TerrainArea>(c.text);
    ASSERT_TRUE(got) << got.error().text();
    std::vector<std::string> texts;
    for (const auto& p : got->points) texts.push_back(json::to_string(p));
    EXPECT_EQ(texts, c.points);
    EXPECT_EQ(got->enabled, c.enabled);
    // Written back without bounds; reads back the same.
    const std::string text = json::to_string(*got);
    EXPECT_EQ(text.find("Deg\":", text.find("\"enabled\"")), std::string::npos);
    EXPECT_EQ(text.find("southDeg"), std::string::npos);
    auto again = json::from_string<TerrainArea>(text);
    ASSERT_TRUE(again);
    EXPECT_EQ(*again, *got);
  }
  EXPECT_EQ(json::to_string(TerrainArea{"a", "n", {}, true}), R"({"id":"a","name":"n","points":[],"enabled":true})");

  auto not_area = json::from_string<TerrainArea>("5");
  ASSERT_FALSE(not_area);
  EXPECT_EQ(not_area.error().message, "invalid type: integer `5`, expected struct StoredTerrainArea");
}

TEST(TerrainOnVehicleJson, DefaultsAndRequiredMembers) {
  const std::string base =
      R"({"vehicleId":"v","areaId":"a","points":[],"spacingM":100,"dataset":"copernicus","blocks":{"S01E002":[[1,2]]},"writtenAtUs":9})";
  auto got = json::from_string<TerrainOnVehicle>(base);
  ASSERT_TRUE(got) << got.error().text();
  EXPECT_EQ(got->skipped, 0u);
  EXPECT_FALSE(got->complete);
  EXPECT_FALSE(got->removed);
  EXPECT_FALSE(got->release);
  EXPECT_EQ(json::to_string(*got),
            R"({"vehicleId":"v","areaId":"a","points":[],"spacingM":100,"dataset":"copernicus",)"
            R"("blocks":{"S01E002":[[1,2]]},"skipped":0,"complete":false,"writtenAtUs":9,"removed":false})");

  struct Case {
    std::string text;
    std::string message;
  };
  const Case cases[] = {
      {R"({"vehicleId":"v","areaId":"a","points":[],"spacingM":100,"dataset":"alos","writtenAtUs":9})",
       "missing field `blocks`"},
      {R"({"vehicleId":"v","areaId":"a","points":[],"spacingM":100,"dataset":"alos","blocks":{}})",
       "missing field `writtenAtUs`"},
      {R"({"vehicleId":"v","areaId":"a","points":[],"spacingM":70000,"dataset":"alos","blocks":{},"writtenAtUs":9})",
       "invalid value: integer `70000`, expected u16"},
  };
  for (const auto& c : cases) {
    auto bad = json::from_string<TerrainOnVehicle>(c.text);
    ASSERT_FALSE(bad) << c.text;
    EXPECT_EQ(bad.error().message, c.message) << c.text;
  }
  // A block is a pair of indexes, no more and no fewer.
  for (const char* blocks : {"[[1]]", "[[1,2,3]]", "[1,2]"}) {
    const std::string text = R"({"vehicleId":"v","areaId":"a","points":[],"spacingM":1,"dataset":"alos","blocks":{"x":)" +
                             std::string(blocks) + R"(},"writtenAtUs":9})";
    EXPECT_FALSE(json::from_string<TerrainOnVehicle>(text)) << blocks;
  }
}
