#pragma once
// The procedures of guided setup and calibration.

#include <cstdint>

#include "core/encoding/json.hpp"

namespace tesmir_core::domain::setup {

namespace json = encoding::json;

// What procedure a setup record (or a calibration in the logbook) is. The
// words are stored in the journal: every spelling must stay readable.
enum class SetupKind : std::uint8_t {
  Compass,
  CompassHeading,
  Accelerometer,
  Level,
  Radio,
  Motors,
  Firmware,
  AirspeedZero,
  AirspeedCheck,
  AirspeedRatio,
  Escs,
};

constexpr auto json_describe(const SetupKind*) {
  using K = SetupKind;
  using W = json::Word<K>;
  return json::enumeration<K>(
      "SetupKind", {W{K::Compass, "compass"}, W{K::CompassHeading, "compass-heading"},
                    W{K::Accelerometer, "accelerometer"}, W{K::Level, "level"}, W{K::Radio, "radio"},
                    W{K::Motors, "motors"}, W{K::Firmware, "firmware"}, W{K::AirspeedZero, "airspeed-zero"},
                    W{K::AirspeedCheck, "airspeed-check"}, W{K::AirspeedRatio, "airspeed-ratio"}, W{K::Escs, "escs"}});
}

}  // namespace tesmir_core::domain::setup
