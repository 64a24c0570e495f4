#include "core/domain/tuning_autotune.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <charconv>
#include <cmath>

#include "core/domain/unicode_case.hpp"
#include "core/domain/white_space.hpp"

namespace tesmir_core::domain::tuning_autotune {

namespace {

constexpr std::string_view kAxisNames[] = {"Roll", "Pitch", "Yaw"};

std::string_view axis_name(Axis a) { return kAxisNames[static_cast<std::size_t>(a)]; }

bool reads_as_number(std::string_view s) {
  if (s.starts_with('+')) s.remove_prefix(1);
  if (s.empty()) return false;
  double v = 0;
  auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
  return ec == std::errc() && end == s.data() + s.size();
}

std::optional<std::uint8_t> percent_of(std::string_view word) {
  while (word.ends_with('%')) word.remove_suffix(1);
  unsigned v = 0;
  auto [end, ec] = std::from_chars(word.data(), word.data() + word.size(), v);
  if (word.empty() || ec != std::errc() || end != word.data() + word.size() || v > 255) return std::nullopt;
  return static_cast<std::uint8_t>(v);
}

// The multicopter texts, after "AutoTune: ".
std::optional<RunEvent> copter_event(std::string_view t, std::string_view r) {
  if (r == "Started") return event::Started{};
  if (r == "Stopped") return event::Stopped{};
  if (r == "Success") return event::Success{};
  if (r == "Testing" || r == "Leveling" || r == "Updating Gains") return event::Busy{};
  if (r == "Aborting Test") return event::Note{"A twitch went too far: it tries again"};
  if (r == "pilot overrides active" || r == "Paused: Pilot Override Active") return event::PilotOverride{};
  if (r == "original gains restored") return event::GainsRestored{};
  if (r.starts_with("Saved gains for")) return event::Saved{};
  if (r.starts_with("Pilot Testing gains for")) return event::PilotTesting{};
  if (r.find("Failed") != std::string_view::npos) return event::Failed{std::string(r)};
  if (r.find("limit reached") != std::string_view::npos) return event::Note{std::string(r)};

  const auto space = r.find(' ');
  if (space == std::string_view::npos) return std::nullopt;
  const auto axis = axis_of(r.substr(0, space));
  if (!axis) return std::nullopt;
  const std::string_view s = r.substr(space + 1);
  if (s == "complete") return event::AxisDone{*axis};
  if (s.find(':') != std::string_view::npos) return std::nullopt;
  std::string_view stage = s;
  std::optional<std::uint8_t> percent;
  if (t.ends_with('%')) {
    const auto last = s.rfind(' ');
    if (last != std::string_view::npos) {
      percent = percent_of(s.substr(last + 1));
      stage = s.substr(0, last);
    }
  }
  return event::Stage{stage_words(stage), *axis, percent};
}

// The fixed-wing texts.
std::optional<RunEvent> plane_event(std::string_view t) {
  if (t == "Started autotune" || t.starts_with("Autotuning ")) return event::Started{};
  if (t == "Stopped autotune") return event::Stopped{};
  if (t.ends_with(": Finished")) {
    const auto axis = axis_of(t.substr(0, t.size() - std::string_view(": Finished").size()));
    if (!axis) return std::nullopt;
    return event::AxisDone{*axis};
  }
  const auto colon = t.find(": ");
  if (colon == std::string_view::npos || colon == 0) return std::nullopt;
  if (!reads_as_number(t.substr(colon + 2))) return std::nullopt;
  const char gain = t[colon - 1];
  if (gain != 'P' && gain != 'D') return std::nullopt;
  const auto axis = axis_of(t.substr(0, colon - 1));
  if (!axis) return std::nullopt;
  return event::Stage{gain == 'P' ? "found the highest P" : "found the highest D", *axis, std::nullopt};
}

}  // namespace

std::optional<Axis> axis_of(std::string_view word) {
  if (word == "Roll") return Axis::Roll;
  if (word == "Pitch") return Axis::Pitch;
  if (word == "Yaw" || word == "Yaw(E)" || word == "Yaw(D)") return Axis::Yaw;
  return std::nullopt;
}

std::string stage_words(std::string_view stage) {
  static constexpr std::pair<std::string_view, std::string_view> kWords[] = {
      {"Rate D Up", "raising rate D"},
      {"Rate P Up", "raising rate P"},
      {"Rate FF Up", "raising feed-forward"},
      {"Angle P Up", "raising angle P"},
      {"Rate D Down", "lowering rate D"},
      {"Angle P Down", "lowering angle P"},
      {"Tune Complete", "done"},
      {"Find Max Gains", "finding the highest gains"},
      {"Check Tune Frequency Response", "checking the tune"},
  };
  for (const auto& [text, words] : kWords)
    if (stage == text) return std::string(words);
  return unicode_case::to_lower(stage);
}

std::optional<Said> said(std::string_view text) {
  const std::string_view t = white_space::trim(text);
  constexpr std::string_view kPrefix = "AutoTune: ";
  if (t.starts_with(kPrefix)) {
    auto e = copter_event(t, t.substr(kPrefix.size()));
    if (!e) return std::nullopt;
    return Said{false, std::move(*e)};
  }
  auto e = plane_event(t);
  if (!e) return std::nullopt;
  return Said{true, std::move(*e)};
}

std::string axes_words(const std::vector<Axis>& axes) {
  if (axes.empty()) return "no axis";
  std::string head;
  for (std::size_t i = 0; i + 1 < axes.size(); ++i) {
    if (i > 0) head += ", ";
    head += axis_name(axes[i]);
  }
  if (head.empty()) return std::string(axis_name(axes.back()));
  return fmt::format("{} and {}", head, axis_name(axes.back()));
}

const Driver& driver(Controller c) {
  static const Driver kDrivers[] = {
      {Controller::Copter, "AUTOTUNE", 15, 17, "AUTOTUNE_AXES", "AUTOTUNE_AGGR",
       "It keeps the new gains when it lands and disarms in AutoTune. Switch out of AutoTune before that and it "
       "flies on the gains from before."},
      {Controller::Hover, "QAUTOTUNE", 22, std::nullopt, "Q_AUTOTUNE_AXES", "Q_AUTOTUNE_AGGR",
       "It keeps the new gains when it lands and disarms in QAUTOTUNE. Switch out of QAUTOTUNE before that and it "
       "flies on the gains from before."},
      {Controller::Plane, "AUTOTUNE", 8, 107, "AUTOTUNE_AXES", "AUTOTUNE_LEVEL",
       "It keeps an axis's new gains once that axis has finished. An axis that has not finished goes back to its "
       "gains from before when it leaves AUTOTUNE."},
  };
  return kDrivers[static_cast<std::size_t>(c)];
}

void Run::said(const RunEvent& e) {
  paused = std::holds_alternative<event::PilotOverride>(e);
  if (const auto* s = std::get_if<event::Stage>(&e)) {
    stage = s->words;
    has_percent = s->percent.has_value();
    percent = s->percent.value_or(0);
    axis = s->axis;
    if (phase == Phase::Finished) phase = Phase::Running;
  } else if (const auto* d = std::get_if<event::AxisDone>(&e)) {
    if (std::find(done.begin(), done.end(), d->axis) == done.end()) done.push_back(d->axis);
    stage.reset();
    has_percent = false;
  } else if (std::holds_alternative<event::Saved>(e)) {
    phase = Phase::Saved;
  } else if (std::holds_alternative<event::PilotTesting>(e)) {
    old_gains = false;
  } else if (std::holds_alternative<event::GainsRestored>(e)) {
    if (phase != Phase::Saved) phase = Phase::Finished;
  } else if (std::holds_alternative<event::Success>(e)) {
    phase = Phase::Finished;
  } else if (const auto* f = std::get_if<event::Failed>(&e)) {
    phase = Phase::Failed;
    note = f->text;
  } else if (const auto* n = std::get_if<event::Note>(&e)) {
    note = n->text;
  } else if (std::holds_alternative<event::Stopped>(e)) {
    if (phase == Phase::Saved || phase == Phase::Failed) {
      // kept as it is
    } else if (controller == Controller::Plane && !done.empty()) {
      phase = Phase::Saved;
    } else if (phase == Phase::Finished) {
      old_gains = true;
    } else {
      phase = Phase::Stopped;
    }
  }
}

std::string Run::line() const {
  const std::string axes = axes_words(done);
  switch (phase) {
    case Phase::Running:
      if (paused) return "Paused while you move the sticks";
      if (axis && stage) {
        if (has_percent) return fmt::format("{}: {}, {}%", axis_name(*axis), *stage, percent);
        return fmt::format("{}: {}", axis_name(*axis), *stage);
      }
      return "Started: it twitches, then levels, again and again";
    case Phase::Finished:
      if (old_gains)
        return fmt::format(
            "{} done, flying on the gains from before: switch back to {} to try the new ones, and land and disarm in "
            "it to keep them",
            axes, driver(controller).mode);
      switch (controller) {
        case Controller::Copter: return fmt::format("{} done: land and disarm in AutoTune to keep the new gains", axes);
        case Controller::Hover: return fmt::format("{} done: land and disarm in QAUTOTUNE to keep the new gains", axes);
        default: return fmt::format("{} done: they are kept", axes);
      }
    case Phase::Saved: return fmt::format("Done: it kept the new gains for {}", axes);
    case Phase::Stopped: return "Stopped before it was kept: it flies on the gains from before";
    case Phase::Failed: return fmt::format("AutoTune failed: {}", note ? *note : std::string("it gave no reason"));
  }
  return {};
}

Entry entry(const Driver& d, const ParamReader& values) {
  Entry out;
  auto near = [](std::optional<double> v, double target) { return v && std::fabs(*v - target) <= 0.5; };
  if (const auto ch = values("FLTMODE_CH"); ch && std::isfinite(*ch)) {
    const double n = std::round(*ch);
    if (n >= 1 && n <= 16 && std::fabs(*ch - n) <= 0.5) out.channel = static_cast<std::uint32_t>(n);
  }
  for (std::uint32_t n = 1; n <= 6; ++n)
    if (near(values(fmt::format("FLTMODE{}", n)), d.modeNumber)) out.positions.push_back(n);
  if (d.switchOption)
    for (std::uint32_t n = 1; n <= 16; ++n)
      if (near(values(fmt::format("RC{}_OPTION", n)), *d.switchOption)) out.switches.push_back(n);
  return out;
}

}  // namespace tesmir_core::domain::tuning_autotune
