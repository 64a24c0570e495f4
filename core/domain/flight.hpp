#pragma once
// The logbook's record of one flight of one vehicle, from arming (or from
// being first heard armed) until the flight ended. The same JSON form is held
// by journal lines, state checkpoints and the portable flight file, and must
// read back the records that older versions wrote: every member added since
// the first version has a default.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/domain/checklist.hpp"
#include "core/encoding/json.hpp"

namespace tesmir_core::domain::flight {

namespace json = encoding::json;

// How a flight ended.
enum class FlightEnd : std::uint8_t {
  Open,         // not ended: the vehicle is still armed
  Disarmed,     // the vehicle disarmed
  Interrupted,  // the program stopped while it was armed; ended when last heard
  ContactLost,  // ended by someone while the vehicle could not be heard
};

constexpr auto json_describe(const FlightEnd*) {
  using W = json::Word<FlightEnd>;
  return json::enumeration<FlightEnd>("FlightEnd", {W{FlightEnd::Open, "open"}, W{FlightEnd::Disarmed, "disarmed"},
                                                    W{FlightEnd::Interrupted, "interrupted"},
                                                    W{FlightEnd::ContactLost, "contact-lost"}});
}

// The flight log's own trip to the account.
enum class FlightLog : std::uint8_t {
  None,    // not asked to go on its own
  Asked,   // on its way
  Stored,  // in the account, kept as a recording named after the flight
};

constexpr auto json_describe(const FlightLog*) {
  using W = json::Word<FlightLog>;
  return json::enumeration<FlightLog>(
      "FlightLog", {W{FlightLog::None, "none"}, W{FlightLog::Asked, "asked"}, W{FlightLog::Stored, "stored"}});
}

// A place in the telemetry log of the flight's connection.
struct FlightTlog {
  std::string file;
  std::uint64_t offset = 0;  // bytes from the start of the file
  bool operator==(const FlightTlog&) const = default;
};

constexpr auto json_describe(const FlightTlog*) {
  using json::member;
  return json::record<FlightTlog>("FlightTlog", member("file", &FlightTlog::file),
                                  member("offset", &FlightTlog::offset));
}

// The parameter set a vehicle armed with: the same digest means the same
// configuration.
struct FlightParams {
  std::string digest;      // SHA-256 of the "NAME=value" lines, lower-case hex
  std::uint32_t count = 0;  // parameters digested
  bool operator==(const FlightParams&) const = default;
};

constexpr auto json_describe(const FlightParams*) {
  using json::member;
  return json::record<FlightParams>("FlightParams", member("digest", &FlightParams::digest),
                                    member("count", &FlightParams::count));
}

// Someone who acted on the vehicle during the flight.
struct FlightOperator {
  std::string operatorId;
  std::string name;
  std::uint64_t fromUs = 0;  // their first command or claim during the flight
  bool operator==(const FlightOperator&) const = default;
};

constexpr auto json_describe(const FlightOperator*) {
  using json::member;
  return json::record<FlightOperator>("FlightOperator", member("operatorId", &FlightOperator::operatorId),
                                      member("name", &FlightOperator::name),
                                      member("fromUs", &FlightOperator::fromUs));
}

// The mission a flight flew.
struct FlightMission {
  std::optional<std::string> missionId;  // the mission on the vehicle, by content
  std::optional<std::string> planId;
  std::optional<std::string> planName;
  bool completed = false;  // reported complete during this flight
  std::string runId;       // the first flight of the run: flights flying one mission share it
  bool operator==(const FlightMission&) const = default;
};

constexpr auto json_describe(const FlightMission*) {
  using json::member;
  return json::record<FlightMission>(
      "FlightMission", member("missionId", &FlightMission::missionId), member("planId", &FlightMission::planId),
      member("planName", &FlightMission::planName),
      member("completed", &FlightMission::completed, json::optional_default), member("runId", &FlightMission::runId));
}

// One portable flight file of the flight, on another disk.
struct FlightCopy {
  std::string path;
  bool operator==(const FlightCopy&) const = default;
};

constexpr auto json_describe(const FlightCopy*) {
  return json::record<FlightCopy>("FlightCopy", json::member("path", &FlightCopy::path));
}

struct Flight {
  std::string id;  // "fl" and 16 lower-case hex digits
  std::string vehicleId;
  std::optional<std::uint8_t> systemId;  // MAVLink system id, while still known
  std::string vehicleName;
  std::string vehicleType;
  std::optional<std::string> name;  // a person's name for the flight
  bool simulated = false;
  bool seenArmed = false;  // already armed when first heard: began before armedAtUs
  std::uint64_t armedAtUs = 0;
  std::optional<std::uint64_t> endedAtUs;  // absent while open
  FlightEnd end = FlightEnd::Open;
  std::uint64_t airUs = 0;
  std::optional<std::uint64_t> movingUs;  // ground speed above 0.5 m/s
  std::optional<double> maxHeightM;
  std::optional<double> maxSpeedMps;
  std::vector<std::string> modes;
  std::optional<double> batteryStartPct;
  std::optional<double> batteryEndPct;
  std::vector<FlightOperator> operators;
  bool keep = false;          // saved to the account
  bool recordedHere = false;  // recorded on this computer, not received from the account
  bool leftAccount = false;   // deleted from the account after it was saved there
  std::optional<std::uint64_t> contactLostAtUs;  // while open: when last heard, if silent since
  std::optional<std::string> linkId;
  std::optional<FlightTlog> tlog;
  std::optional<FlightTlog> tlogEnd;
  FlightLog log = FlightLog::None;
  bool syncVideo = false;
  std::optional<FlightMission> mission;
  std::optional<FlightParams> params;
  std::optional<checklist::ChecklistRecord> checklist;
  std::vector<FlightCopy> copies;  // this computer's alone: never goes to the account
  std::uint64_t version = 0;
  bool operator==(const Flight&) const = default;
};

constexpr auto json_describe(const Flight*) {
  using json::member;
  constexpr auto opt = json::optional_default;
  return json::record<Flight>(
      "Flight", member("id", &Flight::id), member("vehicleId", &Flight::vehicleId),
      member("systemId", &Flight::systemId), member("vehicleName", &Flight::vehicleName),
      member("vehicleType", &Flight::vehicleType), member("name", &Flight::name),
      member("simulated", &Flight::simulated, opt), member("seenArmed", &Flight::seenArmed, opt),
      member("armedAtUs", &Flight::armedAtUs), member("endedAtUs", &Flight::endedAtUs),
      member("end", &Flight::end, json::defaulted), member("airUs", &Flight::airUs, json::defaulted),
      member("movingUs", &Flight::movingUs), member("maxHeightM", &Flight::maxHeightM),
      member("maxSpeedMps", &Flight::maxSpeedMps), member("modes", &Flight::modes, opt),
      member("batteryStartPct", &Flight::batteryStartPct), member("batteryEndPct", &Flight::batteryEndPct),
      member("operators", &Flight::operators, opt), member("keep", &Flight::keep, opt),
      member("recordedHere", &Flight::recordedHere, opt), member("leftAccount", &Flight::leftAccount, opt),
      member("contactLostAtUs", &Flight::contactLostAtUs), member("linkId", &Flight::linkId),
      member("tlog", &Flight::tlog), member("tlogEnd", &Flight::tlogEnd), member("log", &Flight::log, opt),
      member("syncVideo", &Flight::syncVideo, opt), member("mission", &Flight::mission),
      member("params", &Flight::params), member("checklist", &Flight::checklist),
      member("copies", &Flight::copies, opt), member("version", &Flight::version));
}

}  // namespace tesmir_core::domain::flight
