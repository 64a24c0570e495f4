#pragma once
// A vehicle's live telemetry: its position estimates and named values, folded
// in batch by batch as they arrive; the units and altitude frames they use.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/encoding/json.hpp"

namespace tesmir_core::domain::telemetry {

namespace json = tesmir_core::encoding::json;

// A telemetry value's unit. Every unit but count and none has a key suffix
// that the value's key must end with.
enum class Unit : std::uint8_t {
  Meter,
  MeterPerSecond,
  Degree,
  DegreePerSecond,
  Volt,
  Ampere,
  Percent,
  MeterPerSecondSquared,
  MilliampHour,
  DegreeCelsius,
  Second,
  Time,
  Count,
  None,
};

constexpr auto json_describe(const Unit*) {
  using W = json::Word<Unit>;
  return json::enumeration<Unit>(
      "Unit", {W{Unit::Meter, "meter"}, W{Unit::MeterPerSecond, "meter-per-second"}, W{Unit::Degree, "degree"},
               W{Unit::DegreePerSecond, "degree-per-second"}, W{Unit::Volt, "volt"}, W{Unit::Ampere, "ampere"},
               W{Unit::Percent, "percent"}, W{Unit::MeterPerSecondSquared, "meter-per-second-squared"},
               W{Unit::MilliampHour, "milliamp-hour"}, W{Unit::DegreeCelsius, "degree-celsius"},
               W{Unit::Second, "second"}, W{Unit::Time, "time"}, W{Unit::Count, "count"}, W{Unit::None, "none"}});
}

// What an altitude is measured from.
enum class AltitudeFrame : std::uint8_t { Amsl, Ellipsoid, AboveHome, AboveGround };

constexpr auto json_describe(const AltitudeFrame*) {
  using W = json::Word<AltitudeFrame>;
  return json::enumeration<AltitudeFrame>(
      "AltitudeFrame", {W{AltitudeFrame::Amsl, "amsl"}, W{AltitudeFrame::Ellipsoid, "ellipsoid"},
                        W{AltitudeFrame::AboveHome, "above-home"}, W{AltitudeFrame::AboveGround, "above-ground"}});
}

// One height in metres in one frame.
struct Altitude {
  double meters = 0;
  AltitudeFrame frame = AltitudeFrame::Amsl;
  bool operator==(const Altitude&) const = default;
};

// Where the vehicle is according to one source; identified by source and component.
struct PositionEstimate {
  std::string source;  // "fused", "gps" or a plugin's id
  std::uint8_t componentId = 0;
  double latitudeDeg = 0;
  double longitudeDeg = 0;
  std::vector<Altitude> altitudes;  // the same altitude in each frame the source reports
  std::optional<double> headingDeg;
  std::optional<double> courseDeg;
  std::optional<double> groundSpeedMps;
  std::optional<double> climbMps;
  std::optional<double> horizontalAccuracyM;
  std::optional<double> verticalAccuracyM;
  std::uint64_t timeUs = 0;  // when the daemon received it
  bool operator==(const PositionEstimate&) const = default;
};

// A named value with a unit; identified by key and component.
struct TelemetryItem {
  std::string key;  // namespace.name, the name ending in its unit's suffix
  std::string label;
  Unit unit = Unit::None;
  std::optional<double> value;
  std::optional<std::string> text;  // for values that are words
  std::string source;
  std::uint8_t componentId = 0;
  std::uint64_t timeUs = 0;
  bool operator==(const TelemetryItem&) const = default;
};

// A vehicle's live telemetry. No two positions share (source, componentId) and
// no two items share (key, componentId); entries keep the order in which each
// was first seen and are never removed.
struct VehicleTelemetry {
  std::string vehicleId;
  std::vector<PositionEstimate> positions;
  std::vector<TelemetryItem> items;
  bool operator==(const VehicleTelemetry&) const = default;

  // Folds a batch in, taking its entries over: an incoming entry replaces the
  // one with the same identity whole and in place (whatever its time), or is
  // appended. Of two entries of the batch with one identity the later wins.
  void absorb(std::vector<PositionEstimate> positions, std::vector<TelemetryItem> items);
  // Folds copies of another record's entries in by the same rule; keeps this
  // record's vehicle id.
  void merge(const VehicleTelemetry& other);
};

// Whether the key is namespace.name of [a-z0-9_] and its suffix agrees with the unit.
bool key_says_unit(std::string_view key, Unit unit);

// Whether a flight-state word says the vehicle is off the ground; absent for
// any other text.
std::optional<bool> off_the_ground(std::string_view text);

// Why a vehicle link has no round trip; the codes 0 to 5 in this order are
// the link-health tracker's reasons.
enum class RoundTripMissing : std::uint8_t {
  Waiting,       // asked, the first answer has not come yet
  NoReply,       // asked, no answer in the last 5 s
  ReadOnly,      // the link is read-only: nothing is sent on it
  Unsupervised,  // nobody supervises the vehicle: its heartbeat and ping are withheld
  Paused,        // its simulation is paused
  NotSent,       // nothing is sent to it where it is heard
};

constexpr auto json_describe(const RoundTripMissing*) {
  using W = json::Word<RoundTripMissing>;
  return json::enumeration<RoundTripMissing>(
      "RoundTripMissing",
      {W{RoundTripMissing::Waiting, "waiting"}, W{RoundTripMissing::NoReply, "no-reply"},
       W{RoundTripMissing::ReadOnly, "read-only"}, W{RoundTripMissing::Unsupervised, "unsupervised"},
       W{RoundTripMissing::Paused, "paused"}, W{RoundTripMissing::NotSent, "not-sent"}});
}

// How a vehicle link is doing: the round trip of the ground station's own
// ping, the share of the vehicle's frames lost, and how long ago it was heard.
struct LinkHealth {
  std::optional<double> roundTripMs;
  std::optional<double> lossPercent;
  std::optional<std::uint64_t> ageMs;
  std::optional<RoundTripMissing> roundTripMissing;
  bool operator==(const LinkHealth&) const = default;
};

constexpr auto json_describe(const LinkHealth*) {
  using json::member;
  return json::record<LinkHealth>("LinkHealth", member("roundTripMs", &LinkHealth::roundTripMs),
                                  member("lossPercent", &LinkHealth::lossPercent), member("ageMs", &LinkHealth::ageMs),
                                  member("roundTripMissing", &LinkHealth::roundTripMissing));
}

// One companion computer's clock estimate: its clock minus this computer's.
// `withinMs` bounds the error of an estimate from a TIMESYNC exchange; an
// estimate from status time stamps alone has no bound.
struct ComputerClock {
  std::uint8_t componentId = 0;
  double offsetMs = 0;
  std::optional<double> withinMs;
  bool operator==(const ComputerClock&) const = default;
};

constexpr auto json_describe(const ComputerClock*) {
  using json::member;
  return json::record<ComputerClock>("ComputerClock", member("componentId", &ComputerClock::componentId),
                                     member("offsetMs", &ComputerClock::offsetMs),
                                     member("withinMs", &ComputerClock::withinMs));
}

}  // namespace tesmir_core::domain::telemetry
