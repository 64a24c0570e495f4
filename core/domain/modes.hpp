#pragma once

// Built-in knowledge of flight modes: which mode family a vehicle belongs to,
// the numbers MAVLink commands carry for mode names, what each mode does, and
// which modes an operator is offered. Fixed tables and pure functions only.
//
// Mode names match ASCII case-insensitively (A-Z against a-z, every other byte
// exactly); vehicle-type and autopilot words match exactly unless noted.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/encoding/json.hpp"

namespace tesmir_core::domain::modes {

enum class ModeKind : std::uint8_t {
  Automatic,  // the vehicle flies, drives or lands itself
  Assisted,   // it holds a height or a position while the pilot steers
  Manual,     // the pilot flies it
};

constexpr auto json_describe(const ModeKind*) {
  using W = encoding::json::Word<ModeKind>;
  return encoding::json::enumeration<ModeKind>(
      "ModeKind", {W{ModeKind::Automatic, "automatic"}, W{ModeKind::Assisted, "assisted"},
                   W{ModeKind::Manual, "manual"}});
}

// One mode as a vehicle reports it about itself (AVAILABLE_MODES), in the
// vehicle's order. Equality compares every member, names byte for byte.
struct AvailableMode {
  std::string name;
  std::uint32_t number = 0;
  bool advanced = false;    // bit 0 of the mode properties
  bool selectable = true;   // false when bit 1 (not user-selectable) is set
  bool operator==(const AvailableMode&) const = default;
};

// One entry of an offer list: the mode's name and whether it is shown among
// the advanced modes.
struct OfferedMode {
  std::string name;
  bool advanced = false;
  bool operator==(const OfferedMode&) const = default;
};

class Family {
 public:
  enum Value : std::uint8_t { Copter, Plane, Rover, Sub, Blimp, Px4 };

  constexpr Family(Value v) : value_(v) {}
  constexpr Value value() const { return value_; }
  bool operator==(const Family&) const = default;

  // Every family, in presentation order.
  static constexpr Value all[] = {Copter, Plane, Rover, Sub, Blimp, Px4};

  // The word by which the family is known on the wire ("copter", ...).
  std::string_view key() const;
  // The heading shown for it ("Multicopters", ...).
  std::string_view title() const;

  // The family of a MAV_TYPE name such as "Quadrotor"; exact words.
  static std::optional<Family> of(std::string_view vehicle_type);
  // px4 for a PX4 autopilot (any case), otherwise the family of the type.
  static std::optional<Family> for_vehicle(std::string_view autopilot, std::string_view vehicle_type);

  // The custom mode number of a mode name.
  std::optional<std::uint32_t> number(std::string_view name) const;
  // The number of the first entry of a vehicle's own list whose name matches,
  // whether or not it is selectable.
  static std::optional<std::uint32_t> listed_number(std::span<const AvailableMode> available,
                                                    std::string_view name);

  std::optional<ModeKind> kind(std::string_view name) const;
  // False for a name the family does not know.
  bool without_gps(std::string_view name) const;
  // Whether the mode is available to that vehicle type; every mode is when
  // the type is unknown.
  bool has(std::optional<std::string_view> vehicle_type, std::string_view name) const;

  std::optional<std::string_view> describe(std::string_view name) const;
  std::optional<std::string_view> describe_for(std::string_view name,
                                               std::optional<std::string_view> vehicle_type) const;

  // Basic modes first (not advanced), then the rest of the family's modes as
  // advanced.
  std::vector<OfferedMode> offered(std::optional<std::string_view> vehicle_type) const;
  // The offer list restricted to the selectable modes of the vehicle's own
  // list, followed by the vehicle's selectable modes the family does not know.
  std::vector<OfferedMode> offered_from(std::optional<std::string_view> vehicle_type,
                                        std::span<const AvailableMode> available) const;

 private:
  Value value_;
};

}  // namespace tesmir_core::domain::modes
