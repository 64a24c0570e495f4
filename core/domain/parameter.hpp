#pragma once
// Transfer words shared by a vehicle's parameter set and its mission: where a
// download or upload stands, and how far a running one has come.

#include <cstdint>
#include <optional>

#include "core/encoding/json.hpp"

namespace tesmir_core::domain::parameter {

namespace json = tesmir_core::encoding::json;

enum class TransferStatus : std::uint8_t {
  Unknown,  // nothing downloaded yet
  Downloading,
  Uploading,
  Synced,  // matches the vehicle as of its current boot
  Failed,  // the holder's detail says why
};

constexpr auto json_describe(const TransferStatus*) {
  using W = json::Word<TransferStatus>;
  return json::enumeration<TransferStatus>("TransferStatus", {
                                                                 W{TransferStatus::Unknown, "unknown"},
                                                                 W{TransferStatus::Downloading, "downloading"},
                                                                 W{TransferStatus::Uploading, "uploading"},
                                                                 W{TransferStatus::Synced, "synced"},
                                                                 W{TransferStatus::Failed, "failed"},
                                                             });
}

// How far a running transfer has come.
struct TransferProgress {
  std::uint32_t done = 0;
  std::optional<std::uint32_t> total;  // absent until the total is reported
  std::uint8_t attempt = 0;            // above 1 when the vehicle went quiet and it asked again
  std::uint64_t atUs = 0;              // when it last moved
  bool upload = false;                 // false: a download
  bool operator==(const TransferProgress&) const = default;
};

constexpr auto json_describe(const TransferProgress*) {
  using json::member;
  return json::record<TransferProgress>(
      "TransferProgress", member("done", &TransferProgress::done), member("total", &TransferProgress::total),
      member("attempt", &TransferProgress::attempt), member("atUs", &TransferProgress::atUs),
      member("upload", &TransferProgress::upload, json::defaulted));
}

}  // namespace tesmir_core::domain::parameter
