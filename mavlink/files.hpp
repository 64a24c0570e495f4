#pragma once
// The MAVLink FTP client of one vehicle component: queued file operations,
// the requests they send and the events they end in.

#include <cstdint>
#include <expected>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "mavlink/transfers.hpp"

namespace tesmir_mavlink::files {

using transfers::FtpRequest;
using transfers::Param;

// Bytes of a file read arrived.
struct Data {
  std::vector<std::uint8_t> bytes;
  bool operator==(const Data&) const = default;
};
// An operation ended well.
struct Finished {
  bool operator==(const Finished&) const = default;
};
// An operation failed: the vehicle stopped answering, or with a text.
struct Failed {
  bool timed_out = false;
  std::string text;
  bool operator==(const Failed&) const = default;
};
// The vehicle's parameters, downloaded as a file.
struct ParamsDownloaded {
  std::expected<std::vector<Param>, std::string> result;
  bool operator==(const ParamsDownloaded&) const = default;
};
// A batch of parameter writes (request id and parameter each), written as a
// file and read back.
struct BatchWritten {
  std::vector<std::pair<std::string, Param>> batch;
  std::expected<std::vector<Param>, std::string> read_back;
  bool operator==(const BatchWritten&) const = default;
};
// Anything else (listings, progress of other transfers), for the engine.
struct Progress {
  std::string text;
  bool operator==(const Progress&) const = default;
};

struct Event {
  std::string purpose;
  std::variant<Data, Finished, Failed, ParamsDownloaded, BatchWritten, Progress> kind;
  bool operator==(const Event&) const = default;
};

struct Output {
  std::vector<FtpRequest> requests;
  std::vector<Event> events;
  bool operator==(const Output&) const = default;
};

class FtpClient {
 public:
  // An operation running or pending, or jobs queued.
  bool has_work() const;
  // The current operation or a queued job downloads the parameter file.
  bool downloads_parameters() const;
  // Ends all work at once, each operation failing with `text`.
  Output interrupted(std::string_view text);
  // Queues a file read under `purpose`.
  Output file(std::string_view purpose, std::string_view path, std::uint64_t now);
  // Cancels the operation of `purpose` and starts the next queued one.
  Output cancel(std::string_view purpose, std::uint64_t now);
  // Starts the next queued job.
  Output start_next(std::uint64_t now);
  // Queues writing a batch of parameters as a file.
  void write_batch(std::vector<std::pair<std::string, Param>> batch);
  bool operator==(const FtpClient&) const = default;
};

}  // namespace tesmir_mavlink::files
