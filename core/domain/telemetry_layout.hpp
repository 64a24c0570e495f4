#pragma once
// Telemetry layouts ("tile sets"): named sets of tiles, each showing one
// telemetry item and optionally coloured by rules on its value; the vehicle
// classes that layouts (and much of the engine) choose by; and the check that
// every operator update runs over new layouts and per-vehicle choices.

#include <compare>
#include <cstdint>
#include <expected>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/encoding/json.hpp"

namespace tesmir_core::domain::telemetry_layout {

namespace json = tesmir_core::encoding::json;

// The class of a vehicle. The first three fly; the next three move on the
// ground, on water and under it; both groups are contiguous in this order.
class VehicleClass {
 public:
  enum Value : std::uint8_t { Plane, Copter, Airship, Rover, Boat, Sub, Other };

  constexpr VehicleClass() = default;
  constexpr VehicleClass(Value v) : value_(v) {}
  constexpr Value value() const { return value_; }
  auto operator<=>(const VehicleClass&) const = default;

  // Whether the class flies: plane, copter or airship.
  constexpr bool flies() const { return value_ <= Airship; }
  // Whether the class moves on the ground, on water or under it.
  constexpr bool moves_on_surface() const { return value_ >= Rover && value_ <= Sub; }

  // The class of a vehicle-type word such as "Quadrotor" or "FixedWing".
  static VehicleClass of(std::string_view vehicle_type);

 private:
  Value value_ = Plane;
};

constexpr auto json_describe(const VehicleClass::Value*) {
  using W = json::Word<VehicleClass::Value>;
  using V = VehicleClass;
  return json::enumeration<VehicleClass::Value>(
      "VehicleClass", {W{V::Plane, "plane"}, W{V::Copter, "copter"}, W{V::Airship, "airship"}, W{V::Rover, "rover"},
                       W{V::Boat, "boat"}, W{V::Sub, "sub"}, W{V::Other, "other"}});
}

}  // namespace tesmir_core::domain::telemetry_layout

template <>
struct tesmir_core::encoding::json::Codec<tesmir_core::domain::telemetry_layout::VehicleClass> {
  using VC = tesmir_core::domain::telemetry_layout::VehicleClass;
  static void write(std::string& out, const VC& v) { Codec<VC::Value>::write(out, v.value()); }
  static bool read(Reader& r, std::uint32_t n, VC& v) {
    VC::Value value = VC::Plane;
    if (!Codec<VC::Value>::read(r, n, value)) return false;
    v = value;
    return true;
  }
  static Value schema(SchemaGen& g) { return Codec<VC::Value>::schema(g); }
};

namespace tesmir_core::domain::telemetry_layout {

enum class RuleTest : std::uint8_t { Below, AtLeast, Equals };
constexpr auto json_describe(const RuleTest*) {
  using W = json::Word<RuleTest>;
  return json::enumeration<RuleTest>(
      "RuleTest", {W{RuleTest::Below, "below"}, W{RuleTest::AtLeast, "at-least"}, W{RuleTest::Equals, "equals"}});
}

enum class RuleColour : std::uint8_t { Red, Amber, Green };
constexpr auto json_describe(const RuleColour*) {
  using W = json::Word<RuleColour>;
  return json::enumeration<RuleColour>(
      "RuleColour", {W{RuleColour::Red, "red"}, W{RuleColour::Amber, "amber"}, W{RuleColour::Green, "green"}});
}

// A tile takes `colour` when its value passes `test` against `value`.
struct ColourRule {
  RuleTest test = RuleTest::Below;
  double value = 0;
  RuleColour colour = RuleColour::Red;
  bool operator==(const ColourRule&) const = default;
};
constexpr auto json_describe(const ColourRule*) {
  using json::member;
  return json::record<ColourRule>("ColourRule", member("test", &ColourRule::test), member("value", &ColourRule::value),
                                  member("colour", &ColourRule::colour));
}

struct Tile {
  std::string item;
  std::optional<std::string> label;
  std::optional<std::uint8_t> decimals;
  std::vector<ColourRule> rules;
  bool operator==(const Tile&) const = default;
};
constexpr auto json_describe(const Tile*) {
  using json::member;
  return json::record<Tile>("Tile", member("item", &Tile::item), member("label", &Tile::label),
                            member("decimals", &Tile::decimals), member("rules", &Tile::rules, json::optional_default));
}

// One tile set: the operator's default for a class, or one chosen per vehicle.
struct TelemetryLayout {
  std::string id;
  std::string name;
  std::optional<VehicleClass> vehicleClass;  // JSON member `class`
  std::vector<Tile> tiles;
  bool operator==(const TelemetryLayout&) const = default;
};
constexpr auto json_describe(const TelemetryLayout*) {
  using json::member;
  return json::record<TelemetryLayout>("TelemetryLayout", member("id", &TelemetryLayout::id),
                                       member("name", &TelemetryLayout::name),
                                       member("class", &TelemetryLayout::vehicleClass),
                                       member("tiles", &TelemetryLayout::tiles));
}

// Layouts and per-vehicle choices (vehicle id to layout id) that passed the check.
struct Cleaned {
  std::vector<TelemetryLayout> layouts;
  std::map<std::string, std::string> choices;
  bool operator==(const Cleaned&) const = default;
};

// Checks and tidies the layouts, and keeps the choices that name one of them;
// the sentence of the first fault otherwise.
std::expected<Cleaned, std::string> cleaned(std::vector<TelemetryLayout> layouts,
                                            std::map<std::string, std::string> choices);

}  // namespace tesmir_core::domain::telemetry_layout
