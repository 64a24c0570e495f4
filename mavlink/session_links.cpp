// Forgetting a removed link, telling whether a tick has work to do, and
// forgetting peers that fell silent.

#include <algorithm>

#include "mavlink/session.hpp"

namespace tesmir_mavlink::session {

std::vector<std::string> Session::remove_link(const std::string& link) {
  // The link's vehicle records go with everything they held, unreported.
  std::vector<std::string> removed;
  for (auto it = vehicles.begin(); it != vehicles.end();) {
    if (it->first.link != link) {
      ++it;
      continue;
    }
    removed.push_back(it->second.observation.vehicle);
    it = vehicles.erase(it);
  }
  const auto over_link = [&](const auto& where) { return where.link == link; };
  cameras.forget(over_link);
  camera_files.forget(over_link);
  // What the ended settings exchanges tell is reported with the next reconciliation.
  for (const auto& told : camera_params.forget(over_link))
    if (auto report = camera_told(told)) queued.push_back(std::move(*report));

  // The engine hears afresh about the cameras and gimbals of vehicles heard here,
  // even where a record of theirs remains on another link.
  const auto of_removed = [&](const auto& entry) {
    return std::ranges::find(removed, entry.first.vehicle) != removed.end();
  };
  std::erase_if(remembered.cameras, of_removed);
  std::erase_if(remembered.camera_controls, of_removed);
  std::erase_if(remembered.gimbals, of_removed);
  gimbals.forget(over_link);
  for (const auto& id : removed) gimbal_watch.erase(id);

  std::erase_if(last_heard, [&](const auto& entry) { return entry.first.link == link; });
  std::erase_if(ingest_stamps, [&](const auto& entry) { return entry.first.link == link; });
  // A link added later under the same id starts afresh.
  route.paused_links.erase(link);
  route.simulator_links.erase(link);
  std::erase_if(route.current_routes, [&](const auto& entry) { return entry.second.link == link; });
  std::erase_if(route.telemetry_routes, [&](const auto& entry) { return entry.second.link == link; });
  std::erase_if(route.failed_peers, [&](const PeerKey& key) { return key.link == link; });
  return removed;
}

bool Session::needs_tick() const {
  if (!pending.empty()) return true;
  // Mode checks and queued reports end only in a tick; without one they would wait for the next frame.
  if (!mode_checks.empty() || !queued.empty()) return true;
  if (terrain_outbox.has_queues()) return true;
  if (std::ranges::any_of(terrain_checks, [](const auto& entry) { return !entry.second.empty(); })) return true;
  if (cameras.any_live() || gimbals.any_live() || camera_params.waiting() || !camera_files.empty()) return true;
  return std::ranges::any_of(vehicles, [](const auto& entry) {
    const Vehicle& v = entry.second;
    return v.observation.presence != Presence::Offline || !v.produced.items.empty() || !v.produced.positions.empty() ||
           v.param_download || v.ftp.has_work() || !v.param_batch.empty() || !v.param_writes.empty() ||
           !v.param_writes_own.empty() || v.mission_download || v.mission_upload;
  });
}

void Session::forget_silent_peers(std::uint64_t now) {
  std::erase_if(last_heard, [&](const auto& entry) {
    return now > entry.second && now - entry.second > config_.peer_forget_after_us;
  });
}

}  // namespace tesmir_mavlink::session
