#pragma once
// Vehicle commands: the system's one description of something an operator
// asks a vehicle to do, whoever asked (a button, a controller, a plugin, the
// assistant, a plan run, the command line). The words, risks and classes
// derived from a command, and the receipt every command leaves.
//
// The JSON form is durable: receipts and controller bindings embed it in the
// journal and the checkpoint.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "core/domain/camera.hpp"
#include "core/domain/gimbal.hpp"
#include "core/domain/preflight_check.hpp"
#include "core/domain/telemetry.hpp"
#include "core/encoding/json.hpp"
#include "core/actor.hpp"

namespace tesmir_core::domain::command {

namespace json = tesmir_core::encoding::json;
using telemetry::AltitudeFrame;

// A place with its height above mean sea level.
struct PlaceAmsl {
  double latitudeDeg = 0;
  double longitudeDeg = 0;
  double altitudeAmslM = 0;
  bool operator==(const PlaceAmsl&) const = default;
};

constexpr auto json_describe(const PlaceAmsl*) {
  using json::member;
  return json::record<PlaceAmsl>("PlaceAmsl", member("latitudeDeg", &PlaceAmsl::latitudeDeg),
                                 member("longitudeDeg", &PlaceAmsl::longitudeDeg),
                                 member("altitudeAmslM", &PlaceAmsl::altitudeAmslM));
}

// How a submarine faces on its way to a go-to target; headings are degrees
// clockwise from true north.
namespace heading {

struct FaceDestination {
  bool operator==(const FaceDestination&) const = default;
};
constexpr auto json_describe(const FaceDestination*) { return json::record<FaceDestination>("FaceDestination"); }

struct KeepCurrent {
  bool operator==(const KeepCurrent&) const = default;
};
constexpr auto json_describe(const KeepCurrent*) { return json::record<KeepCurrent>("KeepCurrent"); }

struct Set {
  double degrees = 0;
  bool operator==(const Set&) const = default;
};
constexpr auto json_describe(const Set*) { return json::record<Set>("Set", json::member("degrees", &Set::degrees)); }

}  // namespace heading

struct GoToHeading : std::variant<heading::FaceDestination, heading::KeepCurrent, heading::Set> {
  using Variant = std::variant<heading::FaceDestination, heading::KeepCurrent, heading::Set>;
  using Variant::Variant;
  bool operator==(const GoToHeading&) const = default;
};

constexpr auto json_describe(const GoToHeading*) {
  return json::tagged<GoToHeading>("GoToHeading", "mode", {"face-destination", "keep-current", "set"});
}

// ---------------------------------------------------------------------------
// The kinds of command.

struct Arm {
  bool operator==(const Arm&) const = default;
};
constexpr auto json_describe(const Arm*) { return json::record<Arm>("Arm"); }

struct Disarm {
  bool operator==(const Disarm&) const = default;
};
constexpr auto json_describe(const Disarm*) { return json::record<Disarm>("Disarm"); }

// A controller's one button: arm when the vehicle last said it was disarmed,
// disarm when armed. Sent and receipted as the arm or disarm it becomes.
struct ArmToggle {
  bool operator==(const ArmToggle&) const = default;
};
constexpr auto json_describe(const ArmToggle*) { return json::record<ArmToggle>("ArmToggle"); }

// A flight mode by the name its autopilot family uses ("LOITER", "AUTO.RTL").
struct SetMode {
  std::string mode;
  bool operator==(const SetMode&) const = default;
};
constexpr auto json_describe(const SetMode*) {
  return json::record<SetMode>("SetMode", json::member("mode", &SetMode::mode));
}

struct Rtl {
  bool operator==(const Rtl&) const = default;
};
constexpr auto json_describe(const Rtl*) { return json::record<Rtl>("Rtl"); }

struct Land {
  bool operator==(const Land&) const = default;
};
constexpr auto json_describe(const Land*) { return json::record<Land>("Land"); }

struct Reboot {
  bool operator==(const Reboot&) const = default;
};
constexpr auto json_describe(const Reboot*) { return json::record<Reboot>("Reboot"); }

// Go to a place and hold there (guided flight).
struct GoTo {
  double latitudeDeg = 0;
  double longitudeDeg = 0;
  double altitudeM = 0;
  AltitudeFrame altitudeFrame = AltitudeFrame::AboveHome;
  // The circle flown at the target, negative for counterclockwise; absent: the
  // vehicle's default (a plane) or a plain hold.
  std::optional<double> loiterRadiusM;
  std::optional<GoToHeading> heading;  // a submarine's; absent: its default
  bool operator==(const GoTo&) const = default;
};
constexpr auto json_describe(const GoTo*) {
  using json::member;
  return json::record<GoTo>("GoTo", member("latitudeDeg", &GoTo::latitudeDeg),
                            member("longitudeDeg", &GoTo::longitudeDeg), member("altitudeM", &GoTo::altitudeM),
                            member("altitudeFrame", &GoTo::altitudeFrame, json::defaulted),
                            member("loiterRadiusM", &GoTo::loiterRadiusM), member("heading", &GoTo::heading));
}

// Moves home, which the vehicle returns to and measures heights from; absent:
// to where the vehicle is.
struct SetHome {
  std::optional<PlaceAmsl> place;
  bool operator==(const SetHome&) const = default;
};
constexpr auto json_describe(const SetHome*) {
  return json::record<SetHome>("SetHome", json::member("place", &SetHome::place));
}

// The origin of the position estimate, for a vehicle without GPS.
struct SetEkfOrigin {
  PlaceAmsl place;
  bool operator==(const SetEkfOrigin&) const = default;
};
constexpr auto json_describe(const SetEkfOrigin*) {
  return json::record<SetEkfOrigin>("SetEkfOrigin", json::member("place", &SetEkfOrigin::place));
}

// Any other MAVLink command by number, with up to seven parameters; a shorter
// list leaves the rest to whoever reads it.
struct Long {
  std::uint16_t command = 0;
  std::vector<float> params;
  bool operator==(const Long&) const = default;
};
constexpr auto json_describe(const Long*) {
  using json::member;
  return json::record<Long>("Long", member("command", &Long::command), member("params", &Long::params));
}

// One of the vehicle's cameras; with neither id, its first camera that takes
// images or records.
struct Camera {
  std::optional<std::uint8_t> componentId;
  std::optional<std::uint8_t> deviceId;
  camera::CameraAction action;
  bool operator==(const Camera&) const = default;
};
constexpr auto json_describe(const Camera*) {
  using json::member;
  return json::record<Camera>("Camera", member("componentId", &Camera::componentId),
                              member("deviceId", &Camera::deviceId), member("action", &Camera::action));
}

// One of the vehicle's gimbals; with neither id, its first gimbal.
struct Gimbal {
  std::optional<std::uint8_t> componentId;
  std::optional<std::uint8_t> deviceId;
  gimbal::GimbalAction action;
  bool operator==(const Gimbal&) const = default;
};
constexpr auto json_describe(const Gimbal*) {
  using json::member;
  return json::record<Gimbal>("Gimbal", member("componentId", &Gimbal::componentId),
                              member("deviceId", &Gimbal::deviceId), member("action", &Gimbal::action));
}

// A controller's one button: pause the mission, or continue it once the
// vehicle says it is paused.
struct PauseOrContinue {
  bool operator==(const PauseOrContinue&) const = default;
};
constexpr auto json_describe(const PauseOrContinue*) { return json::record<PauseOrContinue>("PauseOrContinue"); }

// Moves the mission on by navigation items from the one being flown to, back
// when negative.
struct MissionStep {
  std::int16_t steps = 0;
  bool operator==(const MissionStep&) const = default;
};
constexpr auto json_describe(const MissionStep*) {
  return json::record<MissionStep>("MissionStep", json::member("steps", &MissionStep::steps));
}

// Changes the speed from the one last commanded, or from the cruise speed.
struct SpeedStep {
  double byMps = 0;
  bool operator==(const SpeedStep&) const = default;
};
constexpr auto json_describe(const SpeedStep*) {
  return json::record<SpeedStep>("SpeedStep", json::member("byMps", &SpeedStep::byMps));
}

// The next of the modes after the present one, or the first when the vehicle
// is in none of them.
struct ModeCycle {
  std::vector<std::string> modes;
  bool operator==(const ModeCycle&) const = default;
};
constexpr auto json_describe(const ModeCycle*) {
  return json::record<ModeCycle>("ModeCycle", json::member("modes", &ModeCycle::modes));
}

// ---------------------------------------------------------------------------
// What derives from a command.

enum class Risk : std::uint8_t {
  None,       // sent at once
  Confirm,    // asks first unless the operator chose not to be asked
  Dangerous,  // always asks, and says why
};

constexpr auto json_describe(const Risk*) {
  using W = json::Word<Risk>;
  return json::enumeration<Risk>("Risk",
                                 {W{Risk::None, "none"}, W{Risk::Confirm, "confirm"}, W{Risk::Dangerous, "dangerous"}});
}

// A risk level with the sentence that says why, present exactly when dangerous.
struct CommandRisk {
  Risk level = Risk::None;
  std::optional<std::string> reason;
  bool operator==(const CommandRisk&) const = default;
};

// How a command may be sent from away, and how old it may be when it arrives.
enum class CommandClass : std::uint8_t {
  Safety,    // hold, loiter, return, land
  Mission,   // modes, going somewhere, missions
  Payload,   // cameras and gimbals
  Critical,  // arming, taking off, disarming, rebooting
};

constexpr auto json_describe(const CommandClass*) {
  using W = json::Word<CommandClass>;
  return json::enumeration<CommandClass>("CommandClass",
                                         {W{CommandClass::Safety, "safety"}, W{CommandClass::Mission, "mission"},
                                          W{CommandClass::Payload, "payload"}, W{CommandClass::Critical, "critical"}});
}

// What happens to a command while the vehicle is not online.
enum class OfflineBehaviour : std::uint8_t {
  Allow,  // sent as usual
  Warn,   // sent only after the sender confirms
  Block,  // refused unless an operator forces it
};

constexpr auto json_describe(const OfflineBehaviour*) {
  using W = json::Word<OfflineBehaviour>;
  return json::enumeration<OfflineBehaviour>(
      "OfflineBehaviour",
      {W{OfflineBehaviour::Allow, "allow"}, W{OfflineBehaviour::Warn, "warn"}, W{OfflineBehaviour::Block, "block"}});
}

// Mode names that only make a vehicle hold, return or land.
inline constexpr std::array<std::string_view, 14> SAFETY_MODES = {
    "RTL",  "LAND",     "BRAKE",     "LOITER",      "SMART_RTL", "QLAND",          "QRTL",
    "HOLD", "AUTO.RTL", "AUTO.LAND", "AUTO.LOITER", "Return",    "Precision Land", "AUTO.PRECLAND"};

// Whether a mode name is one of SAFETY_MODES, ignoring the case of ASCII
// letters only.
bool is_safety_mode(std::string_view mode);

using CommandVariant = std::variant<Arm, Disarm, ArmToggle, SetMode, Rtl, Land, Reboot, GoTo, SetHome, SetEkfOrigin,
                                    Long, Camera, Gimbal, PauseOrContinue, MissionStep, SpeedStep, ModeCycle>;

struct Command : CommandVariant {
  using Variant = CommandVariant;
  using Variant::Variant;
  bool operator==(const Command&) const = default;

  // Fixed raw commands other parts send.
  // VTOL transition (MAV_CMD_DO_VTOL_TRANSITION) to forward flight or hover.
  static Command transition(bool forward);
  // MAV_CMD_DO_PAUSE_CONTINUE with 0 and 1.
  static Command pause_mission();
  static Command continue_mission();
  // MAV_CMD_SCRIPTING: restart the autopilot's scripts.
  static Command restart_scripts();
  // MAV_CMD_DO_SET_MISSION_CURRENT to that item, without restarting the mission.
  static Command go_to_mission_item(std::uint16_t item);

  // The short line buttons, receipts, notices and the logbook show.
  std::string label() const;
  // The risk on the ground or in flight ("flying": armed and at least the
  // catalogue's flying height above home), and with arming or disarming forced
  // past the autopilot's checks.
  CommandRisk risk(bool flying, bool forced) const;
  CommandClass command_class() const;
  OfflineBehaviour offline_behaviour() const;
  // Why a controller button bound to it must be held down before it sends it.
  std::optional<std::string> controller_hold_reason() const;
};

constexpr auto json_describe(const Command*) {
  return json::tagged<Command>(
      "Command", "type",
      {"arm", "disarm", "arm-toggle", "set-mode", "rtl", "land", "reboot", "go-to", "set-home", "set-ekf-origin",
       "long", "camera", "gimbal", "pause-or-continue", "mission-step", "speed-step", "mode-cycle"});
}

// ---------------------------------------------------------------------------
// Receipts.

enum class ReceiptStatus : std::uint8_t {
  Sent,        // waiting for the acknowledgement, or with progress for the end of the work
  Accepted,    //
  Rejected,    // the vehicle said no; the detail has its reason
  Timeout,     // no acknowledgement after every retry
  NotSent,     // the detail says why
  Interrupted  // the daemon restarted before the vehicle answered: it may or may not have been done
};

constexpr auto json_describe(const ReceiptStatus*) {
  using W = json::Word<ReceiptStatus>;
  return json::enumeration<ReceiptStatus>("ReceiptStatus", {
                                                               W{ReceiptStatus::Sent, "sent"},
                                                               W{ReceiptStatus::Accepted, "accepted"},
                                                               W{ReceiptStatus::Rejected, "rejected"},
                                                               W{ReceiptStatus::Timeout, "timeout"},
                                                               W{ReceiptStatus::NotSent, "not-sent"},
                                                               W{ReceiptStatus::Interrupted, "interrupted"},
                                                           });
}

// Why a command was refused before it was sent.
enum class RefusalReason : std::uint8_t {
  Expired,    // came from away, older than its class allows
  Preflight,  // would launch while a check set to hold the launch does not pass
  Replay,     // the vehicle is a replayed flight
  Terms,      // would arm a real vehicle before the sender's operator agreed to the terms
};

constexpr auto json_describe(const RefusalReason*) {
  using W = json::Word<RefusalReason>;
  return json::enumeration<RefusalReason>("RefusalReason", {
                                                               W{RefusalReason::Expired, "expired"},
                                                               W{RefusalReason::Preflight, "preflight"},
                                                               W{RefusalReason::Replay, "replay"},
                                                               W{RefusalReason::Terms, "terms"},
                                                           });
}

// The vehicle said it is still working on the command; without a percentage
// it did not say how far.
struct CommandProgress {
  std::optional<std::uint8_t> percent;
  bool operator==(const CommandProgress&) const = default;
};

constexpr auto json_describe(const CommandProgress*) {
  return json::record<CommandProgress>("CommandProgress", json::member("percent", &CommandProgress::percent));
}

// Who sent a command from away, through the account's relay.
struct RemoteBy {
  std::string userId;
  std::string name;  // their name or e-mail address as the account gave it
  std::string commandId;
  bool operator==(const RemoteBy&) const = default;
};

constexpr auto json_describe(const RemoteBy*) {
  using json::member;
  return json::record<RemoteBy>("RemoteBy", member("userId", &RemoteBy::userId), member("name", &RemoteBy::name),
                                member("commandId", &RemoteBy::commandId));
}

// What a command asked for, by whom, when, how it was sent and how it ended.
struct Receipt {
  std::string id;  // "rc" and 16 lower-case hexadecimal characters
  std::string vehicleId;
  Command command;  // as sent: an arm-toggle as the arm or disarm it became
  ReceiptStatus status = ReceiptStatus::Sent;
  std::optional<std::string> detail;  // the vehicle's result, or why it was not sent
  std::optional<RefusalReason> reason;
  // The launch-holding checks that did not pass: why it was refused, or what
  // it was sent past.
  std::vector<preflight::CheckRef> preflight;
  std::optional<preflight::PreflightOverride> preflightOverride;
  bool sentWithoutRecentHeartbeat = false;  // the vehicle was stale or offline
  bool forced = false;
  std::uint8_t attempts = 0;  // transmissions, retries included
  std::string clientId;
  std::optional<std::string> operatorId;
  std::optional<events::ActorIdentity> sentBy;
  std::optional<RemoteBy> remote;
  std::optional<CommandProgress> progress;
  std::uint64_t createdAtUs = 0;
  std::optional<std::uint64_t> completedAtUs;
  std::uint64_t version = 0;
  bool operator==(const Receipt&) const = default;
};

constexpr auto json_describe(const Receipt*) {
  using json::member;
  return json::record<Receipt>("Receipt", member("id", &Receipt::id), member("vehicleId", &Receipt::vehicleId),
                               member("command", &Receipt::command), member("status", &Receipt::status),
                               member("detail", &Receipt::detail), member("reason", &Receipt::reason),
                               member("preflight", &Receipt::preflight, json::optional_default),
                               member("preflightOverride", &Receipt::preflightOverride),
                               member("sentWithoutRecentHeartbeat", &Receipt::sentWithoutRecentHeartbeat),
                               member("forced", &Receipt::forced), member("attempts", &Receipt::attempts),
                               member("clientId", &Receipt::clientId), member("operatorId", &Receipt::operatorId),
                               member("sentBy", &Receipt::sentBy), member("remote", &Receipt::remote),
                               member("progress", &Receipt::progress), member("createdAtUs", &Receipt::createdAtUs),
                               member("completedAtUs", &Receipt::completedAtUs), member("version", &Receipt::version));
}

}  // namespace tesmir_core::domain::command
