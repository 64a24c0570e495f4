#pragma once
// The application-wide settings record, with the value each setting takes
// when a stored record lacks it, and its sub-records and value lists.
//
// The journal and the checkpoint hold this form, so every record an older
// daemon wrote must still read: a missing member takes its default, an
// unknown one is skipped, and two members are also read under older names.
// The record checks nothing beyond JSON types and widths; the bounds of the
// settings are enforced where settings are changed.

#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "core/domain/plan.hpp"
#include "core/domain/video.hpp"
#include "core/encoding/json.hpp"

namespace tesmir_core::domain::settings {

namespace json = encoding::json;

using LatLon = plan::LatLon;
using RecordPolicy = video::RecordPolicy;
using Reencoder = video::Reencoder;

// ---------------------------------------------------------------------------
// Value lists. The declaration order is each list's own order.

// Kinds of files the storage report and clean-up deal with.
enum class StorageCategory : std::uint8_t {
  Tlogs,
  EventLog,
  Database,
  Backups,
  Logs,
  Plugins,
  Video,
  Simulators,      // downloaded simulator builds
  SimulatorLogs,
  SimulatorData,
  Parameters,      // parameter definition sets, downloaded and added
  VehicleFiles,    // copies of vehicles' files, by vehicle
  DemoVideos,
};

constexpr auto json_describe(const StorageCategory*) {
  using C = StorageCategory;
  using W = json::Word<C>;
  return json::enumeration<C>(
      "StorageCategory",
      {W{C::Tlogs, "tlogs"}, W{C::EventLog, "event-log"}, W{C::Database, "database"}, W{C::Backups, "backups"},
       W{C::Logs, "logs"}, W{C::Plugins, "plugins"}, W{C::Video, "video"}, W{C::Simulators, "simulators"},
       W{C::SimulatorLogs, "simulator-logs"}, W{C::SimulatorData, "simulator-data"},
       W{C::Parameters, "parameters"}, W{C::VehicleFiles, "vehicle-files"}, W{C::DemoVideos, "demo-videos"}});
}

// What opening the program from its icon does.
enum class LaunchAction : std::uint8_t { Window, Browser, MenuBar };

constexpr auto json_describe(const LaunchAction*) {
  using W = json::Word<LaunchAction>;
  return json::enumeration<LaunchAction>("LaunchAction", {W{LaunchAction::Window, "window"},
                                                          W{LaunchAction::Browser, "browser"},
                                                          W{LaunchAction::MenuBar, "menu-bar"}});
}

// What the daemon does when the last window closes.
enum class ClosePolicy : std::uint8_t { KeepRunning, Quit };

constexpr auto json_describe(const ClosePolicy*) {
  using W = json::Word<ClosePolicy>;
  return json::enumeration<ClosePolicy>("ClosePolicy",
                                        {W{ClosePolicy::KeepRunning, "keep-running"}, W{ClosePolicy::Quit, "quit"}});
}

// Whether the assistant may send a camera's pictures to its AI provider.
enum class AgentCameras : std::uint8_t { Ask, Always, Never };

constexpr auto json_describe(const AgentCameras*) {
  using W = json::Word<AgentCameras>;
  return json::enumeration<AgentCameras>(
      "AgentCameras", {W{AgentCameras::Ask, "ask"}, W{AgentCameras::Always, "always"}, W{AgentCameras::Never, "never"}});
}

// How pilot input reaches a vehicle.
enum class PilotInputMethod : std::uint8_t { Automatic, ManualControl, RcChannelsOverride };

constexpr auto json_describe(const PilotInputMethod*) {
  using M = PilotInputMethod;
  using W = json::Word<M>;
  return json::enumeration<M>("PilotInputMethod", {W{M::Automatic, "automatic"}, W{M::ManualControl, "manual-control"},
                                                   W{M::RcChannelsOverride, "rc-channels-override"}});
}

// What a synced flight takes to the account, each level with everything
// before it.
enum class SyncContent : std::uint8_t { Summaries, Logs, Video };

constexpr auto json_describe(const SyncContent*) {
  using W = json::Word<SyncContent>;
  return json::enumeration<SyncContent>(
      "SyncContent", {W{SyncContent::Summaries, "summaries"}, W{SyncContent::Logs, "logs"}, W{SyncContent::Video, "video"}});
}

// The terrain elevation dataset.
enum class TerrainDataset : std::uint8_t { Alos, Copernicus };

constexpr auto json_describe(const TerrainDataset*) {
  using W = json::Word<TerrainDataset>;
  return json::enumeration<TerrainDataset>("TerrainDataset",
                                           {W{TerrainDataset::Alos, "alos"}, W{TerrainDataset::Copernicus, "copernicus"}});
}

// ---------------------------------------------------------------------------
// Sub-records.

// A fixed ground location that is a reference of the air-traffic picture.
struct TrafficSite {
  std::string id;
  std::string name;
  std::int32_t latitudeE7 = 0;
  std::int32_t longitudeE7 = 0;
  std::optional<std::int32_t> altitudeM;  // above sea level
  bool operator==(const TrafficSite&) const = default;
};

constexpr auto json_describe(const TrafficSite*) {
  using json::member;
  using S = TrafficSite;
  return json::record<S>("TrafficSite", member("id", &S::id), member("name", &S::name),
                         member("latitudeE7", &S::latitudeE7), member("longitudeE7", &S::longitudeE7),
                         member("altitudeM", &S::altitudeM));
}

// What the air-traffic picture shows and alerts on. Each missing member takes
// its own default.
struct TrafficControls {
  std::uint32_t rangeM = 10000;  // around the references
  bool limitRange = true;
  std::uint32_t heightM = 1000;  // band around the references
  bool limitHeight = true;
  bool allVehicles = true;              // every vehicle is a reference
  std::vector<std::string> vehicleIds;  // the references when not all vehicles are
  bool deviceLocation = false;          // this computer's location is a reference
  std::vector<TrafficSite> sites;
  bool alwaysLabel = false;
  std::uint32_t refreshS = 30;
  bool alertsEnabled = true;
  bool operator==(const TrafficControls&) const = default;
};

constexpr auto json_describe(const TrafficControls*) {
  using json::member;
  using T = TrafficControls;
  constexpr auto d = json::defaulted;
  return json::record<T>("TrafficControls", member("rangeM", &T::rangeM, d), member("limitRange", &T::limitRange, d),
                         member("heightM", &T::heightM, d), member("limitHeight", &T::limitHeight, d),
                         member("allVehicles", &T::allVehicles, d), member("vehicleIds", &T::vehicleIds, d),
                         member("deviceLocation", &T::deviceLocation, d), member("sites", &T::sites, d),
                         member("alwaysLabel", &T::alwaysLabel, d), member("refreshS", &T::refreshS, d),
                         member("alertsEnabled", &T::alertsEnabled, d));
}

// The stored form of a terrain area, read only: older records kept a
// bounding box instead of a polygon.
struct StoredTerrainArea {
  std::string id;
  std::string name;
  std::vector<LatLon> points;
  bool enabled = true;
  std::optional<double> southDeg;
  std::optional<double> westDeg;
  std::optional<double> northDeg;
  std::optional<double> eastDeg;
  bool operator==(const StoredTerrainArea&) const = default;
};

constexpr auto json_describe(const StoredTerrainArea*) {
  using json::member;
  using S = StoredTerrainArea;
  return json::record<S>("StoredTerrainArea", member("id", &S::id), member("name", &S::name),
                         member("points", &S::points, json::defaulted), member("enabled", &S::enabled, json::defaulted),
                         member("southDeg", &S::southDeg), member("westDeg", &S::westDeg),
                         member("northDeg", &S::northDeg), member("eastDeg", &S::eastDeg));
}

// An area whose terrain this computer holds for offline use, while enabled.
// Written as {"id", "name", "points", "enabled"}; always read through its
// stored form, so areas kept as a bounding box still load.
struct TerrainArea {
  std::string id;
  std::string name;
  std::vector<LatLon> points;  // the polygon's corners
  bool enabled = true;
  bool operator==(const TerrainArea&) const = default;

  // A stored area without points but with all four bounds becomes the box's
  // corners, south-west, south-east, north-east, north-west; otherwise its
  // points are taken as they are. The bounds are dropped.
  static TerrainArea from(StoredTerrainArea stored);
};

// The terrain of one offline area written to one vehicle's card.
struct TerrainOnVehicle {
  std::string vehicleId;
  std::string areaId;
  std::vector<LatLon> points;  // the polygon as written
  std::uint16_t spacingM = 0;  // grid spacing of the written blocks
  TerrainDataset dataset = TerrainDataset::Alos;
  std::optional<std::string> release;  // the dataset release written
  // Blocks written, by whole-degree square: each a pair of block indexes.
  std::map<std::string, std::vector<std::array<std::uint16_t, 2>>> blocks;
  std::uint32_t skipped = 0;  // blocks left off
  bool complete = false;      // the whole area is on the card
  std::uint64_t writtenAtUs = 0;
  bool removed = false;  // taken off the card
  bool operator==(const TerrainOnVehicle&) const = default;
};

constexpr auto json_describe(const TerrainOnVehicle*) {
  using json::member;
  using T = TerrainOnVehicle;
  return json::record<T>("TerrainOnVehicle", member("vehicleId", &T::vehicleId), member("areaId", &T::areaId),
                         member("points", &T::points), member("spacingM", &T::spacingM),
                         member("dataset", &T::dataset), member("release", &T::release), member("blocks", &T::blocks),
                         member("skipped", &T::skipped, json::defaulted),
                         member("complete", &T::complete, json::defaulted), member("writtenAtUs", &T::writtenAtUs),
                         member("removed", &T::removed, json::defaulted));
}

// One of the person's own simulator builds: the path of its executable.
struct SimBuild {
  std::string id;
  std::string name;
  std::string path;
  bool operator==(const SimBuild&) const = default;
};

constexpr auto json_describe(const SimBuild*) {
  using json::member;
  return json::record<SimBuild>("SimBuild", member("id", &SimBuild::id), member("name", &SimBuild::name),
                                member("path", &SimBuild::path));
}

// One of the person's own physics models: the path of its JSON file.
struct PhysicsModel {
  std::string id;
  std::string name;
  std::string path;
  bool operator==(const PhysicsModel&) const = default;
};

constexpr auto json_describe(const PhysicsModel*) {
  using json::member;
  return json::record<PhysicsModel>("PhysicsModel", member("id", &PhysicsModel::id),
                                    member("name", &PhysicsModel::name), member("path", &PhysicsModel::path));
}

// ---------------------------------------------------------------------------
// The record. In-class values are those a stored record without the member
// reads as; `initial()` is the record a data directory starts from.

struct Settings {
  bool includeBeta = false;                // update checks also offer betas
  std::optional<ClosePolicy> closePolicy;  // none: never chosen here, the command line's applies
  std::map<StorageCategory, std::uint32_t> autoDeleteDays;
  std::optional<std::uint32_t> simulatorLogRetentionDays;  // none: no age limit (written as null)
  std::uint64_t simulatorLogMaxBytes = 0;                  // 0: no size budget
  bool storageCleanupChosen = false;
  bool simulatorCleanupTold = false;
  std::optional<std::string> shellPath;  // the desktop window program that registered itself
  LaunchAction launchAction = LaunchAction::Window;
  bool usageAnalytics = true;
  bool shareConversations = false;
  bool shareFlightData = false;
  std::vector<std::uint16_t> videoPorts;  // besides the program's own 5600
  RecordPolicy videoRecording = RecordPolicy::WhileArmed;
  Reencoder videoReencoder = Reencoder::Automatic;
  AgentCameras agentCameras = AgentCameras::Ask;
  bool showInMenuBar = true;
  bool startAtLogin = false;
  std::uint8_t messageNotifySeverity = 4;  // this MAVLink severity or worse notifies
  bool startAtLoginSuggested = false;      // made at most once
  bool liveSharing = true;                 // formerly "watchFromAccount"
  bool connectToAccount = true;
  bool watchLinksEndPending = false;
  std::optional<std::string> networkAddress;  // the older single address to listen on as well
  std::vector<std::string> networkAddresses;
  std::uint32_t supervisionGraceS = 10;
  std::uint8_t gcsSystemId = 255;
  std::vector<std::string> connectionOrder;  // link ids; others follow in creation order
  bool uploadFlightLogs = false;
  bool saveFlights = false;
  bool uploadWhileArmed = true;
  bool uploadVideoWhileFlying = false;
  SyncContent syncContent = SyncContent::Logs;
  bool waitForUnmetered = true;
  bool syncMerged = false;  // formerly "backupsMerged"; a new record starts with it set
  std::map<std::string, PilotInputMethod> pilotInputMethods;  // by vehicle id
  bool recreateSimulations = false;
  std::vector<SimBuild> simBuilds;
  std::vector<PhysicsModel> physicsModels;
  std::uint32_t trafficAlertM = 2000;
  std::uint32_t trafficAlertUpM = 300;
  std::uint8_t batteryLowPct = 20;       // 0 is off
  std::uint8_t batteryCriticalPct = 10;  // 0 is off
  bool controllerRumble = true;
  TrafficControls trafficControls;
  TerrainDataset terrainDataset = TerrainDataset::Alos;
  std::map<std::string, TerrainDataset> vehicleTerrainDatasets;  // by vehicle id
  std::vector<TerrainArea> terrainAreas;
  std::set<std::string> vehiclesWithoutTerrainAreas;
  std::vector<TerrainOnVehicle> terrainOnVehicles;
  std::uint64_t version = 0;  // raised by one with each change
  bool operator==(const Settings&) const = default;
};

// The record a data directory without a checkpoint starts from: every
// member at its default, but with the sync merge marked done.
Settings initial();

constexpr auto json_describe(const Settings*) {
  using json::member;
  using S = Settings;
  constexpr auto d = json::defaulted;
  constexpr auto o = json::optional_default;
  return json::record<S>(
      "Settings", member("includeBeta", &S::includeBeta, d), member("closePolicy", &S::closePolicy),
      member("autoDeleteDays", &S::autoDeleteDays, o),
      member("simulatorLogRetentionDays", &S::simulatorLogRetentionDays, json::write_null),
      member("simulatorLogMaxBytes", &S::simulatorLogMaxBytes, d),
      member("storageCleanupChosen", &S::storageCleanupChosen, d),
      member("simulatorCleanupTold", &S::simulatorCleanupTold, d), member("shellPath", &S::shellPath),
      member("launchAction", &S::launchAction, d), member("usageAnalytics", &S::usageAnalytics, d),
      member("shareConversations", &S::shareConversations, d), member("shareFlightData", &S::shareFlightData, d),
      member("videoPorts", &S::videoPorts, o), member("videoRecording", &S::videoRecording, d),
      member("videoReencoder", &S::videoReencoder, d), member("agentCameras", &S::agentCameras, d),
      member("showInMenuBar", &S::showInMenuBar, d), member("startAtLogin", &S::startAtLogin, d),
      member("messageNotifySeverity", &S::messageNotifySeverity, d),
      member("startAtLoginSuggested", &S::startAtLoginSuggested, d),
      member("liveSharing", &S::liveSharing, d).also_read_as("watchFromAccount"),
      member("connectToAccount", &S::connectToAccount, o),
      member("watchLinksEndPending", &S::watchLinksEndPending, o), member("networkAddress", &S::networkAddress),
      member("networkAddresses", &S::networkAddresses, o), member("supervisionGraceS", &S::supervisionGraceS, d),
      member("gcsSystemId", &S::gcsSystemId, d), member("connectionOrder", &S::connectionOrder, o),
      member("uploadFlightLogs", &S::uploadFlightLogs, d), member("saveFlights", &S::saveFlights, d),
      member("uploadWhileArmed", &S::uploadWhileArmed, d),
      member("uploadVideoWhileFlying", &S::uploadVideoWhileFlying, d), member("syncContent", &S::syncContent, d),
      member("waitForUnmetered", &S::waitForUnmetered, d),
      member("syncMerged", &S::syncMerged, d).also_read_as("backupsMerged"),
      member("pilotInputMethods", &S::pilotInputMethods, o),
      member("recreateSimulations", &S::recreateSimulations, d), member("simBuilds", &S::simBuilds, o),
      member("physicsModels", &S::physicsModels, o), member("trafficAlertM", &S::trafficAlertM, d),
      member("trafficAlertUpM", &S::trafficAlertUpM, d), member("batteryLowPct", &S::batteryLowPct, d),
      member("batteryCriticalPct", &S::batteryCriticalPct, d),
      member("controllerRumble", &S::controllerRumble, d), member("trafficControls", &S::trafficControls, d),
      member("terrainDataset", &S::terrainDataset, d),
      member("vehicleTerrainDatasets", &S::vehicleTerrainDatasets, o), member("terrainAreas", &S::terrainAreas, o),
      member("vehiclesWithoutTerrainAreas", &S::vehiclesWithoutTerrainAreas, o),
      member("terrainOnVehicles", &S::terrainOnVehicles, o), member("version", &S::version));
}

}  // namespace tesmir_core::domain::settings

namespace tesmir_core::encoding::json {

// A terrain area is written in its own form and read through its stored form.
template <>
struct Codec<domain::settings::TerrainArea> {
  using Area = domain::settings::TerrainArea;
  using Stored = domain::settings::StoredTerrainArea;
  static void write(std::string& out, const Area& a) {
    Codec<Stored>::write(out, Stored{a.id, a.name, a.points, a.enabled, {}, {}, {}, {}});
  }
  static bool read(Reader& r, std::uint32_t n, Area& a) {
    Stored stored;
    if (!Codec<Stored>::read(r, n, stored)) return false;
    a = Area::from(std::move(stored));
    return true;
  }
  static Value schema(SchemaGen& g) { return Codec<Stored>::schema(g); }
};

}  // namespace tesmir_core::encoding::json
