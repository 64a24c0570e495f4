#pragma once
// Whether a serial port has a vehicle behind it, at which baud rate, and who
// it is: the device finder's probe of one port. It opens the port, listens
// for a vehicle's HEARTBEAT (trying the usual rates in turn when scanning),
// may nudge a quiet autopilot with a ground-station heartbeat, asks the
// vehicle for AUTOPILOT_VERSION, closes the port and gives one outcome.
// Blocking: the finder runs it on a thread of its own.

#include <array>
#include <chrono>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <variant>
#include <vector>

#include "mavlink/links.hpp"

namespace tesmir_mavlink::probe {

// The hardware identity from AUTOPILOT_VERSION.
struct Version {
  std::uint64_t uid = 0;
  std::array<std::uint8_t, 18> uid2{};
  bool operator==(const Version&) const = default;
};

// The vehicle heartbeat found.
struct Heard {
  std::optional<Version> version;  // absent when no AUTOPILOT_VERSION arrived in time
  std::string vehicle_type;        // decoded MAV_TYPE name, "Quadrotor"
  std::string autopilot;           // decoded MAV_AUTOPILOT name, "Ardupilotmega"
  bool armed = false;              // base_mode's safety-armed flag
  std::uint8_t system_id = 0;
  std::uint8_t component_id = 0;
  bool operator==(const Heard&) const = default;
};

// A vehicle was heard at `baud`.
struct Found {
  Heard heard;
  std::uint32_t baud = 0;
  bool operator==(const Found&) const = default;
};
// Scanning: nothing at any rate.
struct Silent {
  bool operator==(const Silent&) const = default;
};
// Single rate: nothing, not even after the ground-station heartbeat.
struct Unanswered {
  bool operator==(const Unanswered&) const = default;
};
// Another program holds the port.
struct Busy {
  bool operator==(const Busy&) const = default;
};
// Not permitted to open the port; `text` is a hint for the operator.
struct Denied {
  std::string text;
  bool operator==(const Denied&) const = default;
};
// Any other failure to open; `text` as the system described it.
struct Failed {
  std::string text;
  bool operator==(const Failed&) const = default;
};

struct Probed : std::variant<Found, Silent, Unanswered, Busy, Denied, Failed> {
  using Variant = std::variant<Found, Silent, Unanswered, Busy, Denied, Failed>;
  using Variant::Variant;
  bool operator==(const Probed&) const = default;
};

// The rates tried when scanning, in order, and the single rate.
inline constexpr std::array<std::uint32_t, 4> kScanRates = {57600, 115200, 921600, 460800};
inline constexpr std::uint32_t kSingleRate = 115200;

// Probes one port. `scan_listen` is how long to listen at each rate when
// scanning, `single_listen` at the single rate, and `reply_wait` how long to
// listen after the ground-station heartbeat and to wait for AUTOPILOT_VERSION.
Probed probe(const std::string& device, bool scan, std::chrono::milliseconds scan_listen,
             std::chrono::milliseconds single_listen, std::chrono::milliseconds reply_wait, std::uint8_t own_system);

struct Listened {
  std::optional<Heard> heard;
  std::vector<std::uint8_t> bytes;  // every byte received
};

// Listens on an open port for a vehicle heartbeat, at most `duration`.
Listened listen(links::SerialPort& port, std::chrono::milliseconds duration);

// The first vehicle heartbeat among the frames of one buffer (its version
// absent): an autopilot that is not "Invalid", of a vehicle type, and not
// "Generic" unless sent by component 1.
std::optional<Heard> heartbeat_in(std::span<const std::span<const std::uint8_t>> frames);

// What a failed open means for the probe: Busy, Denied or Failed.
Probed refused(const links::SerialError& error);

}  // namespace tesmir_mavlink::probe
