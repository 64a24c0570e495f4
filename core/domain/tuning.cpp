#include "core/domain/tuning.hpp"

#include <fmt/format.h>

#include "core/domain/param_definitions.hpp"

namespace tesmir_core::domain::tuning {

namespace {

std::size_t index(Axis a) { return static_cast<std::size_t>(a); }

struct FeelRow {
  Feel feel;
  std::vector<std::string_view> names;
};

// The feel tables: candidate names in the order they are tried.
const std::vector<FeelRow>& feel_table(Controller c, bool px4) {
  static const std::vector<FeelRow> ardu_copter = {
      {Feel::Responsiveness, {"ATC_INPUT_TC"}},
      {Feel::MaxLean, {"ATC_ANGLE_MAX", "ANGLE_MAX"}},
      {Feel::MaxRollRate, {"ATC_RATE_R_MAX"}},
      {Feel::MaxPitchRate, {"ATC_RATE_P_MAX"}},
      {Feel::MaxYawRate, {"ATC_RATE_Y_MAX"}},
      {Feel::ClimbSpeed, {"PILOT_SPD_UP", "PILOT_SPEED_UP"}},
      {Feel::DescentSpeed, {"PILOT_SPD_DN", "PILOT_SPEED_DN"}},
  };
  static const std::vector<FeelRow> ardu_hover = {
      {Feel::Responsiveness, {"Q_A_INPUT_TC"}},
      {Feel::MaxLean, {"Q_A_ANGLE_MAX", "Q_ANGLE_MAX"}},
      {Feel::MaxRollRate, {"Q_A_RATE_R_MAX"}},
      {Feel::MaxPitchRate, {"Q_A_RATE_P_MAX"}},
      {Feel::MaxYawRate, {"Q_A_RATE_Y_MAX"}},
      {Feel::ClimbSpeed, {"Q_PILOT_SPD_UP", "Q_VELZ_MAX"}},
      {Feel::DescentSpeed, {"Q_PILOT_SPD_DN", "Q_VELZ_MAX_DN"}},
  };
  static const std::vector<FeelRow> ardu_plane = {
      {Feel::RollLimit, {"ROLL_LIMIT_DEG", "LIM_ROLL_CD"}},
      {Feel::PitchUpLimit, {"PTCH_LIM_MAX_DEG", "LIM_PITCH_MAX"}},
      {Feel::PitchDownLimit, {"PTCH_LIM_MIN_DEG", "LIM_PITCH_MIN"}},
      {Feel::RollResponse, {"RLL2SRV_TCONST"}},
      {Feel::PitchResponse, {"PTCH2SRV_TCONST"}},
  };
  static const std::vector<FeelRow> px4_copter = {
      {Feel::Responsiveness, {"MC_MAN_TILT_TAU"}},
      {Feel::MaxLean, {"MPC_MAN_TILT_MAX"}},
      {Feel::MaxRollRate, {"MC_ROLLRATE_MAX"}},
      {Feel::MaxPitchRate, {"MC_PITCHRATE_MAX"}},
      {Feel::MaxYawRate, {"MC_YAWRATE_MAX"}},
      {Feel::ClimbSpeed, {"MPC_Z_VEL_MAX_UP"}},
      {Feel::DescentSpeed, {"MPC_Z_VEL_MAX_DN"}},
  };
  static const std::vector<FeelRow> px4_plane = {
      {Feel::RollLimit, {"FW_R_LIM"}},
      {Feel::PitchUpLimit, {"FW_P_LIM_MAX"}},
      {Feel::PitchDownLimit, {"FW_P_LIM_MIN"}},
      {Feel::RollResponse, {"FW_R_TC"}},
      {Feel::PitchResponse, {"FW_P_TC"}},
  };
  if (px4) return c == Controller::Plane ? px4_plane : px4_copter;
  switch (c) {
    case Controller::Copter: return ardu_copter;
    case Controller::Hover: return ardu_hover;
    default: return ardu_plane;
  }
}

constexpr std::string_view kTermWords[] = {"P", "I", "D", "FF", "IMAX", "FLTT", "FLTD", "FLTE"};

}  // namespace

std::vector<std::string_view> Resolved::names() const {
  std::vector<std::string_view> out;
  for (const auto& f : feel) out.push_back(f.name);
  for (const auto& r : rates)
    for (const auto& t : r.terms) out.push_back(t.name);
  for (const auto& a : angles) out.push_back(a.name);
  return out;
}

std::expected<Controllers, Refusal> controllers(std::string_view autopilot, std::string_view vehicle_type) {
  Controllers out;
  if (autopilot == "Px4")
    out.px4 = true;
  else if (autopilot != "Ardupilotmega")
    return std::unexpected(Refusal::Autopilot);
  if (vehicle_type == "Helicopter") return std::unexpected(Refusal::Helicopter);
  const auto family = param_definitions::firmware_of(vehicle_type);
  if (family == param_definitions::Firmware::ArduCopter) {
    out.list = {Controller::Copter};
  } else if (family == param_definitions::Firmware::ArduPlane) {
    if (!out.px4 || vehicle_type.starts_with("Vtol"))
      out.list = {Controller::Hover, Controller::Plane};
    else
      out.list = {Controller::Plane};
  } else {
    return std::unexpected(Refusal::VehicleType);
  }
  return out;
}

std::optional<std::string> rate(Controller c, bool px4, Axis axis, Term term) {
  const std::string_view t = kTermWords[static_cast<std::size_t>(term)];
  if (!px4) {
    static constexpr std::string_view kAxis[] = {"RLL", "PIT", "YAW"};
    static constexpr std::string_view kPlane[] = {"RLL_RATE_", "PTCH_RATE_", "YAW_RATE_"};
    switch (c) {
      case Controller::Copter: return fmt::format("ATC_RAT_{}_{}", kAxis[index(axis)], t);
      case Controller::Hover: return fmt::format("Q_A_RAT_{}_{}", kAxis[index(axis)], t);
      default: return fmt::format("{}{}", kPlane[index(axis)], t);
    }
  }
  static constexpr std::string_view kShort[] = {"RR", "PR", "YR"};
  if (c == Controller::Plane) {
    if (term > Term::IMAX) return std::nullopt;
    return fmt::format("FW_{}_{}", kShort[index(axis)], t);
  }
  static constexpr std::string_view kLong[] = {"ROLL", "PITCH", "YAW"};
  if (term == Term::IMAX) return fmt::format("MC_{}_INT_LIM", kShort[index(axis)]);
  if (term > Term::IMAX) return std::nullopt;
  return fmt::format("MC_{}RATE_{}", kLong[index(axis)], t);
}

std::optional<std::string> angle(Controller c, bool px4, Axis axis) {
  if (c == Controller::Plane) return std::nullopt;
  if (px4) {
    static constexpr std::string_view kLong[] = {"ROLL", "PITCH", "YAW"};
    return fmt::format("MC_{}_P", kLong[index(axis)]);
  }
  static constexpr std::string_view kAxis[] = {"RLL", "PIT", "YAW"};
  if (c == Controller::Copter) return fmt::format("ATC_ANG_{}_P", kAxis[index(axis)]);
  return fmt::format("Q_A_ANG_{}_P", kAxis[index(axis)]);
}

std::vector<std::string_view> feel_names(Controller c, bool px4, Feel feel) {
  for (const auto& row : feel_table(c, px4))
    if (row.feel == feel) return row.names;
  return {};
}

std::optional<Resolved> resolve(Controller c, bool px4, const ParamReader& values) {
  auto has = [&](std::string_view name) { return values(name).has_value(); };
  Resolved out;
  out.px4 = px4;
  out.controller = c;
  for (const auto& row : feel_table(c, px4)) {
    for (auto name : row.names) {
      if (has(name)) {
        out.feel.push_back({std::string(name), row.feel});
        break;
      }
    }
  }
  for (Axis axis : kAxes) {
    Rate r;
    r.axis = axis;
    for (Term term : kTerms) {
      auto name = rate(c, px4, axis, term);
      if (name && has(*name)) r.terms.push_back({std::move(*name), term});
    }
    if (!r.terms.empty()) out.rates.push_back(std::move(r));
  }
  for (Axis axis : kAxes) {
    auto name = angle(c, px4, axis);
    if (name && has(*name)) out.angles.push_back({std::move(*name), axis});
  }
  if (out.feel.empty() && out.rates.empty() && out.angles.empty()) return std::nullopt;
  return out;
}

}  // namespace tesmir_core::domain::tuning
