#include "mavlink/router.hpp"

#include <algorithm>

namespace tesmir_mavlink::router {

namespace {

bool is_forward(const Role* role) { return role && std::holds_alternative<Forward>(*role); }
bool is_vehicle_side(const Role* role) { return role && !std::holds_alternative<Forward>(*role); }
bool is_direct(const Role* role) { return role && std::holds_alternative<Direct>(*role); }

std::uint64_t age(std::uint64_t now, std::uint64_t at) { return now > at ? now - at : 0; }

bool listed(const std::vector<std::string>& filter, const std::string& vehicle) {
  return std::find(filter.begin(), filter.end(), vehicle) != filter.end();
}

}  // namespace

std::optional<FrameHeader> header(std::span<const std::uint8_t> frame) {
  if (frame.size() >= 10 && frame[0] == 0xFD)
    return FrameHeader{static_cast<std::uint32_t>(frame[7]) | static_cast<std::uint32_t>(frame[8]) << 8 |
                           static_cast<std::uint32_t>(frame[9]) << 16,
                       frame[4], frame[5], frame[6]};
  if (frame.size() >= 6 && frame[0] == 0xFE) return FrameHeader{frame[5], frame[2], frame[3], frame[4]};
  return std::nullopt;
}

std::uint64_t fnv1a(std::span<const std::uint8_t> bytes) {
  std::uint64_t hash = 0xcbf29ce484222325ull;
  for (std::uint8_t b : bytes) {
    hash ^= b;
    hash *= 0x100000001b3ull;
  }
  return hash;
}

const Role* Router::role(const std::string& link) const {
  const auto found = roles.find(link);
  return found == roles.end() ? nullptr : &found->second;
}

void Router::forget_front() {
  const auto found = sent_hashes.find(sent.front().hash);
  if (found != sent_hashes.end() && --found->second == 0) sent_hashes.erase(found);
  sent.pop_front();
}

void Router::set_link(const std::string& link, Role r) { roles.insert_or_assign(link, std::move(r)); }

void Router::remove_link(const std::string& link) {
  roles.erase(link);
  incidents.erase(link);
  std::erase_if(sent, [&](const SentFrame& f) { return f.link == link || f.source.link == link; });
  sent_hashes.clear();
  for (const auto& f : sent) ++sent_hashes[f.hash];
}

Routed Router::check_loop_with_sources(const Source& from, std::span<const std::uint8_t> frame,
                                       const FrameHeader& head, std::uint64_t now, std::span<const Source> redundant) {
  while (!sent.empty() && age(now, sent.front().at) > window) forget_front();
  for (auto& [link, queue] : incidents)
    while (!queue.empty() && age(now, queue.front().at) > window) queue.pop_front();

  Routed routed;
  const std::uint64_t hash = fnv1a(frame);
  const Role* receiving = role(from.link);
  const bool on_forward = is_forward(receiving);
  const SentFrame* match = nullptr;
  if (!remembered(hash)) return routed;
  for (const auto& f : sent) {
    if (on_forward && f.link != from.link) continue;
    if (f.hash != hash || f.system_id != head.system_id || f.sequence != head.sequence) continue;
    if (std::find(redundant.begin(), redundant.end(), f.source) != redundant.end()) continue;
    const bool other_peer = f.source.peer != from.peer;
    const bool other_link = f.source.peer == from.peer && f.source.link != from.link &&
                            !(is_forward(role(f.source.link)) && on_forward);
    if (other_peer || other_link) {
      match = &f;
      break;
    }
  }
  if (!match) return routed;
  // The same vehicle's frame arriving over a second link of its own.
  if (is_direct(receiving) && is_vehicle_side(role(match->source.link))) return routed;

  // A frame written to another vehicle-side link that comes back on a direct
  // link is no forward link's doing.
  std::optional<std::string> blamed;
  const Role* written_to = role(match->link);
  const bool vehicle_side_only = is_direct(receiving) && is_vehicle_side(written_to) && match->link != from.link;
  if (!vehicle_side_only) {
    if (is_forward(written_to))
      blamed = match->link;
    else if (is_forward(role(match->source.link)))
      blamed = match->source.link;
  }

  routed.looped = true;
  routed.loop_match = LoopMatch{match->link, match->source, blamed, match->at, threshold, window};
  if (blamed) {
    auto& queue = incidents[*blamed];
    queue.push_back(Incident{now, from.link});
    if (queue.size() >= threshold) {
      queue.clear();
      routed.loops.push_back(LoopDetected{*blamed, from.link, from.peer});
    }
  }
  return routed;
}

Routed Router::forward(const Source& from, std::span<const std::uint8_t> frame, const FrameHeader& head,
                       const std::optional<std::string>& vehicle, std::span<const VehicleRoute> routes,
                       std::uint64_t now) {
  Routed routed;
  const Role* source_role = role(from.link);
  if (!source_role) return routed;
  const std::uint64_t hash = fnv1a(frame);

  if (const auto* forward_role = std::get_if<Forward>(source_role)) {
    if (forward_role->policy != LinkPolicy::ReadWrite) return routed;
    for (const auto& route : routes) {
      if (!forward_role->vehicleFilter.empty() && !listed(forward_role->vehicleFilter, route.vehicle)) continue;
      if (forward_role->fromLink && *forward_role->fromLink != route.link) continue;
      const Role* target = role(route.link);
      if (!target || is_forward(target) || route.link == from.link) continue;
      routed.sends.push_back(Send{route.link, Bytes(frame.begin(), frame.end()), route.peer});
    }
  } else {
    for (const auto& [link, r] : roles) {
      const auto* target = std::get_if<Forward>(&r);
      if (!target || link == from.link) continue;
      if (target->fromLink && *target->fromLink != from.link) continue;
      if (!target->vehicleFilter.empty() && (!vehicle || !listed(target->vehicleFilter, *vehicle))) continue;
      // The same frame already went to this link from a redundant path.
      const bool already = remembered(hash) && std::any_of(sent.rbegin(), sent.rend(), [&](const SentFrame& f) {
        return f.hash == hash && f.link == link && f.system_id == head.system_id && f.sequence == head.sequence &&
               f.source != from && age(now, f.at) <= window;
      });
      if (already) continue;
      routed.sends.push_back(Send{link, Bytes(frame.begin(), frame.end()), std::nullopt});
    }
  }

  routed.sends.erase(std::unique(routed.sends.begin(), routed.sends.end()), routed.sends.end());
  for (const auto& send : routed.sends) {
    sent.push_back(SentFrame{send.link, from, now, hash, head.system_id, head.sequence});
    ++sent_hashes[hash];
  }
  while (sent.size() > kMaxSent) forget_front();
  return routed;
}

}  // namespace tesmir_mavlink::router
