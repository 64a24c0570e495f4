#pragma once
// The durable record of a vehicle the daemon knows, the records it carries
// (routes over links, presence, look, colour, own model, bookmarks) and the
// choice of generated names and colours for new vehicles.

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/domain/companion.hpp"
#include "core/domain/dialect.hpp"
#include "core/domain/gripper.hpp"
#include "core/domain/param_definitions.hpp"
#include "core/domain/preflight.hpp"
#include "core/encoding/json.hpp"

namespace tesmir_core::domain::vehicle {

namespace json = tesmir_core::encoding::json;

// ---------------------------------------------------------------------------
// Routes and connections.

// What keeps a vehicle on the connection in use. Declaration order is the sort
// order: the MAVLink session gathers holds as an ordered set.
enum class RouteHold : std::uint8_t { Armed, Command, Parameters, Plan, Files };

constexpr auto json_describe(const RouteHold*) {
  using W = json::Word<RouteHold>;
  return json::enumeration<RouteHold>("RouteHold", {W{RouteHold::Armed, "armed"}, W{RouteHold::Command, "command"},
                                                    W{RouteHold::Parameters, "parameters"}, W{RouteHold::Plan, "plan"},
                                                    W{RouteHold::Files, "files"}});
}

// One link and source address on which the vehicle's MAVLink system is heard.
struct VehicleRoute {
  std::string linkId;
  std::string peer;
  std::uint8_t systemId = 0;
  std::uint32_t priority = 0;  // place in the connection order, 1 = most preferred
  bool reachable = false;
  bool writable = false;
  bool selected = false;   // carries commands
  bool telemetry = false;  // its telemetry is used
  std::uint64_t lastHeartbeatUs = 0;
  std::optional<std::uint64_t> roundTripUs;
  std::optional<std::uint32_t> lossPerMille;
  std::optional<std::uint64_t> lastReceiveAgeMs;
  std::string reason;
  bool remembered = false;  // kept from before, not heard in this run
  bool operator==(const VehicleRoute&) const = default;
};

constexpr auto json_describe(const VehicleRoute*) {
  using json::member;
  using R = VehicleRoute;
  // The three measurements are written as null when absent so that a client
  // sees "not measured" rather than a missing member.
  return json::record<R>("VehicleRoute", member("linkId", &R::linkId), member("peer", &R::peer),
                         member("systemId", &R::systemId), member("priority", &R::priority),
                         member("reachable", &R::reachable), member("writable", &R::writable),
                         member("selected", &R::selected), member("telemetry", &R::telemetry),
                         member("lastHeartbeatUs", &R::lastHeartbeatUs),
                         member("roundTripUs", &R::roundTripUs, json::write_null),
                         member("lossPerMille", &R::lossPerMille, json::write_null),
                         member("lastReceiveAgeMs", &R::lastReceiveAgeMs, json::write_null),
                         member("reason", &R::reason), member("remembered", &R::remembered, json::optional_default))
      .no_array();
}

// Every route to a vehicle and the choice among them.
struct VehicleConnections {
  std::vector<VehicleRoute> routes;  // ordered by priority, linkId, peer
  bool commandAvailable = false;
  std::string reason;
  std::uint64_t epoch = 0;  // switches of the connection in use during this run
  std::vector<RouteHold> holds;
  std::optional<std::string> chosen;     // link a person switched to
  std::optional<std::string> returnsTo;  // steady higher link to go back to
  bool operator==(const VehicleConnections&) const = default;
};

constexpr auto json_describe(const VehicleConnections*) {
  using json::member;
  using C = VehicleConnections;
  return json::record<C>("VehicleConnections", member("routes", &C::routes),
                         member("commandAvailable", &C::commandAvailable), member("reason", &C::reason),
                         member("epoch", &C::epoch), member("holds", &C::holds, json::optional_default),
                         member("chosen", &C::chosen), member("returnsTo", &C::returnsTo))
      .no_array();
}

// ---------------------------------------------------------------------------
// Presence, look, colour, own model, bookmarks.

enum class Presence : std::uint8_t { Online, Stale, Offline };

constexpr auto json_describe(const Presence*) {
  using W = json::Word<Presence>;
  return json::enumeration<Presence>(
      "Presence", {W{Presence::Online, "online"}, W{Presence::Stale, "stale"}, W{Presence::Offline, "offline"}});
}

// A built-in model chosen to draw the vehicle in place of the one its type gives.
enum class VehicleLook : std::uint8_t { Plane, Vtol, Multicopter, Rover, Boat, Submarine, Airship, Jet };

constexpr auto json_describe(const VehicleLook*) {
  using W = json::Word<VehicleLook>;
  return json::enumeration<VehicleLook>(
      "VehicleLook", {W{VehicleLook::Plane, "plane"}, W{VehicleLook::Vtol, "vtol"},
                      W{VehicleLook::Multicopter, "multicopter"}, W{VehicleLook::Rover, "rover"},
                      W{VehicleLook::Boat, "boat"}, W{VehicleLook::Submarine, "submarine"},
                      W{VehicleLook::Airship, "airship"}, W{VehicleLook::Jet, "jet"}});
}

// A vehicle's colour. None is green, red, amber, orange or grey: those mean
// fences and whether a vehicle is heard. The order is the colour choice's tie-break.
enum class VehicleColour : std::uint8_t { Blue, Pink, Teal, Purple, Lilac, Orchid, Violet, Sky, Magenta };

inline constexpr std::size_t kVehicleColours = 9;

constexpr auto json_describe(const VehicleColour*) {
  using W = json::Word<VehicleColour>;
  return json::enumeration<VehicleColour>(
      "VehicleColour",
      {W{VehicleColour::Blue, "blue"}, W{VehicleColour::Pink, "pink"}, W{VehicleColour::Teal, "teal"},
       W{VehicleColour::Purple, "purple"}, W{VehicleColour::Lilac, "lilac"}, W{VehicleColour::Orchid, "orchid"},
       W{VehicleColour::Violet, "violet"}, W{VehicleColour::Sky, "sky"}, W{VehicleColour::Magenta, "magenta"}});
}

// A glTF model of the person's own, kept by the daemon under its SHA-256.
struct OwnModel {
  std::string file;  // SHA-256 of the kept file, hexadecimal
  std::string name;  // the file name the person chose
  std::uint64_t bytes = 0;
  std::uint16_t turnDeg = 0;  // clockwise from above: 0, 90, 180 or 270
  std::optional<std::string> warning;
  bool operator==(const OwnModel&) const = default;
};

constexpr auto json_describe(const OwnModel*) {
  using json::member;
  return json::record<OwnModel>("OwnModel", member("file", &OwnModel::file), member("name", &OwnModel::name),
                                member("bytes", &OwnModel::bytes), member("turnDeg", &OwnModel::turnDeg),
                                member("warning", &OwnModel::warning))
      .no_array();
}

// A web page kept with a vehicle, such as its radio's settings page.
struct Bookmark {
  std::string name;
  std::string url;
  bool operator==(const Bookmark&) const = default;
};

constexpr auto json_describe(const Bookmark*) {
  using json::member;
  return json::record<Bookmark>("Bookmark", member("name", &Bookmark::name), member("url", &Bookmark::url))
      .no_array();
}

// ---------------------------------------------------------------------------
// The vehicle record: the payload of "vehicleUpserted" and of state
// checkpoints. Members in write order; old journals lack newer members, which
// then take the defaults below. Members that share their names with the
// modules of their types name those types from `domain::`.

struct Vehicle {
  std::string id;
  std::string name;
  std::vector<std::string> aliases;  // earlier ids of the same vehicle
  std::optional<VehicleConnections> connections;
  std::vector<std::string> addedLinks;  // links a person added for it
  std::string linkId;
  std::string peer;
  std::uint8_t systemId = 0;
  std::vector<std::uint8_t> componentIds;
  std::string autopilot;    // MAV_AUTOPILOT word, such as "Ardupilotmega"
  std::string vehicleType;  // MAV_TYPE word, such as "Quadrotor"
  std::optional<std::string> uid;
  std::optional<std::string> firmware;
  std::optional<std::string> firmwareCommit;
  Presence presence = Presence::Online;
  std::uint64_t lastHeartbeatUs = 0;
  bool armed = false;
  std::optional<std::string> mode;
  bool saved = false;
  bool dismissed = false;
  bool hidden = false;
  bool seenInLog = false;
  bool localOnly = false;
  std::vector<std::string> labels;
  std::vector<Bookmark> bookmarks;
  std::optional<std::uint32_t> sizeCm;
  std::optional<domain::gripper::GripperSetup> gripper;
  std::vector<domain::companion::CompanionComputer> companions;
  bool traffic = false;
  std::optional<VehicleLook> look;
  std::optional<OwnModel> ownModel;
  std::optional<VehicleColour> colour;
  domain::preflight::PreflightSettings preflight;
  domain::param_definitions::DefinitionsChoice definitions;
  domain::dialect::DialectChoice dialects;
  bool replay = false;
  std::optional<std::string> replayOf;
  std::optional<std::uint64_t> replayAtUs;
  bool simEvidence = false;
  std::optional<bool> simulated;  // the person's word, over the evidence
  std::uint64_t version = 0;
  bool operator==(const Vehicle&) const = default;
};

constexpr auto json_describe(const Vehicle*) {
  using json::member;
  using json::optional_default;
  using V = Vehicle;
  return json::record<V>(
             "Vehicle", member("id", &V::id), member("name", &V::name),
             member("aliases", &V::aliases, json::defaulted), member("connections", &V::connections),
             member("addedLinks", &V::addedLinks, optional_default), member("linkId", &V::linkId),
             member("peer", &V::peer), member("systemId", &V::systemId), member("componentIds", &V::componentIds),
             member("autopilot", &V::autopilot), member("vehicleType", &V::vehicleType), member("uid", &V::uid),
             member("firmware", &V::firmware), member("firmwareCommit", &V::firmwareCommit),
             member("presence", &V::presence), member("lastHeartbeatUs", &V::lastHeartbeatUs),
             member("armed", &V::armed, json::defaulted), member("mode", &V::mode), member("saved", &V::saved),
             member("dismissed", &V::dismissed), member("hidden", &V::hidden, optional_default),
             member("seenInLog", &V::seenInLog, optional_default),
             member("localOnly", &V::localOnly, optional_default), member("labels", &V::labels, optional_default),
             member("bookmarks", &V::bookmarks, optional_default), member("sizeCm", &V::sizeCm),
             member("gripper", &V::gripper), member("companions", &V::companions, optional_default),
             member("traffic", &V::traffic, optional_default), member("look", &V::look),
             member("ownModel", &V::ownModel), member("colour", &V::colour),
             member("preflight", &V::preflight, optional_default),
             member("definitions", &V::definitions, optional_default),
             member("dialects", &V::dialects, optional_default), member("replay", &V::replay, optional_default),
             member("replayOf", &V::replayOf), member("replayAtUs", &V::replayAtUs),
             member("simEvidence", &V::simEvidence, optional_default), member("simulated", &V::simulated),
             member("version", &V::version))
      .no_array();
}

// ---------------------------------------------------------------------------
// Generated names and colours. Taken names compare exactly; repeats count once.

// The 26 words of the phonetic alphabet, "Alpha" to "Zulu".
extern const std::array<std::string_view, 26> kPhoneticWords;

// The first free callsign: "Alpha" ... "Zulu", then "Alpha 2" ... and so on.
std::string callsign(std::span<const std::string> taken);
std::string callsign(std::span<const std::string_view> taken);

// The first free simulation name: "Sim {instance + 1}" when an instance (from 0)
// is given and that name is free, else the first free of "Sim 1", "Sim 2", ...
std::string simulation_name(std::optional<std::uint8_t> instance, std::span<const std::string> taken);
std::string simulation_name(std::optional<std::uint8_t> instance, std::span<const std::string_view> taken);

// The colour for a new vehicle from the other vehicles' colours, each with
// whether that vehicle is heard now: a colour no heard vehicle has, then the
// one fewest have, then the earlier in the colour order.
VehicleColour given(std::span<const std::pair<VehicleColour, bool>> others);

// Whether a name has the form of a callsign: a phonetic word, optionally
// followed by a space and a number from 2 without a leading zero.
bool is_callsign(std::string_view name);

}  // namespace tesmir_core::domain::vehicle
