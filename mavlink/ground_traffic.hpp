#pragma once
// Ground ADS-B receivers on their own links: BaseStation (SBS) text lines and
// GDL 90 frames become traffic reports. Each reader belongs to one link,
// takes the bytes as they arrive and keeps a partial line or frame between
// pushes. Their input comes from outside: whatever cannot be read is dropped
// without a word and the reader goes on with the next line or frame.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "core/domain/traffic.hpp"

namespace tesmir_mavlink::ground_traffic {

using tesmir_core::domain::traffic::TrafficReport;

// What the SBS lines of one aircraft have told so far.
struct SbsAircraft {
  std::optional<std::pair<double, double>> position;  // (latitude, longitude), degrees
  std::optional<double> altitudeM;
  std::optional<double> trackDeg;
  std::optional<double> groundSpeedMps;
  std::optional<double> climbMps;
  std::optional<std::string> callsign;
  std::optional<std::uint16_t> squawk;
  bool operator==(const SbsAircraft&) const = default;
};

struct SbsReader {
  static constexpr std::size_t max_line = 512;
  static constexpr std::size_t max_aircraft = 2000;

  std::vector<std::uint8_t> line;  // the line being received
  std::unordered_map<std::uint32_t, SbsAircraft> aircraft;

  // The reports of the lines that end in these bytes, in line order.
  std::vector<TrafficReport> push(std::span<const std::uint8_t> bytes, std::uint64_t now_us);
};

struct Gdl90Reader {
  static constexpr std::size_t max_frame = 1024;

  std::vector<std::uint8_t> frame;  // escapes already removed
  bool escape = false;              // the previous byte was 0x7D

  // The reports of the Traffic Report frames that end in these bytes, in frame order.
  std::vector<TrafficReport> push(std::span<const std::uint8_t> bytes, std::uint64_t now_us);
};

// The GDL 90 frame check sequence of a message (CRC-16 with the CCITT
// polynomial, initial value 0, in the table-driven form of Garmin's GDL 90
// interface document).
std::uint16_t gdl90_crc(std::span<const std::uint8_t> message);

}  // namespace tesmir_mavlink::ground_traffic
