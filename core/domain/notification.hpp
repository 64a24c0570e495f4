#pragma once
// Operator notices: one Notification per notice, with what it is about, its
// texts, its buttons and the key of the condition it reports. The journal's
// "notificationUpserted" carries the whole record.

#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "core/domain/approval.hpp"
#include "core/domain/client.hpp"
#include "core/domain/link.hpp"
#include "core/domain/settings.hpp"
#include "core/domain/setup.hpp"
#include "core/encoding/json.hpp"

namespace tesmir_core::domain::notification {

namespace json = tesmir_core::encoding::json;

// How urgent a notice is; the values are ordered, info < warning < alarm.
enum class Severity : std::uint8_t { Info, Warning, Alarm };
constexpr auto json_describe(const Severity*) {
  using W = json::Word<Severity>;
  return json::enumeration<Severity>(
      "Severity", {W{Severity::Info, "info"}, W{Severity::Warning, "warning"}, W{Severity::Alarm, "alarm"}});
}

enum class NotificationKind : std::uint8_t {
  Persistent,  // stays listed until resolved or dismissed
  Transient,   // a passing event, shown briefly as it arrives
};
constexpr auto json_describe(const NotificationKind*) {
  using W = json::Word<NotificationKind>;
  return json::enumeration<NotificationKind>(
      "NotificationKind", {W{NotificationKind::Persistent, "persistent"}, W{NotificationKind::Transient, "transient"}});
}

enum class NotificationState : std::uint8_t {
  Active,        // raised and not yet handled
  Acknowledged,  // seen by the operator
  Resolved,      // its condition cleared, or the operator dismissed it
};
constexpr auto json_describe(const NotificationState*) {
  using S = NotificationState;
  using W = json::Word<S>;
  return json::enumeration<S>("NotificationState", {W{S::Active, "active"}, W{S::Acknowledged, "acknowledged"},
                                                    W{S::Resolved, "resolved"}});
}

// ---------------------------------------------------------------------------
// What a notice is about.

namespace subject {
struct Vehicle {
  std::string id;
  bool operator==(const Vehicle&) const = default;
};
struct Link {
  std::string id;
  bool operator==(const Link&) const = default;
};
struct Client {
  std::string id;
  bool operator==(const Client&) const = default;
};
struct VideoSource {
  std::string id;
  bool operator==(const VideoSource&) const = default;
};
// The system as a whole; other members are ignored on reading.
struct System {
  bool operator==(const System&) const = default;
};
constexpr auto json_describe(const Vehicle*) { return json::record<Vehicle>("Vehicle", json::member("id", &Vehicle::id)); }
constexpr auto json_describe(const Link*) { return json::record<Link>("Link", json::member("id", &Link::id)); }
constexpr auto json_describe(const Client*) { return json::record<Client>("Client", json::member("id", &Client::id)); }
constexpr auto json_describe(const VideoSource*) {
  return json::record<VideoSource>("VideoSource", json::member("id", &VideoSource::id));
}
constexpr auto json_describe(const System*) { return json::record<System>("System"); }
}  // namespace subject

struct Subject : std::variant<subject::Vehicle, subject::Link, subject::Client, subject::VideoSource, subject::System> {
  using Variant = std::variant<subject::Vehicle, subject::Link, subject::Client, subject::VideoSource, subject::System>;
  using Variant::Variant;
  using Vehicle = subject::Vehicle;
  using Link = subject::Link;
  using Client = subject::Client;
  using VideoSource = subject::VideoSource;
  using System = subject::System;
  bool operator==(const Subject&) const = default;
};
constexpr auto json_describe(const Subject*) {
  return json::tagged<Subject>("Subject", "type", {"vehicle", "link", "client", "video-source", "system"});
}

// ---------------------------------------------------------------------------
// What a button does. An instruction for a client, which carries it out with
// an ordinary request or by opening one of its own views.

namespace action {
struct EnableLink {
  std::string linkId;
  bool operator==(const EnableLink&) const = default;
};
struct ResolveApproval {
  std::string approvalId;
  bool allow = false;
  approval::Remember remember = approval::Remember::Once;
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
struct OpenControllers {
  std::string controllerId;
  bool operator==(const OpenControllers&) const = default;
};
struct KeepFlight {
  std::string flightId;
  bool always = false;  // written only when true
  bool operator==(const KeepFlight&) const = default;
};
struct EndFlight {
  std::string flightId;
  bool operator==(const EndFlight&) const = default;
};
struct OpenMessages {
  std::string vehicleId;
  std::uint64_t messageId = 0;
  bool operator==(const OpenMessages&) const = default;
};
struct ConnectSerial {
  std::string device;
  std::optional<link::UsbId> usb;  // written as null when absent
  bool operator==(const ConnectSerial&) const = default;
};
struct AnswerPairing {
  std::string code;
  bool allow = false;
  std::optional<client::NetworkAccess> access;  // left out when absent
  bool operator==(const AnswerPairing&) const = default;
};
// No client behaviour is settled for it, so it has no wire form.
struct TakeBack {
  std::string vehicleId;
  bool operator==(const TakeBack&) const = default;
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
  settings::TerrainDataset dataset = settings::TerrainDataset::Alos;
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

using json::member;
constexpr auto json_describe(const EnableLink*) {
  return json::record<EnableLink>("EnableLink", member("linkId", &EnableLink::linkId));
}
constexpr auto json_describe(const ResolveApproval*) {
  using A = ResolveApproval;
  return json::record<A>("ResolveApproval", member("approvalId", &A::approvalId), member("allow", &A::allow),
                         member("remember", &A::remember));
}
constexpr auto json_describe(const OpenUrl*) { return json::record<OpenUrl>("OpenUrl", member("url", &OpenUrl::url)); }
constexpr auto json_describe(const OpenVideo*) {
  return json::record<OpenVideo>("OpenVideo", member("sourceId", &OpenVideo::sourceId));
}
constexpr auto json_describe(const OpenControllers*) {
  return json::record<OpenControllers>("OpenControllers", member("controllerId", &OpenControllers::controllerId));
}
constexpr auto json_describe(const KeepFlight*) {
  return json::record<KeepFlight>("KeepFlight", member("flightId", &KeepFlight::flightId),
                                  member("always", &KeepFlight::always, json::optional_default));
}
constexpr auto json_describe(const EndFlight*) {
  return json::record<EndFlight>("EndFlight", member("flightId", &EndFlight::flightId));
}
constexpr auto json_describe(const OpenMessages*) {
  return json::record<OpenMessages>("OpenMessages", member("vehicleId", &OpenMessages::vehicleId),
                                    member("messageId", &OpenMessages::messageId));
}
constexpr auto json_describe(const ConnectSerial*) {
  return json::record<ConnectSerial>("ConnectSerial", member("device", &ConnectSerial::device),
                                     member("usb", &ConnectSerial::usb, json::write_null));
}
constexpr auto json_describe(const AnswerPairing*) {
  return json::record<AnswerPairing>("AnswerPairing", member("code", &AnswerPairing::code),
                                     member("allow", &AnswerPairing::allow), member("access", &AnswerPairing::access));
}
constexpr auto json_describe(const TakeBack*) {
  return json::record<TakeBack>("TakeBack", member("vehicleId", &TakeBack::vehicleId));
}
constexpr auto json_describe(const RestartSimulation*) {
  return json::record<RestartSimulation>("RestartSimulation", member("linkId", &RestartSimulation::linkId));
}
constexpr auto json_describe(const ResumeSimulation*) {
  return json::record<ResumeSimulation>("ResumeSimulation", member("linkId", &ResumeSimulation::linkId));
}
constexpr auto json_describe(const UseTerrainDataset*) {
  return json::record<UseTerrainDataset>("UseTerrainDataset", member("vehicleId", &UseTerrainDataset::vehicleId),
                                         member("dataset", &UseTerrainDataset::dataset));
}
constexpr auto json_describe(const OpenSetup*) {
  return json::record<OpenSetup>("OpenSetup", member("vehicleId", &OpenSetup::vehicleId),
                                 member("row", &OpenSetup::row));
}
constexpr auto json_describe(const PutTerrainAreas*) {
  return json::record<PutTerrainAreas>("PutTerrainAreas", member("vehicleId", &PutTerrainAreas::vehicleId));
}
constexpr auto json_describe(const UseConnection*) {
  return json::record<UseConnection>("UseConnection", member("vehicleId", &UseConnection::vehicleId),
                                     member("linkId", &UseConnection::linkId));
}

using Variant = std::variant<EnableLink, ResolveApproval, OpenUrl, OpenVideo, OpenControllers, KeepFlight, EndFlight,
                             OpenMessages, ConnectSerial, AnswerPairing, TakeBack, RestartSimulation,
                             ResumeSimulation, UseTerrainDataset, OpenSetup, PutTerrainAreas, UseConnection>;
}  // namespace action

struct Action : action::Variant {
  using Variant = action::Variant;
  using Variant::Variant;
  using EnableLink = action::EnableLink;
  using ResolveApproval = action::ResolveApproval;
  using OpenUrl = action::OpenUrl;
  using OpenVideo = action::OpenVideo;
  using OpenControllers = action::OpenControllers;
  using KeepFlight = action::KeepFlight;
  using EndFlight = action::EndFlight;
  using OpenMessages = action::OpenMessages;
  using ConnectSerial = action::ConnectSerial;
  using AnswerPairing = action::AnswerPairing;
  using TakeBack = action::TakeBack;
  using RestartSimulation = action::RestartSimulation;
  using ResumeSimulation = action::ResumeSimulation;
  using UseTerrainDataset = action::UseTerrainDataset;
  using OpenSetup = action::OpenSetup;
  using PutTerrainAreas = action::PutTerrainAreas;
  using UseConnection = action::UseConnection;
  bool operator==(const Action&) const = default;
};
constexpr auto json_describe(const Action*) {
  return json::tagged<Action>(
      "Action", "type",
      {"enable-link", "resolve-approval", "open-url", "open-video", "open-controllers", "keep-flight", "end-flight",
       "open-messages", "connect-serial", "answer-pairing", "take-back", "restart-simulation", "resume-simulation",
       "use-terrain-dataset", "open-setup", "put-terrain-areas", "use-connection"});
}

// One button of a notice. Lists of buttons compare position by position, so
// the same buttons in another order are a different list.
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

// One notice.
struct Notification {
  std::string id;  // "no" and 16 lower-case hexadecimal digits
  Severity severity = Severity::Info;
  NotificationKind kind = NotificationKind::Persistent;
  NotificationState state = NotificationState::Active;
  Subject subject;
  std::string title;
  std::optional<std::string> body;
  std::vector<NotificationAction> actions;  // in the order shown
  // The reported condition's key, "<kind word>:<identifier>"; without one the
  // notice is a one-off that only the operator clears.
  std::optional<std::string> condition;
  std::optional<std::string> report;  // code of a feedback report the operator may file
  std::uint64_t createdAtUs = 0;
  std::uint64_t version = 0;  // 1 when raised, one higher after each stored change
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

}  // namespace tesmir_core::domain::notification
