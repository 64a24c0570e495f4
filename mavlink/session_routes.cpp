// Which of a vehicle's addresses carries its commands and its telemetry: the
// route tables, the tests that say whether an address can be used, the
// ranking of links, the choice itself and the link events that feed it.

#include <algorithm>
#include <cmath>
#include <limits>

#include <fmt/format.h>

#include "mavlink/session.hpp"

namespace tesmir_mavlink::session {

namespace {

using tesmir_core::domain::vehicle::VehicleRoute;

bool named(const Vehicle& vehicle, std::string_view id) {
  return vehicle.observation.vehicle == id || std::ranges::find(vehicle.observation.aliases, id) !=
                                                  vehicle.observation.aliases.end();
}

std::uint64_t age(std::uint64_t now, std::uint64_t then) { return now > then ? now - then : 0; }

// Round trips in µs from milliseconds: rounded half away from zero, never
// negative, saturating; a measurement that is not a number is no measurement.
std::optional<std::uint64_t> round_trip_us(std::optional<double> ms) {
  if (!ms || std::isnan(*ms)) return std::nullopt;
  double us = std::round(*ms * 1000.0);
  if (us <= 0) return 0;
  // 2^64 is exactly representable; anything at or above it saturates.
  if (us >= 18446744073709551616.0) return std::numeric_limits<std::uint64_t>::max();
  return static_cast<std::uint64_t>(us);
}

std::optional<std::uint32_t> loss_per_mille(std::optional<double> percent) {
  if (!percent || std::isnan(*percent)) return std::nullopt;
  double per_mille = std::clamp(std::round(*percent * 10.0), 0.0, 1000.0);
  return static_cast<std::uint32_t>(per_mille);
}

}  // namespace

// ---------------------------------------------------------------------------
// Route tests.

bool Session::reachable(const Address& address, std::uint64_t now) const {
  if (route.unusable_links.contains(address.link)) return false;
  auto it = vehicles.find(address);
  if (it == vehicles.end()) return false;
  // A paused link carries nothing, so silence on it says nothing about the vehicle.
  if (route.paused_links.contains(address.link)) return true;
  const auto& observation = it->second.observation;
  if (observation.presence == Presence::Offline) return false;
  return age(now, observation.heard_at_us) <= config_.stale_after_us;
}

bool Session::send_failed(const Address& address) const {
  return route.send_failed_links.contains(address.link) ||
         route.failed_peers.contains(PeerKey{address.link, address.peer});
}

bool Session::one_way(const Address& address) const {
  auto own = route.uplink.find(address);
  if (own == route.uplink.end() || own->second != link_health::Uplink::NotAnswered) return false;
  auto record = vehicles.find(address);
  if (record == vehicles.end()) return false;
  // Only another address of the same vehicle that does get answers shows
  // that the missing answers are this address's fault.
  const auto& id = record->second.observation.vehicle;
  for (const auto& [other, vehicle] : vehicles) {
    if (other == address || vehicle.observation.vehicle != id) continue;
    auto answer = route.uplink.find(other);
    if (answer != route.uplink.end() && answer->second == link_health::Uplink::Answered) return true;
  }
  return false;
}

bool Session::usable(const Address& address, std::uint64_t now) const {
  return reachable(address, now) && !send_failed(address) && !one_way(address);
}

bool Session::link_writable(const std::string& link) const {
  auto it = route.link_settings.find(link);
  return it == route.link_settings.end() || it->second.writable;
}

bool Session::commandable(const Address& address, std::uint64_t now) const {
  return usable(address, now) && link_writable(address.link);
}

// ---------------------------------------------------------------------------
// Ranking.

Session::Priority Session::priority(const std::string& link) const {
  const auto& order = route.connection_order;
  auto listed = std::ranges::find(order, link);
  auto settings = route.link_settings.find(link);
  return {static_cast<std::size_t>(listed - order.begin()),
          settings == route.link_settings.end() ? 0 : settings->second.created_us, link};
}

std::uint32_t Session::rank(const std::string& link) const {
  std::set<std::string> ids;
  for (const auto& [id, settings] : route.link_settings) ids.insert(id);
  for (const auto& [address, vehicle] : vehicles) ids.insert(address.link);
  ids.insert(route.connection_order.begin(), route.connection_order.end());
  std::vector<Priority> ranked;
  for (const auto& id : ids)
    if (!route.unranked_links.contains(id)) ranked.push_back(priority(id));
  std::ranges::sort(ranked);
  auto it = std::ranges::find(ranked, link, &Priority::link);
  if (it == ranked.end()) return 1;
  auto position = static_cast<std::uint64_t>(it - ranked.begin()) + 1;
  return static_cast<std::uint32_t>(std::min<std::uint64_t>(position, std::numeric_limits<std::uint32_t>::max()));
}

// ---------------------------------------------------------------------------
// Holds: what keeps a vehicle on the route it uses.

std::vector<RouteHold> Session::holds(const Address& address) const {
  bool command = std::ranges::any_of(pending, [&](const PendingCommand& c) { return c.to == address; });
  auto it = vehicles.find(address);
  if (it == vehicles.end()) return command ? std::vector{RouteHold::Command} : std::vector<RouteHold>{};
  const auto& vehicle = it->second;
  // FTP work on the parameter file is a parameter exchange, not a file one.
  bool ftp_parameters = vehicle.ftp.downloads_parameters();
  std::vector<RouteHold> held;
  if (vehicle.armed) held.push_back(RouteHold::Armed);
  if (command) held.push_back(RouteHold::Command);
  if (vehicle.param_download || !vehicle.param_writes.empty() || !vehicle.param_writes_own.empty() ||
      ftp_parameters)
    held.push_back(RouteHold::Parameters);
  if (vehicle.mission_download || vehicle.mission_upload) held.push_back(RouteHold::Plan);
  if (vehicle.ftp.has_work() && !ftp_parameters) held.push_back(RouteHold::Files);
  return held;
}

// ---------------------------------------------------------------------------
// Queries for the data plane.

std::vector<router::VehicleRoute> Session::all_routes() const {
  std::vector<router::VehicleRoute> all;
  all.reserve(vehicles.size());
  for (const auto& [address, vehicle] : vehicles)
    all.push_back({vehicle.observation.vehicle, vehicle.observation.link, vehicle.observation.peer});
  return all;
}

std::vector<PeerKey> Session::redundant_sources(const std::string& link, const std::string& peer,
                                                std::uint8_t system) const {
  auto it = vehicles.find(Address{link, peer, system});
  if (it == vehicles.end() || !it->second.uid) return {};
  std::vector<PeerKey> sources;
  for (const auto& [address, vehicle] : vehicles)
    if (vehicle.observation.vehicle == it->second.observation.vehicle) sources.push_back({address.link, address.peer});
  return sources;
}

// The record of one address as reported to the engine.
VehicleRoute Session::route_record(const Address& address, std::uint64_t now, const std::optional<Address>& command,
                                   const std::optional<Address>& telemetry) const {
  VehicleRoute record;
  record.linkId = address.link;
  record.peer = address.peer;
  record.systemId = address.system;
  record.priority = rank(address.link);
  record.reachable = reachable(address, now);
  record.writable = !send_failed(address) && !one_way(address) && link_writable(address.link);
  record.selected = command == address;
  record.telemetry = telemetry == address;
  if (auto it = vehicles.find(address); it != vehicles.end()) record.lastHeartbeatUs = it->second.observation.heard_at_us;
  if (auto it = route.link_health.find(address); it != route.link_health.end()) {
    record.roundTripUs = round_trip_us(it->second.roundTripMs);
    record.lossPerMille = loss_per_mille(it->second.lossPercent);
    record.lastReceiveAgeMs = it->second.ageMs;
  }
  record.reason = !record.reachable   ? "Not responding"
                  : !record.writable  ? "Receiving only"
                  : record.selected   ? "In use"
                                      : "Available";
  return record;
}

}  // namespace tesmir_mavlink::session
