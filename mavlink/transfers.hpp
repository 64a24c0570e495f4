#pragma once
// Values exchanged with a vehicle's parameter, mission and file protocols.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace tesmir_mavlink::transfers {

// One parameter as the vehicle holds it: MAV_PARAM_TYPE in `type`.
struct Param {
  std::string name;
  float value = 0;
  std::uint8_t type = 0;
  bool operator==(const Param&) const = default;
};

// One MAVLink FTP request to send (the fields of the FTP payload the client sets).
struct FtpRequest {
  std::vector<std::uint8_t> data;
  std::uint32_t offset = 0;
  std::uint16_t sequence = 0;
  std::uint8_t session = 0;
  std::uint8_t opcode = 0;
  std::uint8_t size = 0;
  bool operator==(const FtpRequest&) const = default;
};

// Which list of the mission protocol a transfer carries (MAV_MISSION_TYPE).
enum class MissionPart : std::uint8_t { Mission = 0, Fence = 1, Rally = 2 };

// A parameter download in progress: what arrived so far.
struct ParamDownload {
  std::vector<Param> received;
  bool operator==(const ParamDownload&) const = default;
};

// A mission download in progress; `part` set when only the fence or the
// rally points are downloaded.
struct MissionDownload {
  std::optional<MissionPart> part;
  bool operator==(const MissionDownload&) const = default;
};

// A mission upload in progress, with its two counts (items the vehicle asked
// for and items there are) and the part it carries.
struct MissionUpload {
  std::uint64_t done = 0;
  std::uint64_t total = 0;
  MissionPart part = MissionPart::Mission;
  bool operator==(const MissionUpload&) const = default;
};

}  // namespace tesmir_mavlink::transfers
