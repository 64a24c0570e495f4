#pragma once
// Where a vehicle, or one component of it, is heard: the link, the peer (the
// transport's text for the remote end) and the MAVLink ids. Ordered by link,
// then peer, then ids, texts compared bytewise.

#include <compare>
#include <cstdint>
#include <string>

namespace tesmir_mavlink {

struct VehicleAddress {
  std::string link;
  std::string peer;
  std::uint8_t system = 0;
  auto operator<=>(const VehicleAddress&) const = default;
  bool operator==(const VehicleAddress&) const = default;
};

struct ComponentAddress {
  std::string link;
  std::string peer;
  std::uint8_t system = 0;
  std::uint8_t component = 0;
  VehicleAddress vehicle() const { return {link, peer, system}; }
  // Same link, peer and system: the same vehicle address.
  bool same_vehicle(const ComponentAddress& other) const {
    return system == other.system && link == other.link && peer == other.peer;
  }
  auto operator<=>(const ComponentAddress&) const = default;
  bool operator==(const ComponentAddress&) const = default;
};

}  // namespace tesmir_mavlink
