#pragma once
// One download of a file from a vehicle's storage, or one upload to it, that
// the daemon carries out over MAVLink.

#include <cstdint>
#include <optional>
#include <string>

#include "core/encoding/json.hpp"

namespace tesmir_core::domain::files {

namespace json = tesmir_core::encoding::json;

enum class TransferState : std::uint8_t { Queued, Running, Paused, Waiting, Failed, Done };

constexpr auto json_describe(const TransferState*) {
  using W = json::Word<TransferState>;
  return json::enumeration<TransferState>(
      "TransferState", {W{TransferState::Queued, "queued"}, W{TransferState::Running, "running"},
                        W{TransferState::Paused, "paused"}, W{TransferState::Waiting, "waiting"},
                        W{TransferState::Failed, "failed"}, W{TransferState::Done, "done"}});
}

enum class TransferDirection : std::uint8_t { Download, Upload };

constexpr auto json_describe(const TransferDirection*) {
  using W = json::Word<TransferDirection>;
  return json::enumeration<TransferDirection>(
      "TransferDirection", {W{TransferDirection::Download, "download"}, W{TransferDirection::Upload, "upload"}});
}

struct FileTransfer {
  std::string id;  // "fd" (download) or "fo" (upload) and 16 hexadecimal digits
  std::string vehicleId;
  TransferDirection direction = TransferDirection::Download;
  std::string path;  // full path on the vehicle
  std::string name;  // last part of the path
  std::optional<std::string> local;  // where the copy on this computer lies
  std::optional<std::uint64_t> size;  // bytes, from the vehicle's folder listing
  std::uint64_t done = 0;             // bytes moved so far
  TransferState state = TransferState::Queued;
  std::optional<std::string> detail;
  std::optional<std::uint64_t> rateBps;  // over the last five seconds, while running
  std::uint64_t startedAtUs = 0;
  std::uint64_t updatedAtUs = 0;
  bool operator==(const FileTransfer&) const = default;
};

constexpr auto json_describe(const FileTransfer*) {
  using json::member;
  using F = FileTransfer;
  return json::record<F>("FileTransfer", member("id", &F::id), member("vehicleId", &F::vehicleId),
                         member("direction", &F::direction), member("path", &F::path), member("name", &F::name),
                         member("local", &F::local), member("size", &F::size), member("done", &F::done),
                         member("state", &F::state), member("detail", &F::detail), member("rateBps", &F::rateBps),
                         member("startedAtUs", &F::startedAtUs), member("updatedAtUs", &F::updatedAtUs));
}

}  // namespace tesmir_core::domain::files
