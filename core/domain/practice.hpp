#pragma once
// Practice: short training exercises flown on a simulated vehicle, as the
// built-in definitions describe them, and the records of attempts at them and
// of each operator's best attempt.
//
// The checks, steps and rules here are the practice module's own, distinct
// from the checklist's and the preflight board's.

#include <array>
#include <cstdint>
#include <expected>
#include <map>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "core/domain/link.hpp"
#include "core/encoding/json.hpp"

namespace tesmir_core::domain::practice {

namespace json = encoding::json;

// ---------------------------------------------------------------------------
// Exercise definitions (read only: the catalogue carries them as JSON text).

enum class Audience : std::uint8_t { FirstFlight, Basics };

constexpr auto json_describe(const Audience*) {
  using W = json::Word<Audience>;
  return json::enumeration<Audience>("Audience",
                                     {W{Audience::FirstFlight, "first-flight"}, W{Audience::Basics, "basics"}});
}

// A parameter and its value: set before an exercise, or put back after it.
struct StartParameter {
  std::string name;
  double value = 0;
  bool operator==(const StartParameter&) const = default;
};

constexpr auto json_describe(const StartParameter*) {
  return json::record<StartParameter>("StartParameter", json::member("name", &StartParameter::name),
                                      json::member("value", &StartParameter::value));
}

// A point relative to home.
struct Offset {
  double bearingDeg = 0;  // clockwise from north
  double distanceM = 0;
  bool operator==(const Offset&) const = default;
};

constexpr auto json_describe(const Offset*) {
  return json::record<Offset>("Offset", json::member("bearingDeg", &Offset::bearingDeg),
                              json::member("distanceM", &Offset::distanceM));
}

// How the vehicle is placed and set up before the first step.
struct ExerciseStart {
  double heightM = 0;  // above home
  bool onGround = false;
  std::optional<Offset> offset;  // absent: at home
  std::optional<double> batteryPct;
  std::vector<StartParameter> parameters;
  bool operator==(const ExerciseStart&) const = default;
};

constexpr auto json_describe(const ExerciseStart*) {
  using json::member;
  using S = ExerciseStart;
  return json::record<S>("ExerciseStart", member("heightM", &S::heightM, json::optional_default),
                         member("onGround", &S::onGround, json::optional_default), member("offset", &S::offset),
                         member("batteryPct", &S::batteryPct),
                         member("parameters", &S::parameters, json::optional_default));
}

// A place on the map: a circle (radius, no outline), an area (three or more
// outline points) or a line (two outline points).
struct ExerciseFeature {
  std::string id;
  std::string label;
  std::optional<Offset> offset;  // centre, or where the label goes; absent: at home
  double radiusM = 0;
  std::vector<Offset> outline;
  bool operator==(const ExerciseFeature&) const = default;
};

constexpr auto json_describe(const ExerciseFeature*) {
  using json::member;
  using F = ExerciseFeature;
  return json::record<F>("ExerciseFeature", member("id", &F::id), member("label", &F::label),
                         member("offset", &F::offset), member("radiusM", &F::radiusM, json::optional_default),
                         member("outline", &F::outline, json::optional_default));
}

// What a question asks to read.
enum class Reading : std::uint8_t { HeightAboveHome, Mode, BatteryPct };

constexpr auto json_describe(const Reading*) {
  using W = json::Word<Reading>;
  return json::enumeration<Reading>("Reading", {W{Reading::HeightAboveHome, "height-above-home"},
                                                W{Reading::Mode, "mode"}, W{Reading::BatteryPct, "battery-pct"}});
}

struct Question {
  std::string id;
  std::string text;
  Reading reads = Reading::Mode;
  std::optional<double> tolerance;  // how far a number may be off, in the unit
  std::optional<std::string> unit;
  bool operator==(const Question&) const = default;
};

constexpr auto json_describe(const Question*) {
  using json::member;
  using Q = Question;
  return json::record<Q>("Question", member("id", &Q::id), member("text", &Q::text), member("reads", &Q::reads),
                         member("tolerance", &Q::tolerance), member("unit", &Q::unit));
}

// The kinds of check; what each holds when is the practice service's.
namespace checks {

struct CommandSent {  // "goTo", "rtl", "land", "arm" or "setMode" (with `mode`)
  std::string command;
  std::optional<std::string> mode;
  bool operator==(const CommandSent&) const = default;
};
struct Mode {  // mode names compare without regard to case
  std::string mode;
  std::vector<std::string> or_;
  bool operator==(const Mode&) const = default;
};
struct Within {
  std::string feature;
  std::optional<double> forS;
  std::optional<std::string> mode;
  bool operator==(const Within&) const = default;
};
struct Outside {
  std::string feature;
  std::optional<double> forS;
  bool operator==(const Outside&) const = default;
};
struct GateCrossed {
  std::string feature;
  double minM = 0;
  double maxM = 0;
  bool operator==(const GateCrossed&) const = default;
};
struct MissionUploaded {
  std::uint32_t items = 0;
  bool operator==(const MissionUploaded&) const = default;
};
struct MissionOutside {
  std::string feature;
  double byM = 0;
  bool operator==(const MissionOutside&) const = default;
};
struct MissionHas {
  std::uint16_t command = 0;  // a MAVLink command number
  bool operator==(const MissionHas&) const = default;
};
struct MissionLacks {
  std::uint16_t command = 0;
  bool operator==(const MissionLacks&) const = default;
};
struct MissionFrame {
  std::uint8_t frame = 0;  // a MAVLink frame
  bool operator==(const MissionFrame&) const = default;
};
struct FenceUploaded {
  bool operator==(const FenceUploaded&) const = default;
};
struct RallyWithin {
  std::string feature;
  bool operator==(const RallyWithin&) const = default;
};
struct FenceBreached {
  bool operator==(const FenceBreached&) const = default;
};
struct FenceClear {
  bool operator==(const FenceClear&) const = default;
};
struct ClearanceBelow {
  double m = 0;
  bool operator==(const ClearanceBelow&) const = default;
};
struct MissionCovers {
  std::string feature;
  double fraction = 0;
  bool operator==(const MissionCovers&) const = default;
};
struct OutOfOrder {
  std::uint32_t count = 0;
  bool operator==(const OutOfOrder&) const = default;
};
struct ControllerClaimed {
  bool operator==(const ControllerClaimed&) const = default;
};
struct NoController {
  bool operator==(const NoController&) const = default;
};
struct HeightBetween {
  double minM = 0;
  double maxM = 0;
  bool operator==(const HeightBetween&) const = default;
};
struct Landed {
  bool operator==(const Landed&) const = default;
};
struct Airborne {
  bool operator==(const Airborne&) const = default;
};
struct Armed {
  bool operator==(const Armed&) const = default;
};
struct BatteryBelow {
  double pct = 0;
  bool operator==(const BatteryBelow&) const = default;
};
struct Answered {
  std::string question;
  bool operator==(const Answered&) const = default;
};
struct WrongAnswers {
  std::uint32_t count = 0;
  bool operator==(const WrongAnswers&) const = default;
};
struct Elapsed {
  double s = 0;
  bool sinceStart = false;  // from the attempt's start rather than the step's
  bool operator==(const Elapsed&) const = default;
};
struct ParameterAtLeast {
  std::string name;
  double value = 0;
  bool operator==(const ParameterAtLeast&) const = default;
};

using json::member;
constexpr auto json_describe(const CommandSent*) {
  return json::record<CommandSent>("CommandSent", member("command", &CommandSent::command),
                                   member("mode", &CommandSent::mode));
}
constexpr auto json_describe(const Mode*) {
  return json::record<Mode>("Mode", member("mode", &Mode::mode), member("or", &Mode::or_, json::optional_default));
}
constexpr auto json_describe(const Within*) {
  return json::record<Within>("Within", member("feature", &Within::feature), member("forS", &Within::forS),
                              member("mode", &Within::mode));
}
constexpr auto json_describe(const Outside*) {
  return json::record<Outside>("Outside", member("feature", &Outside::feature), member("forS", &Outside::forS));
}
constexpr auto json_describe(const GateCrossed*) {
  return json::record<GateCrossed>("GateCrossed", member("feature", &GateCrossed::feature),
                                   member("minM", &GateCrossed::minM), member("maxM", &GateCrossed::maxM));
}
constexpr auto json_describe(const MissionUploaded*) {
  return json::record<MissionUploaded>("MissionUploaded", member("items", &MissionUploaded::items));
}
constexpr auto json_describe(const MissionOutside*) {
  return json::record<MissionOutside>("MissionOutside", member("feature", &MissionOutside::feature),
                                      member("byM", &MissionOutside::byM));
}
constexpr auto json_describe(const MissionHas*) {
  return json::record<MissionHas>("MissionHas", member("command", &MissionHas::command));
}
constexpr auto json_describe(const MissionLacks*) {
  return json::record<MissionLacks>("MissionLacks", member("command", &MissionLacks::command));
}
constexpr auto json_describe(const MissionFrame*) {
  return json::record<MissionFrame>("MissionFrame", member("frame", &MissionFrame::frame));
}
constexpr auto json_describe(const FenceUploaded*) { return json::record<FenceUploaded>("FenceUploaded"); }
constexpr auto json_describe(const RallyWithin*) {
  return json::record<RallyWithin>("RallyWithin", member("feature", &RallyWithin::feature));
}
constexpr auto json_describe(const FenceBreached*) { return json::record<FenceBreached>("FenceBreached"); }
constexpr auto json_describe(const FenceClear*) { return json::record<FenceClear>("FenceClear"); }
constexpr auto json_describe(const ClearanceBelow*) {
  return json::record<ClearanceBelow>("ClearanceBelow", member("m", &ClearanceBelow::m));
}
constexpr auto json_describe(const MissionCovers*) {
  return json::record<MissionCovers>("MissionCovers", member("feature", &MissionCovers::feature),
                                     member("fraction", &MissionCovers::fraction));
}
constexpr auto json_describe(const OutOfOrder*) {
  return json::record<OutOfOrder>("OutOfOrder", member("count", &OutOfOrder::count));
}
constexpr auto json_describe(const ControllerClaimed*) { return json::record<ControllerClaimed>("ControllerClaimed"); }
constexpr auto json_describe(const NoController*) { return json::record<NoController>("NoController"); }
constexpr auto json_describe(const HeightBetween*) {
  return json::record<HeightBetween>("HeightBetween", member("minM", &HeightBetween::minM),
                                     member("maxM", &HeightBetween::maxM));
}
constexpr auto json_describe(const Landed*) { return json::record<Landed>("Landed"); }
constexpr auto json_describe(const Airborne*) { return json::record<Airborne>("Airborne"); }
constexpr auto json_describe(const Armed*) { return json::record<Armed>("Armed"); }
constexpr auto json_describe(const BatteryBelow*) {
  return json::record<BatteryBelow>("BatteryBelow", member("pct", &BatteryBelow::pct));
}
constexpr auto json_describe(const Answered*) {
  return json::record<Answered>("Answered", member("question", &Answered::question));
}
constexpr auto json_describe(const WrongAnswers*) {
  return json::record<WrongAnswers>("WrongAnswers", member("count", &WrongAnswers::count));
}
constexpr auto json_describe(const Elapsed*) {
  return json::record<Elapsed>("Elapsed", member("s", &Elapsed::s),
                               member("sinceStart", &Elapsed::sinceStart, json::optional_default));
}
constexpr auto json_describe(const ParameterAtLeast*) {
  return json::record<ParameterAtLeast>("ParameterAtLeast", member("name", &ParameterAtLeast::name),
                                        member("value", &ParameterAtLeast::value));
}

using Variant = std::variant<CommandSent, Mode, Within, Outside, GateCrossed, MissionUploaded, MissionOutside,
                             MissionHas, MissionLacks, MissionFrame, FenceUploaded, RallyWithin, FenceBreached,
                             FenceClear, ClearanceBelow, MissionCovers, OutOfOrder, ControllerClaimed, NoController,
                             HeightBetween, Landed, Airborne, Armed, BatteryBelow, Answered, WrongAnswers, Elapsed,
                             ParameterAtLeast>;

}  // namespace checks

// One condition of a step or a fail rule, tagged by "check".
struct Check : checks::Variant {
  using Variant = checks::Variant;
  using Variant::Variant;
};

constexpr auto json_describe(const Check*) {
  return json::tagged<Check>(
      "Check", "check",
      {"commandSent", "mode", "within", "outside", "gateCrossed", "missionUploaded", "missionOutside", "missionHas",
       "missionLacks", "missionFrame", "fenceUploaded", "rallyWithin", "fenceBreached", "fenceClear",
       "clearanceBelow", "missionCovers", "outOfOrder", "controllerClaimed", "noController", "heightBetween",
       "landed", "airborne", "armed", "batteryBelow", "answered", "wrongAnswers", "elapsed", "parameterAtLeast"});
}

// What to do; done when every check holds at once.
struct Step {
  std::string text;
  std::optional<std::string> hint;
  std::optional<double> hintAfterS;  // seconds into the step before the hint shows
  std::vector<Check> all;
  bool operator==(const Step&) const = default;
};

constexpr auto json_describe(const Step*) {
  using json::member;
  return json::record<Step>("Step", member("text", &Step::text), member("hint", &Step::hint),
                            member("hintAfterS", &Step::hintAfterS), member("all", &Step::all));
}

// The attempt fails when every check holds at once; `says` is its line.
struct Rule {
  std::vector<Check> all;
  std::string says;
  bool operator==(const Rule&) const = default;
};

constexpr auto json_describe(const Rule*) {
  return json::record<Rule>("Rule", json::member("all", &Rule::all), json::member("says", &Rule::says));
}

// What is measured to rank attempts, tagged by "measure".
namespace measures {

struct DistanceTo {  // metres from the feature's centre; lower is better
  std::string feature;
  bool operator==(const DistanceTo&) const = default;
};
struct BatteryRemaining {  // percent; higher is better
  bool operator==(const BatteryRemaining&) const = default;
};
struct Elapsed {  // seconds from the attempt's start; lower is better
  bool operator==(const Elapsed&) const = default;
};
struct LongestStay {  // the longest spell inside, seconds; higher is better
  std::string feature;
  bool operator==(const LongestStay&) const = default;
};
struct Coverage {  // percent of the area covered; higher is better
  std::string feature;
  bool operator==(const Coverage&) const = default;
};

constexpr auto json_describe(const DistanceTo*) {
  return json::record<DistanceTo>("DistanceTo", json::member("feature", &DistanceTo::feature));
}
constexpr auto json_describe(const BatteryRemaining*) { return json::record<BatteryRemaining>("BatteryRemaining"); }
constexpr auto json_describe(const Elapsed*) { return json::record<Elapsed>("Elapsed"); }
constexpr auto json_describe(const LongestStay*) {
  return json::record<LongestStay>("LongestStay", json::member("feature", &LongestStay::feature));
}
constexpr auto json_describe(const Coverage*) {
  return json::record<Coverage>("Coverage", json::member("feature", &Coverage::feature));
}

using Variant = std::variant<DistanceTo, BatteryRemaining, Elapsed, LongestStay, Coverage>;

}  // namespace measures

struct Measure : measures::Variant {
  using Variant = measures::Variant;
  using Variant::Variant;

  // Whether a higher value is the better one.
  bool higher_is_better() const;
};

constexpr auto json_describe(const Measure*) {
  return json::tagged<Measure>("Measure", "measure",
                               {"distanceTo", "batteryRemaining", "elapsed", "longestStay", "coverage"});
}

// One exercise, or a "Get started" guide.
struct Exercise {
  std::string id;  // lower-case words joined by dashes
  std::uint32_t version = 0;
  std::string title;
  Audience audience = Audience::FirstFlight;
  std::vector<link::SimVehicle> vehicles;  // the simulated vehicles it fits
  bool guide = false;  // started on the vehicle unchanged, never listed with the exercises
  std::string goal;
  ExerciseStart start;
  std::vector<ExerciseFeature> features;
  std::vector<Question> questions;
  std::vector<Step> steps;
  std::vector<Rule> fails;
  // Shown when the last step is done; "{elapsed}", "{battery}",
  // "{distance:<feature>}" and "{coverage:<feature>}" are filled in.
  std::string passed;
  std::optional<Measure> measure;
  bool needsController = false;  // flown by hand
  bool px4 = false;              // also runs on a PX4 simulation
  bool operator==(const Exercise&) const = default;
};

constexpr auto json_describe(const Exercise*) {
  using json::member;
  using E = Exercise;
  return json::record<E>(
      "Exercise", member("id", &E::id), member("version", &E::version), member("title", &E::title),
      member("audience", &E::audience), member("vehicles", &E::vehicles, json::optional_default),
      member("guide", &E::guide, json::optional_default), member("goal", &E::goal), member("start", &E::start),
      member("features", &E::features, json::optional_default),
      member("questions", &E::questions, json::optional_default), member("steps", &E::steps),
      member("fails", &E::fails, json::optional_default), member("passed", &E::passed),
      member("measure", &E::measure), member("needsController", &E::needsController, json::optional_default),
      member("px4", &E::px4, json::optional_default));
}

// The built-in exercise texts, in catalogue order.
std::span<const std::string_view> catalogue_texts();

// Every built-in exercise, read from its text; or the first text's error,
// naming its place in the catalogue.
std::expected<std::vector<Exercise>, std::string> read_catalogue();

// The exercise whose id is exactly `id`.
const Exercise* find_exercise(const std::vector<Exercise>& exercises, std::string_view id);

// ---------------------------------------------------------------------------
// Attempts.

enum class AttemptState : std::uint8_t {
  Starting,  // the vehicle is being started and set up; nothing is judged
  Running,
  Passed,
  Failed,
  GivenUp,
};

constexpr auto json_describe(const AttemptState*) {
  using S = AttemptState;
  using W = json::Word<S>;
  return json::enumeration<S>("AttemptState", {W{S::Starting, "starting"}, W{S::Running, "running"},
                                               W{S::Passed, "passed"}, W{S::Failed, "failed"},
                                               W{S::GivenUp, "given-up"}});
}

// An exercise's feature placed on the map for one attempt.
struct PlacedFeature {
  std::string id;
  std::string label;
  double latitudeDeg = 0;  // a circle's centre, or where the label goes
  double longitudeDeg = 0;
  double radiusM = 0;
  std::vector<std::array<double, 2>> outline;  // latitude, longitude in degrees
  bool operator==(const PlacedFeature&) const = default;
};

constexpr auto json_describe(const PlacedFeature*) {
  using json::member;
  using F = PlacedFeature;
  return json::record<F>("PlacedFeature", member("id", &F::id), member("label", &F::label),
                         member("latitudeDeg", &F::latitudeDeg), member("longitudeDeg", &F::longitudeDeg),
                         member("radiusM", &F::radiusM), member("outline", &F::outline, json::optional_default));
}

// One run of an exercise on one simulated vehicle, from its set-up to its end.
struct Attempt {
  std::string id;  // "pa" and 16 lower-case hex digits
  std::string exerciseId;
  std::uint32_t exerciseVersion = 0;
  bool guide = false;
  std::string vehicleId;
  std::string linkId;
  std::optional<std::string> operatorId;
  AttemptState state = AttemptState::Starting;
  std::uint32_t step = 0;  // from 0
  std::optional<std::string> line;  // why it ended
  std::optional<double> measure;
  double homeLatitudeDeg = 0;  // where the features were placed from
  double homeLongitudeDeg = 0;
  std::vector<PlacedFeature> features;
  std::set<std::string> answered;             // questions answered right
  std::map<std::string, std::uint32_t> wrong;  // wrong answers per question
  bool setUp = false;                          // the start set-up has been applied
  std::vector<StartParameter> restore;         // to set back when it is over
  std::uint64_t startedAtUs = 0;
  std::uint64_t stepStartedAtUs = 0;
  std::optional<std::uint64_t> endedAtUs;
  std::uint64_t version = 0;
  bool operator==(const Attempt&) const = default;
};

constexpr auto json_describe(const Attempt*) {
  using json::member;
  using A = Attempt;
  return json::record<A>(
      "Attempt", member("id", &A::id), member("exerciseId", &A::exerciseId),
      member("exerciseVersion", &A::exerciseVersion), member("guide", &A::guide, json::optional_default),
      member("vehicleId", &A::vehicleId), member("linkId", &A::linkId), member("operatorId", &A::operatorId),
      member("state", &A::state), member("step", &A::step), member("line", &A::line), member("measure", &A::measure),
      member("homeLatitudeDeg", &A::homeLatitudeDeg), member("homeLongitudeDeg", &A::homeLongitudeDeg),
      member("features", &A::features, json::optional_default),
      member("answered", &A::answered, json::optional_default), member("wrong", &A::wrong, json::optional_default),
      member("setUp", &A::setUp, json::optional_default), member("restore", &A::restore, json::optional_default),
      member("startedAtUs", &A::startedAtUs), member("stepStartedAtUs", &A::stepStartedAtUs),
      member("endedAtUs", &A::endedAtUs), member("version", &A::version));
}

// An operator's best attempt at an exercise.
struct Best {
  bool passed = false;
  std::string line;
  std::optional<double> measure;
  bool operator==(const Best&) const = default;
};

constexpr auto json_describe(const Best*) {
  using json::member;
  return json::record<Best>("Best", member("passed", &Best::passed), member("line", &Best::line),
                            member("measure", &Best::measure));
}

// The key of an attempt's best: the operator id (empty without one), a slash,
// the exercise id.
std::string best_key(const Attempt& attempt);

// Offers an attempt as its operator's best at the exercise: only a passed or
// failed attempt at an exercise of the catalogue, and it replaces the stored
// best only when better (passed beats failed, then a measure beats none, then
// the better measure strictly; a tie keeps the stored one).
void offer_best(std::map<std::string, Best>& bests, const Attempt& attempt, const std::vector<Exercise>& exercises);

}  // namespace tesmir_core::domain::practice
