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

namespace tesmir_core::domain::setup {

// A row of a vehicle's setup board; a notice's button can open the setup at one.
enum class SetupRow : std::uint8_t { Firmware, Accelerometer, Compass, Radio, Airspeed, Motors, Escs, Restart };

constexpr auto json_describe(const SetupRow*) {
  using R = SetupRow;
  using W = json::Word<R>;
  return json::enumeration<R>("SetupRow", {W{R::Firmware, "firmware"}, W{R::Accelerometer, "accelerometer"},
                                           W{R::Compass, "compass"}, W{R::Radio, "radio"},
                                           W{R::Airspeed, "airspeed"}, W{R::Motors, "motors"}, W{R::Escs, "escs"},
                                           W{R::Restart, "restart"}});
}

}  // namespace tesmir_core::domain::setup
