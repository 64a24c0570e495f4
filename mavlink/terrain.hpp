#pragma once
// Terrain blocks waiting to be sent to vehicles that asked for terrain.

#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace tesmir_mavlink::terrain {

// One 4x4 block of a TERRAIN_DATA grid.
struct Block {
  std::int32_t lat = 0;  // degrees x 10^7
  std::int32_t lon = 0;
  std::uint16_t grid_spacing = 0;  // m
  std::uint8_t gridbit = 0;
  std::array<std::int16_t, 16> data{};
  bool operator==(const Block&) const = default;
};

// A block due to be sent now, with the vehicle it is for.
struct Due {
  std::string vehicle;
  Block block;
  bool operator==(const Due&) const = default;
};

class Outbox {
 public:
  // True while some vehicle has blocks queued.
  bool has_queues() const { return !queues_.empty(); }
  // Drops a vehicle's whole queue.
  void drop(const std::string& vehicle) { queues_.erase(vehicle); }
  bool operator==(const Outbox&) const = default;

 private:
  std::map<std::string, std::vector<Block>> queues_;
};

}  // namespace tesmir_mavlink::terrain
