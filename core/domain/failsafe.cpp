#include "core/domain/failsafe.hpp"

#include <cmath>
#include <variant>

#include <fmt/format.h>

#include "core/domain/ground_station.hpp"

namespace tesmir_core::domain::failsafe {
namespace {

using modes::Family;

constexpr std::string_view kLeadIn = "If you lose connection and nobody is at the ground station, ";
constexpr std::string_view kReturnToLaunch = "return to launch";

// What a family's lost-ground-station failsafe does, as read from the
// vehicle: the action when it is on, and where its timeout lives.
struct Setting {
  std::optional<std::string_view> action;  // absent: the failsafe is off
  std::string_view timeout_param;
  double timeout_default;
  std::string_view off_param;  // what to set to turn it on
};

std::optional<std::string_view> copter_action(std::optional<std::int64_t> v) {
  switch (v.value_or(0)) {
    case 1:
    case 2: return kReturnToLaunch;
    case 3: return "return along its path, or to launch";
    case 4: return "return along its path, or land";
    case 5: return "land";
    case 6: return "start its landing sequence, or return to launch";
    case 7: return "brake, or land";
    default: return std::nullopt;
  }
}

std::string_view plane_action(std::optional<std::int64_t> v) {
  switch (v.value_or(0)) {
    case 2: return "glide";
    case 3: return "deploy its parachute";
    case 4: return "start its landing sequence";
    default: return kReturnToLaunch;
  }
}

std::optional<std::string_view> rover_action(std::optional<double> raw) {
  if (!raw) return kReturnToLaunch;  // ArduPilot's default action
  switch (rounded_whole(*raw).value_or(0)) {
    case 1: return kReturnToLaunch;
    case 2: return "hold";
    case 3: return "return along its path, or to launch";
    case 4: return "return along its path, or hold";
    case 5: return "stop";
    default: return std::nullopt;
  }
}

std::optional<std::string_view> sub_action(std::optional<std::int64_t> v) {
  switch (v.value_or(0)) {
    case 2: return "disarm";
    case 3: return "hold its depth";
    case 4: return "surface";
    default: return std::nullopt;
  }
}

std::optional<std::string_view> px4_action(std::optional<std::int64_t> v) {
  switch (v.value_or(0)) {
    case 1: return "hold";
    case 2: return kReturnToLaunch;
    case 3: return "land";
    case 5: return "terminate its flight";
    case 6: return "lock down";
    default: return std::nullopt;
  }
}

bool at_least(std::optional<double> v, double limit) { return v && *v >= limit; }

Setting read_setting(Family family, const ParamReader& param) {
  switch (family.value()) {
    case Family::Copter:
      return {copter_action(rounded_whole(param("FS_GCS_ENABLE"))), "FS_GCS_TIMEOUT", 5, "FS_GCS_ENABLE"};
    case Family::Plane: {
      std::optional<std::string_view> action;
      if (at_least(param("FS_GCS_ENABL"), 1)) action = plane_action(rounded_whole(param("FS_LONG_ACTN")));
      return {action, "FS_LONG_TIMEOUT", 5, "FS_GCS_ENABL"};
    }
    case Family::Rover: {
      auto action = rover_action(param("FS_ACTION"));
      if (!at_least(param("FS_GCS_ENABLE"), 1)) action.reset();
      return {action, "FS_TIMEOUT", 1.5, "FS_GCS_ENABLE and FS_ACTION"};
    }
    case Family::Sub:
      return {sub_action(rounded_whole(param("FS_GCS_ENABLE"))), "FS_GCS_TIMEOUT", 5, "FS_GCS_ENABLE"};
    case Family::Blimp: {
      const auto enable = param("FS_GCS_ENABLE");
      return {enable && *enable > 0 ? std::optional<std::string_view>("disarm") : std::nullopt, "FS_GCS_TIMEOUT", 5,
              "FS_GCS_ENABLE"};
    }
    case Family::Px4:
      return {px4_action(rounded_whole(param("NAV_DLL_ACT"))), "COM_DL_LOSS_T", 10, "NAV_DLL_ACT"};
  }
  return {std::nullopt, {}, 0, {}};
}

// The vehicle's timeout plus the grace, in whole seconds, never negative.
// A timeout that is not a finite number cannot be meant, so the firmware
// default stands in for it.
std::string delay_text(std::optional<double> timeout, double timeout_default, std::uint32_t grace_s) {
  const double vehicle = timeout && std::isfinite(*timeout) ? *timeout : timeout_default;
  double total = vehicle + static_cast<double>(grace_s);
  if (!(total > 0)) total = 0;
  return fmt::format("{:.0f} s", std::round(total));
}

bool accepts(const ground_station::GroundStationIds& ids, std::int64_t id) {
  if (const auto* one = std::get_if<ground_station::OneId>(&ids)) return one->id == id;
  const auto& range = std::get<ground_station::IdRange>(ids);
  return range.low <= id && id <= range.high;
}

}  // namespace

Explanation describe(std::optional<Family> family, std::string_view vehicle_name, std::uint32_t grace_s,
                     std::uint8_t own_system_id, const ParamReader& param) {
  if (!family)
    return {fmt::format("{}Tesmir can't tell what {} will do, because it can't read its failsafe settings.", kLeadIn,
                        vehicle_name),
            fmt::format("Tesmir cannot read {}'s lost ground station failsafe", vehicle_name)};

  const Setting setting = read_setting(*family, param);
  if (!setting.action)
    return {fmt::format("{}{} will keep doing what it's doing, because its failsafe for losing the ground station is off.",
                        kLeadIn, vehicle_name),
            fmt::format("{} has no failsafe for losing its ground station. Set {} to choose what it does", vehicle_name,
                        setting.off_param)};

  Explanation out{fmt::format("{}{} will {} about {} later.", kLeadIn, vehicle_name, *setting.action,
                              delay_text(param(setting.timeout_param), setting.timeout_default, grace_s)),
                  std::nullopt};
  // PX4 has no setting for which ground station it follows.
  if (family->value() == Family::Px4) return out;

  const auto ids = ground_station::GroundStationIds::read(param);
  if (!ids || accepts(*ids, own_system_id)) return out;
  const std::string fix = std::holds_alternative<ground_station::OneId>(*ids)
                              ? fmt::format("{} to {}", ids->param(), own_system_id)
                              : fmt::format("{} and {}_HI so {} is from one to the other", ids->param(), ids->param(),
                                            own_system_id);
  out.warning = fmt::format("{} follows a different ground station, so it won't notice if Tesmir stops. Set {}",
                            vehicle_name, fix);
  return out;
}

}  // namespace tesmir_core::domain::failsafe
