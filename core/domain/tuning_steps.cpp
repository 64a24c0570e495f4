#include "core/domain/tuning_steps.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>

namespace tesmir_core::domain::tuning_steps {

namespace {

struct ChemistryRow {
  std::string_view name;
  double full;   // V per cell
  double empty;  // V per cell
};

constexpr ChemistryRow kChemistries[] = {
    {"LiPo", 4.2, 3.3},
    {"LiPo HV", 4.35, 3.3},
    {"Li-ion", 4.1, 2.8},
};

constexpr std::string_view kSource = "from ArduPilot's tuning setup";

// Numbers in sentences: the plain shortest decimal text.
std::string plain(double v) { return json::plain_float_text(v); }

// Rounded half away from zero to `decimals` places.
double round_places(double v, int decimals) {
  const double scale = std::pow(10.0, decimals);
  return std::round(v * scale) / scale;
}

double round_tens(double v) { return std::round(v / 10) * 10; }

// Linear in the logarithm of the prop size between two points.
double interpolate(double p, double x0, double y0, double x1, double y1) {
  return y0 + (y1 - y0) * (std::log(p) - std::log(x0)) / (std::log(x1) - std::log(x0));
}

bool changed(const ParamReader& values, const ParamReader& defaults, std::string_view name) {
  const auto v = values(name);
  const auto d = defaults(name);
  if (!v || !d) return false;
  return std::fabs(*v - *d) > std::max(std::fabs(*d), 0.001) * 0.000001;
}

bool any_changed(const ParamReader& values, const ParamReader& defaults, const std::vector<std::string>& names) {
  return std::any_of(names.begin(), names.end(), [&](const std::string& n) { return changed(values, defaults, n); });
}

}  // namespace

std::vector<Proposal> prepare(Controller c, const Answers& answers, const std::function<bool(std::string_view)>& has) {
  std::vector<Proposal> out;
  if (c == Controller::Plane) return out;
  const std::string_view att = c == Controller::Copter ? "ATC_" : "Q_A_";
  const std::string_view mot = c == Controller::Copter ? "MOT_" : "Q_M_";
  const double p = answers.propInches;
  const auto n = answers.cells;
  const ChemistryRow& chem = kChemistries[static_cast<std::size_t>(answers.chemistry)];

  const double label_size = round_places(p, 1);
  const std::string label = std::fabs(label_size - std::round(label_size)) >= 0.000000001
                                ? fmt::format("{:.1f} inch props", label_size)
                                : fmt::format("{:.0f} inch props", label_size);

  double g = 0;
  if (p <= 5)
    g = 80;
  else if (p >= 20)
    g = 20;
  else if (p <= 10)
    g = interpolate(p, 5, 80, 10, 40);
  else
    g = interpolate(p, 10, 40, 20, 20);
  g = std::round(g);

  double e = 0;
  if (p <= 5)
    e = 0.55;
  else if (p >= 20)
    e = 0.75;
  else if (p <= 10)
    e = interpolate(p, 5, 0.55, 10, 0.65);
  else
    e = interpolate(p, 10, 0.65, 20, 0.75);
  e = round_places(e, 2);

  double a = 0;
  double y = 0;
  if (p <= 10) {
    a = 1100;
    y = 200;
  } else if (p >= 30) {
    a = 200;
    y = 90;
  } else if (p <= 20) {
    a = interpolate(p, 10, 1100, 20, 500);
    y = interpolate(p, 10, 200, 20, 100);
  } else {
    a = interpolate(p, 20, 500, 30, 200);
    y = interpolate(p, 20, 100, 30, 90);
  }
  a = round_tens(a);
  y = round_tens(y);

  const double f = std::max(g * 0.5, 10.0);

  auto add = [&](std::string name, std::string why, double value) {
    if (has(name)) out.push_back({std::move(name), std::move(why), value});
  };
  add(fmt::format("{}BAT_VOLT_MAX", mot), fmt::format("{} cells × {} V: a full {}", n, plain(chem.full), chem.name),
      round_places(n * chem.full, 2));
  add(fmt::format("{}BAT_VOLT_MIN", mot), fmt::format("{} cells × {} V: an empty {}", n, plain(chem.empty), chem.name),
      round_places(n * chem.empty, 2));
  add(fmt::format("{}THST_EXPO", mot), fmt::format("About this for {}, {}. A thrust stand measures it better", label, kSource),
      e);
  add("INS_GYRO_FILTER", fmt::format("{:.0f} Hz for {}, {}", g, label, kSource), g);
  add("INS_ACCEL_FILTER", fmt::format("{:.0f} Hz, {}", 10.0, kSource), 10);

  const struct {
    std::string_view letter;
    double value;
    std::string_view motion;
  } accels[] = {{"R", a, "start a roll"}, {"P", a, "start a pitch"}, {"Y", y, "start a turn"}};
  for (const auto& acc : accels) {
    const std::string why = fmt::format("{:.0f} deg/s² for {}: how fast it may {}, {}", acc.value, label, acc.motion,
                                        kSource);
    const std::string name = fmt::format("{}ACC_{}_MAX", att, acc.letter);
    if (has(name)) {
      out.push_back({name, why, acc.value});
      continue;
    }
    // Older firmware names the limit in centidegrees per second squared.
    add(fmt::format("{}ACCEL_{}_MAX", att, acc.letter), why, acc.value * 100);
  }
  for (std::string_view filter : {"RLL_FLTD", "RLL_FLTT", "PIT_FLTD", "PIT_FLTT", "YAW_FLTT"})
    add(fmt::format("{}RAT_{}", att, filter), fmt::format("Half the gyro filter, {} Hz", plain(f)), f);
  add(fmt::format("{}RAT_YAW_FLTE", att), fmt::format("{:.0f} Hz, {}", 2.0, kSource), 2);
  return out;
}

std::vector<Reading> steps(const tuning::Resolved& controller, const ParamReader& values,
                           const ParamReader& defaults) {
  std::vector<Reading> out;
  if (controller.px4) return out;

  Reading tune;
  tune.step = StepKind::Tune;
  for (const auto& r : controller.rates)
    for (const auto& t : r.terms)
      if (t.item <= tuning::Term::FF) tune.names.push_back(t.name);
  tune.done = any_changed(values, defaults, tune.names);
  tune.why = tune.done ? "The gains are not their defaults" : "The gains are their defaults: AutoTune, or tune them by hand";

  Reading feel;
  feel.step = StepKind::Feel;
  for (const auto& f : controller.feel) feel.names.push_back(f.name);
  feel.done = any_changed(values, defaults, feel.names);
  feel.why = feel.done ? "Changed from the defaults" : "At the defaults: set it to how you like to fly";

  if (controller.controller == Controller::Plane) {
    Reading airspeed;
    airspeed.step = StepKind::Prepare;
    for (std::string_view name : {"AIRSPEED_MIN", "AIRSPEED_MAX", "ARSPD_FBW_MIN", "ARSPD_FBW_MAX", "SCALING_SPEED"})
      if (values(name)) airspeed.names.emplace_back(name);
    airspeed.done = any_changed(values, defaults, airspeed.names);
    airspeed.why = airspeed.done ? "Its airspeed limits are set"
                                 : "Its airspeed limits are the defaults: set its stall and top speeds, and check its "
                                   "control surfaces move the right way";
    out.push_back(std::move(airspeed));
    out.push_back(std::move(tune));
    out.push_back(std::move(feel));
    return out;
  }

  const std::string_view mot = controller.controller == Controller::Copter ? "MOT_" : "Q_M_";
  auto battery_ok = [&](const std::string& name) {
    if (defaults(name)) return changed(values, defaults, name);
    const auto v = values(name);
    return v && *v > 0;
  };
  Reading prep;
  prep.step = StepKind::Prepare;
  for (auto& p : prepare(controller.controller, Answers{}, [&](std::string_view n) { return values(n).has_value(); }))
    prep.names.push_back(std::move(p.name));
  prep.done = battery_ok(fmt::format("{}BAT_VOLT_MAX", mot)) && battery_ok(fmt::format("{}BAT_VOLT_MIN", mot));
  prep.why = prep.done ? "Its battery voltages for thrust are set" : "Its battery voltages for thrust are not set yet";

  Reading first;
  first.step = StepKind::FirstFlight;
  const std::string hover = fmt::format("{}THST_HOVER", mot);
  first.names = {hover};
  first.done = changed(values, defaults, hover);
  const auto hover_value = values(hover);
  first.why = first.done && hover_value
                  ? fmt::format("It has learned to hover at {:.0f}% throttle", *hover_value * 100)
                  : "Hover in AltHold for a minute: it learns its hover throttle";

  Reading filters;
  filters.step = StepKind::Filters;
  filters.names = {"INS_HNTCH_ENABLE"};
  const auto notch = values("INS_HNTCH_ENABLE");
  filters.done = notch && *notch >= 1;
  filters.why = filters.done ? "The harmonic notch is on" : "The harmonic notch is off: it filters out the motors' noise";

  out.push_back(std::move(prep));
  out.push_back(std::move(first));
  out.push_back(std::move(filters));
  out.push_back(std::move(tune));
  out.push_back(std::move(feel));
  return out;
}

}  // namespace tesmir_core::domain::tuning_steps
