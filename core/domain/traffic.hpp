#pragma once
// Air-traffic helpers of the core library.

#include <cstdint>
#include <optional>
#include <string>
#include <utility>

namespace tesmir_core::domain::traffic {

// The kind of aircraft, after the ADS-B emitter categories.
enum class TrafficCategory : std::uint8_t {
  Unknown,
  Light,
  Small,
  Large,
  Heavy,
  Fast,
  Rotorcraft,
  Glider,
  Balloon,
  Parachute,
  Ultralight,
  Uav,
  Space,
  Surface,
  Obstacle,
};

// The reference of a traffic report's altitude.
enum class TrafficAltitudeFrame : std::uint8_t {
  Pressure,   // barometric
  Geometric,  // GNSS above mean sea level
  Ellipsoid,  // GNSS above the WGS84 ellipsoid
};

// One report of another aircraft from one source.
struct TrafficReport {
  std::optional<std::pair<double, double>> position;  // (latitude, longitude), degrees
  std::optional<double> altitudeM;                    // in `altitudeFrame`
  std::optional<double> trackDeg;                     // 0 up to below 360
  std::optional<double> groundSpeedMps;
  std::optional<double> climbMps;  // up positive
  std::optional<std::string> callsign;
  std::uint64_t heardAtUs = 0;  // when the aircraft was last heard
  std::optional<std::uint16_t> squawk;
  std::uint32_t address = 0;  // ICAO 24-bit address
  bool uat = false;           // heard on 978 MHz UAT rather than 1090 MHz
  bool simulated = false;
  std::optional<TrafficAltitudeFrame> altitudeFrame;
  TrafficCategory category = TrafficCategory::Unknown;
  bool operator==(const TrafficReport&) const = default;
};

// The EGM96 geoid height N in metres at a point: the height of mean sea level
// above the WGS84 ellipsoid, so that a height above the ellipsoid minus N is the
// height above mean sea level. Bilinear interpolation in the built-in grid at
// 15-minute spacing. Absent when the latitude lies outside -90..90 or either
// coordinate is not finite; any finite longitude is accepted.
std::optional<double> geoid_height(double latitude, double longitude);

}  // namespace tesmir_core::domain::traffic
