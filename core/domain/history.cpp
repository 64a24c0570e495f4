#include "core/domain/history.hpp"

#include <fmt/format.h>


namespace tesmir_core::domain::history {

namespace {

// A parameter value as the vehicle holds it: single precision, in its
// shortest decimal text without exponent or trailing ".0".
std::string param_text(double v) {
  // Shortest digits of the single-precision value, padded with zeros rather
  // than written with an exponent: 1e20 gives 100000000000000000000.
  return json::plain_float_text(json::widen_f32(static_cast<float>(v)));
}

std::string parameter_summary(const ParameterChanged& p) {
  const std::string to = param_text(p.to);
  std::string out;
  if (!p.changes || *p.changes == 1) {
    out = p.from ? fmt::format("{} {} \u2192 {}", p.name, param_text(*p.from), to)
                 : fmt::format("{} set to {}", p.name, to);
  } else {
    const std::string over = span(p.spanUs.value_or(0));
    if (!p.from) {
      out = fmt::format("{} set to {} in {} changes over {}", p.name, to, *p.changes, over);
    } else if (const std::string from = param_text(*p.from); from == to) {
      out = fmt::format("{} changed {} times over {} and is back at {}", p.name, *p.changes, over, to);
    } else {
      out = fmt::format("{} {} \u2192 {} in {} changes over {}", p.name, from, to, *p.changes, over);
    }
  }
  if (p.reason) out += fmt::format(": {}", *p.reason);
  return out;
}

struct Describe {
  std::string operator()(const FirstSeen& e) const { return fmt::format("First seen, as a {}", e.vehicleType); }
  std::string operator()(const Renamed& e) const {
    return fmt::format("Renamed from \u201c{}\u201d to \u201c{}\u201d", e.from, e.to);
  }
  std::string operator()(const FirmwareChanged& e) const {
    return e.from ? fmt::format("Firmware {} \u2192 {}", *e.from, e.to) : fmt::format("Firmware {}", e.to);
  }
  std::string operator()(const TypeChanged& e) const {
    return fmt::format("Type changed from {} to {}", e.from, e.to);
  }
  std::string operator()(const SnapshotSaved& e) const { return fmt::format("Snapshot \u201c{}\u201d saved", e.name); }
  std::string operator()(const FlightEnded& e) const { return e.text; }
  std::string operator()(const MissionChanged& e) const { return e.text; }
  std::string operator()(const ParameterChanged& e) const { return parameter_summary(e); }
  std::string operator()(const SupervisionLost& e) const {
    return fmt::format("Nobody was supervising it, so Tesmir stopped its ground station heartbeat: {}", e.failsafe);
  }
  std::string operator()(const SupervisionResumed&) const {
    return "Supervised again: Tesmir's ground station heartbeat resumed";
  }
  std::string operator()(const Calibrated& e) const { return e.text; }
  std::string operator()(const Armed& e) const { return e.text; }
  std::string operator()(const PreflightRun& e) const { return e.text; }
  std::string operator()(const ParametersApplied& e) const { return e.text; }
  std::string operator()(const AutoTuned& e) const { return e.text; }
};

}  // namespace

std::string HistoryEvent::describe() const { return std::visit(Describe{}, static_cast<const Variant&>(*this)); }

std::string span(std::uint64_t us) {
  constexpr std::uint64_t kMinute = 60'000'000;
  constexpr std::uint64_t kHour = 3'600'000'000;
  constexpr std::uint64_t kDay = 86'400'000'000;
  auto singular = [](std::string_view unit) { return fmt::format("a {}", unit); };
  auto plural = [](std::uint64_t n, std::string_view unit) { return fmt::format("{} {}s", n, unit); };
  if (us < kMinute) return "a few seconds";
  if (us < kHour) {
    const std::uint64_t m = us / kMinute;
    return m == 1 ? singular("minute") : plural(m, "minute");
  }
  if (us < kDay) return us < 2 * kHour ? "an hour" : plural(us / kHour, "hour");
  const std::uint64_t k = us / kDay;
  return k == 1 ? singular("day") : plural(k, "day");
}

bool unrecorded(std::string_view name) {
  if (name.starts_with("SIM_") || name.starts_with("STAT_")) return true;
  for (std::string_view part : {"GND_PRESS", "GND_ABS_PRESS", "GND_TEMP", "DEVID", "DEV_ID", "CAN_NODEID"})
    if (name.find(part) != std::string_view::npos) return true;
  for (std::string_view exact :
       {"VTX_FREQ", "MIS_TOTAL", "ALT_OFFSET", "FENCE_TOTAL", "RALLY_TOTAL", "FORMAT_VERSION", "BARO_FIELD_ELV"})
    if (name == exact) return true;
  if (name.starts_with("INS_GYR") && (name.find("OFFS") != std::string_view::npos || name.ends_with("_CALTEMP")))
    return true;
  if (name.starts_with("ARSPD") && name.ends_with("_OFFSET")) return true;
  return name.starts_with("INS") && name.ends_with("_ID");
}

}  // namespace tesmir_core::domain::history
