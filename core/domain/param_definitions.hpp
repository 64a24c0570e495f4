#pragma once
// What the documentation says about autopilot parameters, gathered into
// definition sets (one firmware at one version each), and the choice of the
// sets that explain one vehicle's parameters.

#include <compare>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "core/encoding/json.hpp"

namespace tesmir_core::domain::param_definitions {

namespace json = tesmir_core::encoding::json;

// ---------------------------------------------------------------------------
// Firmware families and release numbers.

// The firmware family a definition set documents. A helicopter runs
// ArduCopter; PX4 describes its own parameters.
enum class Firmware : std::uint8_t { ArduCopter, ArduPlane, Rover, ArduSub, AntennaTracker, Blimp, Px4 };

constexpr auto json_describe(const Firmware*) {
  using F = Firmware;
  using W = json::Word<F>;
  return json::enumeration<F>("Firmware", {W{F::ArduCopter, "ArduCopter"}, W{F::ArduPlane, "ArduPlane"},
                                           W{F::Rover, "Rover"}, W{F::ArduSub, "ArduSub"},
                                           W{F::AntennaTracker, "AntennaTracker"}, W{F::Blimp, "Blimp"},
                                           W{F::Px4, "Px4"}});
}

// "ArduCopter" ... "PX4".
std::string_view firmware_name(Firmware f);
// "Copter" ... "PX4": ArduPilot's sets are titled by it, as in "Copter 4.5.7".
std::string_view firmware_short_name(Firmware f);
// The ArduPilot firmware a whole word names by its name or short name,
// ignoring the case of ASCII letters; never PX4.
std::optional<Firmware> firmware_parse(std::string_view word);
// The firmware family of a vehicle-type word ("Quadrotor", "VtolTiltrotor"...);
// never PX4.
std::optional<Firmware> firmware_of(std::string_view vehicle_type);

// A firmware release number; versions compare major, minor, then patch.
struct Version {
  std::uint8_t major = 0;
  std::uint8_t minor = 0;
  std::uint8_t patch = 0;
  auto operator<=>(const Version&) const = default;

  // The release number in a version text such as "ArduCopter V4.7.0-dev
  // (1a2b3c4d)": the digits from the first one on, cut at every other
  // character; major and minor required, patch 0 when missing.
  static std::optional<Version> parse(std::string_view text);
};

// ---------------------------------------------------------------------------
// Definitions.

// Whether most people need to see a parameter.
enum class UserLevel : std::uint8_t { Standard, Advanced };

constexpr auto json_describe(const UserLevel*) {
  using W = json::Word<UserLevel>;
  return json::enumeration<UserLevel>("UserLevel",
                                      {W{UserLevel::Standard, "standard"}, W{UserLevel::Advanced, "advanced"}});
}

// The recommended range of a value: advice, not a limit.
struct ParamRange {
  double low = 0;
  double high = 0;
  bool operator==(const ParamRange&) const = default;
};

constexpr auto json_describe(const ParamRange*) {
  using json::member;
  return json::record<ParamRange>("ParamRange", member("low", &ParamRange::low), member("high", &ParamRange::high));
}

// The name of one value of an enumerated parameter.
struct ValueName {
  double value = 0;  // as the autopilot stores it
  std::string name;
  bool operator==(const ValueName&) const = default;
};

constexpr auto json_describe(const ValueName*) {
  using json::member;
  return json::record<ValueName>("ValueName", member("value", &ValueName::value), member("name", &ValueName::name));
}

// The name of one bit of a bitmask parameter.
struct BitName {
  std::uint8_t bit = 0;  // 0 for the lowest bit
  std::string name;
  bool operator==(const BitName&) const = default;
};

constexpr auto json_describe(const BitName*) {
  using json::member;
  return json::record<BitName>("BitName", member("bit", &BitName::bit), member("name", &BitName::name));
}

// What one parameter means, for one firmware at one version.
struct ParamDefinition {
  std::string name;  // as the autopilot knows it, such as "BATT_CAPACITY"
  std::string displayName;
  std::string description;
  std::string group;  // the prefix or block it is documented under, such as "BATT_"
  std::optional<std::string> units;
  std::optional<ParamRange> range;
  std::optional<double> increment;
  std::vector<ValueName> values;
  std::vector<BitName> bitmask;
  UserLevel user = UserLevel::Advanced;
  bool rebootRequired = false;
  bool readOnly = false;
  bool volatile_ = false;  // the vehicle changes the value by itself
  bool calibration = false;
  // The library documenting this variant, such as "AC_AttitudeControl_Heli",
  // when the same name is documented more than once.
  std::optional<std::string> variant;
  bool operator==(const ParamDefinition&) const = default;

  // How well the words of a trimmed, lower-case query describe the
  // definition: 2 when all are in the display name, 1 when all are in its
  // texts, else 0.
  std::uint8_t meaning_score(std::string_view query) const;
};

constexpr auto json_describe(const ParamDefinition*) {
  using json::member;
  using D = ParamDefinition;
  return json::record<D>(
      "ParamDefinition", member("name", &D::name), member("displayName", &D::displayName),
      member("description", &D::description), member("group", &D::group), member("units", &D::units),
      member("range", &D::range), member("increment", &D::increment),
      member("values", &D::values, json::optional_default), member("bitmask", &D::bitmask, json::optional_default),
      member("user", &D::user, json::defaulted), member("rebootRequired", &D::rebootRequired, json::optional_default),
      member("readOnly", &D::readOnly, json::optional_default), member("volatile", &D::volatile_, json::optional_default),
      member("calibration", &D::calibration, json::optional_default), member("variant", &D::variant));
}

// ArduPilot's published documentation, from the catalogue.
struct ArdupilotSource {
  bool operator==(const ArdupilotSource&) const = default;
};
constexpr auto json_describe(const ArdupilotSource*) { return json::record<ArdupilotSource>("Ardupilot"); }

// A set a person added, under the name they gave it.
struct OwnSource {
  std::string label;
  bool operator==(const OwnSource&) const = default;
};
constexpr auto json_describe(const OwnSource*) {
  return json::record<OwnSource>("Own", json::member("label", &OwnSource::label));
}

// What the vehicle itself reported about its parameters.
struct VehicleSource {
  bool operator==(const VehicleSource&) const = default;
};
constexpr auto json_describe(const VehicleSource*) { return json::record<VehicleSource>("Vehicle"); }

// Where a set's definitions come from.
struct DefinitionSource : std::variant<ArdupilotSource, OwnSource, VehicleSource> {
  using Variant = std::variant<ArdupilotSource, OwnSource, VehicleSource>;
  using Variant::Variant;
  bool operator==(const DefinitionSource&) const = default;
};
constexpr auto json_describe(const DefinitionSource*) {
  return json::tagged<DefinitionSource>("DefinitionSource", "type", {"ardupilot", "own", "vehicle"});
}

// One set of definitions for one firmware; its JSON form is also the
// system's own definition-set file. `parameters` is kept sorted by name,
// byte by byte, definitions of one name in the order they were documented.
struct DefinitionSet {
  DefinitionSource source;
  Firmware firmware = Firmware::ArduCopter;
  std::optional<std::string> version;  // verbatim, such as "4.5.7"
  std::optional<std::string> commit;   // verbatim
  std::vector<ParamDefinition> parameters;
  bool operator==(const DefinitionSet&) const = default;

  // The definition of a name; of several, the helicopter variant (whose
  // `variant` contains "Heli") for a helicopter and another for the rest,
  // else the first. Absent when the set does not document the name.
  const ParamDefinition* find(std::string_view name, bool helicopter) const;
};

constexpr auto json_describe(const DefinitionSet*) {
  using json::member;
  return json::record<DefinitionSet>(
      "DefinitionSet", member("source", &DefinitionSet::source), member("firmware", &DefinitionSet::firmware),
      member("version", &DefinitionSet::version), member("commit", &DefinitionSet::commit),
      member("parameters", &DefinitionSet::parameters));
}

// ---------------------------------------------------------------------------
// The choice of sets for a vehicle.

// Chosen from what the vehicle runs.
struct AutomaticSet {
  bool operator==(const AutomaticSet&) const = default;
};
constexpr auto json_describe(const AutomaticSet*) { return json::record<AutomaticSet>("Automatic"); }

// This set, by id, whatever the vehicle runs.
struct SetById {
  std::string id;
  bool operator==(const SetById&) const = default;
};
constexpr auto json_describe(const SetById*) {
  return json::record<SetById>("Set", json::member("id", &SetById::id));
}

// No set of this kind.
struct NoSet {
  bool operator==(const NoSet&) const = default;
};
constexpr auto json_describe(const NoSet*) { return json::record<NoSet>("None"); }

// Which set of one kind describes a vehicle; automatic by default.
struct SetChoice : std::variant<AutomaticSet, SetById, NoSet> {
  using Variant = std::variant<AutomaticSet, SetById, NoSet>;
  using Variant::Variant;
  bool operator==(const SetChoice&) const = default;
};
constexpr auto json_describe(const SetChoice*) {
  return json::tagged<SetChoice>("SetChoice", "type", {"automatic", "set", "none"});
}

// The sets chosen for one vehicle; a kind left out is automatic.
struct DefinitionsChoice {
  SetChoice ardupilot;
  SetChoice own;
  bool operator==(const DefinitionsChoice&) const = default;
};
constexpr auto json_describe(const DefinitionsChoice*) {
  using json::member;
  return json::record<DefinitionsChoice>("DefinitionsChoice",
                                         member("ardupilot", &DefinitionsChoice::ardupilot, json::optional_default),
                                         member("own", &DefinitionsChoice::own, json::optional_default));
}

// One set `choose` may pick: a person's set or one of the catalogue's.
struct Candidate {
  std::string id;
  std::optional<std::string> version;  // a release such as "4.5.7", or "latest"
  std::optional<std::string> commit;
  std::optional<std::string> vehicle;  // the one vehicle an own set is bound to
  bool own = false;
  Firmware firmware = Firmware::ArduCopter;
  bool operator==(const Candidate&) const = default;
};

// A definition set the person added; its definitions live in a set file.
struct OwnSet {
  std::string id;
  std::string label;
  Firmware firmware = Firmware::ArduCopter;
  std::optional<std::string> version;
  std::optional<std::string> commit;     // it describes vehicles built from this commit
  std::optional<std::string> vehicleId;  // the one vehicle it describes
  std::uint32_t parameterCount = 0;
  std::uint64_t addedAtUs = 0;
  std::optional<std::string> url;  // where it is fetched from
  std::optional<std::uint64_t> fetchedAtUs;
  std::optional<std::string> profileId;  // the firmware profile it belongs to
  bool operator==(const OwnSet&) const = default;

  Candidate candidate() const;
};

constexpr auto json_describe(const OwnSet*) {
  using json::member;
  return json::record<OwnSet>(
      "OwnSet", member("id", &OwnSet::id), member("label", &OwnSet::label), member("firmware", &OwnSet::firmware),
      member("version", &OwnSet::version), member("commit", &OwnSet::commit), member("vehicleId", &OwnSet::vehicleId),
      member("parameterCount", &OwnSet::parameterCount), member("addedAtUs", &OwnSet::addedAtUs),
      member("url", &OwnSet::url), member("fetchedAtUs", &OwnSet::fetchedAtUs),
      member("profileId", &OwnSet::profileId));
}

// What a vehicle runs, as `choose` needs it.
struct Running {
  std::optional<std::string> commit;
  std::string vehicleId;
  Firmware firmware = Firmware::ArduCopter;
  std::optional<Version> version;
};

// How well a set fits what the vehicle runs.
enum class Match : std::uint8_t {
  Own,          // a person's set, bound to this vehicle, its commit or its firmware
  Commit,       // generated from the commit the vehicle was built from
  Exact,        // the release the vehicle runs
  Approximate,  // another release, or the development build's
};

constexpr auto json_describe(const Match*) {
  using W = json::Word<Match>;
  return json::enumeration<Match>("Match", {W{Match::Own, "own"}, W{Match::Commit, "commit"},
                                            W{Match::Exact, "exact"}, W{Match::Approximate, "approximate"}});
}

// Where a vehicle's definitions stand.
enum class DefinitionsStatus : std::uint8_t {
  Loading,  // the chosen sets are being fetched
  Ready,
  Missing,  // none fits: names and values only
  Failed,   // getting the chosen set failed: names and values only
};

constexpr auto json_describe(const DefinitionsStatus*) {
  using S = DefinitionsStatus;
  using W = json::Word<S>;
  return json::enumeration<S>("DefinitionsStatus", {W{S::Loading, "loading"}, W{S::Ready, "ready"},
                                                    W{S::Missing, "missing"}, W{S::Failed, "failed"}});
}

// Which sets describe one vehicle's parameters; one per vehicle.
struct VehicleDefinitions {
  std::string vehicleId;
  DefinitionsStatus status = DefinitionsStatus::Loading;
  std::optional<Firmware> firmware;  // whose sets can be chosen for it
  std::optional<std::string> setId;  // ArduPilot's set, from the catalogue
  std::optional<std::string> title;  // such as "Copter 4.5.7"
  std::optional<Match> matched;
  std::optional<std::string> ownSetId;  // the person's set, whose definitions win by name
  std::optional<std::string> ownTitle;
  DefinitionsChoice choice;
  std::optional<std::string> detail;  // one short line for the parameters view
  bool operator==(const VehicleDefinitions&) const = default;
};

constexpr auto json_describe(const VehicleDefinitions*) {
  using json::member;
  using V = VehicleDefinitions;
  return json::record<V>("VehicleDefinitions", member("vehicleId", &V::vehicleId), member("status", &V::status),
                         member("firmware", &V::firmware), member("setId", &V::setId), member("title", &V::title),
                         member("matched", &V::matched), member("ownSetId", &V::ownSetId),
                         member("ownTitle", &V::ownTitle), member("choice", &V::choice, json::optional_default),
                         member("detail", &V::detail));
}

// A catalogue candidate `choose` picked, with how well it fits.
struct Picked {
  const Candidate* candidate = nullptr;
  Match match = Match::Approximate;
  bool operator==(const Picked&) const = default;
};

// What `choose` gives: references into its candidate list.
struct Chosen {
  const Candidate* own = nullptr;
  std::optional<Picked> ardupilot;
};

// Whether a candidate's commit agrees with the vehicle's: the vehicle's is
// present and not empty, the candidate's present, and one a prefix of the
// other.
bool commits_agree(const std::optional<std::string>& vehicle, const std::optional<std::string>& candidate);

// Picks a person's set and one of ArduPilot's for a vehicle from the
// candidates (the own sets first, then the catalogue's, each in their order).
Chosen choose(std::span<const Candidate> candidates, const Running& running, const DefinitionsChoice& choice);

// One set in use for a vehicle, shared read-only with its other users.
struct Layer {
  std::string title;  // the set's title or label
  std::shared_ptr<const DefinitionSet> set;
};

// A vehicle's two sets in use; the person's wins by name.
struct Layered {
  std::optional<Layer> own;
  std::optional<Layer> ardupilot;

  struct Found {
    const ParamDefinition* definition = nullptr;
    const Layer* layer = nullptr;
  };
  // The definition of a name from the own layer, else from ArduPilot's.
  std::optional<Found> find(std::string_view name, bool helicopter) const;
  // The names of both layers, each once, in ascending byte order.
  std::vector<std::string> names() const;
};

}  // namespace tesmir_core::domain::param_definitions
