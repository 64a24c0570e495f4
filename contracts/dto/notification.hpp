#pragma once
// The form in which clients see user-facing notifications: the `notifications`
// of a state snapshot and the `notification` of a state delta's upsert.

#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "contracts/dto/client.hpp"
#include "contracts/dto/link.hpp"
#include "contracts/dto/pairing.hpp"
#include "contracts/dto/setup.hpp"
#include "contracts/dto/terrain.hpp"
#include "core/encoding/json.hpp"

namespace tesmir_core::domain::notification {
struct Notification;
}

namespace tesmir_contracts::dto::notification {

namespace json = tesmir_core::encoding::json;

// Also read: plugins raise notifications with a severity in these words.
enum class Severity { Info, Warning, Alarm };

constexpr auto json_describe(const Severity*) {
  using W = json::Word<Severity>;
  return json::enumeration<Severity>(
      "Severity", {W{Severity::Info, "info"}, W{Severity::Warning, "warning"}, W{Severity::Alarm, "alarm"}});
}

enum class NotificationKind { Persistent, Transient };

constexpr auto json_describe(const NotificationKind*) {
  using W = json::Word<NotificationKind>;
  return json::enumeration<NotificationKind>(
      "NotificationKind", {W{NotificationKind::Persistent, "persistent"}, W{NotificationKind::Transient, "transient"}});
}

enum class NotificationState { Active, Acknowledged, Resolved };

constexpr auto json_describe(const NotificationState*) {
  using W = json::Word<NotificationState>;
  return json::enumeration<NotificationState>(
      "NotificationState", {W{NotificationState::Active, "active"}, W{NotificationState::Acknowledged, "acknowledged"},
                            W{NotificationState::Resolved, "resolved"}});
}

// ---------------------------------------------------------------------------
// What a notification is about.

struct VehicleSubject {
  std::string id;
  bool operator==(const VehicleSubject&) const = default;
};
struct LinkSubject {
  std::string id;
  bool operator==(const LinkSubject&) const = default;
};
struct ClientSubject {
  std::string id;
  bool operator==(const ClientSubject&) const = default;
};
struct VideoSourceSubject {
  std::string id;
  bool operator==(const VideoSourceSubject&) const = default;
};
struct SystemSubject {
  bool operator==(const SystemSubject&) const = default;
};

struct Subject : std::variant<VehicleSubject, LinkSubject, ClientSubject, VideoSourceSubject, SystemSubject> {
  using Variant = std::variant<VehicleSubject, LinkSubject, ClientSubject, VideoSourceSubject, SystemSubject>;
  using Variant::Variant;
};

constexpr auto json_describe(const VehicleSubject*) {
  return json::record<VehicleSubject>("VehicleSubject", json::member("id", &VehicleSubject::id));
}
constexpr auto json_describe(const LinkSubject*) {
  return json::record<LinkSubject>("LinkSubject", json::member("id", &LinkSubject::id));
}
constexpr auto json_describe(const ClientSubject*) {
  return json::record<ClientSubject>("ClientSubject", json::member("id", &ClientSubject::id));
}
constexpr auto json_describe(const VideoSourceSubject*) {
  return json::record<VideoSourceSubject>("VideoSourceSubject", json::member("id", &VideoSourceSubject::id));
}
constexpr auto json_describe(const SystemSubject*) { return json::record<SystemSubject>("SystemSubject"); }
constexpr auto json_describe(const Subject*) {
  return json::tagged<Subject>("Subject", "type", {"vehicle", "link", "client", "video-source", "system"});
}

// ---------------------------------------------------------------------------
// What a person can do from a notification.

struct EnableLink {
  std::string linkId;
  bool operator==(const EnableLink&) const = default;
};
struct ResolveApproval {
  std::string approvalId;
  bool allow = false;
  client::Remember remember = client::Remember::Once;
  bool operator==(const ResolveApproval&) const = default;
};
struct OpenUrl {
  std::string url;
  bool operator==(const OpenUrl&) const = default;
};
struct OpenVideo {
  std::string sourceId;
  bool operator==(const OpenVideo&) const = default;
};
struct OpenController {
  std::string controllerId;
  bool operator==(const OpenController&) const = default;
};
struct EndFlight {
  std::string flightId;
  bool operator==(const EndFlight&) const = default;
};
struct KeepFlight {
  std::string flightId;
  bool always = false;
  bool operator==(const KeepFlight&) const = default;
};
struct OpenMessages {
  std::string vehicleId;
  std::uint64_t messageId = 0;
  bool operator==(const OpenMessages&) const = default;
};
struct ConnectSerial {
  std::string device;
  std::optional<link::UsbId> usb;
  bool operator==(const ConnectSerial&) const = default;
};
struct AnswerPairing {
  std::string code;
  bool allow = false;
  std::optional<pairing::NetworkAccess> access;
  bool operator==(const AnswerPairing&) const = default;
};
struct RestartSimulation {
  std::string linkId;
  bool operator==(const RestartSimulation&) const = default;
};
struct ResumeSimulation {
  std::string linkId;
  bool operator==(const ResumeSimulation&) const = default;
};
struct UseTerrainDataset {
  std::string vehicleId;
  terrain::TerrainDataset dataset = terrain::TerrainDataset::Alos;
  bool operator==(const UseTerrainDataset&) const = default;
};
struct OpenSetup {
  std::string vehicleId;
  setup::SetupRow row = setup::SetupRow::Firmware;
  bool operator==(const OpenSetup&) const = default;
};
struct PutTerrainAreas {
  std::string vehicleId;
  bool operator==(const PutTerrainAreas&) const = default;
};
struct UseConnection {
  std::string vehicleId;
  std::string linkId;
  bool operator==(const UseConnection&) const = default;
};

using ActionVariant =
    std::variant<EnableLink, ResolveApproval, OpenUrl, OpenVideo, OpenController, EndFlight, KeepFlight, OpenMessages,
                 ConnectSerial, AnswerPairing, RestartSimulation, ResumeSimulation, UseTerrainDataset, OpenSetup,
                 PutTerrainAreas, UseConnection>;

struct Action : ActionVariant {
  using Variant = ActionVariant;
  using Variant::Variant;
};

constexpr auto json_describe(const EnableLink*) {
  return json::record<EnableLink>("EnableLink", json::member("linkId", &EnableLink::linkId));
}
constexpr auto json_describe(const ResolveApproval*) {
  using json::member;
  return json::record<ResolveApproval>("ResolveApproval", member("approvalId", &ResolveApproval::approvalId),
                                       member("allow", &ResolveApproval::allow),
                                       member("remember", &ResolveApproval::remember));
}
constexpr auto json_describe(const OpenUrl*) { return json::record<OpenUrl>("OpenUrl", json::member("url", &OpenUrl::url)); }
constexpr auto json_describe(const OpenVideo*) {
  return json::record<OpenVideo>("OpenVideo", json::member("sourceId", &OpenVideo::sourceId));
}
constexpr auto json_describe(const OpenController*) {
  return json::record<OpenController>("OpenController", json::member("controllerId", &OpenController::controllerId));
}
constexpr auto json_describe(const EndFlight*) {
  return json::record<EndFlight>("EndFlight", json::member("flightId", &EndFlight::flightId));
}
constexpr auto json_describe(const KeepFlight*) {
  using json::member;
  return json::record<KeepFlight>("KeepFlight", member("flightId", &KeepFlight::flightId),
                                  member("always", &KeepFlight::always, json::optional_default));
}
constexpr auto json_describe(const OpenMessages*) {
  using json::member;
  return json::record<OpenMessages>("OpenMessages", member("vehicleId", &OpenMessages::vehicleId),
                                    member("messageId", &OpenMessages::messageId));
}
constexpr auto json_describe(const ConnectSerial*) {
  using json::member;
  return json::record<ConnectSerial>("ConnectSerial", member("device", &ConnectSerial::device),
                                     member("usb", &ConnectSerial::usb));
}
constexpr auto json_describe(const AnswerPairing*) {
  using json::member;
  return json::record<AnswerPairing>("AnswerPairing", member("code", &AnswerPairing::code),
                                     member("allow", &AnswerPairing::allow), member("access", &AnswerPairing::access));
}
constexpr auto json_describe(const RestartSimulation*) {
  return json::record<RestartSimulation>("RestartSimulation", json::member("linkId", &RestartSimulation::linkId));
}
constexpr auto json_describe(const ResumeSimulation*) {
  return json::record<ResumeSimulation>("ResumeSimulation", json::member("linkId", &ResumeSimulation::linkId));
}
constexpr auto json_describe(const UseTerrainDataset*) {
  using json::member;
  return json::record<UseTerrainDataset>("UseTerrainDataset", member("vehicleId", &UseTerrainDataset::vehicleId),
                                         member("dataset", &UseTerrainDataset::dataset));
}
constexpr auto json_describe(const OpenSetup*) {
  using json::member;
  return json::record<OpenSetup>("OpenSetup", member("vehicleId", &OpenSetup::vehicleId),
                                 member("row", &OpenSetup::row));
}
constexpr auto json_describe(const PutTerrainAreas*) {
  return json::record<PutTerrainAreas>("PutTerrainAreas", json::member("vehicleId", &PutTerrainAreas::vehicleId));
}
constexpr auto json_describe(const UseConnection*) {
  using json::member;
  return json::record<UseConnection>("UseConnection", member("vehicleId", &UseConnection::vehicleId),
                                     member("linkId", &UseConnection::linkId));
}
constexpr auto json_describe(const Action*) {
  return json::tagged<Action>(
      "Action", "type",
      {"enable-link", "resolve-approval", "open-url", "open-video", "open-controller", "end-flight", "keep-flight",
       "open-messages", "connect-serial", "answer-pairing", "restart-simulation", "resume-simulation",
       "use-terrain-dataset", "open-setup", "put-terrain-areas", "use-connection"});
}

// One button of a notification.
struct NotificationAction {
  std::string label;
  Action action;
  bool operator==(const NotificationAction&) const = default;
};

constexpr auto json_describe(const NotificationAction*) {
  using json::member;
  return json::record<NotificationAction>("NotificationAction", member("label", &NotificationAction::label),
                                          member("action", &NotificationAction::action));
}

// Only written.
struct Notification {
  // The record as clients see it. Actions that have no wire form ("take-back")
  // are left out; the others keep their order.
  static Notification from(const tesmir_core::domain::notification::Notification& record);

  std::string id;
  Severity severity = Severity::Info;
  NotificationKind kind = NotificationKind::Persistent;
  NotificationState state = NotificationState::Active;
  Subject subject;
  std::string title;
  std::optional<std::string> body;
  std::vector<NotificationAction> actions;
  std::optional<std::string> condition;
  std::optional<std::string> report;
  std::uint64_t createdAtUs = 0;
  std::uint64_t version = 0;
  bool operator==(const Notification&) const = default;
};

constexpr auto json_describe(const Notification*) {
  using json::member;
  using N = Notification;
  return json::record<N>("Notification", member("id", &N::id), member("severity", &N::severity),
                         member("kind", &N::kind), member("state", &N::state), member("subject", &N::subject),
                         member("title", &N::title), member("body", &N::body),
                         member("actions", &N::actions, json::optional_default), member("condition", &N::condition),
                         member("report", &N::report), member("createdAtUs", &N::createdAtUs),
                         member("version", &N::version));
}

}  // namespace tesmir_contracts::dto::notification
