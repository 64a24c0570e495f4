#pragma once
// ArduPilot's AutoTune reports its progress only as status texts: they are
// read into run events, a run's state is kept from them and described to the
// operator in one line. Also how the pilot can enter AutoTune on a vehicle.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "core/domain/param_reader.hpp"
#include "core/domain/tuning.hpp"

namespace tesmir_core::domain::tuning_autotune {

using tuning::Axis;
using tuning::Controller;

namespace event {
struct Started {
  bool operator==(const Started&) const = default;
};
struct Stage {
  std::string words;  // the stage in operator words
  Axis axis = Axis::Roll;
  std::optional<std::uint8_t> percent;
  bool operator==(const Stage&) const = default;
};
struct Busy {  // testing, leveling or updating gains
  bool operator==(const Busy&) const = default;
};
struct PilotOverride {
  bool operator==(const PilotOverride&) const = default;
};
struct AxisDone {
  Axis axis = Axis::Roll;
  bool operator==(const AxisDone&) const = default;
};
struct Success {
  bool operator==(const Success&) const = default;
};
struct Saved {
  bool operator==(const Saved&) const = default;
};
struct PilotTesting {
  bool operator==(const PilotTesting&) const = default;
};
struct GainsRestored {
  bool operator==(const GainsRestored&) const = default;
};
struct Failed {
  std::string text;  // the text that reported it
  bool operator==(const Failed&) const = default;
};
struct Stopped {
  bool operator==(const Stopped&) const = default;
};
struct Note {
  std::string text;
  bool operator==(const Note&) const = default;
};
}  // namespace event

using RunEvent = std::variant<event::Started, event::Stage, event::Busy, event::PilotOverride, event::AxisDone,
                              event::Success, event::Saved, event::PilotTesting, event::GainsRestored, event::Failed,
                              event::Stopped, event::Note>;

// What one status text means.
struct Said {
  bool plane = false;  // a fixed-wing AutoTune text (those without "AutoTune: ")
  RunEvent event;
  bool operator==(const Said&) const = default;
};

// The run event of one status text, or nothing when it is not AutoTune's.
std::optional<Said> said(std::string_view text);

// The axis of an AutoTune axis word: "Roll", "Pitch", "Yaw", "Yaw(E)", "Yaw(D)".
std::optional<Axis> axis_of(std::string_view word);

// An AutoTune stage text in operator words ("Rate D Up": "raising rate D").
std::string stage_words(std::string_view stage);

// Axis names for a sentence: "no axis", "Roll", "Roll, Pitch and Yaw".
std::string axes_words(const std::vector<Axis>& axes);

// The AutoTune facts of a controller.
struct Driver {
  Controller controller = Controller::Copter;
  std::string_view mode;                    // the flight mode's name
  std::uint32_t modeNumber = 0;             // its number in FLTMODE1 to FLTMODE6
  std::optional<std::uint32_t> switchOption;  // the RC option of an AutoTune switch
  std::string_view axesParam;
  std::string_view strengthParam;
  std::string_view keeps;  // how it keeps the gains
};

const Driver& driver(Controller c);

enum class Phase : std::uint8_t { Running, Finished, Saved, Stopped, Failed };

// One AutoTune run of one vehicle and controller.
struct Run {
  std::vector<Axis> done;  // finished axes, in order, without repeats
  std::optional<std::string> stage;  // in operator words
  std::optional<std::string> note;   // the last note or failure text
  bool has_percent = false;
  std::uint8_t percent = 0;
  bool paused = false;     // the last event was a pilot override
  bool old_gains = false;  // finished, but it left AutoTune and flies on the gains from before
  Controller controller = Controller::Copter;
  std::optional<Axis> axis;  // of the current stage
  Phase phase = Phase::Running;
  bool operator==(const Run&) const = default;

  void said(const RunEvent& e);
  // The operator's line about the run.
  std::string line() const;
};

// How to enter AutoTune on a vehicle.
struct Entry {
  std::vector<std::uint32_t> positions;  // flight-mode switch positions 1 to 6 selecting it
  std::vector<std::uint32_t> switches;   // RC channels 1 to 16 set as its switch
  std::optional<std::uint32_t> channel;  // the flight-mode channel
  bool operator==(const Entry&) const = default;
};

Entry entry(const Driver& d, const ParamReader& values);

}  // namespace tesmir_core::domain::tuning_autotune
