#pragma once
// The PX4 component-metadata download of one vehicle.

#include <cstdint>
#include <expected>
#include <string>
#include <vector>

namespace tesmir_mavlink::px4_metadata {

class Metadata {
 public:
  // Records how the file being read ended: its bytes, or why it failed.
  void done(std::expected<std::vector<std::uint8_t>, std::string> result) { last_ = std::move(result); }
  const std::expected<std::vector<std::uint8_t>, std::string>& last() const { return last_; }
  bool operator==(const Metadata&) const = default;

 private:
  std::expected<std::vector<std::uint8_t>, std::string> last_ = std::vector<std::uint8_t>{};
};

}  // namespace tesmir_mavlink::px4_metadata
