#pragma once

// Which ground-station system ids an ArduPilot vehicle listens to. A vehicle
// that follows another id ignores Tesmir's manual control and does not notice
// when Tesmir's heartbeat stops.

#include <cstdint>
#include <optional>
#include <string>
#include <variant>

#include "core/domain/param_reader.hpp"

namespace tesmir_core::domain::ground_station {

// The vehicle accepts exactly one id. `param` is "SYSID_MYGCS" (older
// firmware) or "MAV_GCS_SYSID".
struct OneId {
  std::string param;
  std::int64_t id = 0;
  bool operator==(const OneId&) const = default;
};

// The vehicle accepts every id from `low` to `high` inclusive, low below
// high. `param` is "MAV_GCS_SYSID"; the upper end is `param` + "_HI".
struct IdRange {
  std::string param;
  std::int64_t low = 0;
  std::int64_t high = 0;
  bool operator==(const IdRange&) const = default;
};

struct GroundStationIds : std::variant<OneId, IdRange> {
  using Variant = std::variant<OneId, IdRange>;
  using Variant::Variant;
  bool operator==(const GroundStationIds&) const = default;

  // The ids the vehicle accepts, from its parameters; absent when they are
  // missing or not whole numbers.
  static std::optional<GroundStationIds> read(const ParamReader& param);

  // The id, or "one from {} to {}" ids, Tesmir could use to be accepted;
  // absent when no MAVLink ground-station id (1 to 255) would be.
  std::optional<std::string> would_take() const;

  // The parameter a person must change on the vehicle.
  const std::string& param() const;
};

}  // namespace tesmir_core::domain::ground_station
