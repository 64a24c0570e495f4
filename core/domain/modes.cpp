#include "core/domain/modes.hpp"

#include <algorithm>

namespace tesmir_core::domain::modes {
namespace {

struct ModeEntry {
  std::string_view name;
  std::uint32_t number;
  ModeKind kind;
  bool without_gps;
  std::string_view description;
};

struct ExtraName {
  std::string_view name;
  std::uint32_t number;
};

// ArduPilot numbers are the custom mode; PX4 numbers carry the main mode in
// bits 16-23 and the sub mode in bits 24-31. Order matters: the first match
// wins and the advanced part of an offer list follows it.
constexpr ModeEntry kCopter[] = {
    {"STABILIZE", 0u, ModeKind::Manual, true, "The sticks control roll and pitch. Releasing the sticks levels the vehicle. You control throttle."},
    {"ACRO", 1u, ModeKind::Manual, true, "The sticks control rotation rates. Releasing the sticks does not level the vehicle."},
    {"ALT_HOLD", 2u, ModeKind::Assisted, true, "The vehicle holds altitude but can drift with the wind. GPS is not required."},
    {"AUTO", 3u, ModeKind::Automatic, false, "Flies the mission"},
    {"GUIDED", 4u, ModeKind::Automatic, false, "Goes where Tesmir or the agent sends it"},
    {"LOITER", 5u, ModeKind::Assisted, false, "The vehicle holds position and altitude using GPS. The sticks control horizontal movement."},
    {"RTL", 6u, ModeKind::Automatic, false, "Climbs, flies straight home and lands"},
    {"CIRCLE", 7u, ModeKind::Automatic, false, "Circles a point, facing it"},
    {"LAND", 9u, ModeKind::Automatic, true, "Lands straight down where it is"},
    {"DRIFT", 11u, ModeKind::Manual, false, "Steers like a plane, banking into turns"},
    {"SPORT", 13u, ModeKind::Assisted, true, "The vehicle holds altitude. The sticks control turns, climb and descent."},
    {"FLIP", 14u, ModeKind::Automatic, true, "Flips over once, then carries on"},
    {"AUTOTUNE", 15u, ModeKind::Assisted, true, "Tunes its own controls while it flies"},
    {"POSHOLD", 16u, ModeKind::Assisted, false, "The sticks control the vehicle’s tilt directly. Releasing the sticks brakes the vehicle and holds its position."},
    {"BRAKE", 17u, ModeKind::Automatic, false, "Stops as fast as it can and hovers there"},
    {"THROW", 18u, ModeKind::Automatic, false, "Starts its motors when thrown"},
    {"AVOID_ADSB", 19u, ModeKind::Automatic, false, "Steers clear of aircraft it hears"},
    {"GUIDED_NOGPS", 20u, ModeKind::Automatic, true, "The vehicle follows attitude and climb commands from a computer. GPS is not required."},
    {"SMART_RTL", 21u, ModeKind::Automatic, false, "Flies home the way it came, then lands"},
    {"FLOWHOLD", 22u, ModeKind::Assisted, true, "The vehicle holds position using an optical flow sensor. GPS is not required."},
    {"FOLLOW", 23u, ModeKind::Automatic, false, "Follows another vehicle"},
    {"ZIGZAG", 24u, ModeKind::Assisted, false, "Flies back and forth between two points"},
    {"SYSTEMID", 25u, ModeKind::Automatic, true, "Shakes itself to measure how it responds"},
    {"AUTOROTATE", 26u, ModeKind::Automatic, false, "A helicopter gliding down without power"},
    {"AUTO_RTL", 27u, ModeKind::Automatic, false, "Skips to the end of its mission and lands"},
    {"TURTLE", 28u, ModeKind::Manual, true, "Flips itself upright after a crash"},
};
constexpr ModeEntry kPlane[] = {
    {"MANUAL", 0u, ModeKind::Manual, true, "The sticks control the vehicle’s control surfaces directly, without stabilization."},
    {"CIRCLE", 1u, ModeKind::Automatic, true, "The vehicle maintains a gentle bank to fly in a circle. GPS is not required."},
    {"STABILIZE", 2u, ModeKind::Manual, true, "Releasing the sticks levels the vehicle. Roll angle is not limited."},
    {"TRAINING", 3u, ModeKind::Manual, true, "You fly directly until it banks or pitches too far, then it stops you"},
    {"ACRO", 4u, ModeKind::Manual, true, "Holds whatever attitude you leave it in, even upside down"},
    {"FBWA", 5u, ModeKind::Manual, true, "The roll and pitch sticks request angles within configured limits. Centering them returns to wings level and trimmed pitch, which does not hold altitude. You control throttle."},
    {"FBWB", 6u, ModeKind::Assisted, true, "The roll stick sets bank angle. The pitch stick requests a climb or descent rate. Centered, it holds altitude. The autopilot controls pitch and motor power. With an airspeed sensor, throttle normally selects airspeed: minimum stick requests minimum airspeed, not motor off. Without one, mid-stick and below use cruise throttle, and above mid-stick raises it. Flight options can change this behavior."},
    {"CRUISE", 7u, ModeKind::Assisted, false, "Uses FBWB’s height and speed controls, and holds a GPS ground track when you release the roll and rudder sticks."},
    {"AUTOTUNE", 8u, ModeKind::Assisted, true, "You fly as in FBWA while it tunes its controls"},
    {"AUTO", 10u, ModeKind::Automatic, false, "Flies the mission"},
    {"RTL", 11u, ModeKind::Automatic, false, "Flies home and circles there"},
    {"LOITER", 12u, ModeKind::Automatic, false, "Circles where it is, holding its height"},
    {"TAKEOFF", 13u, ModeKind::Automatic, false, "Takes off and climbs to a set height"},
    {"AVOID_ADSB", 14u, ModeKind::Automatic, false, "Steers clear of aircraft it hears"},
    {"GUIDED", 15u, ModeKind::Automatic, false, "Flies to where Tesmir or the agent sends it, and circles"},
    {"INITIALISING", 16u, ModeKind::Automatic, false, "Starting up"},
    {"QSTABILIZE", 17u, ModeKind::Manual, true, "The vehicle stabilizes roll and pitch while hovering. You control steering and throttle."},
    {"QHOVER", 18u, ModeKind::Assisted, true, "The vehicle holds altitude while hovering but can drift with the wind. GPS is not required."},
    {"QLOITER", 19u, ModeKind::Assisted, false, "Hovers in place, holding its position and height by GPS"},
    {"QLAND", 20u, ModeKind::Automatic, true, "Lands straight down where it is"},
    {"QRTL", 21u, ModeKind::Automatic, false, "Flies home and lands straight down"},
    {"QAUTOTUNE", 22u, ModeKind::Assisted, false, "Tunes its hover controls"},
    {"QACRO", 23u, ModeKind::Manual, true, "The sticks control rotation rates while hovering. Releasing the sticks does not level the vehicle."},
    {"THERMAL", 24u, ModeKind::Automatic, false, "Circles in rising air to gain height"},
    {"LOITER_ALT_QLAND", 25u, ModeKind::Automatic, false, "Circles down, then lands straight down"},
    {"AUTOLAND", 26u, ModeKind::Automatic, false, "Lands on the runway it took off from"},
};
constexpr ModeEntry kRover[] = {
    {"MANUAL", 0u, ModeKind::Manual, true, "You control steering and throttle directly, without assistance."},
    {"ACRO", 1u, ModeKind::Manual, true, "The vehicle maintains the turn rate commanded by the steering stick."},
    {"STEERING", 3u, ModeKind::Manual, true, "The vehicle maintains the speed and turn rate commanded by the sticks."},
    {"HOLD", 4u, ModeKind::Automatic, true, "Stops and stays stopped"},
    {"LOITER", 5u, ModeKind::Automatic, false, "Stays near where it is, moving back when it drifts"},
    {"FOLLOW", 6u, ModeKind::Automatic, false, "Follows another vehicle"},
    {"SIMPLE", 7u, ModeKind::Manual, false, "The sticks steer by compass, not by its nose"},
    {"DOCK", 8u, ModeKind::Automatic, false, "Drives into its dock"},
    {"CIRCLE", 9u, ModeKind::Automatic, false, "Drives in a circle"},
    {"AUTO", 10u, ModeKind::Automatic, false, "Drives the mission"},
    {"RTL", 11u, ModeKind::Automatic, false, "Drives straight home"},
    {"SMART_RTL", 12u, ModeKind::Automatic, false, "Drives home the way it came"},
    {"GUIDED", 15u, ModeKind::Automatic, false, "Goes where Tesmir or the agent sends it"},
    {"INITIALISING", 16u, ModeKind::Automatic, false, "Starting up"},
};
constexpr ModeEntry kSub[] = {
    {"STABILIZE", 0u, ModeKind::Manual, true, "You control the vehicle’s movement. The vehicle stabilizes roll and pitch."},
    {"ACRO", 1u, ModeKind::Manual, true, "The sticks control rotation rates. The vehicle does not level automatically."},
    {"ALT_HOLD", 2u, ModeKind::Assisted, true, "The vehicle holds depth but can drift with the current. You control horizontal movement."},
    {"AUTO", 3u, ModeKind::Automatic, false, "Runs the mission"},
    {"GUIDED", 4u, ModeKind::Automatic, false, "Goes where Tesmir or the agent sends it"},
    {"CIRCLE", 7u, ModeKind::Automatic, false, "Circles a point"},
    {"SURFACE", 9u, ModeKind::Automatic, true, "Comes up to the surface"},
    {"POSHOLD", 16u, ModeKind::Assisted, false, "Holds its position and depth"},
    {"MANUAL", 19u, ModeKind::Manual, true, "You control the thrusters directly, without stabilization."},
    {"MOTOR_DETECT", 20u, ModeKind::Automatic, true, "Works out which way its motors push"},
    {"SURFTRAK", 21u, ModeKind::Assisted, true, "Holds its height above the seabed"},
};
constexpr ModeEntry kBlimp[] = {
    {"LAND", 0u, ModeKind::Automatic, false, "Stops actuators. The blimp may drift"},
    {"MANUAL", 1u, ModeKind::Manual, true, "You control the fins or motors directly"},
    {"VELOCITY", 2u, ModeKind::Assisted, false, "You choose its speed and direction"},
    {"LOITER", 3u, ModeKind::Assisted, false, "Holds position and height"},
    {"RTL", 4u, ModeKind::Automatic, false, "Returns to its starting point"},
    {"AUTO", 5u, ModeKind::Automatic, false, "Follows the mission"},
    {"HOLD", 6u, ModeKind::Automatic, false, "Stops moving"},
};
constexpr ModeEntry kPx4[] = {
    {"Manual", 65536u, ModeKind::Manual, true, "You control the vehicle directly."},
    {"Altitude", 131072u, ModeKind::Assisted, true, "The vehicle holds altitude but can drift with the wind. GPS is not required."},
    {"Position", 196608u, ModeKind::Assisted, false, "The vehicle holds position and altitude using GPS. The sticks control movement."},
    {"Orbit", 16973824u, ModeKind::Automatic, false, "Circles a point"},
    {"Position Slow", 33751040u, ModeKind::Assisted, false, "Like Position, with slower sticks"},
    {"Ready", 17039360u, ModeKind::Automatic, false, "Armed and waiting"},
    {"Takeoff", 33816576u, ModeKind::Automatic, false, "Takes off and climbs to a set height"},
    {"Hold", 50593792u, ModeKind::Automatic, false, "Stops and stays where it is"},
    {"Mission", 67371008u, ModeKind::Automatic, false, "Runs the mission"},
    {"Return", 84148224u, ModeKind::Automatic, false, "Goes home"},
    {"Land", 100925440u, ModeKind::Automatic, false, "Lands straight down where it is"},
    {"Follow Me", 134479872u, ModeKind::Automatic, false, "Follows a target that sends its position, such as another ground station. Tesmir sends none."},
    {"Precision Land", 151257088u, ModeKind::Automatic, false, "Lands on a marker it can see"},
    {"VTOL Takeoff", 168034304u, ModeKind::Automatic, false, "Takes off straight up, then flies forward"},
    {"Acro", 327680u, ModeKind::Manual, true, "The sticks control rotation rates. Releasing the sticks does not level the vehicle."},
    {"Offboard", 393216u, ModeKind::Automatic, false, "Flies what a companion computer sends. PX4 refuses it unless one is sending."},
    {"Stabilized", 458752u, ModeKind::Manual, true, "The sticks control roll and pitch. Releasing the sticks levels the vehicle. You control throttle."},
};
constexpr ExtraName kPx4Extra[] = {
    {"MANUAL", 65536u},
    {"ALTCTL", 131072u},
    {"POSCTL", 196608u},
    {"AUTO.TAKEOFF", 33816576u},
    {"AUTO.LOITER", 50593792u},
    {"AUTO.MISSION", 67371008u},
    {"AUTO.RTL", 84148224u},
    {"AUTO.LAND", 100925440u},
    {"AUTO.FOLLOW_TARGET", 134479872u},
    {"AUTO.PRECLAND", 151257088u},
    {"AUTO.VTOL_TAKEOFF", 168034304u},
};

// Basic modes in offer order, and modes never offered.
constexpr std::string_view kCopterBasic[] = {"LOITER", "ALT_HOLD", "POSHOLD", "STABILIZE", "GUIDED",
                                             "AUTO",   "BRAKE",    "RTL",     "SMART_RTL", "LAND"};
constexpr std::string_view kCopterNever[] = {"AVOID_ADSB", "AUTO_RTL"};
constexpr std::string_view kPlaneBasic[] = {"FBWA",   "FBWB",   "CRUISE", "STABILIZE", "MANUAL",
                                            "LOITER", "GUIDED", "AUTO",   "RTL"};
constexpr std::string_view kPlaneVtolBasic[] = {"FBWA",   "FBWB",  "CRUISE", "QLOITER", "QHOVER", "LOITER",
                                                "GUIDED", "AUTO",  "RTL",    "QRTL",    "QLAND"};
constexpr std::string_view kPlaneNever[] = {"INITIALISING", "AVOID_ADSB"};
constexpr std::string_view kRoverBasic[] = {"MANUAL", "STEERING", "HOLD", "LOITER",
                                            "GUIDED", "AUTO",     "RTL",  "SMART_RTL"};
constexpr std::string_view kRoverNever[] = {"INITIALISING"};
constexpr std::string_view kSubBasic[] = {"MANUAL", "STABILIZE", "ALT_HOLD", "POSHOLD", "SURFACE", "AUTO"};
constexpr std::string_view kBlimpBasic[] = {"MANUAL", "VELOCITY", "LOITER", "RTL", "AUTO", "HOLD", "LAND"};
constexpr std::string_view kPx4Basic[] = {"Position", "Altitude", "Stabilized", "Hold", "Mission", "Return", "Land"};
constexpr std::string_view kPx4Never[] = {"Ready", "Orbit", "Follow Me"};
// PX4 modes that only vehicles leaving the ground or water surface fly.
constexpr std::string_view kPx4NotOnSurface[] = {"Land", "Orbit", "Takeoff", "Altitude", "Precision Land"};

constexpr std::uint32_t kPx4Return = 84148224u;

constexpr char ascii_lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

bool same_name(std::string_view a, std::string_view b) {
  return a.size() == b.size() &&
         std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) { return ascii_lower(x) == ascii_lower(y); });
}

bool contains_name(std::span<const std::string_view> list, std::string_view name) {
  return std::any_of(list.begin(), list.end(), [&](std::string_view n) { return same_name(n, name); });
}

bool is_vtol_type(std::string_view vehicle_type) { return vehicle_type.starts_with("Vtol"); }

bool contains_word(std::string_view text, std::string_view word) { return text.find(word) != std::string_view::npos; }

// Whether a vehicle type falls in the ground-rover, boat or submarine class of
// the telemetry layout's vehicle classes (tested in the same order, so an
// airship never counts).
bool moves_on_surface_or_under_water(std::string_view vehicle_type) {
  std::string lower(vehicle_type);
  for (char& c : lower) c = ascii_lower(c);
  if (contains_word(lower, "airship") || contains_word(lower, "blimp")) return false;
  return contains_word(lower, "submarine") || contains_word(lower, "surface") || contains_word(lower, "boat") ||
         contains_word(lower, "ground") || contains_word(lower, "rover");
}

std::span<const ModeEntry> table(Family f) {
  switch (f.value()) {
    case Family::Copter: return kCopter;
    case Family::Plane: return kPlane;
    case Family::Rover: return kRover;
    case Family::Sub: return kSub;
    case Family::Blimp: return kBlimp;
    case Family::Px4: return kPx4;
  }
  return {};
}

std::span<const std::string_view> never_offered(Family f) {
  switch (f.value()) {
    case Family::Copter: return kCopterNever;
    case Family::Plane: return kPlaneNever;
    case Family::Rover: return kRoverNever;
    case Family::Px4: return kPx4Never;
    case Family::Sub:
    case Family::Blimp: break;
  }
  return {};
}

std::span<const std::string_view> basic(Family f, std::optional<std::string_view> vehicle_type) {
  switch (f.value()) {
    case Family::Copter: return kCopterBasic;
    case Family::Plane:
      // An unknown type may be a VTOL aircraft, so it gets the fuller list.
      return (!vehicle_type || is_vtol_type(*vehicle_type)) ? std::span<const std::string_view>(kPlaneVtolBasic)
                                                             : std::span<const std::string_view>(kPlaneBasic);
    case Family::Rover: return kRoverBasic;
    case Family::Sub: return kSubBasic;
    case Family::Blimp: return kBlimpBasic;
    case Family::Px4: return kPx4Basic;
  }
  return {};
}

const ModeEntry* by_name(Family f, std::string_view name) {
  for (const ModeEntry& e : table(f))
    if (same_name(e.name, name)) return &e;
  return nullptr;
}

// The table entry a name stands for: the first entry carrying the name's
// number, so that an extra PX4 name shares its mode's kind and description.
const ModeEntry* canonical(Family f, std::string_view name) {
  const auto n = f.number(name);
  if (!n) return nullptr;
  for (const ModeEntry& e : table(f))
    if (e.number == *n) return &e;
  return nullptr;
}

bool known_number(Family f, std::uint32_t number) {
  const auto t = table(f);
  return std::any_of(t.begin(), t.end(), [&](const ModeEntry& e) { return e.number == number; });
}

}  // namespace

std::string_view Family::key() const {
  switch (value_) {
    case Copter: return "copter";
    case Plane: return "plane";
    case Rover: return "rover";
    case Sub: return "sub";
    case Blimp: return "blimp";
    case Px4: return "px4";
  }
  return {};
}

std::string_view Family::title() const {
  switch (value_) {
    case Copter: return "Multicopters";
    case Plane: return "Planes";
    case Rover: return "Rovers and boats";
    case Sub: return "Submarines";
    case Blimp: return "Blimps";
    case Px4: return "PX4";
  }
  return {};
}

std::optional<Family> Family::of(std::string_view vehicle_type) {
  static constexpr std::string_view kCopterTypes[] = {"Quadrotor",   "Hexarotor",  "Octorotor", "Tricopter",
                                                      "Decarotor",   "Dodecarotor", "Helicopter", "Coaxial"};
  for (std::string_view t : kCopterTypes)
    if (vehicle_type == t) return Copter;
  if (vehicle_type == "FixedWing" || is_vtol_type(vehicle_type)) return Plane;
  if (vehicle_type == "GroundRover" || vehicle_type == "SurfaceBoat") return Rover;
  if (vehicle_type == "Submarine") return Sub;
  if (vehicle_type == "Airship") return Blimp;
  return std::nullopt;
}

std::optional<Family> Family::for_vehicle(std::string_view autopilot, std::string_view vehicle_type) {
  if (same_name(autopilot, "px4")) return Px4;
  return of(vehicle_type);
}

std::optional<std::uint32_t> Family::number(std::string_view name) const {
  if (const ModeEntry* e = by_name(*this, name)) return e->number;
  if (value_ == Px4)
    for (const ExtraName& x : kPx4Extra)
      if (same_name(x.name, name)) return x.number;
  return std::nullopt;
}

std::optional<std::uint32_t> Family::listed_number(std::span<const AvailableMode> available, std::string_view name) {
  for (const AvailableMode& m : available)
    if (same_name(m.name, name)) return m.number;
  return std::nullopt;
}

std::optional<ModeKind> Family::kind(std::string_view name) const {
  if (const ModeEntry* e = canonical(*this, name)) return e->kind;
  return std::nullopt;
}

bool Family::without_gps(std::string_view name) const {
  const ModeEntry* e = canonical(*this, name);
  return e != nullptr && e->without_gps;
}

bool Family::has(std::optional<std::string_view> vehicle_type, std::string_view name) const {
  if (!vehicle_type) return true;
  const std::string_view type = *vehicle_type;
  switch (value_) {
    case Copter:
      if (same_name(name, "AUTOROTATE")) return type == "Helicopter";
      return true;
    case Plane:
      // Quad-plane modes: the leading upper-case Q is compared exactly.
      if (name.starts_with('Q') || same_name(name, "LOITER_ALT_QLAND")) return is_vtol_type(type);
      return true;
    case Px4:
      if (same_name(name, "VTOL Takeoff")) return is_vtol_type(type);
      if (contains_name(kPx4NotOnSurface, name)) return !moves_on_surface_or_under_water(type);
      return true;
    case Rover:
    case Sub:
    case Blimp: return true;
  }
  return true;
}

std::optional<std::string_view> Family::describe(std::string_view name) const {
  const ModeEntry* e = value_ == Px4 ? canonical(*this, name) : by_name(*this, name);
  if (e == nullptr) return std::nullopt;
  return e->description;
}

std::optional<std::string_view> Family::describe_for(std::string_view name,
                                                     std::optional<std::string_view> vehicle_type) const {
  if (value_ == Px4 && vehicle_type && number(name) == kPx4Return &&
      (is_vtol_type(*vehicle_type) || of(*vehicle_type) == Family(Copter)))
    return "Goes home and lands";
  return describe(name);
}

std::vector<OfferedMode> Family::offered(std::optional<std::string_view> vehicle_type) const {
  const auto basics = basic(*this, vehicle_type);
  const auto never = never_offered(*this);
  std::vector<OfferedMode> out;
  for (std::string_view name : basics)
    if (has(vehicle_type, name)) out.push_back({std::string(name), false});
  for (const ModeEntry& e : table(*this))
    if (!contains_name(basics, e.name) && !contains_name(never, e.name) && has(vehicle_type, e.name))
      out.push_back({std::string(e.name), true});
  return out;
}

std::vector<OfferedMode> Family::offered_from(std::optional<std::string_view> vehicle_type,
                                              std::span<const AvailableMode> available) const {
  std::vector<OfferedMode> out;
  for (OfferedMode& mode : offered(vehicle_type)) {
    const auto n = number(mode.name);
    const auto hit = std::find_if(available.begin(), available.end(),
                                  [&](const AvailableMode& a) { return a.selectable && n == a.number; });
    if (hit == available.end()) continue;
    mode.advanced = mode.advanced || hit->advanced;
    out.push_back(std::move(mode));
  }
  for (const AvailableMode& a : available)
    if (a.selectable && !known_number(*this, a.number)) out.push_back({a.name, true});
  return out;
}

}  // namespace tesmir_core::domain::modes
