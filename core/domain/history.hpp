#pragma once
// A vehicle's logbook: notes that people write and events the system records
// by itself, with their durable JSON form (journal, checkpoints), the
// sentences that stand for events, and the parameters whose changes are never
// recorded.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "core/domain/checklist.hpp"
#include "core/domain/history_author.hpp"
#include "core/domain/setup.hpp"
#include "core/encoding/json.hpp"

namespace tesmir_core::domain::history {

namespace json = encoding::json;

// The category a person gives a note.
enum class NoteCategory : std::uint8_t { Maintenance, Repair, Damage, Configuration, Calibration, Firmware, Test, Other };

constexpr auto json_describe(const NoteCategory*) {
  using C = NoteCategory;
  using W = json::Word<C>;
  return json::enumeration<C>("NoteCategory",
                              {W{C::Maintenance, "maintenance"}, W{C::Repair, "repair"}, W{C::Damage, "damage"},
                               W{C::Configuration, "configuration"}, W{C::Calibration, "calibration"},
                               W{C::Firmware, "firmware"}, W{C::Test, "test"}, W{C::Other, "other"}});
}

// Who or what changed a parameter.
enum class ParamSource : std::uint8_t {
  Person,        // someone using the system; the entry's author says who
  Agent,         // an agent client; the entry's author says which
  OtherStation,  // another ground station was heard when the vehicle reported it
  Vehicle,       // the vehicle, unasked, or a ground station not heard here
  Download,      // found on a download of the parameters
};

constexpr auto json_describe(const ParamSource*) {
  using S = ParamSource;
  using W = json::Word<S>;
  return json::enumeration<S>("ParamSource", {W{S::Person, "person"}, W{S::Agent, "agent"},
                                              W{S::OtherStation, "other-station"}, W{S::Vehicle, "vehicle"},
                                              W{S::Download, "download"}});
}

// The mark on a deleted note, which stays in the history.
struct Deletion {
  Author by;
  std::uint64_t atUs = 0;
  bool operator==(const Deletion&) const = default;
};

constexpr auto json_describe(const Deletion*) {
  using json::member;
  return json::record<Deletion>("Deletion", member("by", &Deletion::by), member("atUs", &Deletion::atUs));
}

// One gain an AutoTune changed.
struct TunedGain {
  std::string name;  // the parameter holding the gain
  double from = 0;
  double to = 0;
  bool operator==(const TunedGain&) const = default;
};

constexpr auto json_describe(const TunedGain*) {
  using json::member;
  return json::record<TunedGain>("TunedGain", member("name", &TunedGain::name), member("from", &TunedGain::from),
                                 member("to", &TunedGain::to));
}

// An earlier version of a note, kept when the note is edited.
struct NoteVersion {
  std::string text;
  std::optional<NoteCategory> category;
  std::vector<std::string> tags;
  std::uint64_t happenedAtUs = 0;
  std::uint64_t replacedAtUs = 0;  // when an edit replaced this version
  bool operator==(const NoteVersion&) const = default;
};

constexpr auto json_describe(const NoteVersion*) {
  using json::member;
  using V = NoteVersion;
  return json::record<V>("NoteVersion", member("text", &V::text), member("category", &V::category),
                         member("tags", &V::tags, json::optional_default), member("happenedAtUs", &V::happenedAtUs),
                         member("replacedAtUs", &V::replacedAtUs));
}

// ---------------------------------------------------------------------------
// Events the system records by itself.

struct FirstSeen {
  std::string vehicleType;  // in the words a sentence uses for it
  bool operator==(const FirstSeen&) const = default;
};
constexpr auto json_describe(const FirstSeen*) {
  return json::record<FirstSeen>("FirstSeen", json::member("vehicleType", &FirstSeen::vehicleType));
}

struct Renamed {
  std::string from;
  std::string to;
  bool operator==(const Renamed&) const = default;
};
constexpr auto json_describe(const Renamed*) {
  return json::record<Renamed>("Renamed", json::member("from", &Renamed::from), json::member("to", &Renamed::to));
}

struct FirmwareChanged {
  std::optional<std::string> from;  // absent when no version was known before
  std::string to;
  std::optional<std::string> commit;  // the new firmware's commit, when known
  bool operator==(const FirmwareChanged&) const = default;
};
constexpr auto json_describe(const FirmwareChanged*) {
  using json::member;
  return json::record<FirmwareChanged>("FirmwareChanged", member("from", &FirmwareChanged::from),
                                       member("to", &FirmwareChanged::to), member("commit", &FirmwareChanged::commit));
}

struct TypeChanged {
  std::string from;
  std::string to;
  bool operator==(const TypeChanged&) const = default;
};
constexpr auto json_describe(const TypeChanged*) {
  return json::record<TypeChanged>("TypeChanged", json::member("from", &TypeChanged::from),
                                   json::member("to", &TypeChanged::to));
}

struct SnapshotSaved {
  std::string snapshotId;
  std::string name;
  bool operator==(const SnapshotSaved&) const = default;
};
constexpr auto json_describe(const SnapshotSaved*) {
  return json::record<SnapshotSaved>("SnapshotSaved", json::member("snapshotId", &SnapshotSaved::snapshotId),
                                     json::member("name", &SnapshotSaved::name));
}

struct FlightEnded {
  std::string flightId;
  std::string text;
  bool operator==(const FlightEnded&) const = default;
};
constexpr auto json_describe(const FlightEnded*) {
  return json::record<FlightEnded>("FlightEnded", json::member("flightId", &FlightEnded::flightId),
                                   json::member("text", &FlightEnded::text));
}

struct MissionChanged {
  std::string recordId;  // the recorded mission
  std::string text;
  bool operator==(const MissionChanged&) const = default;
};
constexpr auto json_describe(const MissionChanged*) {
  return json::record<MissionChanged>("MissionChanged", json::member("recordId", &MissionChanged::recordId),
                                      json::member("text", &MissionChanged::text));
}

// A parameter's value changed. Several changes of one parameter may be folded
// into one entry: `from` is then the value before the first, `to` the value
// after the last, and `changes` and `spanUs` say how many and over how long.
struct ParameterChanged {
  std::string name;
  std::optional<double> from;  // absent when the value before is unknown
  double to = 0;
  ParamSource source = ParamSource::Person;
  std::optional<std::string> reason;  // why, when someone said
  std::optional<std::uint32_t> changes;
  std::optional<std::uint64_t> spanUs;
  bool operator==(const ParameterChanged&) const = default;
};
constexpr auto json_describe(const ParameterChanged*) {
  using json::member;
  using P = ParameterChanged;
  return json::record<P>("ParameterChanged", member("name", &P::name), member("from", &P::from),
                         member("to", &P::to), member("source", &P::source), member("reason", &P::reason),
                         member("changes", &P::changes), member("spanUs", &P::spanUs));
}

// Nobody supervised the vehicle, so its ground-station heartbeat stopped and
// its own failsafe took over.
struct SupervisionLost {
  std::string failsafe;  // what that failsafe was set to do, in words
  bool operator==(const SupervisionLost&) const = default;
};
constexpr auto json_describe(const SupervisionLost*) {
  return json::record<SupervisionLost>("SupervisionLost", json::member("failsafe", &SupervisionLost::failsafe));
}

struct SupervisionResumed {
  bool operator==(const SupervisionResumed&) const = default;
};
constexpr auto json_describe(const SupervisionResumed*) {
  return json::record<SupervisionResumed>("SupervisionResumed");
}

struct Calibrated {
  setup::SetupKind kind = setup::SetupKind::Compass;
  bool succeeded = false;
  std::string text;  // each sensor's fitness and offsets, or why it failed
  bool operator==(const Calibrated&) const = default;
};
constexpr auto json_describe(const Calibrated*) {
  using json::member;
  return json::record<Calibrated>("Calibrated", member("kind", &Calibrated::kind),
                                  member("succeeded", &Calibrated::succeeded), member("text", &Calibrated::text));
}

struct Armed {
  std::optional<std::string> flightId;  // absent when no flight was begun
  std::string text;
  checklist::ChecklistRecord record;  // the checklist as it stood
  bool operator==(const Armed&) const = default;
};
constexpr auto json_describe(const Armed*) {
  using json::member;
  return json::record<Armed>("Armed", member("flightId", &Armed::flightId), member("text", &Armed::text),
                             member("record", &Armed::record));
}

struct PreflightRun {
  std::string text;
  checklist::RunRecord run;  // the run as it stood when it ended
  bool operator==(const PreflightRun&) const = default;
};
constexpr auto json_describe(const PreflightRun*) {
  return json::record<PreflightRun>("PreflightRun", json::member("text", &PreflightRun::text),
                                    json::member("run", &PreflightRun::run));
}

struct ParametersApplied {
  std::string setId;
  std::string name;
  std::string text;  // how many were written, refused and skipped
  bool operator==(const ParametersApplied&) const = default;
};
constexpr auto json_describe(const ParametersApplied*) {
  using json::member;
  return json::record<ParametersApplied>("ParametersApplied", member("setId", &ParametersApplied::setId),
                                         member("name", &ParametersApplied::name),
                                         member("text", &ParametersApplied::text));
}

struct AutoTuned {
  std::string text;
  bool kept = false;  // the firmware kept the new gains
  std::vector<TunedGain> gains;
  bool operator==(const AutoTuned&) const = default;
};
constexpr auto json_describe(const AutoTuned*) {
  using json::member;
  return json::record<AutoTuned>("AutoTuned", member("text", &AutoTuned::text), member("kept", &AutoTuned::kept),
                                 member("gains", &AutoTuned::gains, json::optional_default));
}

struct HistoryEvent : std::variant<FirstSeen, Renamed, FirmwareChanged, TypeChanged, SnapshotSaved, FlightEnded,
                                   MissionChanged, ParameterChanged, SupervisionLost, SupervisionResumed, Calibrated,
                                   Armed, PreflightRun, ParametersApplied, AutoTuned> {
  using Variant = std::variant<FirstSeen, Renamed, FirmwareChanged, TypeChanged, SnapshotSaved, FlightEnded,
                               MissionChanged, ParameterChanged, SupervisionLost, SupervisionResumed, Calibrated,
                               Armed, PreflightRun, ParametersApplied, AutoTuned>;
  using Variant::Variant;

  // The one-line sentence that stands for the event in the logbook; the
  // history search looks for its words here.
  std::string describe() const;
};

constexpr auto json_describe(const HistoryEvent*) {
  return json::tagged<HistoryEvent>(
      "HistoryEvent", "type",
      {"first-seen", "renamed", "firmware-changed", "type-changed", "snapshot-saved", "flight-ended",
       "mission-changed", "parameter-changed", "supervision-lost", "supervision-resumed", "calibrated", "armed",
       "preflight-run", "parameters-applied", "auto-tuned"});
}

// ---------------------------------------------------------------------------
// Entries.

struct Note {
  std::string text;
  std::optional<NoteCategory> category;
  std::vector<std::string> tags;
  std::vector<NoteVersion> earlier;  // oldest first
  bool operator==(const Note&) const = default;
};
constexpr auto json_describe(const Note*) {
  using json::member;
  return json::record<Note>("Note", member("text", &Note::text), member("category", &Note::category),
                            member("tags", &Note::tags, json::optional_default),
                            member("earlier", &Note::earlier, json::optional_default));
}

struct Event {
  HistoryEvent event;
  bool operator==(const Event&) const = default;
};
constexpr auto json_describe(const Event*) { return json::record<Event>("Event", json::member("event", &Event::event)); }

struct EntryKind : std::variant<Note, Event> {
  using Variant = std::variant<Note, Event>;
  using Variant::Variant;
};

constexpr auto json_describe(const EntryKind*) { return json::tagged<EntryKind>("EntryKind", "type", {"note", "event"}); }

struct HistoryEntry {
  std::string id;  // "hi" and 16 lower-case hex digits
  std::string vehicleId;
  EntryKind kind;
  std::uint64_t happenedAtUs = 0;  // for a note, the time its writer gives it
  std::uint64_t writtenAtUs = 0;   // never changes
  Author author;
  std::optional<std::uint64_t> editedAtUs;  // when a note was last edited
  std::optional<Deletion> deleted;
  bool local = false;  // stays on this computer, as its vehicle does
  std::uint64_t version = 0;
  bool operator==(const HistoryEntry&) const = default;
};

constexpr auto json_describe(const HistoryEntry*) {
  using json::member;
  using E = HistoryEntry;
  return json::record<E>("HistoryEntry", member("id", &E::id), member("vehicleId", &E::vehicleId),
                         member("kind", &E::kind), member("happenedAtUs", &E::happenedAtUs),
                         member("writtenAtUs", &E::writtenAtUs), member("author", &E::author),
                         member("editedAtUs", &E::editedAtUs), member("deleted", &E::deleted),
                         member("local", &E::local, json::optional_default), member("version", &E::version));
}

// ---------------------------------------------------------------------------
// Words.

// A stretch of time in words: "a few seconds", "a minute", "5 minutes",
// "an hour", "3 hours", "a day", "2 days".
std::string span(std::uint64_t us);

// Whether changes of this parameter are left out of the logbook: simulator
// and statistics parameters, device ids, calibration temperatures and offsets
// and counts the vehicle keeps by itself.
bool unrecorded(std::string_view name);

}  // namespace tesmir_core::domain::history
