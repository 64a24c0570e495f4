#pragma once
// Terrain heights waiting to be sent to vehicles that asked for them with
// TERRAIN_REQUEST, one TERRAIN_DATA per 4x4 group. The outbox paces the
// sending per vehicle and follows the free buffer of the radio on the
// vehicle's link, so that a slow telemetry radio is not flooded.

#include <array>
#include <cstdint>
#include <deque>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace tesmir_mavlink::terrain {

// One grid block as TERRAIN_REQUEST and TERRAIN_DATA name it.
struct Block {
  std::int32_t lat = 0;  // south-west corner, degrees x 10^7
  std::int32_t lon = 0;
  std::uint16_t spacing = 0;  // m
  bool operator==(const Block&) const = default;
};

// The heights of one 4x4 group of a block, as one TERRAIN_DATA carries them.
struct Group {
  std::array<std::int16_t, 16> heights{};  // m, in TERRAIN_DATA's order
  std::uint8_t gridbit = 0;                // the group's bit in the request's mask
  bool operator==(const Group&) const = default;
};

// The details of the request a vehicle's groups answer.
struct Request {
  Block block;
  std::uint64_t mask = 0;  // the groups still wanted
  bool paced = true;
  std::uint8_t rate = 0;  // starting rate in groups per second (0 counts as 1)
  bool operator==(const Request&) const = default;
};

// A group due to be sent now, with the vehicle it is for.
struct Due {
  std::string vehicle;
  Block block;
  Group group;
  bool operator==(const Due&) const = default;
};

class Outbox {
 public:
  // Adds the answer to one TERRAIN_REQUEST: queued groups of the same block
  // that the new mask no longer wants, or that come again, make way for the
  // new ones.
  void queue(const std::string& vehicle, const std::string& link, const Block& block,
             const std::vector<Group>& groups, std::uint64_t mask, bool paced, std::uint8_t rate,
             std::uint64_t now);
  // The groups to send now: vehicles in id order, each vehicle's in queue order.
  std::vector<Due> due(std::uint64_t now);
  // One RADIO_STATUS heard on a link: its free transmit buffer in percent.
  void radio_status(const std::string& link, std::uint8_t free, std::uint64_t now);

  // True while some vehicle has groups queued.
  bool has_queues() const { return !vehicles_.empty(); }
  // Drops a vehicle's whole queue.
  void drop(const std::string& vehicle) { vehicles_.erase(vehicle); }
  bool operator==(const Outbox&) const = default;

 private:
  struct Queued {
    Block block;
    std::deque<Group> groups;
    bool operator==(const Queued&) const = default;
  };
  struct Queue {
    std::string link;
    std::deque<Queued> blocks;  // oldest first
    double credit = 1.0;        // groups that may go out now
    std::uint64_t last_us = 0;  // the last `due` for this vehicle
    bool paced = true;
    std::uint8_t rate = 1;
    bool operator==(const Queue&) const = default;
  };
  struct Radio {
    std::optional<double> pace;  // groups per second on the link
    std::uint64_t at_us = 0;
    bool fresh = false;  // not yet used by `due`
    std::uint8_t free = 0;
    bool operator==(const Radio&) const = default;
  };

  std::map<std::string, Queue> vehicles_;
  std::map<std::string, Radio> radios_;
};

}  // namespace tesmir_mavlink::terrain
