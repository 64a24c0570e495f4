#pragma once
// The PX4 component-metadata download of one vehicle.

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace tesmir_mavlink::px4_metadata {

class Metadata {
 public:
  // Records how the file being read ended: its bytes, or why it failed.
  void done(std::expected<std::vector<std::uint8_t>, std::string> result) { last_ = std::move(result); }
  const std::expected<std::vector<std::uint8_t>, std::string>& last() const { return last_; }

  // Notes a metadata address ("mftp://" with an optional "[;comp=N]"
  // selector) as the next file to read; false when it cannot be read from
  // the vehicle.
  bool read(std::string_view address) {
    constexpr std::string_view scheme = "mftp://";
    if (!address.starts_with(scheme)) return false;
    std::string_view rest = address.substr(scheme.size());
    if (rest.starts_with("[;comp=")) {
      const auto close = rest.find(']');
      if (close == std::string_view::npos) return false;
      rest.remove_prefix(close + 1);
    }
    while (rest.starts_with('/')) rest.remove_prefix(1);
    if (rest.empty()) return false;
    fetch_ = "/" + std::string(rest);
    return true;
  }
  // The path of the next file to read, taken out.
  std::optional<std::string> take_fetch() { return std::exchange(fetch_, std::nullopt); }

  bool operator==(const Metadata&) const = default;

 private:
  std::expected<std::vector<std::uint8_t>, std::string> last_ = std::vector<std::uint8_t>{};
  std::optional<std::string> fetch_;
};

}  // namespace tesmir_mavlink::px4_metadata
