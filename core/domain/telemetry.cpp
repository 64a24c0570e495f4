#include "core/domain/telemetry.hpp"

#include <algorithm>
#include <array>
#include <utility>

namespace tesmir_core::domain::telemetry {

namespace {

// Key suffixes of the units that have one, in the order of the units.
constexpr std::array<std::string_view, 12> kSuffixes{"_m",     "_mps", "_deg",  "_degps", "_v", "_a",
                                                     "_pct",   "_mps2", "_mah", "_degc",  "_s", "_at"};

bool same_position(const PositionEstimate& a, const PositionEstimate& b) {
  return a.componentId == b.componentId && a.source == b.source;
}

bool same_item(const TelemetryItem& a, const TelemetryItem& b) {
  return a.componentId == b.componentId && a.key == b.key;
}

template <class E>
void fold_one(std::vector<E>& into, E incoming, bool (*same)(const E&, const E&)) {
  auto it = std::find_if(into.begin(), into.end(), [&](const E& e) { return same(e, incoming); });
  if (it != into.end())
    *it = std::move(incoming);
  else
    into.push_back(std::move(incoming));
}

bool key_part_ok(std::string_view part) {
  if (part.empty()) return false;
  return std::all_of(part.begin(), part.end(),
                     [](char c) { return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_'; });
}

}  // namespace

void VehicleTelemetry::absorb(std::vector<PositionEstimate> incoming_positions,
                              std::vector<TelemetryItem> incoming_items) {
  for (auto& p : incoming_positions) fold_one(positions, std::move(p), &same_position);
  if (items.empty()) items.reserve(incoming_items.size());
  for (auto& i : incoming_items) fold_one(items, std::move(i), &same_item);
}

void VehicleTelemetry::merge(const VehicleTelemetry& other) {
  for (const auto& p : other.positions) fold_one(positions, p, &same_position);
  for (const auto& i : other.items) fold_one(items, i, &same_item);
}

bool key_says_unit(std::string_view key, Unit unit) {
  const auto dot = key.find('.');
  if (dot == std::string_view::npos) return false;
  const std::string_view ns = key.substr(0, dot);
  const std::string_view name = key.substr(dot + 1);
  if (!key_part_ok(ns) || !key_part_ok(name)) return false;
  const auto index = static_cast<std::size_t>(unit);
  if (index < kSuffixes.size()) return name.ends_with(kSuffixes[index]);
  return std::none_of(kSuffixes.begin(), kSuffixes.end(), [&](std::string_view s) { return name.ends_with(s); });
}

std::optional<bool> off_the_ground(std::string_view text) {
  if (text == "On the ground") return false;
  if (text == "In the air" || text == "Taking off" || text == "Landing") return true;
  return std::nullopt;
}

}  // namespace tesmir_core::domain::telemetry
