// Terrain heights for vehicles that asked for them: queued in the outbox,
// sent as TERRAIN_DATA when due, and reported per grid block.

#include <algorithm>
#include <string>

#include "mavlink/session.hpp"

namespace tesmir_mavlink::session {

namespace {
constexpr std::uint32_t TERRAIN_DATA = 134;
}  // namespace

Effects Session::terrain_data(std::string_view vehicle, const std::vector<terrain::Group>& groups,
                              const terrain::Request& request, std::uint64_t now) {
  const std::string id(vehicle);
  auto address = find(vehicle);
  if (!address) {
    terrain_outbox.drop(id);
    return {};
  }
  terrain_outbox.queue(id, address->link, request.block, groups, request.mask, request.paced, request.rate, now);
  return send_terrain(now);
}

Effects Session::send_terrain(std::uint64_t now) {
  Effects frames;
  std::vector<TerrainSent> sent;  // in the order each grid block was first sent
  for (const auto& due : terrain_outbox.due(now)) {
    auto address = find(due.vehicle);
    if (!address) {
      // Nothing is reported for what a vehicle that is gone will never get.
      terrain_outbox.drop(due.vehicle);
      continue;
    }
    const std::uint64_t bit = due.group.gridbit < 64 ? std::uint64_t{1} << due.group.gridbit : 0;
    auto grid = std::ranges::find_if(sent, [&](const TerrainSent& s) {
      return s.vehicle == due.vehicle && s.lat == due.block.lat && s.lon == due.block.lon &&
             s.grid_spacing == due.block.spacing;
    });
    if (grid == sent.end())
      sent.push_back({due.vehicle, due.block.lat, due.block.lon, due.block.spacing, bit});
    else
      grid->mask |= bit;

    frame_build::Payload p(TERRAIN_DATA);
    p.set("lat", due.block.lat)
        .set("lon", due.block.lon)
        .set("grid_spacing", due.block.spacing)
        .set("gridbit", due.group.gridbit);
    for (std::size_t i = 0; i < due.group.heights.size(); ++i) p.set("data", due.group.heights[i], i);
    frames.push_back(Send{address->link, address->peer, frame_build::frame(next_header(), p)});
  }
  for (auto& report : sent) frames.push_back(std::move(report));
  return frames;
}

}  // namespace tesmir_mavlink::session
