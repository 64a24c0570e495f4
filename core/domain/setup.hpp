#pragma once
// Guided setup: the procedures a vehicle is set up with (calibrations, radio,
// motors, airspeed, firmware, ESCs), the record of one procedure as the journal
// and the checkpoint keep it, and the rule that points an autopilot's pre-arm
// or preflight complaint at the setup row that answers it.
//
// Every word below is stored in the journal: each spelling must stay readable.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "core/domain/history_author.hpp"
#include "core/encoding/json.hpp"

namespace tesmir_core::domain::setup {

namespace json = encoding::json;

// ---------------------------------------------------------------------------
// Vocabulary.

// What procedure a setup record (or a calibration in the logbook) is.
enum class SetupKind : std::uint8_t {
  Compass,
  CompassHeading,  // every compass at once from a known true heading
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

// A row of the setup board. No procedure runs on `Restart`: it stands for
// restarting the vehicle, which some messages and checks point at.
enum class SetupRow : std::uint8_t { Firmware, Accelerometer, Compass, Radio, Airspeed, Motors, Escs, Restart };

constexpr auto json_describe(const SetupRow*) {
  using R = SetupRow;
  using W = json::Word<R>;
  return json::enumeration<R>("SetupRow", {W{R::Firmware, "firmware"}, W{R::Accelerometer, "accelerometer"},
                                           W{R::Compass, "compass"}, W{R::Radio, "radio"},
                                           W{R::Airspeed, "airspeed"}, W{R::Motors, "motors"}, W{R::Escs, "escs"},
                                           W{R::Restart, "restart"}});
}

// The row a kind of procedure belongs to.
SetupRow row_of(SetupKind kind);

// Where a procedure is: `Starting` and `Running` run, the rest are final.
enum class SetupStep : std::uint8_t { Starting, Running, Succeeded, Failed, Cancelled };

constexpr auto json_describe(const SetupStep*) {
  using S = SetupStep;
  using W = json::Word<S>;
  return json::enumeration<S>("SetupStep", {W{S::Starting, "starting"}, W{S::Running, "running"},
                                            W{S::Succeeded, "succeeded"}, W{S::Failed, "failed"},
                                            W{S::Cancelled, "cancelled"}});
}

// Whether a vehicle's autopilot word ("Ardupilotmega", "Px4") names PX4: "px4"
// in any case of its letters, and nothing else.
bool is_px4(std::string_view autopilot);
// Whether the guided setup serves a vehicle with this autopilot.
bool set_up(std::string_view autopilot);

// What fixes an autopilot message that `fix_for` recognised.
enum class Fix : std::uint8_t {
  Calibrate,  // run the row's procedure again
  Restart,    // the calibration is done; the vehicle uses it once restarted
};

// The setup row and the kind of fix that answer one of the vehicle's
// messages, or nothing when the text is not one the guided setup fixes. The
// autopilot word picks PX4's rules or ArduPilot's (for every other word).
std::optional<std::pair<SetupRow, Fix>> fix_for(std::string_view autopilot, std::string_view text);

// ---------------------------------------------------------------------------
// Sensor calibrations.

enum class SensorState : std::uint8_t { Waiting, Running, Succeeded, Failed };

constexpr auto json_describe(const SensorState*) {
  using S = SensorState;
  using W = json::Word<S>;
  return json::enumeration<S>("SensorState", {W{S::Waiting, "waiting"}, W{S::Running, "running"},
                                              W{S::Succeeded, "succeeded"}, W{S::Failed, "failed"}});
}

// Why a compass's calibration failed, from the status of the vehicle's report.
enum class CompassFailure : std::uint8_t {
  Failed,          // no good fit (and any failing status not listed here)
  BadOrientation,  // mounted another way than its orientation setting says
  BadRadius,       // the field measured is far from the Earth's
  Offsets,
  Scaling,
  Residuals,
};

constexpr auto json_describe(const CompassFailure*) {
  using F = CompassFailure;
  using W = json::Word<F>;
  return json::enumeration<F>("CompassFailure",
                              {W{F::Failed, "failed"}, W{F::BadOrientation, "bad-orientation"},
                               W{F::BadRadius, "bad-radius"}, W{F::Offsets, "offsets"}, W{F::Scaling, "scaling"},
                               W{F::Residuals, "residuals"}});
}

// The grade of a compass's fit: good up to 8, acceptable up to 16 (ArduPilot's
// default limit), poor above, or when the fitness is not a number.
enum class Fitness : std::uint8_t { Good, Acceptable, Poor };

constexpr auto json_describe(const Fitness*) {
  using F = Fitness;
  using W = json::Word<F>;
  return json::enumeration<F>("Fitness", {W{F::Good, "good"}, W{F::Acceptable, "acceptable"}, W{F::Poor, "poor"}});
}

// What the person should do now.
enum class Instruction : std::uint8_t {
  TurnAround,
  Restart,
  TurnSlower,
  CheckOrientation,
  MoveAway,
  TryAgain,
  GivePosition,
  PlaceAsShown,
  HoldStill,
  SetLevel,
  CentreSticks,
  MoveToEnds,
  MoveStick,
  CheckRadio,
  Replug,
  KeepPlugged,
  CoverPitot,
  BlowIntoPitot,
  CheckPitot,
  FlyCircles,
  HoldOnASide,
  TurnOnThisSide,
  ReplugBattery,
  PlugInBattery,
  KeepPowered,
};

constexpr auto json_describe(const Instruction*) {
  using I = Instruction;
  using W = json::Word<I>;
  return json::enumeration<I>(
      "Instruction",
      {W{I::TurnAround, "turn-around"},       W{I::Restart, "restart"},
       W{I::TurnSlower, "turn-slower"},       W{I::CheckOrientation, "check-orientation"},
       W{I::MoveAway, "move-away"},           W{I::TryAgain, "try-again"},
       W{I::GivePosition, "give-position"},   W{I::PlaceAsShown, "place-as-shown"},
       W{I::HoldStill, "hold-still"},         W{I::SetLevel, "set-level"},
       W{I::CentreSticks, "centre-sticks"},   W{I::MoveToEnds, "move-to-ends"},
       W{I::MoveStick, "move-stick"},         W{I::CheckRadio, "check-radio"},
       W{I::Replug, "replug"},                W{I::KeepPlugged, "keep-plugged"},
       W{I::CoverPitot, "cover-pitot"},       W{I::BlowIntoPitot, "blow-into-pitot"},
       W{I::CheckPitot, "check-pitot"},       W{I::FlyCircles, "fly-circles"},
       W{I::HoldOnASide, "hold-on-a-side"},   W{I::TurnOnThisSide, "turn-on-this-side"},
       W{I::ReplugBattery, "replug-battery"}, W{I::PlugInBattery, "plug-in-battery"},
       W{I::KeepPowered, "keep-powered"}});
}

// A position the accelerometer calibration asks the vehicle to be held in, in
// the order it asks for them; positions sort in this order.
enum class VehiclePosition : std::uint8_t { Level, Left, Right, NoseDown, NoseUp, Back };

constexpr auto json_describe(const VehiclePosition*) {
  using P = VehiclePosition;
  using W = json::Word<P>;
  return json::enumeration<P>("VehiclePosition", {W{P::Level, "level"}, W{P::Left, "left"}, W{P::Right, "right"},
                                                  W{P::NoseDown, "nose-down"}, W{P::NoseUp, "nose-up"},
                                                  W{P::Back, "back"}});
}

// Where a known heading came from.
enum class HeadingFrom : std::uint8_t {
  Typed,   // typed in as degrees
  Marker,  // the bearing from the vehicle to a marker
  Map,     // the bearing to a point on the map the nose points at
};

constexpr auto json_describe(const HeadingFrom*) {
  using H = HeadingFrom;
  using W = json::Word<H>;
  return json::enumeration<H>("HeadingFrom", {W{H::Typed, "typed"}, W{H::Marker, "marker"}, W{H::Map, "map"}});
}

// One compass of a calibration, by the vehicle's index for it.
struct SensorProgress {
  std::uint8_t index = 0;
  SensorState state = SensorState::Waiting;
  std::uint8_t progress = 0;  // percent
  // The 80 sections of the sphere seen so far: section i is bit i % 8 of byte
  // i / 8, bit 0 the least significant.
  std::vector<std::uint8_t> sections;
  std::optional<std::array<float, 3>> direction;  // turn next: forward, right, down (body frame)
  std::uint8_t attempt = 0;
  std::optional<float> fitness;  // milligauss the fit leaves; lower is better
  std::optional<Fitness> quality;
  std::optional<std::array<float, 3>> offsets;  // milligauss, once succeeded
  std::optional<CompassFailure> failure;
  bool autosaved = false;  // the vehicle saved the result itself
  bool operator==(const SensorProgress&) const = default;
};

constexpr auto json_describe(const SensorProgress*) {
  using json::member;
  using S = SensorProgress;
  return json::record<S>("SensorProgress", member("index", &S::index), member("state", &S::state),
                         member("progress", &S::progress), member("sections", &S::sections, json::optional_default),
                         member("direction", &S::direction), member("attempt", &S::attempt, json::defaulted),
                         member("fitness", &S::fitness), member("quality", &S::quality),
                         member("offsets", &S::offsets), member("failure", &S::failure),
                         member("autosaved", &S::autosaved, json::optional_default));
}

// A calibration from a known heading, as it was asked for. The position is
// given on the map, both parts or neither (the vehicle's own GPS position).
struct KnownHeading {
  double degrees = 0;  // true heading, clockwise from north, 0 to under 360
  HeadingFrom from = HeadingFrom::Typed;
  std::optional<std::string> marker;
  std::optional<double> latitudeDeg;
  std::optional<double> longitudeDeg;
  bool operator==(const KnownHeading&) const = default;
};

constexpr auto json_describe(const KnownHeading*) {
  using json::member;
  using K = KnownHeading;
  return json::record<K>("KnownHeading", member("degrees", &K::degrees), member("from", &K::from),
                         member("marker", &K::marker), member("latitudeDeg", &K::latitudeDeg),
                         member("longitudeDeg", &K::longitudeDeg));
}

// ---------------------------------------------------------------------------
// Firmware install.

// Where an install is, in the order it passes them. Until `Erasing` it can be
// cancelled and the board keeps its firmware.
enum class FirmwareStage : std::uint8_t {
  Restarting,
  Waiting,
  Downloading,
  Erasing,
  Writing,
  Verifying,
  Starting,
  Reconnecting,
};

constexpr auto json_describe(const FirmwareStage*) {
  using S = FirmwareStage;
  using W = json::Word<S>;
  return json::enumeration<S>("FirmwareStage", {W{S::Restarting, "restarting"}, W{S::Waiting, "waiting"},
                                                W{S::Downloading, "downloading"}, W{S::Erasing, "erasing"},
                                                W{S::Writing, "writing"}, W{S::Verifying, "verifying"},
                                                W{S::Starting, "starting"}, W{S::Reconnecting, "reconnecting"}});
}

// A release from ArduPilot's firmware server.
struct ReleaseSource {
  std::string vehicleType;  // "copter", "heli", "plane", "rover", "sub", "blimp", "tracker"
  std::string release;      // "stable", "beta", "dev", or an earlier stable version
  std::optional<std::string> platform;  // a variant of the board, by the server's name
  bool operator==(const ReleaseSource&) const = default;
};

constexpr auto json_describe(const ReleaseSource*) {
  using json::member;
  using R = ReleaseSource;
  return json::record<R>("ReleaseSource", member("vehicleType", &R::vehicleType), member("release", &R::release),
                         member("platform", &R::platform));
}

// A firmware file a person gave.
struct FileSource {
  std::string name;
  bool operator==(const FileSource&) const = default;
};

constexpr auto json_describe(const FileSource*) {
  return json::record<FileSource>("FileSource", json::member("name", &FileSource::name));
}

// What an install writes.
struct FirmwareSource : std::variant<ReleaseSource, FileSource> {
  using Variant = std::variant<ReleaseSource, FileSource>;
  using Variant::Variant;
};

constexpr auto json_describe(const FirmwareSource*) {
  return json::tagged<FirmwareSource>("FirmwareSource", "type", {"release", "file"});
}

// A board as its bootloader describes it.
struct FirmwareBoard {
  std::uint32_t boardId = 0;  // what firmware files are built for (140: Cube Orange)
  std::uint32_t boardRev = 0;
  std::uint32_t bootloader = 0;  // the bootloader's protocol revision
  std::uint32_t flashSize = 0;   // bytes of flash for the firmware
  bool operator==(const FirmwareBoard&) const = default;
};

constexpr auto json_describe(const FirmwareBoard*) {
  using json::member;
  using B = FirmwareBoard;
  return json::record<B>("FirmwareBoard", member("boardId", &B::boardId), member("boardRev", &B::boardRev),
                         member("bootloader", &B::bootloader), member("flashSize", &B::flashSize));
}

// Why an install did not finish; the setup's detail says it in words.
enum class FirmwareFailure : std::uint8_t {
  BoardMismatch,
  TooLarge,
  Crc,
  NoBootloader,
  Dfu,
  Unsupported,
  Bootloader,
  NoRelease,
  Download,
  BadFile,
  Port,
  NotReconnected,
};

constexpr auto json_describe(const FirmwareFailure*) {
  using F = FirmwareFailure;
  using W = json::Word<F>;
  return json::enumeration<F>(
      "FirmwareFailure",
      {W{F::BoardMismatch, "board-mismatch"}, W{F::TooLarge, "too-large"}, W{F::Crc, "crc"},
       W{F::NoBootloader, "no-bootloader"}, W{F::Dfu, "dfu"}, W{F::Unsupported, "unsupported"},
       W{F::Bootloader, "bootloader"}, W{F::NoRelease, "no-release"}, W{F::Download, "download"},
       W{F::BadFile, "bad-file"}, W{F::Port, "port"}, W{F::NotReconnected, "not-reconnected"}});
}

// A firmware install's state.
struct FirmwareInstall {
  FirmwareStage stage = FirmwareStage::Restarting;
  std::uint64_t done = 0;   // bytes downloaded or written in this stage
  std::uint64_t total = 0;  // bytes this stage has to download or write
  FirmwareSource source;
  std::optional<std::string> before;      // the firmware version before
  std::optional<std::string> beforeType;  // the vehicle type before
  std::optional<FirmwareBoard> board;
  std::optional<std::uint32_t> fileBoardId;  // the board the file or release is built for
  std::optional<std::string> platform;       // the firmware server's name for the board
  std::optional<std::string> version;
  std::optional<std::string> url;
  std::optional<std::string> parameters;  // where the parameters were saved before erasing
  std::optional<FirmwareFailure> failure;
  std::optional<std::string> after;
  std::optional<std::string> afterType;
  bool operator==(const FirmwareInstall&) const = default;
};

constexpr auto json_describe(const FirmwareInstall*) {
  using json::member;
  using F = FirmwareInstall;
  return json::record<F>(
      "FirmwareInstall", member("stage", &F::stage), member("done", &F::done, json::defaulted),
      member("total", &F::total, json::defaulted), member("source", &F::source), member("before", &F::before),
      member("beforeType", &F::beforeType), member("board", &F::board), member("fileBoardId", &F::fileBoardId),
      member("platform", &F::platform), member("version", &F::version), member("url", &F::url),
      member("parameters", &F::parameters), member("failure", &F::failure), member("after", &F::after),
      member("afterType", &F::afterType));
}

// ---------------------------------------------------------------------------
// Radio calibration.

// Where a radio calibration is, in the order it passes them.
enum class RadioStep : std::uint8_t { Centre, Ends, Sticks, Review, Writing };

constexpr auto json_describe(const RadioStep*) {
  using S = RadioStep;
  using W = json::Word<S>;
  return json::enumeration<S>("RadioStep", {W{S::Centre, "centre"}, W{S::Ends, "ends"}, W{S::Sticks, "sticks"},
                                            W{S::Review, "review"}, W{S::Writing, "writing"}});
}

// The sticks, in the order they are asked for (roll right, pitch forward,
// throttle up, yaw right).
enum class Stick : std::uint8_t { Roll, Pitch, Throttle, Yaw };

constexpr auto json_describe(const Stick*) {
  using S = Stick;
  using W = json::Word<S>;
  return json::enumeration<S>(
      "Stick", {W{S::Roll, "roll"}, W{S::Pitch, "pitch"}, W{S::Throttle, "throttle"}, W{S::Yaw, "yaw"}});
}

// One receiver channel as the calibration sees it; PWM in microseconds.
struct RadioChannel {
  std::uint8_t channel = 0;  // 1 to 18
  std::uint16_t value = 0;   // the latest reading
  std::uint16_t min = 0;     // since the sticks were centred
  std::uint16_t max = 0;
  std::uint16_t centre = 0;  // when the sticks were centred
  bool operator==(const RadioChannel&) const = default;
};

constexpr auto json_describe(const RadioChannel*) {
  using json::member;
  using C = RadioChannel;
  return json::record<C>("RadioChannel", member("channel", &C::channel), member("value", &C::value),
                         member("min", &C::min), member("max", &C::max), member("centre", &C::centre));
}

// A stick found on a channel; `lowers`: moved as asked, it lowered the PWM.
struct StickFound {
  Stick stick = Stick::Roll;
  std::uint8_t channel = 0;
  bool lowers = false;
  bool operator==(const StickFound&) const = default;
};

constexpr auto json_describe(const StickFound*) {
  using json::member;
  using S = StickFound;
  return json::record<S>("StickFound", member("stick", &S::stick), member("channel", &S::channel),
                         member("lowers", &S::lowers));
}

// A change offered beyond the ranges: a stick's channel mapping or a
// channel's reversal.
struct RadioFix {
  std::string name;  // the parameter, as the firmware spells it
  Stick stick = Stick::Roll;
  double from = 0;
  double to = 0;
  bool operator==(const RadioFix&) const = default;
};

constexpr auto json_describe(const RadioFix*) {
  using json::member;
  using F = RadioFix;
  return json::record<F>("RadioFix", member("name", &F::name), member("stick", &F::stick),
                         member("from", &F::from), member("to", &F::to));
}

enum class WriteState : std::uint8_t {
  Writing,  // sent; the vehicle's answer not yet in
  Written,  // the vehicle took the value
  Refused,  // the vehicle kept another value, or did not answer
};

constexpr auto json_describe(const WriteState*) {
  using S = WriteState;
  using W = json::Word<S>;
  return json::enumeration<S>("WriteState",
                              {W{S::Writing, "writing"}, W{S::Written, "written"}, W{S::Refused, "refused"}});
}

// One parameter a setup procedure wrote; writing every `from` back undoes it.
struct RadioWrite {
  std::string name;
  double from = 0;
  double to = 0;
  WriteState state = WriteState::Writing;
  bool operator==(const RadioWrite&) const = default;
};

constexpr auto json_describe(const RadioWrite*) {
  using json::member;
  using R = RadioWrite;
  return json::record<R>("RadioWrite", member("name", &R::name), member("from", &R::from), member("to", &R::to),
                         member("state", &R::state));
}

// A radio calibration's state.
struct Radio {
  RadioStep step = RadioStep::Centre;
  std::vector<RadioChannel> channels;  // one per channel seen, ascending
  std::optional<Stick> asked;          // the stick to move now
  std::vector<StickFound> sticks;
  std::vector<RadioFix> fixes;
  std::vector<RadioWrite> writes;
  bool operator==(const Radio&) const = default;
};

constexpr auto json_describe(const Radio*) {
  using json::member;
  using R = Radio;
  return json::record<R>("Radio", member("step", &R::step), member("channels", &R::channels, json::optional_default),
                         member("asked", &R::asked), member("sticks", &R::sticks, json::optional_default),
                         member("fixes", &R::fixes, json::optional_default),
                         member("writes", &R::writes, json::optional_default));
}

// ---------------------------------------------------------------------------
// Motor test, airspeed procedures, PX4 sides.

// The motor a motor test spins, and how hard.
struct MotorTest {
  std::uint8_t order = 1;  // place in the test's order, from 1
  std::string label;       // "A", "B"..., or a rover output's name
  float throttle = 0;      // percent of its range, 1 to 100
  bool operator==(const MotorTest&) const = default;
};

constexpr auto json_describe(const MotorTest*) {
  using json::member;
  using M = MotorTest;
  return json::record<M>("MotorTest", member("order", &M::order), member("label", &M::label),
                         member("throttle", &M::throttle));
}

// The airspeed row's procedures: the zero uses `readingMps`, the pitot check
// the first five members, the ratio calibration the rest. Metres per second.
struct AirspeedRun {
  std::optional<double> startMps;
  std::optional<double> readingMps;
  std::optional<double> peakMps;
  std::optional<double> riseMps;         // the check passes once the reading rose this far
  std::optional<std::uint64_t> untilUs;  // the check fails when not risen by then
  std::optional<std::string> ratioParam;
  std::optional<std::string> autocalParam;
  std::optional<double> ratioBefore;
  std::optional<double> ratio;
  std::optional<double> spreadPct;  // movement over the last minute; settled under 2
  std::uint32_t gatheredS = 0;      // of the 60 seconds the ratio is judged over
  bool settled = false;
  bool autocalOn = false;  // turned on by this system and not yet off again
  std::vector<RadioWrite> writes;
  bool operator==(const AirspeedRun&) const = default;
};

constexpr auto json_describe(const AirspeedRun*) {
  using json::member;
  using A = AirspeedRun;
  return json::record<A>("AirspeedRun", member("startMps", &A::startMps), member("readingMps", &A::readingMps),
                         member("peakMps", &A::peakMps), member("riseMps", &A::riseMps),
                         member("untilUs", &A::untilUs), member("ratioParam", &A::ratioParam),
                         member("autocalParam", &A::autocalParam), member("ratioBefore", &A::ratioBefore),
                         member("ratio", &A::ratio), member("spreadPct", &A::spreadPct),
                         member("gatheredS", &A::gatheredS, json::defaulted),
                         member("settled", &A::settled, json::optional_default),
                         member("autocalOn", &A::autocalOn, json::optional_default),
                         member("writes", &A::writes, json::optional_default));
}

// A PX4 accelerometer calibration's sides: every side it wants, and those done.
struct Sides {
  std::vector<VehiclePosition> needed;
  std::vector<VehiclePosition> done;
  bool operator==(const Sides&) const = default;
};

constexpr auto json_describe(const Sides*) {
  using json::member;
  return json::record<Sides>("Sides", member("needed", &Sides::needed),
                             member("done", &Sides::done, json::optional_default));
}

// ---------------------------------------------------------------------------
// The setup record.

// One guided setup procedure of one vehicle: the one running on its row, or
// else the row's last one.
struct Setup {
  std::string vehicleId;
  SetupKind kind = SetupKind::Compass;
  SetupStep step = SetupStep::Starting;
  std::uint8_t progress = 0;            // percent; the least of the sensors'
  std::vector<SensorProgress> sensors;  // ascending index
  std::optional<Instruction> instruction;
  std::optional<std::string> detail;  // why it did not start or why it failed
  bool restartNeeded = false;         // succeeded; used once the vehicle restarts
  std::optional<KnownHeading> heading;
  std::optional<VehiclePosition> position;  // asked for now (PX4: the side found down)
  bool placed = false;                      // the person confirmed `position`
  std::optional<Sides> sides;
  std::optional<Radio> radio;
  std::optional<MotorTest> motor;
  std::optional<FirmwareInstall> firmware;
  std::optional<AirspeedRun> airspeed;
  std::optional<history::Author> startedBy;  // absent when found already running
  std::optional<std::string> receiptId;
  std::uint64_t startedAtUs = 0;
  std::uint64_t updatedAtUs = 0;
  std::optional<std::uint64_t> finishedAtUs;
  std::uint64_t version = 0;

  // The vehicle id, a slash and the row of the kind: one record per row, so a
  // later procedure of the row replaces the earlier one.
  std::string id() const;

  bool operator==(const Setup&) const = default;
};

constexpr auto json_describe(const Setup*) {
  using json::member;
  using S = Setup;
  return json::record<S>(
      "Setup", member("vehicleId", &S::vehicleId), member("kind", &S::kind), member("step", &S::step),
      member("progress", &S::progress), member("sensors", &S::sensors, json::optional_default),
      member("instruction", &S::instruction), member("detail", &S::detail),
      member("restartNeeded", &S::restartNeeded, json::optional_default), member("heading", &S::heading),
      member("position", &S::position), member("placed", &S::placed, json::optional_default),
      member("sides", &S::sides), member("radio", &S::radio), member("motor", &S::motor),
      member("firmware", &S::firmware), member("airspeed", &S::airspeed), member("startedBy", &S::startedBy),
      member("receiptId", &S::receiptId), member("startedAtUs", &S::startedAtUs),
      member("updatedAtUs", &S::updatedAtUs), member("finishedAtUs", &S::finishedAtUs),
      member("version", &S::version));
}

}  // namespace tesmir_core::domain::setup
