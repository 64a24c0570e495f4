// Which of a vehicle's addresses carries its commands and its telemetry: the
// route tables, the tests that say whether an address can be used, the
// ranking of links, the choice itself and the link events that feed it.

#include <algorithm>
#include <cmath>
#include <iterator>
#include <limits>
#include <tuple>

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

// Told about every transfer ended because its route was given up.
constexpr std::string_view kRouteChanged =
    "The connection changed. The operation's outcome may be unknown. Read the vehicle state before retrying";
// Told to the FTP client, whose failures then carry it.
constexpr std::string_view kFtpRouteChanged = "The connection changed. The operation's outcome may be unknown";

// A better route must have been usable this long without a break before a
// working route is left for it.
constexpr std::uint64_t kSettleUs = 10'000'000;
constexpr std::string_view kNoCommandRoute = "No command connection is available";

// Heartbeat times change with every heartbeat; alone they are no news.
bool same_but_heartbeats(const VehicleConnections& a, const VehicleConnections& b) {
  if (a.commandAvailable != b.commandAvailable || a.epoch != b.epoch || a.reason != b.reason || a.holds != b.holds ||
      a.chosen != b.chosen || a.returnsTo != b.returnsTo || a.routes.size() != b.routes.size())
    return false;
  for (std::size_t i = 0; i < a.routes.size(); ++i) {
    auto route = a.routes[i];
    route.lastHeartbeatUs = b.routes[i].lastHeartbeatUs;
    if (route != b.routes[i]) return false;
  }
  return true;
}

bool is_observation(const Effect& effect) { return std::holds_alternative<VehicleObserved>(effect); }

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

std::map<std::string, std::uint32_t> Session::ranks() const {
  std::set<std::string> ids;
  for (const auto& [id, settings] : route.link_settings) ids.insert(id);
  for (const auto& [address, vehicle] : vehicles) ids.insert(address.link);
  ids.insert(route.connection_order.begin(), route.connection_order.end());
  std::vector<Priority> ranked;
  for (const auto& id : ids)
    if (!route.unranked_links.contains(id)) ranked.push_back(priority(id));
  std::ranges::sort(ranked);
  std::map<std::string, std::uint32_t> table;
  std::uint64_t position = 0;
  for (auto& p : ranked)
    table.emplace(std::move(p.link),
                  static_cast<std::uint32_t>(std::min<std::uint64_t>(++position, std::numeric_limits<std::uint32_t>::max())));
  return table;
}

std::uint32_t Session::rank(const std::string& link) const {
  auto table = ranks();
  auto it = table.find(link);
  return it == table.end() ? 1 : it->second;
}

// ---------------------------------------------------------------------------
// Holds: what keeps a vehicle on the route it uses.

std::vector<RouteHold> Session::holds(const Address& address) const {
  bool command = std::ranges::any_of(pending, [&](const PendingCommand& c) { return c.to == address; });
  auto it = vehicles.find(address);
  if (it == vehicles.end()) return command ? std::vector{RouteHold::Command} : std::vector<RouteHold>{};
  const auto& vehicle = it->second;
  // FTP work on the parameter file is a parameter exchange, not a file one.
  bool ftp_parameters = vehicle.ftp.works_on_parameters();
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

// The record of one address as reported to the engine, from what is known of it.
VehicleRoute Session::route_record(const Address& address, const RouteFacts& facts, std::uint32_t priority,
                                   const std::optional<Address>& command,
                                   const std::optional<Address>& telemetry) const {
  VehicleRoute record;
  record.linkId = address.link;
  record.peer = address.peer;
  record.systemId = address.system;
  record.priority = priority;
  record.reachable = facts.reachable;
  record.writable = facts.writable;
  record.selected = command == address;
  record.telemetry = telemetry == address;
  if (facts.record) record.lastHeartbeatUs = facts.record->observation.heard_at_us;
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

Session::RouteFacts Session::route_facts(const Address& address, std::uint64_t now) const {
  RouteFacts facts;
  if (auto it = vehicles.find(address); it != vehicles.end()) facts.record = &it->second;
  facts.reachable = reachable(address, now);
  const bool through = !send_failed(address) && !one_way(address);
  facts.writable = through && link_writable(address.link);
  facts.usable = facts.reachable && through;
  facts.commandable = facts.usable && facts.writable;
  return facts;
}

VehicleRoute Session::route_record(const Address& address, std::uint64_t now, const std::optional<Address>& command,
                                   const std::optional<Address>& telemetry) const {
  return route_record(address, route_facts(address, now), rank(address.link), command, telemetry);
}

// ---------------------------------------------------------------------------
// Route choice.

Effects Session::reconcile(Effects effects, std::uint64_t now) {
  std::ranges::move(queued, std::back_inserter(effects));
  queued.clear();
  if (replay) return effects;

  // Observations made so far are sent again below with fresh connections.
  std::set<std::string> noted;
  for (const auto& effect : effects)
    if (const auto* seen = std::get_if<VehicleObserved>(&effect); seen && seen->observation)
      noted.insert(seen->observation->vehicle);
  std::erase_if(effects, is_observation);

  std::map<std::string, std::vector<Address>> by_vehicle;
  for (const auto& [address, vehicle] : vehicles) by_vehicle[vehicle.observation.vehicle].push_back(address);
  std::erase_if(route.current_routes, [&](const auto& entry) { return !by_vehicle.contains(entry.first); });
  std::erase_if(route.telemetry_routes, [&](const auto& entry) { return !by_vehicle.contains(entry.first); });
  std::erase_if(route.uplink, [&](const auto& entry) { return !vehicles.contains(entry.first); });

  // Ranks depend on every link, not on the vehicle: worked out once.
  const auto link_ranks = ranks();

  for (auto& [id, addresses] : by_vehicle) {
    {
      std::vector<std::tuple<Priority, std::string, std::uint8_t>> keys;
      for (const auto& a : addresses) keys.emplace_back(priority(a.link), a.peer, a.system);
      std::vector<std::size_t> order(addresses.size());
      for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
      std::ranges::stable_sort(order, [&](std::size_t a, std::size_t b) { return keys[a] < keys[b]; });
      std::vector<Address> sorted;
      for (auto i : order) sorted.push_back(addresses[i]);
      addresses = std::move(sorted);
    }

    // What each address can do, worked out once for the whole step.
    std::vector<RouteFacts> facts;
    facts.reserve(addresses.size());
    std::vector<Address> commandables;
    for (const auto& address : addresses) {
      facts.push_back(route_facts(address, now));
      if (facts.back().usable)
        route.usable_since.try_emplace(address, now);
      else
        route.usable_since.erase(address);
      if (facts.back().commandable) commandables.push_back(address);
    }
    auto is_commandable = [&](const Address& a) { return std::ranges::find(commandables, a) != commandables.end(); };
    auto is_own = [&](const Address& a) { return std::ranges::find(addresses, a) != addresses.end(); };

    std::optional<Address> current;
    if (auto it = route.current_routes.find(id); it != route.current_routes.end()) current = it->second;
    std::optional<Address> best;
    if (!commandables.empty()) best = commandables.front();
    // A route whose record now belongs to another vehicle carries none of
    // this vehicle's commands.
    bool working = current && is_own(*current) && is_commandable(*current);
    std::optional<Address> chosen;
    if (auto it = route.chosen_routes.find(id); it != route.chosen_routes.end()) {
      if (is_own(it->second) && is_commandable(it->second))
        chosen = it->second;
      else
        route.chosen_routes.erase(it);
    }
    bool settled = false;
    if (best) {
      if (auto it = route.usable_since.find(*best); it != route.usable_since.end())
        settled = age(now, it->second) >= kSettleUs;
    }

    std::optional<Address> target;
    if (chosen)
      target = chosen;
    else if (working)
      target = (!best || best == current || !settled || !holds(*current).empty()) ? current : best;
    else
      target = best;

    if (target != current) {
      if (current && target) {
        auto from = vehicles.find(*current);
        auto to = vehicles.find(*target);
        if (from != vehicles.end() && to != vehicles.end() &&
            from->second.observation.vehicle == to->second.observation.vehicle) {
          // What belongs to the vehicle and not to a link follows the command route.
          to->second.params = from->second.params;
          to->second.param_count = from->second.param_count;
          to->second.boot_us = from->second.boot_us;
          to->second.boot_reported = from->second.boot_reported;
          to->second.time_boot_ms = from->second.time_boot_ms;
          to->second.mission_identity = from->second.mission_identity;
        }
        std::ranges::move(interrupt_route(*current), std::back_inserter(effects));
      } else if (current && route.unusable_links.contains(current->link)) {
        // A route that merely went silent keeps its pending work.
        std::ranges::move(interrupt_route(*current), std::back_inserter(effects));
      }
      ++route.route_epochs[id];
      std::string reason;
      if (!target)
        reason = kNoCommandRoute;
      else if (target == chosen)
        reason = fmt::format("Using {} because it was switched to by hand", target->link);
      else if (!current)
        reason = fmt::format("Using the highest-preference available connection {}", target->link);
      else if (working)
        reason = fmt::format("Using {} because {}", target->link, "the preferred connection recovered");
      else
        reason = fmt::format("Using {} because {} stopped responding or became unavailable", target->link,
                             current->link);
      route.route_reasons[id] = std::move(reason);
    }

    if (target)
      route.current_routes[id] = *target;
    else
      route.current_routes.erase(id);

    std::optional<Address> telemetry = target;
    if (!telemetry) {
      for (std::size_t i = 0; i < addresses.size() && !telemetry; ++i)
        if (facts[i].reachable) telemetry = addresses[i];
    }
    auto old_telemetry = route.telemetry_routes.find(id);
    std::optional<Address> was;
    if (old_telemetry != route.telemetry_routes.end()) was = old_telemetry->second;
    if (telemetry != was) {
      if (was && telemetry) {
        route.telemetry_switched_at[id] = now;
        // Nothing heard over the old route may go out as if the new one brought it.
        for (const auto& address : addresses) {
          auto& produced = vehicles.at(address).produced;
          produced.items.clear();
          produced.positions.clear();
        }
      }
      if (telemetry)
        route.telemetry_routes[id] = *telemetry;
      else
        route.telemetry_routes.erase(id);
    }

    // The record at the old route may have become another vehicle's; its
    // observation says nothing of this one.
    const auto own_current = current && is_own(*current) ? current : std::nullopt;
    const Vehicle* base = nullptr;
    for (const auto& at : {telemetry, own_current})
      if (!base && at)
        if (auto it = vehicles.find(*at); it != vehicles.end()) base = &it->second;
    if (!base) base = facts.front().record;
    Observation observation = base->observation;

    std::set<std::string> aliases;
    std::uint64_t last_heartbeat = 0;
    bool stale = false;
    for (std::size_t i = 0; i < addresses.size(); ++i) {
      const auto& address = addresses[i];
      const auto& seen = facts[i].record->observation;
      aliases.insert(seen.aliases.begin(), seen.aliases.end());
      last_heartbeat = std::max(last_heartbeat, seen.heard_at_us);
      auto heartbeat_age = age(now, seen.heard_at_us);
      if (!route.unusable_links.contains(address.link) && heartbeat_age > config_.stale_after_us &&
          heartbeat_age <= config_.offline_after_us)
        stale = true;
    }
    observation.aliases.assign(aliases.begin(), aliases.end());
    observation.heard_at_us = last_heartbeat;
    observation.presence = telemetry ? Presence::Online : stale ? Presence::Stale : Presence::Offline;

    VehicleConnections connections;
    for (std::size_t i = 0; i < addresses.size(); ++i) {
      auto rank = link_ranks.find(addresses[i].link);
      connections.routes.push_back(route_record(addresses[i], facts[i], rank == link_ranks.end() ? 1 : rank->second,
                                                target, telemetry));
    }
    connections.commandAvailable = target.has_value();
    auto reason = route.route_reasons.find(id);
    connections.reason = reason != route.route_reasons.end() ? reason->second : std::string(kNoCommandRoute);
    auto epoch = route.route_epochs.find(id);
    connections.epoch = epoch != route.route_epochs.end() ? epoch->second : 0;
    if (target && commandables.size() >= 2) connections.holds = holds(*target);
    if (chosen) connections.chosen = chosen->link;
    if (!chosen && settled && target && target != best) connections.returnsTo = best->link;
    observation.connections = std::move(connections);

    auto last = route.observed.find(id);
    bool send = last == route.observed.end() || !last->second.connections || noted.contains(id) ||
                last->second.presence != observation.presence;
    if (!send) send = !same_but_heartbeats(*last->second.connections, *observation.connections);
    if (send) {
      route.observed[id] = observation;
      effects.emplace_back(VehicleObserved{std::move(observation)});
    }
  }
  return effects;
}

Effects Session::use_route(std::string_view vehicle, const std::string& link, std::uint64_t now) {
  const std::pair<const Address, Vehicle>* candidate = nullptr;
  for (const auto& entry : vehicles) {
    const auto& [address, record] = entry;
    if (address.link != link || !named(record, vehicle) || !commandable(address, now)) continue;
    // The most recently heard; on a tie the last in address order.
    if (!candidate || record.observation.heard_at_us >= candidate->second.observation.heard_at_us) candidate = &entry;
  }
  if (!candidate) return {};
  route.chosen_routes[candidate->second.observation.vehicle] = candidate->first;
  return reconcile({}, now);
}

void Session::set_connection_order(std::vector<std::string> order) {
  // A new order is the operator's new preference: choices made by hand under
  // the old one no longer stand.
  if (order != route.connection_order) route.chosen_routes.clear();
  route.connection_order = std::move(order);
}

// ---------------------------------------------------------------------------
// Link and transport events.

void Session::configure_link(const tesmir_core::domain::link::Link& link) {
  using namespace tesmir_core::domain::link;
  bool forward = std::holds_alternative<UdpForward>(link.kind);
  if (forward || std::holds_alternative<Simulator>(link.kind))
    route.unranked_links.insert(link.id);
  else
    route.unranked_links.erase(link.id);
  route.link_settings[link.id] = {!forward && link.policy == LinkPolicy::ReadWrite, link.createdAtUs};
  // Only the data plane, which sees the transport come back, makes a link usable again.
  if (forward || link.status == LinkStatus::DisabledByLoopDetection || link.status == LinkStatus::Disabled ||
      link.status == LinkStatus::Stopped)
    route.unusable_links.insert(link.id);
}

Effects Session::transport_lost(const std::string& link, std::uint64_t now) {
  route.unusable_links.insert(link);
  for (auto& [address, vehicle] : vehicles) {
    if (address.link != link) continue;
    vehicle.observation.heard_at_us = 0;
    vehicle.observation.presence = Presence::Offline;
    vehicle.produced.items.clear();
    vehicle.produced.positions.clear();
    route.usable_since.erase(address);
  }
  return reconcile({}, now);
}

void Session::transport_peer_send_health(const std::string& link, const std::set<std::string>& failing_peers) {
  std::erase_if(route.failed_peers, [&](const PeerKey& key) { return key.link == link; });
  for (const auto& peer : failing_peers) route.failed_peers.insert({link, peer});
}

std::optional<Address> Session::command_address(std::string_view vehicle) const {
  if (auto address = find(vehicle)) return address;
  const Address* most_plausible = nullptr;
  std::pair<bool, std::uint64_t> best_key{};
  for (const auto& [address, record] : vehicles) {
    if (!named(record, vehicle)) continue;
    bool fit = !route.unusable_links.contains(address.link) && !send_failed(address) && !one_way(address) &&
               link_writable(address.link);
    std::pair key{fit, record.observation.heard_at_us};
    if (!most_plausible || key >= best_key) {
      most_plausible = &address;
      best_key = key;
    }
  }
  return most_plausible ? std::optional{*most_plausible} : std::nullopt;
}

std::optional<std::string> Session::vehicle_at(const std::string& link, const std::string& peer,
                                               std::uint8_t system) const {
  auto it = vehicles.find(Address{link, peer, system});
  return it == vehicles.end() ? std::nullopt : std::optional{it->second.observation.vehicle};
}

std::optional<std::string> Session::vehicle_of(const std::string& link, const std::string& peer, std::uint8_t system,
                                               std::uint8_t component) const {
  // A companion computer may talk from a peer of its own on the vehicle's link.
  Address address = companion_address({link, peer, system}, component).value_or(Address{link, peer, system});
  return vehicle_at(address.link, address.peer, address.system);
}

Effects Session::interrupted_file_events(const std::string& vehicle, std::vector<files::Event> events) {
  Effects effects;
  for (auto& event : events) {
    if (auto* params = std::get_if<files::ParamsDownloaded>(&event.kind); params && !params->result) {
      effects.emplace_back(ParametersDownloaded{vehicle, std::unexpected(std::string(kRouteChanged))});
    } else if (auto* batch = std::get_if<files::BatchWritten>(&event.kind); batch && !batch->read_back) {
      for (const auto& [request, param] : batch->batch)
        effects.emplace_back(ParameterWritten{ParamWriteFailed{0, std::string(kRouteChanged)}, param.name, 0, vehicle});
    } else {
      effects.emplace_back(FileReported{vehicle, std::move(event)});
    }
  }
  return effects;
}

Effects Session::interrupt_route(const Address& address) {
  Effects effects;
  std::erase_if(pending, [&](const PendingCommand& command) {
    if (command.to != address) return false;
    unsigned sends = command.sends + (command.in_follow_up ? command.first_sends : 0u);
    effects.emplace_back(CommandResult{command.id, NoAnswer{}, static_cast<std::uint8_t>(std::min(sends, 255u))});
    return true;
  });

  auto it = vehicles.find(address);
  if (it == vehicles.end()) return effects;
  auto& vehicle = it->second;
  const auto& id = vehicle.observation.vehicle;
  auto failed = [] { return std::unexpected(std::string(kRouteChanged)); };

  if (vehicle.param_download) {
    vehicle.param_download.reset();
    effects.emplace_back(ParametersDownloaded{id, failed()});
  }
  if (vehicle.mission_download) {
    auto part = vehicle.mission_download->part;
    vehicle.mission_download.reset();
    if (part && *part != transfers::MissionPart::Mission)
      effects.emplace_back(MissionPartDownloaded{id, static_cast<std::uint32_t>(*part), failed()});
    else
      effects.emplace_back(MissionDownloaded{id, failed()});
  }
  if (vehicle.mission_upload) {
    vehicle.mission_upload.reset();
    effects.emplace_back(MissionUploaded{id, failed()});
  }
  std::ranges::move(interrupted_file_events(id, vehicle.ftp.interrupted(kFtpRouteChanged).events),
                    std::back_inserter(effects));
  for (const auto& write : vehicle.param_writes_own)
    effects.emplace_back(
        ParameterWritten{ParamWriteFailed{1, std::string(kRouteChanged)}, write.param.name, write.attempts, id});
  for (const auto& write : vehicle.param_writes)
    effects.emplace_back(
        ParameterWritten{ParamWriteFailed{0, std::string(kRouteChanged)}, write.param.name, write.attempts, id});
  vehicle.param_writes_own.clear();
  vehicle.param_writes.clear();
  vehicle.manual = {};
  vehicle.produced.items.clear();
  vehicle.produced.positions.clear();
  return effects;
}

}  // namespace tesmir_mavlink::session
