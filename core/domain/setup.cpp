#include "core/domain/setup.hpp"

#include "core/domain/unicode_case.hpp"
#include "core/domain/white_space.hpp"

namespace tesmir_core::domain::setup {

SetupRow row_of(SetupKind kind) {
  switch (kind) {
    case SetupKind::Compass:
    case SetupKind::CompassHeading:
      return SetupRow::Compass;
    case SetupKind::Accelerometer:
    case SetupKind::Level:
      return SetupRow::Accelerometer;
    case SetupKind::Radio:
      return SetupRow::Radio;
    case SetupKind::Motors:
      return SetupRow::Motors;
    case SetupKind::Firmware:
      return SetupRow::Firmware;
    case SetupKind::AirspeedZero:
    case SetupKind::AirspeedCheck:
    case SetupKind::AirspeedRatio:
      return SetupRow::Airspeed;
    case SetupKind::Escs:
      return SetupRow::Escs;
  }
  return SetupRow::Restart;
}

bool is_px4(std::string_view autopilot) {
  if (autopilot.size() != 3) return false;
  auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; };
  return lower(autopilot[0]) == 'p' && lower(autopilot[1]) == 'x' && autopilot[2] == '4';
}

bool set_up(std::string_view autopilot) { return autopilot == "Ardupilotmega" || is_px4(autopilot); }

std::optional<std::pair<SetupRow, Fix>> fix_for(std::string_view autopilot, std::string_view text) {
  for (std::string_view prefix : {"PreArm: ", "Arm: ", "Preflight Fail: "}) {
    if (text.starts_with(prefix)) {
      text.remove_prefix(prefix.size());
      break;
    }
  }
  const std::string message = unicode_case::to_lower(white_space::trim(text));
  const std::string_view m = message;
  using R = std::pair<SetupRow, Fix>;

  if (is_px4(autopilot)) {
    if (m.starts_with("rc error:")) return R{SetupRow::Radio, Fix::Calibrate};
    if (m.ends_with("uncalibrated") || m.ends_with("inconsistent - check cal")) {
      if (m.starts_with("compass") || m.starts_with("mag")) return R{SetupRow::Compass, Fix::Calibrate};
      if (m.starts_with("accel") || m.starts_with("gyro")) return R{SetupRow::Accelerometer, Fix::Calibrate};
    }
    return std::nullopt;
  }

  if (m.starts_with("compass")) {
    if (m.ends_with("requires reboot")) return R{SetupRow::Compass, Fix::Restart};
    if (m.ends_with("not calibrated")) return R{SetupRow::Compass, Fix::Calibrate};
    if (m.find("offsets too high") != std::string_view::npos) return R{SetupRow::Compass, Fix::Calibrate};
  }
  if (m.starts_with("accels calibrated requires reboot")) return R{SetupRow::Accelerometer, Fix::Restart};
  if (m.starts_with("3d accel calibration needed")) return R{SetupRow::Accelerometer, Fix::Calibrate};
  if (m.starts_with("rc not calibrated")) return R{SetupRow::Radio, Fix::Calibrate};
  return std::nullopt;
}

std::string Setup::id() const {
  std::string out = vehicleId;
  out += '/';
  out += json::Codec<SetupRow>::word(row_of(kind));
  return out;
}

}  // namespace tesmir_core::domain::setup
