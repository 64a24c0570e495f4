#include "core/domain/telemetry_layout.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <set>

#include "core/encoding/utf8.hpp"

namespace tesmir_core::domain::telemetry_layout {

namespace utf8 = tesmir_core::encoding::utf8;

VehicleClass VehicleClass::of(std::string_view vehicle_type) {
  std::string lower(vehicle_type);
  for (char& c : lower)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  const auto has = [&](std::string_view w) { return lower.find(w) != std::string::npos; };
  if (has("airship") || has("blimp")) return Airship;
  if (has("submarine")) return Sub;
  if (has("surface") || has("boat")) return Boat;
  if (has("ground") || has("rover")) return Rover;
  if (has("wing")) return Plane;
  if (has("vtol") || has("plane")) return Plane;
  if (has("rotor") || has("copter") || has("heli")) return Copter;
  if (lower == "coaxial") return Copter;
  return Other;
}

namespace {

constexpr std::size_t kMaxName = 64;
constexpr std::size_t kMaxId = 64;
constexpr std::uint8_t kMaxDecimals = 6;

}  // namespace

std::expected<Cleaned, std::string> cleaned(std::vector<TelemetryLayout> layouts,
                                            std::map<std::string, std::string> choices) {
  std::set<std::string> ids;
  std::vector<VehicleClass> classes;
  for (auto& layout : layouts) {
    const std::string name(utf8::trim(layout.name));
    if (name.empty()) return std::unexpected(std::string("Name each tile set."));
    if (const std::size_t n = utf8::count(name); n > kMaxName)
      return std::unexpected(
          fmt::format("A tile set's name is at most {} characters, and \u201c{}\u201d is {}.", kMaxName, name, n));
    if (layout.id.empty() || layout.id.size() > kMaxId)
      return std::unexpected(fmt::format("{}'s id must be 1 to {} characters.", name, kMaxId));
    if (!ids.insert(layout.id).second) return std::unexpected(fmt::format("Two tile sets have the id {}.", layout.id));
    if (layout.vehicleClass) {
      if (std::find(classes.begin(), classes.end(), *layout.vehicleClass) != classes.end())
        return std::unexpected(
            fmt::format("{} is a second tile set for the same type of vehicle. A type has one of its own.", name));
      classes.push_back(*layout.vehicleClass);
    }
    layout.name = name;
    for (auto& tile : layout.tiles) {
      if (tile.item.empty() || tile.item.size() > kMaxId)
        return std::unexpected(
            fmt::format("Each tile in {} shows a telemetry item, by a key of 1 to {} characters.", name, kMaxId));
      if (tile.label) {
        const std::string_view label = utf8::trim(*tile.label);
        if (label.empty())
          tile.label.reset();
        else
          tile.label = std::string(label);
      }
      if (tile.decimals && *tile.decimals > kMaxDecimals)
        return std::unexpected(fmt::format("A tile shows at most {} decimals, and {} in {} asks for more.",
                                           kMaxDecimals, tile.item, name));
      for (const auto& rule : tile.rules)
        if (!std::isfinite(rule.value))
          return std::unexpected(
              fmt::format("A colour rule on {} in {} needs a number to compare with.", tile.item, name));
    }
  }
  std::erase_if(choices, [&](const auto& kv) { return kv.first.size() > kMaxId || !ids.contains(kv.second); });
  return Cleaned{std::move(layouts), std::move(choices)};
}

}  // namespace tesmir_core::domain::telemetry_layout
