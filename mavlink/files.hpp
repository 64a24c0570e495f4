#pragma once
// The MAVLink FTP client of one vehicle or component: queued file
// operations, the requests they send and the events they end in. A pure
// state machine: every operation takes the current time and returns what to
// send and what happened; it never sends, sleeps or reads a clock.
//
// Two lanes run side by side: the job lane, one file session at a time
// (reads, writes, pieces written at offsets, the packed parameter file), and
// the quick lane, one single-request operation at a time (listings, removes,
// folders, renames, checksums).

#include <cstdint>
#include <deque>
#include <expected>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

#include "mavlink/transfers.hpp"

namespace tesmir_mavlink::files {

using Bytes = std::vector<std::uint8_t>;
using transfers::FtpRequest;
using transfers::Param;

// MAVLink FTP opcodes (MAV_FTP_OPCODE).
namespace opcode {
inline constexpr std::uint8_t TerminateSession = 1;
inline constexpr std::uint8_t ResetSessions = 2;
inline constexpr std::uint8_t ListDirectory = 3;
inline constexpr std::uint8_t OpenFileRO = 4;
inline constexpr std::uint8_t ReadFile = 5;
inline constexpr std::uint8_t CreateFile = 6;
inline constexpr std::uint8_t WriteFile = 7;
inline constexpr std::uint8_t RemoveFile = 8;
inline constexpr std::uint8_t CreateDirectory = 9;
inline constexpr std::uint8_t RemoveDirectory = 10;
inline constexpr std::uint8_t OpenFileWO = 11;
inline constexpr std::uint8_t Rename = 13;
inline constexpr std::uint8_t CalcFileCRC32 = 14;
inline constexpr std::uint8_t BurstReadFile = 15;
inline constexpr std::uint8_t Ack = 128;
inline constexpr std::uint8_t Nak = 129;
}  // namespace opcode

// MAVLink FTP error codes (MAV_FTP_ERR).
namespace error {
inline constexpr std::uint8_t Fail = 1;
inline constexpr std::uint8_t FailErrno = 2;
inline constexpr std::uint8_t NoSessionsAvailable = 5;
inline constexpr std::uint8_t Eof = 6;
inline constexpr std::uint8_t FileExists = 8;
inline constexpr std::uint8_t FileNotFound = 10;
}  // namespace error

// ---- Folder listings.

// One folder entry: a folder has no size, a file has one.
struct Entry {
  std::string name;
  std::optional<std::uint64_t> size;
  bool operator==(const Entry&) const = default;
};

struct ListingPage {
  std::vector<Entry> entries;
  std::uint32_t records = 0;  // non-empty records read, entries or not
  bool operator==(const ListingPage&) const = default;
};

// Reads the data of one ListDirectory ACK.
ListingPage parse_listing(std::span<const std::uint8_t> data);

// ---- Operations on the vehicle's file system.

struct List {
  std::string path;
  bool operator==(const List&) const = default;
};
struct Read {
  std::uint64_t offset = 0;  // where to start reading
  std::string path;
  bool operator==(const Read&) const = default;
};
struct Write {
  std::string path;
  Bytes bytes;
  bool operator==(const Write&) const = default;
};
struct Patch {
  std::string path;
  std::vector<std::pair<std::uint64_t, Bytes>> pieces;  // (file offset, bytes)
  bool operator==(const Patch&) const = default;
};
struct Remove {
  std::string path;
  bool operator==(const Remove&) const = default;
};
struct MakeDir {
  std::string path;
  bool operator==(const MakeDir&) const = default;
};
struct RemoveDir {
  std::string path;
  bool operator==(const RemoveDir&) const = default;
};
struct Rename {
  std::string from;
  std::string to;
  bool operator==(const Rename&) const = default;
};
struct Crc {
  std::string path;
  bool operator==(const Crc&) const = default;
};

using OpVariant = std::variant<List, Read, Write, Patch, Remove, MakeDir, RemoveDir, Rename, Crc>;
struct Op : OpVariant {
  using Variant = OpVariant;
  Op() = default;
  // Only from one of the operations, so that a text never turns into one.
  template <class T>
    requires(std::is_same_v<std::remove_cvref_t<T>, List> || std::is_same_v<std::remove_cvref_t<T>, Read> ||
             std::is_same_v<std::remove_cvref_t<T>, Write> || std::is_same_v<std::remove_cvref_t<T>, Patch> ||
             std::is_same_v<std::remove_cvref_t<T>, Remove> || std::is_same_v<std::remove_cvref_t<T>, MakeDir> ||
             std::is_same_v<std::remove_cvref_t<T>, RemoveDir> || std::is_same_v<std::remove_cvref_t<T>, Rename> ||
             std::is_same_v<std::remove_cvref_t<T>, Crc>)
  Op(T&& op) : Variant(std::forward<T>(op)) {}
  bool operator==(const Op&) const = default;
};

// ---- Events.

// New contiguous bytes of a file read, starting at `offset`.
struct Data {
  Bytes bytes;
  std::uint64_t offset = 0;
  bool operator==(const Data&) const = default;
};
// An operation ended well.
struct Finished {
  bool operator==(const Finished&) const = default;
};
// An operation failed: the vehicle stopped answering (`timed_out`, no text),
// or with a sentence; `refused` when it was refused before anything was sent.
struct Failed {
  bool timed_out = false;
  std::string text;
  bool refused = false;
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
// One acknowledged write of a file write: bytes written of all bytes.
struct Progress {
  std::uint64_t written = 0;
  std::uint64_t total = 0;
  bool operator==(const Progress&) const = default;
};
// A whole folder listing.
struct Listing {
  std::vector<Entry> entries;
  bool operator==(const Listing&) const = default;
};
// A file read opened its file; the size the vehicle gave.
struct Opened {
  std::uint64_t size = 0;
  bool operator==(const Opened&) const = default;
};
// The CRC-32 of a file.
struct Checksum {
  std::uint32_t crc = 0;
  bool operator==(const Checksum&) const = default;
};

// An event of one operation with its purpose tag (empty for the parameter
// jobs, which carry none).
struct Event {
  std::string purpose;
  std::variant<Data, Finished, Failed, ParamsDownloaded, BatchWritten, Progress, Listing, Opened, Checksum> kind;
  bool operator==(const Event&) const = default;
};

struct Output {
  std::vector<FtpRequest> requests;
  std::vector<Event> events;
  void extend(Output other);
  bool operator==(const Output&) const = default;
};

// ---- Replies and timing.

// One FILE_TRANSFER_PROTOCOL reply from the client's vehicle or component.
struct Reply {
  Bytes data;  // at most 239 bytes
  std::uint32_t offset = 0;
  std::uint16_t seq = 0;
  bool burst_complete = false;
  std::uint8_t session = 0;
  std::uint8_t opcode = 0;  // ACK or NAK
  std::uint8_t size = 0;
  std::uint8_t req_opcode = 0;
  bool operator==(const Reply&) const = default;
};

// The reply in a FILE_TRANSFER_PROTOCOL payload (its 251 bytes, or fewer
// when cut); nothing when even the header is missing.
std::optional<Reply> reply_from_payload(std::span<const std::uint8_t> payload);
// The payload bytes of a request, as FILE_TRANSFER_PROTOCOL carries them.
std::vector<std::uint8_t> request_payload(const FtpRequest& request);

struct Timing {
  std::uint64_t timeout_us = 1'500'000;
  std::uint8_t tries = 3;
  bool operator==(const Timing&) const = default;
};

// ---- Jobs and the client.

struct TaggedOp {
  std::string tag;
  Op op;
  bool operator==(const TaggedOp&) const = default;
};
// Read the packed parameter file.
struct ReadParameters {
  bool operator==(const ReadParameters&) const = default;
};
// Write parameters through the packed parameter file, then read it back.
struct WriteParameters {
  std::vector<std::pair<std::string, Param>> params;  // (request id, parameter)
  bool operator==(const WriteParameters&) const = default;
};
using Job = std::variant<TaggedOp, ReadParameters, WriteParameters>;

class FtpClient {
 public:
  // ---- What the owner asks.
  // An operation running or pending, or jobs queued.
  bool has_work() const;
  // The current operation or a queued job downloads the parameter file.
  bool downloads_parameters() const { return reading_parameters(); }
  // The current operation or a queued job reads or writes the parameter file.
  bool works_on_parameters() const;
  bool reading_parameters() const;

  // ---- Operations.
  // Queues an operation under `tag`; refuses a path that is too long.
  Output file(std::string_view tag, Op op, std::uint64_t now);
  // Queues a file read from the start under `purpose`.
  Output file(std::string_view purpose, std::string_view path, std::uint64_t now) {
    return file(purpose, Op{Read{0, std::string(path)}}, now);
  }
  // (Re)starts the read of the packed parameter file.
  Output parameters(std::uint64_t now);
  // Starts the next job when none is active.
  Output start_next(std::uint64_t now);
  // Queues writing a batch of parameters as a file; `start_next` starts it.
  void write_batch(std::vector<std::pair<std::string, Param>> batch);
  // Re-sends unanswered requests and fails operations that stay unanswered.
  Output tick(std::uint64_t now, const Timing& timing);
  // Takes one reply that arrived at `arrived`.
  Output answer(const Reply& reply, std::uint64_t arrived, std::uint64_t now);
  // Drops every operation with that tag, without events.
  Output cancel(std::string_view tag, std::uint64_t now);
  // Empties the client, each operation failing with `reason`; parameter-file
  // reads are reported only when `report_parameter_reads`. Sends nothing.
  std::vector<Event> interrupted(std::string_view reason, bool report_parameter_reads);
  // The same, reporting parameter-file reads too, as an output.
  Output interrupted(std::string_view reason) { return {{}, interrupted(reason, true)}; }

  bool operator==(const FtpClient&) const = default;

 private:
  enum class Await : std::uint8_t { Reset, Open, Create, Write, Terminate, Other };
  enum class Outcome : std::uint8_t { Success, Refused, Failed, NoAnswer };

  struct Active {
    // Reading.
    std::optional<std::uint64_t> end;
    std::optional<Bytes> collected;  // the parameter jobs only
    std::uint64_t next = 0;
    std::map<std::uint64_t, Bytes> held;  // out-of-order pieces by file offset
    Job job;
    FtpRequest last;
    std::uint64_t sent_at = 0;
    std::uint8_t tries = 0;
    // Writing.
    Bytes buffer;
    std::vector<std::pair<std::uint64_t, std::uint64_t>> pieces;  // (buffer position, file offset)
    std::uint64_t written = 0;
    std::uint64_t started = 0;
    bool burst = false;
    std::uint16_t burst_seq = 0;
    bool open = false;
    bool read_back = false;
    bool reset_retry = false;
    Await awaited = Await::Other;
    std::uint8_t session = 0;
    bool operator==(const Active&) const = default;
  };

  struct Quick {
    std::string tag;
    Op op;
    FtpRequest last;
    std::uint64_t sent_at = 0;
    std::uint8_t tries = 0;
    std::uint64_t started = 0;
    std::uint32_t count = 0;  // listing records so far
    std::vector<Entry> entries;
    bool operator==(const Quick&) const = default;
  };

  std::uint16_t next_seq() { return ++seq_; }
  void sent(Output& out, FtpRequest request, std::uint64_t now);
  void begin(Output& out, std::uint64_t now);
  void read_request(Output& out, std::uint64_t now);
  void send_reset(Output& out, std::uint64_t now);
  void opened(Output& out, const Reply& reply, std::uint64_t now);
  void read_answer(Output& out, const Reply& reply, std::uint64_t now);
  void write_more(Output& out, std::uint64_t now);
  void session_nak(Output& out, const Reply& reply, std::uint64_t now);
  void close_active(Output& out);
  void finish(Output& out, Outcome outcome, std::string text, std::uint64_t now);
  Output start_quick(std::uint64_t now);
  void quick_answer(Output& out, const Reply& reply, std::uint64_t now);
  void quick_done(Output& out, Outcome outcome, std::string text, std::uint64_t now);

  std::optional<Active> active_;
  std::optional<Quick> quick_;
  std::deque<Job> jobs_;
  std::deque<std::pair<std::string, Op>> quick_queue_;
  std::uint16_t seq_ = 0;
  std::uint8_t session_counter_ = 0;
  bool sessions_reset_ = false;
};

}  // namespace tesmir_mavlink::files
