#pragma once
// Journal events: every durable change is one Event, signed by an Actor and
// carrying one Change. The journal keeps them as compact JSON text, one event
// per line; the account sync measures and digests a change's compact text, so
// member order and the rules for leaving members out are part of the format.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "core/actor.hpp"
#include "core/domain/approval.hpp"
#include "core/domain/camera.hpp"
#include "core/domain/checklist.hpp"
#include "core/domain/client.hpp"
#include "core/domain/command.hpp"
#include "core/domain/controller.hpp"
#include "core/domain/dialect.hpp"
#include "core/domain/files.hpp"
#include "core/domain/firmware_profile.hpp"
#include "core/domain/flight.hpp"
#include "core/domain/gimbal.hpp"
#include "core/domain/history.hpp"
#include "core/domain/link.hpp"
#include "core/domain/marker.hpp"
#include "core/domain/mission.hpp"
#include "core/domain/notification.hpp"
#include "core/domain/operation.hpp"
#include "core/domain/operator.hpp"
#include "core/domain/param_definitions.hpp"
#include "core/domain/parameter.hpp"
#include "core/domain/place.hpp"
#include "core/domain/plan.hpp"
#include "core/domain/plugin.hpp"
#include "core/domain/practice.hpp"
#include "core/domain/preflight.hpp"
#include "core/domain/settings.hpp"
#include "core/domain/setup.hpp"
#include "core/domain/snapshot.hpp"
#include "core/domain/sync.hpp"
#include "core/domain/terminal.hpp"
#include "core/domain/thread.hpp"
#include "core/domain/vehicle.hpp"
#include "core/domain/video.hpp"
#include "core/encoding/json.hpp"

namespace tesmir_core::events {

namespace json = tesmir_core::encoding::json;

// ---------------------------------------------------------------------------
// Actors.

// The client ids of changes that no client asked for, one per part of the
// system that makes them.
namespace fixed {
inline constexpr std::string_view kTesmir = "Tesmir";         // the engine's own logbook entries
inline constexpr std::string_view kDaemon = "daemon";         // the daemon's own bookkeeping
inline constexpr std::string_view kFiles = "files";           // file transfers to and from vehicles
inline constexpr std::string_view kVideo = "video";           // the video services
inline constexpr std::string_view kDataPlane = "data-plane";  // reports of the MAVLink data plane
inline constexpr std::string_view kTerrain = "terrain";       // mission uploads carrying terrain data
inline constexpr std::string_view kAgent = "agent";           // the assistant's conversation items
inline constexpr std::string_view kSimulationStart = "simulation-start";
inline constexpr std::string_view kPlanSimulation = "plan-simulation";
inline constexpr std::string_view kPracticeStart = "practice-start";
inline constexpr std::string_view kReplay = "replay";
inline constexpr std::string_view kSetup = "setup";
inline constexpr std::string_view kFirmwareProfiles = "firmware-profiles";
inline constexpr std::string_view kParamDefinitions = "param-definitions";
inline constexpr std::string_view kHistory = "history";             // the vehicle logbook
inline constexpr std::string_view kTesmirFlight = "tesmir-flight";  // flight records kept by flight timing
inline constexpr std::string_view kOffload = "offload";
inline constexpr std::string_view kDialects = "dialects";
inline constexpr std::string_view kEdge = "edge";  // the live connection to the account's server
}  // namespace fixed

// A fixed actor: the word as client id, no operator and no identity.
Actor fixed_actor(std::string_view word);

// ---------------------------------------------------------------------------
// Records carried whole by the kinds of change, each from its own module.

namespace carried {
using Operator = domain::operator_::Operator;
using Thread = domain::thread::Thread;
using Item = domain::thread::Item;
using Folder = domain::thread::Folder;
using Link = domain::link::Link;
using Vehicle = domain::vehicle::Vehicle;
using Receipt = domain::command::Receipt;
using Notification = domain::notification::Notification;
using ClientRecord = domain::client::ClientRecord;
using Approval = domain::approval::Approval;
using ParameterSet = domain::parameter::ParameterSet;
using Parameter = domain::parameter::Parameter;
using ParamBaseline = domain::parameter::ParamBaseline;
using SavedParams = domain::parameter::SavedParams;
using Mission = domain::mission::Mission;
using MissionRecord = domain::mission::MissionRecord;
using Controller = domain::controller::Controller;
using InputMapping = domain::controller::InputMapping;
using Settings = domain::settings::Settings;
using Plugin = domain::plugin::Plugin;
using PublishedPlugin = domain::plugin::PublishedPlugin;
using SavedPlace = domain::place::SavedPlace;
using Marker = domain::marker::Marker;
using Plan = domain::plan::Plan;
using PlanRevision = domain::plan::PlanRevision;
using Flight = domain::flight::Flight;
using Operation = domain::operation::Operation;
using HistoryEntry = domain::history::HistoryEntry;
using Snapshot = domain::snapshot::Snapshot;
using VehicleDefinitions = domain::param_definitions::VehicleDefinitions;
using OwnSet = domain::param_definitions::OwnSet;
using Dialect = domain::dialect::Dialect;
using FirmwareProfile = domain::firmware_profile::FirmwareProfile;
using SyncState = domain::sync::SyncState;
using LibraryVehicle = domain::sync::LibraryVehicle;
using LibraryLink = domain::sync::LibraryLink;
using SharedCamera = domain::sync::SharedCamera;
using LibraryCamera = domain::sync::LibraryCamera;
using FileTransfer = domain::files::FileTransfer;
using Attempt = domain::practice::Attempt;
using VideoSource = domain::video::VideoSource;
using VideoRecording = domain::video::VideoRecording;
using VideoPhoto = domain::video::VideoPhoto;
using Camera = domain::camera::Camera;
using Gimbal = domain::gimbal::Gimbal;
using Setup = domain::setup::Setup;
using Preflight = domain::preflight::Preflight;
using Checklist = domain::checklist::Checklist;
using Terminal = domain::terminal::Terminal;
using TerminalEnd = domain::terminal::TerminalEnd;
using ComputerRun = domain::terminal::ComputerRun;
}  // namespace carried

// ---------------------------------------------------------------------------
// The kinds of change, in their fixed order (a kind's index is its position).
// Members keep the journal's names, snake_case ones included; the member
// "operator" is `operator_` in C++.

struct OperatorUpserted {
  carried::Operator operator_;
  bool operator==(const OperatorUpserted&) const = default;
};
constexpr auto json_describe(const OperatorUpserted*) {
  return json::record<OperatorUpserted>("OperatorUpserted", json::member("operator", &OperatorUpserted::operator_));
}

struct OperatorRemoved {
  std::string id;
  bool operator==(const OperatorRemoved&) const = default;
};
constexpr auto json_describe(const OperatorRemoved*) {
  return json::record<OperatorRemoved>("OperatorRemoved", json::member("id", &OperatorRemoved::id));
}

struct ThreadUpserted {
  carried::Thread thread;
  bool operator==(const ThreadUpserted&) const = default;
};
constexpr auto json_describe(const ThreadUpserted*) {
  return json::record<ThreadUpserted>("ThreadUpserted", json::member("thread", &ThreadUpserted::thread));
}

struct ItemUpserted {
  carried::Item item;
  bool operator==(const ItemUpserted&) const = default;
};
constexpr auto json_describe(const ItemUpserted*) {
  return json::record<ItemUpserted>("ItemUpserted", json::member("item", &ItemUpserted::item));
}

struct FolderUpserted {
  carried::Folder folder;
  bool operator==(const FolderUpserted&) const = default;
};
constexpr auto json_describe(const FolderUpserted*) {
  return json::record<FolderUpserted>("FolderUpserted", json::member("folder", &FolderUpserted::folder));
}

struct LinkUpserted {
  carried::Link link;
  bool operator==(const LinkUpserted&) const = default;
};
constexpr auto json_describe(const LinkUpserted*) {
  return json::record<LinkUpserted>("LinkUpserted", json::member("link", &LinkUpserted::link));
}

struct LinkRemoved {
  std::string id;
  bool operator==(const LinkRemoved&) const = default;
};
constexpr auto json_describe(const LinkRemoved*) {
  return json::record<LinkRemoved>("LinkRemoved", json::member("id", &LinkRemoved::id));
}

struct VehicleUpserted {
  carried::Vehicle vehicle;
  bool operator==(const VehicleUpserted&) const = default;
};
constexpr auto json_describe(const VehicleUpserted*) {
  return json::record<VehicleUpserted>("VehicleUpserted", json::member("vehicle", &VehicleUpserted::vehicle));
}

struct VehicleRemoved {
  std::string id;
  bool operator==(const VehicleRemoved&) const = default;
};
constexpr auto json_describe(const VehicleRemoved*) {
  return json::record<VehicleRemoved>("VehicleRemoved", json::member("id", &VehicleRemoved::id));
}

struct ReceiptUpserted {
  carried::Receipt receipt;
  bool operator==(const ReceiptUpserted&) const = default;
};
constexpr auto json_describe(const ReceiptUpserted*) {
  return json::record<ReceiptUpserted>("ReceiptUpserted", json::member("receipt", &ReceiptUpserted::receipt));
}

struct NotificationUpserted {
  carried::Notification notification;
  bool operator==(const NotificationUpserted&) const = default;
};
constexpr auto json_describe(const NotificationUpserted*) {
  return json::record<NotificationUpserted>("NotificationUpserted",
                                            json::member("notification", &NotificationUpserted::notification));
}

struct ClientUpserted {
  carried::ClientRecord client;
  bool operator==(const ClientUpserted&) const = default;
};
constexpr auto json_describe(const ClientUpserted*) {
  return json::record<ClientUpserted>("ClientUpserted", json::member("client", &ClientUpserted::client));
}

struct ClientRemoved {
  std::string id;
  bool operator==(const ClientRemoved&) const = default;
};
constexpr auto json_describe(const ClientRemoved*) {
  return json::record<ClientRemoved>("ClientRemoved", json::member("id", &ClientRemoved::id));
}

struct ApprovalUpserted {
  carried::Approval approval;
  bool operator==(const ApprovalUpserted&) const = default;
};
constexpr auto json_describe(const ApprovalUpserted*) {
  return json::record<ApprovalUpserted>("ApprovalUpserted", json::member("approval", &ApprovalUpserted::approval));
}

struct ParameterSetUpserted {
  carried::ParameterSet set;
  bool operator==(const ParameterSetUpserted&) const = default;
};
constexpr auto json_describe(const ParameterSetUpserted*) {
  return json::record<ParameterSetUpserted>("ParameterSetUpserted", json::member("set", &ParameterSetUpserted::set));
}

struct ParametersReplaced {
  carried::ParameterSet set;
  std::vector<carried::Parameter> parameters;
  std::vector<std::string> removed;
  bool operator==(const ParametersReplaced&) const = default;
};
constexpr auto json_describe(const ParametersReplaced*) {
  return json::record<ParametersReplaced>(
      "ParametersReplaced", json::member("set", &ParametersReplaced::set),
      json::member("parameters", &ParametersReplaced::parameters),
      json::member("removed", &ParametersReplaced::removed, json::optional_default));
}

struct ParameterChanged {
  carried::Parameter parameter;
  bool operator==(const ParameterChanged&) const = default;
};
constexpr auto json_describe(const ParameterChanged*) {
  return json::record<ParameterChanged>("ParameterChanged", json::member("parameter", &ParameterChanged::parameter));
}

struct MissionUpserted {
  carried::Mission mission;
  bool operator==(const MissionUpserted&) const = default;
};
constexpr auto json_describe(const MissionUpserted*) {
  return json::record<MissionUpserted>("MissionUpserted", json::member("mission", &MissionUpserted::mission));
}

struct ControllerUpserted {
  carried::Controller controller;
  bool operator==(const ControllerUpserted&) const = default;
};
constexpr auto json_describe(const ControllerUpserted*) {
  return json::record<ControllerUpserted>("ControllerUpserted",
                                          json::member("controller", &ControllerUpserted::controller));
}

struct ControllerRemoved {
  std::string id;
  bool operator==(const ControllerRemoved&) const = default;
};
constexpr auto json_describe(const ControllerRemoved*) {
  return json::record<ControllerRemoved>("ControllerRemoved", json::member("id", &ControllerRemoved::id));
}

struct InputMappingUpserted {
  carried::InputMapping mapping;
  bool operator==(const InputMappingUpserted&) const = default;
};
constexpr auto json_describe(const InputMappingUpserted*) {
  return json::record<InputMappingUpserted>("InputMappingUpserted",
                                            json::member("mapping", &InputMappingUpserted::mapping));
}

struct InputMappingRemoved {
  std::string id;
  bool operator==(const InputMappingRemoved&) const = default;
};
constexpr auto json_describe(const InputMappingRemoved*) {
  return json::record<InputMappingRemoved>("InputMappingRemoved", json::member("id", &InputMappingRemoved::id));
}

struct SettingsChanged {
  carried::Settings settings;
  bool operator==(const SettingsChanged&) const = default;
};
constexpr auto json_describe(const SettingsChanged*) {
  return json::record<SettingsChanged>("SettingsChanged", json::member("settings", &SettingsChanged::settings));
}

struct PluginUpserted {
  carried::Plugin plugin;
  bool operator==(const PluginUpserted&) const = default;
};
constexpr auto json_describe(const PluginUpserted*) {
  return json::record<PluginUpserted>("PluginUpserted", json::member("plugin", &PluginUpserted::plugin));
}

struct PluginRemoved {
  std::string id;
  bool operator==(const PluginRemoved&) const = default;
};
constexpr auto json_describe(const PluginRemoved*) {
  return json::record<PluginRemoved>("PluginRemoved", json::member("id", &PluginRemoved::id));
}

struct PluginPublished {
  carried::PublishedPlugin plugin;
  bool operator==(const PluginPublished&) const = default;
};
constexpr auto json_describe(const PluginPublished*) {
  return json::record<PluginPublished>("PluginPublished", json::member("plugin", &PluginPublished::plugin));
}

struct PluginDeclined {
  std::string id;
  std::string digest;
  bool operator==(const PluginDeclined&) const = default;
};
constexpr auto json_describe(const PluginDeclined*) {
  return json::record<PluginDeclined>("PluginDeclined", json::member("id", &PluginDeclined::id),
                                      json::member("digest", &PluginDeclined::digest));
}

struct PluginCalled {
  std::string plugin_id;
  std::string command;
  std::optional<std::string> vehicle_id;
  std::string params;
  bool operator==(const PluginCalled&) const = default;
};
constexpr auto json_describe(const PluginCalled*) {
  return json::record<PluginCalled>("PluginCalled", json::member("plugin_id", &PluginCalled::plugin_id),
                                    json::member("command", &PluginCalled::command),
                                    json::member("vehicle_id", &PluginCalled::vehicle_id),
                                    json::member("params", &PluginCalled::params));
}

struct PlaceUpserted {
  carried::SavedPlace place;
  bool operator==(const PlaceUpserted&) const = default;
};
constexpr auto json_describe(const PlaceUpserted*) {
  return json::record<PlaceUpserted>("PlaceUpserted", json::member("place", &PlaceUpserted::place));
}

struct PlaceRemoved {
  std::string id;
  bool operator==(const PlaceRemoved&) const = default;
};
constexpr auto json_describe(const PlaceRemoved*) {
  return json::record<PlaceRemoved>("PlaceRemoved", json::member("id", &PlaceRemoved::id));
}

struct MarkerUpserted {
  carried::Marker marker;
  bool operator==(const MarkerUpserted&) const = default;
};
constexpr auto json_describe(const MarkerUpserted*) {
  return json::record<MarkerUpserted>("MarkerUpserted", json::member("marker", &MarkerUpserted::marker));
}

struct MarkerRemoved {
  std::string id;
  bool operator==(const MarkerRemoved&) const = default;
};
constexpr auto json_describe(const MarkerRemoved*) {
  return json::record<MarkerRemoved>("MarkerRemoved", json::member("id", &MarkerRemoved::id));
}

struct PlanSaved {
  carried::Plan plan;
  carried::PlanRevision revision;
  bool operator==(const PlanSaved&) const = default;
};
constexpr auto json_describe(const PlanSaved*) {
  return json::record<PlanSaved>("PlanSaved", json::member("plan", &PlanSaved::plan),
                                 json::member("revision", &PlanSaved::revision));
}

struct PlanRemoved {
  std::string id;
  bool operator==(const PlanRemoved&) const = default;
};
constexpr auto json_describe(const PlanRemoved*) {
  return json::record<PlanRemoved>("PlanRemoved", json::member("id", &PlanRemoved::id));
}

struct FlightUpserted {
  carried::Flight flight;
  bool operator==(const FlightUpserted&) const = default;
};
constexpr auto json_describe(const FlightUpserted*) {
  return json::record<FlightUpserted>("FlightUpserted", json::member("flight", &FlightUpserted::flight));
}

struct OperationUpserted {
  carried::Operation operation;
  bool operator==(const OperationUpserted&) const = default;
};
constexpr auto json_describe(const OperationUpserted*) {
  return json::record<OperationUpserted>("OperationUpserted", json::member("operation", &OperationUpserted::operation));
}

struct OperationRemoved {
  std::string id;
  bool operator==(const OperationRemoved&) const = default;
};
constexpr auto json_describe(const OperationRemoved*) {
  return json::record<OperationRemoved>("OperationRemoved", json::member("id", &OperationRemoved::id));
}

struct FlightRemoved {
  std::string id;
  bool operator==(const FlightRemoved&) const = default;
};
constexpr auto json_describe(const FlightRemoved*) {
  return json::record<FlightRemoved>("FlightRemoved", json::member("id", &FlightRemoved::id));
}

struct FlightForgotten {
  std::string id;
  bool operator==(const FlightForgotten&) const = default;
};
constexpr auto json_describe(const FlightForgotten*) {
  return json::record<FlightForgotten>("FlightForgotten", json::member("id", &FlightForgotten::id));
}

struct FlightReplaced {
  std::string old_id;
  carried::Flight flight;
  bool operator==(const FlightReplaced&) const = default;
};
constexpr auto json_describe(const FlightReplaced*) {
  return json::record<FlightReplaced>("FlightReplaced", json::member("old_id", &FlightReplaced::old_id),
                                      json::member("flight", &FlightReplaced::flight));
}

struct BaselineUpserted {
  carried::ParamBaseline baseline;
  bool operator==(const BaselineUpserted&) const = default;
};
constexpr auto json_describe(const BaselineUpserted*) {
  return json::record<BaselineUpserted>("BaselineUpserted", json::member("baseline", &BaselineUpserted::baseline));
}

struct BaselineRemoved {
  std::string id;
  bool operator==(const BaselineRemoved&) const = default;
};
constexpr auto json_describe(const BaselineRemoved*) {
  return json::record<BaselineRemoved>("BaselineRemoved", json::member("id", &BaselineRemoved::id));
}

struct SavedParamsUpserted {
  carried::SavedParams set;
  bool operator==(const SavedParamsUpserted&) const = default;
};
constexpr auto json_describe(const SavedParamsUpserted*) {
  return json::record<SavedParamsUpserted>("SavedParamsUpserted", json::member("set", &SavedParamsUpserted::set));
}

struct SavedParamsRemoved {
  std::string id;
  bool operator==(const SavedParamsRemoved&) const = default;
};
constexpr auto json_describe(const SavedParamsRemoved*) {
  return json::record<SavedParamsRemoved>("SavedParamsRemoved", json::member("id", &SavedParamsRemoved::id));
}

struct MissionRecorded {
  carried::MissionRecord record;
  bool operator==(const MissionRecorded&) const = default;
};
constexpr auto json_describe(const MissionRecorded*) {
  return json::record<MissionRecorded>("MissionRecorded", json::member("record", &MissionRecorded::record));
}

struct SnapshotUpserted {
  carried::Snapshot snapshot;
  bool operator==(const SnapshotUpserted&) const = default;
};
constexpr auto json_describe(const SnapshotUpserted*) {
  return json::record<SnapshotUpserted>("SnapshotUpserted", json::member("snapshot", &SnapshotUpserted::snapshot));
}

struct SnapshotRemoved {
  std::string id;
  bool operator==(const SnapshotRemoved&) const = default;
};
constexpr auto json_describe(const SnapshotRemoved*) {
  return json::record<SnapshotRemoved>("SnapshotRemoved", json::member("id", &SnapshotRemoved::id));
}

struct HistoryUpserted {
  carried::HistoryEntry entry;
  bool operator==(const HistoryUpserted&) const = default;
};
constexpr auto json_describe(const HistoryUpserted*) {
  return json::record<HistoryUpserted>("HistoryUpserted", json::member("entry", &HistoryUpserted::entry));
}

struct HistoryCleared {
  std::string vehicle_id;
  bool operator==(const HistoryCleared&) const = default;
};
constexpr auto json_describe(const HistoryCleared*) {
  return json::record<HistoryCleared>("HistoryCleared", json::member("vehicle_id", &HistoryCleared::vehicle_id));
}

struct ParamDefinitionsChosen {
  carried::VehicleDefinitions definitions;
  bool operator==(const ParamDefinitionsChosen&) const = default;
};
constexpr auto json_describe(const ParamDefinitionsChosen*) {
  return json::record<ParamDefinitionsChosen>("ParamDefinitionsChosen",
                                              json::member("definitions", &ParamDefinitionsChosen::definitions));
}

struct OwnSetUpserted {
  carried::OwnSet set;
  bool operator==(const OwnSetUpserted&) const = default;
};
constexpr auto json_describe(const OwnSetUpserted*) {
  return json::record<OwnSetUpserted>("OwnSetUpserted", json::member("set", &OwnSetUpserted::set));
}

struct OwnSetRemoved {
  std::string id;
  bool operator==(const OwnSetRemoved&) const = default;
};
constexpr auto json_describe(const OwnSetRemoved*) {
  return json::record<OwnSetRemoved>("OwnSetRemoved", json::member("id", &OwnSetRemoved::id));
}

struct DialectUpserted {
  carried::Dialect dialect;
  bool operator==(const DialectUpserted&) const = default;
};
constexpr auto json_describe(const DialectUpserted*) {
  return json::record<DialectUpserted>("DialectUpserted", json::member("dialect", &DialectUpserted::dialect));
}

struct DialectRemoved {
  std::string id;
  bool operator==(const DialectRemoved&) const = default;
};
constexpr auto json_describe(const DialectRemoved*) {
  return json::record<DialectRemoved>("DialectRemoved", json::member("id", &DialectRemoved::id));
}

struct FirmwareProfileUpserted {
  carried::FirmwareProfile profile;
  bool operator==(const FirmwareProfileUpserted&) const = default;
};
constexpr auto json_describe(const FirmwareProfileUpserted*) {
  return json::record<FirmwareProfileUpserted>("FirmwareProfileUpserted",
                                               json::member("profile", &FirmwareProfileUpserted::profile));
}

struct FirmwareProfileRemoved {
  std::string id;
  bool operator==(const FirmwareProfileRemoved&) const = default;
};
constexpr auto json_describe(const FirmwareProfileRemoved*) {
  return json::record<FirmwareProfileRemoved>("FirmwareProfileRemoved",
                                              json::member("id", &FirmwareProfileRemoved::id));
}

struct SyncChanged {
  carried::SyncState sync;
  bool operator==(const SyncChanged&) const = default;
};
constexpr auto json_describe(const SyncChanged*) {
  return json::record<SyncChanged>("SyncChanged", json::member("sync", &SyncChanged::sync));
}

struct EdgeConnection {
  bool connected = false;
  std::optional<std::string> detail;
  bool operator==(const EdgeConnection&) const = default;
};
constexpr auto json_describe(const EdgeConnection*) {
  return json::record<EdgeConnection>("EdgeConnection", json::member("connected", &EdgeConnection::connected),
                                      json::member("detail", &EdgeConnection::detail));
}

struct FileTransferUpserted {
  carried::FileTransfer transfer;
  bool operator==(const FileTransferUpserted&) const = default;
};
constexpr auto json_describe(const FileTransferUpserted*) {
  return json::record<FileTransferUpserted>("FileTransferUpserted",
                                            json::member("transfer", &FileTransferUpserted::transfer));
}

struct FileTransferRemoved {
  std::string id;
  bool operator==(const FileTransferRemoved&) const = default;
};
constexpr auto json_describe(const FileTransferRemoved*) {
  return json::record<FileTransferRemoved>("FileTransferRemoved", json::member("id", &FileTransferRemoved::id));
}

struct PracticeAttemptUpserted {
  carried::Attempt attempt;
  bool operator==(const PracticeAttemptUpserted&) const = default;
};
constexpr auto json_describe(const PracticeAttemptUpserted*) {
  return json::record<PracticeAttemptUpserted>("PracticeAttemptUpserted",
                                               json::member("attempt", &PracticeAttemptUpserted::attempt));
}

struct WatchLinkCreated {
  std::string link;
  std::optional<std::string> vehicle;
  std::uint64_t expires_at_ms = 0;
  bool operator==(const WatchLinkCreated&) const = default;
};
constexpr auto json_describe(const WatchLinkCreated*) {
  return json::record<WatchLinkCreated>("WatchLinkCreated", json::member("link", &WatchLinkCreated::link),
                                        json::member("vehicle", &WatchLinkCreated::vehicle),
                                        json::member("expires_at_ms", &WatchLinkCreated::expires_at_ms));
}

struct WatchLinkRevoked {
  std::optional<std::string> link;
  bool operator==(const WatchLinkRevoked&) const = default;
};
constexpr auto json_describe(const WatchLinkRevoked*) {
  return json::record<WatchLinkRevoked>("WatchLinkRevoked", json::member("link", &WatchLinkRevoked::link));
}

struct FlightStored {
  std::string recording;
  std::uint32_t chunks = 0;
  std::uint64_t bytes = 0;
  bool operator==(const FlightStored&) const = default;
};
constexpr auto json_describe(const FlightStored*) {
  return json::record<FlightStored>("FlightStored", json::member("recording", &FlightStored::recording),
                                    json::member("chunks", &FlightStored::chunks),
                                    json::member("bytes", &FlightStored::bytes));
}

struct VideoLost {
  std::string recording;
  std::uint64_t from_us = 0;
  std::uint64_t to_us = 0;
  bool evicted = false;
  bool operator==(const VideoLost&) const = default;
};
constexpr auto json_describe(const VideoLost*) {
  return json::record<VideoLost>("VideoLost", json::member("recording", &VideoLost::recording),
                                 json::member("from_us", &VideoLost::from_us), json::member("to_us", &VideoLost::to_us),
                                 json::member("evicted", &VideoLost::evicted));
}

struct LibraryUpserted {
  carried::LibraryVehicle vehicle;
  bool operator==(const LibraryUpserted&) const = default;
};
constexpr auto json_describe(const LibraryUpserted*) {
  return json::record<LibraryUpserted>("LibraryUpserted", json::member("vehicle", &LibraryUpserted::vehicle));
}

struct LinkLibraryUpserted {
  carried::LibraryLink link;
  bool operator==(const LinkLibraryUpserted&) const = default;
};
constexpr auto json_describe(const LinkLibraryUpserted*) {
  return json::record<LinkLibraryUpserted>("LinkLibraryUpserted", json::member("link", &LinkLibraryUpserted::link));
}

struct LinkLibraryRemoved {
  std::string id;
  bool operator==(const LinkLibraryRemoved&) const = default;
};
constexpr auto json_describe(const LinkLibraryRemoved*) {
  return json::record<LinkLibraryRemoved>("LinkLibraryRemoved", json::member("id", &LinkLibraryRemoved::id));
}

struct CameraShared {
  carried::SharedCamera camera;
  bool operator==(const CameraShared&) const = default;
};
constexpr auto json_describe(const CameraShared*) {
  return json::record<CameraShared>("CameraShared", json::member("camera", &CameraShared::camera));
}

struct CameraLibraryUpserted {
  carried::LibraryCamera camera;
  bool operator==(const CameraLibraryUpserted&) const = default;
};
constexpr auto json_describe(const CameraLibraryUpserted*) {
  return json::record<CameraLibraryUpserted>("CameraLibraryUpserted",
                                             json::member("camera", &CameraLibraryUpserted::camera));
}

struct CameraLibraryRemoved {
  std::string id;
  bool operator==(const CameraLibraryRemoved&) const = default;
};
constexpr auto json_describe(const CameraLibraryRemoved*) {
  return json::record<CameraLibraryRemoved>("CameraLibraryRemoved", json::member("id", &CameraLibraryRemoved::id));
}

struct VideoSourceUpserted {
  carried::VideoSource source;
  bool operator==(const VideoSourceUpserted&) const = default;
};
constexpr auto json_describe(const VideoSourceUpserted*) {
  return json::record<VideoSourceUpserted>("VideoSourceUpserted", json::member("source", &VideoSourceUpserted::source));
}

struct VideoSourceRemoved {
  std::string id;
  bool here_only = false;
  bool operator==(const VideoSourceRemoved&) const = default;
};
constexpr auto json_describe(const VideoSourceRemoved*) {
  return json::record<VideoSourceRemoved>(
      "VideoSourceRemoved", json::member("id", &VideoSourceRemoved::id),
      json::member("here_only", &VideoSourceRemoved::here_only, json::optional_default));
}

struct CameraUpserted {
  carried::Camera camera;
  bool operator==(const CameraUpserted&) const = default;
};
constexpr auto json_describe(const CameraUpserted*) {
  return json::record<CameraUpserted>("CameraUpserted", json::member("camera", &CameraUpserted::camera));
}

struct CameraRemoved {
  std::string id;
  bool operator==(const CameraRemoved&) const = default;
};
constexpr auto json_describe(const CameraRemoved*) {
  return json::record<CameraRemoved>("CameraRemoved", json::member("id", &CameraRemoved::id));
}

struct GimbalUpserted {
  carried::Gimbal gimbal;
  bool operator==(const GimbalUpserted&) const = default;
};
constexpr auto json_describe(const GimbalUpserted*) {
  return json::record<GimbalUpserted>("GimbalUpserted", json::member("gimbal", &GimbalUpserted::gimbal));
}

struct GimbalRemoved {
  std::string id;
  bool operator==(const GimbalRemoved&) const = default;
};
constexpr auto json_describe(const GimbalRemoved*) {
  return json::record<GimbalRemoved>("GimbalRemoved", json::member("id", &GimbalRemoved::id));
}

struct VideoRecordingUpserted {
  carried::VideoRecording recording;
  bool operator==(const VideoRecordingUpserted&) const = default;
};
constexpr auto json_describe(const VideoRecordingUpserted*) {
  return json::record<VideoRecordingUpserted>("VideoRecordingUpserted",
                                              json::member("recording", &VideoRecordingUpserted::recording));
}

struct VideoPhotoUpserted {
  carried::VideoPhoto photo;
  bool operator==(const VideoPhotoUpserted&) const = default;
};
constexpr auto json_describe(const VideoPhotoUpserted*) {
  return json::record<VideoPhotoUpserted>("VideoPhotoUpserted", json::member("photo", &VideoPhotoUpserted::photo));
}

struct VideoRecordingRemoved {
  std::string id;
  bool operator==(const VideoRecordingRemoved&) const = default;
};
constexpr auto json_describe(const VideoRecordingRemoved*) {
  return json::record<VideoRecordingRemoved>("VideoRecordingRemoved", json::member("id", &VideoRecordingRemoved::id));
}

struct VideoPhotoRemoved {
  std::string id;
  bool operator==(const VideoPhotoRemoved&) const = default;
};
constexpr auto json_describe(const VideoPhotoRemoved*) {
  return json::record<VideoPhotoRemoved>("VideoPhotoRemoved", json::member("id", &VideoPhotoRemoved::id));
}

struct SetupUpdated {
  carried::Setup setup;
  bool operator==(const SetupUpdated&) const = default;
};
constexpr auto json_describe(const SetupUpdated*) {
  return json::record<SetupUpdated>("SetupUpdated", json::member("setup", &SetupUpdated::setup));
}

struct PreflightUpdated {
  carried::Preflight preflight;
  bool operator==(const PreflightUpdated&) const = default;
};
constexpr auto json_describe(const PreflightUpdated*) {
  return json::record<PreflightUpdated>("PreflightUpdated", json::member("preflight", &PreflightUpdated::preflight));
}

struct ChecklistUpdated {
  carried::Checklist checklist;
  bool operator==(const ChecklistUpdated&) const = default;
};
constexpr auto json_describe(const ChecklistUpdated*) {
  return json::record<ChecklistUpdated>("ChecklistUpdated", json::member("checklist", &ChecklistUpdated::checklist));
}

struct TerminalOpened {
  carried::Terminal terminal;
  bool operator==(const TerminalOpened&) const = default;
};
constexpr auto json_describe(const TerminalOpened*) {
  return json::record<TerminalOpened>("TerminalOpened", json::member("terminal", &TerminalOpened::terminal));
}

struct TerminalEnded {
  std::string id;
  carried::TerminalEnd end;
  std::optional<std::int32_t> exit_status;
  bool operator==(const TerminalEnded&) const = default;
};
constexpr auto json_describe(const TerminalEnded*) {
  return json::record<TerminalEnded>("TerminalEnded", json::member("id", &TerminalEnded::id),
                                     json::member("end", &TerminalEnded::end),
                                     json::member("exit_status", &TerminalEnded::exit_status));
}

struct ComputerRunUpserted {
  carried::ComputerRun run;
  bool operator==(const ComputerRunUpserted&) const = default;
};
constexpr auto json_describe(const ComputerRunUpserted*) {
  return json::record<ComputerRunUpserted>("ComputerRunUpserted", json::member("run", &ComputerRunUpserted::run));
}

using ChangeVariant = std::variant<
    OperatorUpserted, OperatorRemoved, ThreadUpserted, ItemUpserted, FolderUpserted, LinkUpserted, LinkRemoved,
    VehicleUpserted, VehicleRemoved, ReceiptUpserted, NotificationUpserted, ClientUpserted, ClientRemoved,
    ApprovalUpserted, ParameterSetUpserted, ParametersReplaced, ParameterChanged, MissionUpserted, ControllerUpserted,
    ControllerRemoved, InputMappingUpserted, InputMappingRemoved, SettingsChanged, PluginUpserted, PluginRemoved,
    PluginPublished, PluginDeclined, PluginCalled, PlaceUpserted, PlaceRemoved, MarkerUpserted, MarkerRemoved,
    PlanSaved, PlanRemoved, FlightUpserted, OperationUpserted, OperationRemoved, FlightRemoved, FlightForgotten,
    FlightReplaced, BaselineUpserted, BaselineRemoved, SavedParamsUpserted, SavedParamsRemoved, MissionRecorded,
    SnapshotUpserted, SnapshotRemoved, HistoryUpserted, HistoryCleared, ParamDefinitionsChosen, OwnSetUpserted,
    OwnSetRemoved, DialectUpserted, DialectRemoved, FirmwareProfileUpserted, FirmwareProfileRemoved, SyncChanged,
    EdgeConnection, FileTransferUpserted, FileTransferRemoved, PracticeAttemptUpserted, WatchLinkCreated,
    WatchLinkRevoked, FlightStored, VideoLost, LibraryUpserted, LinkLibraryUpserted, LinkLibraryRemoved, CameraShared,
    CameraLibraryUpserted, CameraLibraryRemoved, VideoSourceUpserted, VideoSourceRemoved, CameraUpserted, CameraRemoved,
    GimbalUpserted, GimbalRemoved, VideoRecordingUpserted, VideoPhotoUpserted, VideoRecordingRemoved, VideoPhotoRemoved,
    SetupUpdated, PreflightUpdated, ChecklistUpdated, TerminalOpened, TerminalEnded, ComputerRunUpserted>;

// What one committed event changed. Written with "type" first, then the
// kind's members; read with "type" anywhere, as a word or as the kind's index.
struct Change : ChangeVariant {
  using Variant = ChangeVariant;
  using Variant::Variant;
  bool operator==(const Change&) const = default;
};

// The kinds' words, by index.
inline constexpr std::string_view kChangeWords[] = {
    "operatorUpserted",
    "operatorRemoved",
    "threadUpserted",
    "itemUpserted",
    "folderUpserted",
    "linkUpserted",
    "linkRemoved",
    "vehicleUpserted",
    "vehicleRemoved",
    "receiptUpserted",
    "notificationUpserted",
    "clientUpserted",
    "clientRemoved",
    "approvalUpserted",
    "parameterSetUpserted",
    "parametersReplaced",
    "parameterChanged",
    "missionUpserted",
    "controllerUpserted",
    "controllerRemoved",
    "inputMappingUpserted",
    "inputMappingRemoved",
    "settingsChanged",
    "pluginUpserted",
    "pluginRemoved",
    "pluginPublished",
    "pluginDeclined",
    "pluginCalled",
    "placeUpserted",
    "placeRemoved",
    "markerUpserted",
    "markerRemoved",
    "planSaved",
    "planRemoved",
    "flightUpserted",
    "operationUpserted",
    "operationRemoved",
    "flightRemoved",
    "flightForgotten",
    "flightReplaced",
    "baselineUpserted",
    "baselineRemoved",
    "savedParamsUpserted",
    "savedParamsRemoved",
    "missionRecorded",
    "snapshotUpserted",
    "snapshotRemoved",
    "historyUpserted",
    "historyCleared",
    "paramDefinitionsChosen",
    "ownSetUpserted",
    "ownSetRemoved",
    "dialectUpserted",
    "dialectRemoved",
    "firmwareProfileUpserted",
    "firmwareProfileRemoved",
    "syncChanged",
    "edgeConnection",
    "fileTransferUpserted",
    "fileTransferRemoved",
    "practiceAttemptUpserted",
    "watchLinkCreated",
    "watchLinkRevoked",
    "flightStored",
    "videoLost",
    "libraryUpserted",
    "linkLibraryUpserted",
    "linkLibraryRemoved",
    "cameraShared",
    "cameraLibraryUpserted",
    "cameraLibraryRemoved",
    "videoSourceUpserted",
    "videoSourceRemoved",
    "cameraUpserted",
    "cameraRemoved",
    "gimbalUpserted",
    "gimbalRemoved",
    "videoRecordingUpserted",
    "videoPhotoUpserted",
    "videoRecordingRemoved",
    "videoPhotoRemoved",
    "setupUpdated",
    "preflightUpdated",
    "checklistUpdated",
    "terminalOpened",
    "terminalEnded",
    "computerRunUpserted",
};

constexpr auto json_describe(const Change*) { return json::tagged<Change>("Change", "type", kChangeWords); }

// ---------------------------------------------------------------------------
// One journal entry.

struct Event {
  std::uint64_t seq = 0;   // one more than the last event applied to the state
  std::uint64_t tsUs = 0;  // wall-clock time of the commit, microseconds since the Unix epoch
  Actor actor;
  // Starts as a kind that is cheap to make: every journal line read begins
  // from a default event, and the first kind carries a whole workspace layout.
  Change change{LinkRemoved{}};
  bool operator==(const Event&) const = default;
};

constexpr auto json_describe(const Event*) {
  using json::member;
  return json::record<Event>("Event", member("seq", &Event::seq), member("tsUs", &Event::tsUs),
                             member("actor", &Event::actor), member("change", &Event::change));
}

}  // namespace tesmir_core::events
