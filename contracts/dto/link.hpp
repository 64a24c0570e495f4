#pragma once
// Vehicle-link wire types.

#include <cstdint>
#include <optional>
#include <string>

#include "core/encoding/json.hpp"

namespace tesmir_contracts::dto::link {

namespace json = tesmir_core::encoding::json;

// The identity by which a replugged or re-enumerated USB serial adapter is
// found again, whatever its path.
struct UsbId {
  std::uint16_t vendorId = 0;
  std::uint16_t productId = 0;
  std::optional<std::string> serialNumber;
  bool operator==(const UsbId&) const = default;
};

constexpr auto json_describe(const UsbId*) {
  using json::member;
  return json::record<UsbId>("UsbId", member("vendorId", &UsbId::vendorId), member("productId", &UsbId::productId),
                             member("serialNumber", &UsbId::serialNumber))
      .describe(
          "A USB serial adapter's identity: a replugged or re-enumerated device is\n"
          "found again by this, whatever its path.");
}

}  // namespace tesmir_contracts::dto::link
