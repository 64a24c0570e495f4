#pragma once
// Companion computers (components 191 to 194): their ONBOARD_COMPUTER_STATUS
// as the ground station reads it and as this computer sends it when it acts as
// one, the telemetry group they are shown under, the choice of a free
// onboard-computer id, and the TIMESYNC requests between them and the ground.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "mavlink/frame_build.hpp"

namespace tesmir_mavlink::computer {

// The raw fields of ONBOARD_COMPUTER_STATUS that the status record reads.
struct StatusFields {
  std::uint64_t time_usec = 0;
  std::uint32_t uptime = 0;
  std::uint8_t cpu_cores[8] = {};
  std::int8_t temperature_board = 0;
  std::int8_t temperature_core[8] = {};
  std::uint32_t ram_usage = 0;
  std::uint32_t ram_total = 0;
  std::uint32_t storage_usage[4] = {};
  std::uint32_t storage_total[4] = {};
};

// One companion computer's status. MAVLink's "unused" markers never appear
// here: a marked list element is left out and a marked value is absent.
struct ComputerStatus {
  std::vector<std::uint8_t> cpu_loads;          // percent per core, as sent
  std::vector<std::int8_t> core_temperatures;   // degrees C per core, as sent
  std::optional<std::uint32_t> ram_used_mib;
  std::optional<std::uint32_t> ram_total_mib;
  std::optional<std::uint32_t> storage_used_mib;   // summed over the devices
  std::optional<std::uint32_t> storage_total_mib;  // summed over the devices
  std::uint64_t time_us = 0;
  std::uint32_t uptime_ms = 0;
  std::optional<std::int8_t> board_temperature;

  static ComputerStatus from_message(const StatusFields& m);
  bool operator==(const ComputerStatus&) const = default;
};

struct Group {
  std::string key;    // "computer", "computer_2", ...
  std::string label;  // "Companion computer", "Companion computer 2", ...
  bool operator==(const Group&) const = default;
};

// The telemetry group of a companion computer's values.
Group group(std::uint8_t component);

// The first of 191..194 not among the ids in use.
std::optional<std::uint8_t> free_id(std::span<const std::uint8_t> in_use);

// The ONBOARD_COMPUTER_STATUS frame (MAVLink 2) of a status, from the sender
// in `header`: unused entries carry MAVLink's markers.
std::vector<std::uint8_t> status_frame(frame_build::Header header, const ComputerStatus& status);

// A companion computer's TIMESYNC request to the ground station.
struct GroundAsk {
  std::int64_t ts1 = 0;
  std::uint8_t system = 0;     // the asking computer's
  std::uint8_t component = 0;
  bool operator==(const GroundAsk&) const = default;
};

// The request when the frame is a TIMESYNC request from a companion computer
// addressed to the ground station's system (exactly) and to component 0 or
// 190; nothing otherwise.
std::optional<GroundAsk> asks_ground(std::span<const std::uint8_t> frame, std::uint8_t own_system);

// As an onboard computer (`own_component` 191 to 194): the TIMESYNC answer,
// with the current time `now_ns`, to a request in `frame` addressed to this
// computer (or to everyone) from another sender; nothing otherwise.
std::optional<std::vector<std::uint8_t>> timesync_reply(std::span<const std::uint8_t> frame, std::uint8_t own_system,
                                                        std::uint8_t own_component, std::uint8_t sequence,
                                                        std::int64_t now_ns);

}  // namespace tesmir_mavlink::computer
