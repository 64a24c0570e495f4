#pragma once
// Reads of camera definition files over MAVLink FTP: one read at a time per
// component that serves the file, each either on an FTP client of its own or
// on the vehicle's own client (a shared read). Limits a file to 1 MB and
// words every way a read ends. Pure: it returns what its FTP clients want
// sent and the outcomes, and sends nothing itself.

#include "mavlink/address.hpp"
#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <utility>
#include <variant>
#include <vector>

#include "mavlink/files.hpp"

namespace tesmir_mavlink::camera_file {

// The purpose tag of every FTP operation that reads a definition file.
inline constexpr std::string_view kPurpose = "tesmir:camera-definition";
// The largest definition file read.
inline constexpr std::size_t kMostBytes = 1'048'576;
// The longest a read may run.
inline constexpr std::uint64_t kMostUs = 60'000'000;

// Where a definition file is read: link, peer, system id and the component
// that serves the file.
using Key = ComponentAddress;

// One running read.
struct Read {
  std::optional<files::FtpClient> client;  // none: the vehicle's own client reads it
  std::vector<std::uint8_t> data;
  std::uint64_t started_us = 0;
  std::uint8_t camera = 0;  // the camera the file is for
  bool operator==(const Read&) const = default;
};

// What an FTP event means for a read.
struct File {  // the read finished with the file
  std::vector<std::uint8_t> bytes;
  bool operator==(const File&) const = default;
};
struct Failed {  // the read ended without the file
  std::string text;
  bool operator==(const Failed&) const = default;
};
struct Pending {  // nothing to report yet
  bool operator==(const Pending&) const = default;
};
struct TooLarge {  // the read still runs and must be stopped
  std::string text;
  bool operator==(const TooLarge&) const = default;
};
struct ReadOutcome : std::variant<File, Failed, Pending, TooLarge> {
  using Variant = std::variant<File, Failed, Pending, TooLarge>;
  using Variant::Variant;
  bool operator==(const ReadOutcome&) const = default;
};

// The rest of a definition URI after a leading "mftp://" or "mavlinkftp://"
// (the scheme in any ASCII case); none for any other URI.
std::optional<std::string_view> after_scheme(std::string_view uri);

// Where a definition URI points over MAVLink FTP: the component that serves
// it, when the URI names one, and the path.
struct FtpAddress {
  std::optional<std::uint8_t> component;
  std::string path;
  bool operator==(const FtpAddress&) const = default;
};

// The FTP address of a definition URI: an optional "[;comp=N]" or "comp=N:"
// before the path, the path trimmed; none when the URI is not one to read
// (another scheme, a bad component, control characters, backslashes, ".."
// segments, or a path of 0 or more than 200 bytes).
std::optional<FtpAddress> ftp_address(std::string_view uri);

class Reads {
 public:
  // Starts a read of `path` on a new FTP client of its own, replacing any
  // read kept under `key`; gives what the client wants sent.
  files::Output start(const Key& key, std::uint8_t camera, std::string_view path, std::uint64_t now);
  // Records a read that the vehicle's own FTP client carries out.
  void start_shared(const Key& key, std::uint8_t camera, std::uint64_t now);
  // Removes the read; a read with a client of its own cancels its operation
  // and gives what the cancelling sends.
  files::Output stop(const Key& key, std::uint64_t now);
  // Takes one FTP event of the read under `key`.
  ReadOutcome event(const Key& key, const files::Event& event);
  struct Ticked {
    std::vector<std::pair<Key, files::Output>> outputs;  // of the reads with a client of their own
    std::vector<Key> too_long;                           // reads that ran longer than a minute
  };
  // Lets each read's own client re-send or give up (the FTP timing goes to
  // the client as it is), and lists the reads that ran too long; those are
  // not ticked and are for the caller to stop. Shared reads are ticked with
  // the vehicle's client.
  template <class Timing>
  Ticked tick(std::uint64_t now, const Timing& timing) {
    Ticked ticked;
    for (auto& [key, read] : reads_) {
      if (now > read.started_us && now - read.started_us > kMostUs)
        ticked.too_long.push_back(key);
      else if (read.client)
        ticked.outputs.emplace_back(key, read.client->tick(now, timing));
    }
    return ticked;
  }
  // Drops, without a word to anyone, every read `drop` selects.
  template <class Pred>
  void forget(Pred&& drop) {
    std::erase_if(reads_, [&](const auto& entry) { return drop(entry.first); });
  }

  const Read* find(const Key& key) const;
  // The read under `key`, to hand its own client the answers that arrive.
  Read* find(const Key& key);
  bool empty() const { return reads_.empty(); }

 private:
  std::map<Key, Read> reads_;
};

}  // namespace tesmir_mavlink::camera_file
