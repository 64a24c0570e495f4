// Operator gimbal steering: rate frames, stops that are repeated until the
// gimbal surely heard one, the watched vehicles and the registry's requests.

#include <algorithm>
#include <string>

#include "mavlink/session.hpp"

namespace tesmir_mavlink::session {

namespace {

// A stop goes out three times in all, one frame per tick.
constexpr std::uint8_t kStopFrames = 3;
// A vehicle silent for longer than this no longer gets the stops it was owed.
constexpr std::uint64_t kStopSilenceUs = 2'500'000;

constexpr std::uint16_t SET_MESSAGE_INTERVAL = 511;
constexpr std::uint16_t REQUEST_MESSAGE = 512;
constexpr float GIMBAL_MANAGER_INFORMATION = 280;

std::uint64_t since(std::uint64_t now, std::uint64_t then) { return now > then ? now - then : 0; }

}  // namespace

Effect Session::gimbal_rates_to(const Address& address, std::uint8_t manager, std::uint8_t device,
                                float pitch_rate, float yaw_rate) {
  const bool locked =
      gimbals.yaw_locked(gimbal::Address{address.link, address.peer, address.system, manager}, device)
          .value_or(false);
  auto v = vehicles.find(address);
  const bool px4_form = v != vehicles.end() && v->second.component == manager && v->second.px4();
  const auto header = next_header();
  auto frame = px4_form ? gimbal::px4_rates_frame(header, address.system, manager, device, pitch_rate, yaw_rate, locked)
                        : gimbal::rates_frame(header, address.system, manager, device, pitch_rate, yaw_rate, locked);
  return Send{address.link, address.peer, std::move(frame)};
}

Effects Session::gimbal_rates(std::string_view vehicle, std::uint8_t manager, std::uint8_t device,
                              float pitch_rate, float yaw_rate) {
  auto address = find(vehicle);
  if (!address) return {};
  // A new rate supersedes a stop, whichever of the vehicle's ids the stop was remembered under.
  if (const Vehicle* kept = vehicle_named(vehicle)) {
    gimbal_stops.erase(GimbalKey{kept->observation.vehicle, manager, device});
    gimbal_stops.erase(GimbalKey{std::string(vehicle), manager, device});
  }
  Effects out;
  out.push_back(gimbal_rates_to(*address, manager, device, pitch_rate, yaw_rate));
  return out;
}

Effects Session::gimbal_stop(std::string_view vehicle, std::uint8_t manager, std::uint8_t device) {
  const Vehicle* kept = vehicle_named(vehicle);
  if (!kept) return {};
  const GimbalKey key{kept->observation.vehicle, manager, device};
  auto address = find(vehicle);
  if (!address || route.paused_links.contains(address->link)) {
    gimbal_stops[key] = kStopFrames;
    return {};
  }
  gimbal_stops[key] = kStopFrames - 1;
  Effects out;
  out.push_back(gimbal_rates_to(*address, manager, device, 0, 0));
  return out;
}

Effects Session::repeat_gimbal_stops(std::uint64_t now) {
  Effects out;
  for (auto it = gimbal_stops.begin(); it != gimbal_stops.end();) {
    const auto& [key, left] = *it;
    // A vehicle that lost its route is no longer heard: a stop sent once it
    // comes back could halt a gimbal the operator has turned since.
    const Vehicle* kept = vehicle_named(key.vehicle);
    auto address = kept ? find(key.vehicle) : std::nullopt;
    auto at = address ? vehicles.find(*address) : vehicles.end();
    if (at == vehicles.end()) {
      it = gimbal_stops.erase(it);
      continue;
    }
    // A stop waits out a pause of its link; the resume counts as hearing the vehicle.
    if (route.paused_links.contains(address->link)) {
      ++it;
      continue;
    }
    if (since(now, at->second.observation.heard_at_us) > kStopSilenceUs) {
      it = gimbal_stops.erase(it);
      continue;
    }
    out.push_back(gimbal_rates_to(*address, key.manager, key.device, 0, 0));
    if (left < 2) {
      it = gimbal_stops.erase(it);
    } else {
      --it->second;
      ++it;
    }
  }
  return out;
}

void Session::watch_gimbals(std::string_view vehicle, bool watch) {
  if (const Vehicle* kept = vehicle_named(vehicle)) {
    gimbal_watch.erase(kept->observation.vehicle);
    for (const auto& alias : kept->observation.aliases) gimbal_watch.erase(alias);
  }
  gimbal_watch.erase(std::string(vehicle));
  if (watch) gimbal_watch.insert(std::string(vehicle));
}

Effect Session::ask_gimbal(const gimbal::Address& address, const gimbal::Request& request) {
  const auto p =
      std::holds_alternative<gimbal::AskInformation>(request)
          ? frame_build::command_long(address.system, address.component, REQUEST_MESSAGE,
                                      {static_cast<float>(GIMBAL_MANAGER_INFORMATION)})
          : frame_build::command_long(address.system, address.component, SET_MESSAGE_INTERVAL,
                                      {static_cast<float>(std::get<gimbal::AskInterval>(request).message_id),
                                       static_cast<float>(std::get<gimbal::AskInterval>(request).interval_us)});
  return Send{address.link, address.peer, frame_build::frame(next_header(), p)};
}

Effects Session::ask_gimbals(std::uint64_t now) {
  auto at = [this](const std::string& link, const std::string& peer, std::uint8_t system) -> const Vehicle* {
    auto v = vehicles.find(Address{link, peer, system});
    return v == vehicles.end() ? nullptr : &v->second;
  };
  const gimbal::VehicleFacts facts{
      route.paused_links,
      [&](const std::string& link, const std::string& peer, std::uint8_t system) {
        const Vehicle* v = at(link, peer, system);
        return v && since(now, v->observation.heard_at_us) <= config_.stale_after_us;
      },
      [&](const std::string& link, const std::string& peer, std::uint8_t system) {
        const Vehicle* v = at(link, peer, system);
        if (!v) return false;
        return gimbal_watch.contains(v->observation.vehicle) ||
               std::ranges::any_of(v->observation.aliases,
                                   [&](const std::string& id) { return gimbal_watch.contains(id); });
      }};
  Effects out;
  for (const auto& [address, request] : gimbals.requests(now, facts)) out.push_back(ask_gimbal(address, request));
  return out;
}

}  // namespace tesmir_mavlink::session
