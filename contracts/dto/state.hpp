#pragma once
// The small types of the state subscription: the kinds of entities a client
// follows, the params of `state/subscribe`, and who made a change as clients
// receive it with every `state/delta`.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/encoding/json.hpp"

namespace tesmir_core::events {
struct Actor;
}

namespace tesmir_contracts::dto::state {

namespace json = tesmir_core::encoding::json;

// A kind of entity. Kinds compare by declaration order, so a set of kinds is
// held and walked in this order.
enum class EntityType : std::uint8_t {
  Operator,
  Thread,
  Item,
  Folder,
  Link,
  Vehicle,
  Receipt,
  Notification,
  Client,
  Approval,
  ParameterSet,
  Parameter,
  Mission,
  Controller,
  InputMapping,
  Settings,
  Plugin,
  Place,
  Marker,
  Plan,
  Snapshot,
  ParamDefinitions,
  HistoryEntry,
  VideoSource,
  VideoRecording,
  VideoPhoto,
  PracticeAttempt,
  FileTransfer,
  Setup,
  Preflight,
  Camera,
  Gimbal,
  Terminal,
};

constexpr auto json_describe(const EntityType*) {
  using E = EntityType;
  using W = json::Word<E>;
  return json::enumeration<E>("EntityType", {
      W{E::Operator, "operator"},
      W{E::Thread, "thread"},
      W{E::Item, "item"},
      W{E::Folder, "folder"},
      W{E::Link, "link"},
      W{E::Vehicle, "vehicle"},
      W{E::Receipt, "receipt"},
      W{E::Notification, "notification"},
      W{E::Client, "client"},
      W{E::Approval, "approval"},
      W{E::ParameterSet, "parameter-set", "A vehicle's parameter set status, keyed by vehicle id."},
      W{E::Parameter, "parameter", "One parameter, keyed `<vehicle id>/<NAME>`."},
      W{E::Mission, "mission", "A vehicle's mission, keyed by vehicle id."},
      W{E::Controller, "controller"},
      W{E::InputMapping, "input-mapping"},
      W{E::Settings, "settings", "The daemon's settings; one entity, id `daemon`."},
      W{E::Plugin, "plugin"},
      W{E::Place, "place", "A saved place."},
      W{E::Marker, "marker", "A marker on the map."},
      W{E::Plan, "plan", "A saved plan."},
      W{E::Snapshot, "snapshot", "A simulation snapshot."},
      W{E::ParamDefinitions, "param-definitions", "Which definition set describes a vehicle's parameters, keyed by vehicle id."},
      W{E::HistoryEntry, "history-entry", "One entry of a vehicle's history."},
      W{E::VideoSource, "video-source", "A camera stream arriving at Tesmir."},
      W{E::VideoRecording, "video-recording", "A camera's recorded original"},
      W{E::VideoPhoto, "video-photo", "A photo from the video."},
      W{E::PracticeAttempt, "practice-attempt", "A vehicle's latest practice attempt, keyed by vehicle id."},
      W{E::FileTransfer, "file-transfer", "A download from a vehicle or an upload to it."},
      W{E::Setup, "setup", "A vehicle's setup procedure, running or the last, keyed by vehicle id."},
      W{E::Preflight, "preflight", "A vehicle's preflight checks, keyed by vehicle id."},
      W{E::Camera, "camera", "A camera of a vehicle, keyed `<vehicle id>/<component id>`, and `/<device id>` after it for one its autopilot speaks for."},
      W{E::Gimbal, "gimbal", "A gimbal of a vehicle, keyed by the vehicle id, the component id of its manager and its device id, joined by slashes."},
      W{E::Terminal, "terminal", "An open terminal on a companion computer."},
  }).describe("The entity types a client can subscribe to.");
}

// The params of `state/subscribe`. Order and repetition of the kinds do not
// matter: the handler sorts them and drops repeats.
struct StateSubscribeParams {
  std::vector<EntityType> entities;
  bool operator==(const StateSubscribeParams&) const = default;
};

constexpr auto json_describe(const StateSubscribeParams*) {
  return json::record<StateSubscribeParams>("StateSubscribeParams",
                                            json::member("entities", &StateSubscribeParams::entities));
}

// The operator's name and account at the time of a change.
struct ActorIdentity {
  std::string operatorName;
  std::optional<std::string> accountId;
  bool operator==(const ActorIdentity&) const = default;
};

constexpr auto json_describe(const ActorIdentity*) {
  using json::member;
  return json::record<ActorIdentity>("ActorIdentity", member("operatorName", &ActorIdentity::operatorName),
                                     member("accountId", &ActorIdentity::accountId))
      .describe("Immutable identity at the time an action began.");
}

// Who made a change, as clients receive it; written only. Its JSON form equals
// the journal's form of the same actor.
struct Actor {
  std::string clientId;
  std::optional<std::string> operatorId;
  std::optional<ActorIdentity> identity;

  // From the journal's actor: every member copied, nothing dropped or renamed.
  static Actor from(const tesmir_core::events::Actor& actor);

  bool operator==(const Actor&) const = default;
};

constexpr auto json_describe(const Actor*) {
  using json::member;
  return json::record<Actor>("Actor", member("clientId", &Actor::clientId), member("operatorId", &Actor::operatorId),
                             member("identity", &Actor::identity));
}

}  // namespace tesmir_contracts::dto::state
