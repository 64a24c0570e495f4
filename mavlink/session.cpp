#include "mavlink/session.hpp"

#include <algorithm>
#include <limits>

namespace tesmir_mavlink::session {

namespace {
// An operator's huge limit means "never", not whatever the product wraps to.
std::uint64_t ms_to_us(std::uint64_t ms) {
  constexpr std::uint64_t most = std::numeric_limits<std::uint64_t>::max();
  return ms > most / 1000 ? most : ms * 1000;
}
}  // namespace

SessionConfig make_config(std::uint64_t presence_stale_ms, std::uint64_t presence_offline_ms) {
  SessionConfig config;
  config.stale_after_us = ms_to_us(presence_stale_ms);
  config.offline_after_us = ms_to_us(std::max(presence_stale_ms, presence_offline_ms));
  return config;
}

bool Vehicle::px4() const {
  if (autopilot.size() != 3) return false;
  auto lower = [](char c) { return static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c); };
  return lower(autopilot[0]) == 'p' && lower(autopilot[1]) == 'x' && autopilot[2] == '4';
}

Session::Session(SessionConfig config) : config_(config), producers(producers::in_run_order()) {
  // A daemon started with an offline time below its stale time treats
  // vehicles as offline only once they are stale.
  config_.offline_after_us = std::max(config_.offline_after_us, config_.stale_after_us);
}

namespace {
bool named(const Vehicle& vehicle, std::string_view id) {
  if (vehicle.observation.vehicle == id) return true;
  return std::ranges::find(vehicle.observation.aliases, id) != vehicle.observation.aliases.end();
}
}  // namespace

const Vehicle* Session::vehicle_named(std::string_view id) const {
  for (const auto& [address, vehicle] : vehicles)
    if (named(vehicle, id)) return &vehicle;
  return nullptr;
}

Vehicle* Session::vehicle_named(std::string_view id) {
  return const_cast<Vehicle*>(std::as_const(*this).vehicle_named(id));
}

std::optional<Address> Session::find(std::string_view id) const {
  if (auto it = route.current_routes.find(std::string(id)); it != route.current_routes.end()) return it->second;
  // An earlier id of a vehicle leads to the route of its present id.
  for (const auto& [address, vehicle] : vehicles) {
    if (!named(vehicle, id)) continue;
    if (auto it = route.current_routes.find(vehicle.observation.vehicle); it != route.current_routes.end())
      return it->second;
  }
  return std::nullopt;
}

std::vector<router::VehicleRoute> Session::routes() const {
  std::vector<router::VehicleRoute> all;
  all.reserve(route.current_routes.size());
  for (const auto& [vehicle, address] : route.current_routes) all.push_back({vehicle, address.link, address.peer});
  return all;
}

std::optional<Address> Session::companion_address(const Address& address, std::uint8_t component) const {
  if (vehicles.contains(address) || component < 191 || component > 194) return std::nullopt;
  for (const auto& [at, vehicle] : vehicles)
    if (at.link == address.link && at.system == address.system) return at;
  return std::nullopt;
}

std::vector<std::pair<const Address*, const Vehicle*>> Session::addresses() const {
  std::vector<std::pair<const Address*, const Vehicle*>> all;
  all.reserve(vehicles.size());
  for (const auto& [address, vehicle] : vehicles) all.emplace_back(&address, &vehicle);
  return all;
}

}  // namespace tesmir_mavlink::session
