#pragma once
// A simulated vehicle as it was when it was saved, so that a new simulation
// can start from it.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/domain/link.hpp"
#include "core/domain/parameter.hpp"
#include "core/encoding/json.hpp"

namespace tesmir_core::domain::snapshot {

namespace json = tesmir_core::encoding::json;

// One parameter value kept in a snapshot.
struct SnapshotParameter {
  std::string name;
  double value = 0;
  parameter::ParamKind kind = parameter::ParamKind::Real32;
  bool operator==(const SnapshotParameter&) const = default;
};

constexpr auto json_describe(const SnapshotParameter*) {
  using json::member;
  return json::record<SnapshotParameter>("SnapshotParameter", member("name", &SnapshotParameter::name),
                                         member("value", &SnapshotParameter::value),
                                         member("kind", &SnapshotParameter::kind));
}

// A mission item is kept as its JSON text (command, frame, param1 to param4,
// latitudeDeg, longitudeDeg, altitudeM, autocontinue) until the mission
// records' item type takes its place.
using SnapshotMissionItem = json::RawJson;

struct Snapshot {
  std::string id;
  std::string name;  // the name it was saved under
  link::SimVehicle vehicle = link::SimVehicle::Multicopter;
  link::SimAutopilot autopilot = link::SimAutopilot::Ardupilot;
  std::optional<std::string> frame;  // the simulator's frame
  bool camera = false;               // a simulated camera was attached
  bool gimbal = false;               // a simulated gimbal was attached
  std::optional<link::ArdupilotGimbal> ardupilotGimbal;
  std::optional<link::PayloadProfile> payloadProfile;
  std::optional<std::string> firmware;  // the firmware the vehicle ran
  double latitudeDeg = 0;
  double longitudeDeg = 0;
  double groundAltitudeM = 0;  // of the ground
  double heightM = 0;
  double headingDeg = 0;
  double groundSpeedMps = 0;
  std::optional<std::string> mode;  // the flight mode
  bool armed = false;
  std::vector<SnapshotParameter> parameters;
  std::vector<SnapshotMissionItem> mission;
  std::optional<std::uint16_t> currentItem;  // the mission item it was flying
  std::optional<std::string> operatorId;     // who saved it
  std::uint64_t createdAtUs = 0;
  std::uint64_t version = 0;
  bool operator==(const Snapshot&) const = default;
};

constexpr auto json_describe(const Snapshot*) {
  using json::member;
  using S = Snapshot;
  return json::record<S>(
      "Snapshot", member("id", &S::id), member("name", &S::name), member("vehicle", &S::vehicle),
      member("autopilot", &S::autopilot, json::optional_default), member("frame", &S::frame),
      member("camera", &S::camera, json::optional_default), member("gimbal", &S::gimbal, json::optional_default),
      member("ardupilotGimbal", &S::ardupilotGimbal), member("payloadProfile", &S::payloadProfile),
      member("firmware", &S::firmware), member("latitudeDeg", &S::latitudeDeg),
      member("longitudeDeg", &S::longitudeDeg), member("groundAltitudeM", &S::groundAltitudeM),
      member("heightM", &S::heightM), member("headingDeg", &S::headingDeg),
      member("groundSpeedMps", &S::groundSpeedMps), member("mode", &S::mode), member("armed", &S::armed),
      member("parameters", &S::parameters, json::optional_default),
      member("mission", &S::mission, json::optional_default), member("currentItem", &S::currentItem),
      member("operatorId", &S::operatorId), member("createdAtUs", &S::createdAtUs),
      member("version", &S::version));
}

}  // namespace tesmir_core::domain::snapshot
