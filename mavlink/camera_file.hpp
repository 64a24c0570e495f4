#pragma once
// Reads of camera definition files over MAVLink FTP.

#include <cstdint>
#include <map>
#include <string>
#include <tuple>

namespace tesmir_mavlink::camera_file {

// Where a definition file is read: link, peer, system id and the component
// that serves the file.
struct Key {
  std::string link;
  std::string peer;
  std::uint8_t system = 0;
  std::uint8_t component = 0;
  auto operator<=>(const Key&) const = default;
  bool operator==(const Key&) const = default;
};

class Reads {
 public:
  bool empty() const { return true; }
  template <class Pred>
  void forget(Pred&&) {}
};

}  // namespace tesmir_mavlink::camera_file
