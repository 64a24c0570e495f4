#pragma once
// Forwarding of received MAVLink frames between vehicle-side links and
// forward links, and recognition of frames that come back after the system
// forwarded them (routing loops). A plain value owned by the data plane: no
// input or output, no clock; every call takes the time from its caller.

#include <cstddef>
#include <cstdint>
#include <deque>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <unordered_map>
#include <utility>
#include <variant>
#include <vector>

#include "core/domain/link.hpp"

namespace tesmir_mavlink::router {

using Bytes = std::vector<std::uint8_t>;
using tesmir_core::domain::link::LinkPolicy;

// A vehicle-side link that may have several peers or is fed from inside the
// system (UDP listener, TCP server, USB receiver, simulator).
struct Shared {
  bool operator==(const Shared&) const = default;
};

// A vehicle-side link with one remote endpoint (serial port, TCP client, UDP client).
struct Direct {
  bool operator==(const Direct&) const = default;
};

// A UDP forward link with its settings.
struct Forward {
  std::vector<std::string> vehicleFilter;  // vehicle ids; empty: every vehicle
  std::optional<std::string> fromLink;     // absent: every link
  LinkPolicy policy = LinkPolicy::Read;
  bool operator==(const Forward&) const = default;
};

struct Role : std::variant<Shared, Direct, Forward> {
  using Variant = std::variant<Shared, Direct, Forward>;
  using Variant::Variant;
  bool operator==(const Role&) const = default;
};

// Where a frame came from: link id and peer text.
struct Source {
  std::string link;
  std::string peer;
  bool operator==(const Source&) const = default;
};

// The header values of a frame that the router reads.
struct FrameHeader {
  std::uint32_t message_id = 0;
  std::uint8_t sequence = 0;
  std::uint8_t system_id = 0;
  std::uint8_t component_id = 0;
  bool operator==(const FrameHeader&) const = default;
};

// The header values of a MAVLink 2 (bytes 4, 5, 6, 7 to 9) or MAVLink 1
// (bytes 2, 3, 4, 5) frame; nothing when the bytes are too short for them or
// start with no start byte.
std::optional<FrameHeader> header(std::span<const std::uint8_t> frame);

// The 64-bit FNV-1a hash of a frame's bytes.
std::uint64_t fnv1a(std::span<const std::uint8_t> bytes);

// One frame the router forwarded.
struct SentFrame {
  std::string link;  // written to
  Source source;     // came from
  std::uint64_t at = 0;
  std::uint64_t hash = 0;
  std::uint8_t system_id = 0;
  std::uint8_t sequence = 0;
  bool operator==(const SentFrame&) const = default;
};

// One frame to write: on `link`, to `peer` (absent: the link's own
// destination or all its peers).
struct Send {
  std::string link;
  Bytes bytes;
  std::optional<std::string> peer;
  bool operator==(const Send&) const = default;
};

// A vehicle's current route, from the session.
struct VehicleRoute {
  std::string vehicle;
  std::string link;
  std::string peer;
  bool operator==(const VehicleRoute&) const = default;
};

// The forwarded frame a received frame matched.
struct LoopMatch {
  std::string link;
  Source source;
  std::optional<std::string> forward_link;  // the forward link blamed, if any
  std::uint64_t at = 0;
  std::uint64_t threshold = 0;
  std::uint64_t window = 0;
  bool operator==(const LoopMatch&) const = default;
};

// A forward link reached the loop threshold.
struct LoopDetected {
  std::string forward_link;
  std::string link;  // the receiving link
  std::string peer;
  bool operator==(const LoopDetected&) const = default;
};

struct Routed {
  std::vector<Send> sends;
  std::vector<LoopDetected> loops;
  std::optional<LoopMatch> loop_match;
  bool looped = false;
  bool operator==(const Routed&) const = default;
};

struct Incident {
  std::uint64_t at = 0;
  std::string link;
  bool operator==(const Incident&) const = default;
};

struct Router {
  // The most forwarded frames remembered.
  static constexpr std::size_t kMaxSent = 8192;

  std::deque<SentFrame> sent;  // oldest first
  std::uint64_t window = 2'000'000;  // µs
  std::uint64_t threshold = 5;
  std::map<std::string, Role> roles;
  std::map<std::string, std::deque<Incident>> incidents;
  // How many entries of `sent` carry each hash, kept in step with it by the
  // operations below, so that a frame never forwarded costs no scan.
  std::unordered_map<std::uint64_t, std::uint32_t> sent_hashes;

  // Sets or replaces a link's role.
  void set_link(const std::string& link, Role role);
  // Forgets a link: its role, its incidents and every forwarded frame written
  // to it or taken from it.
  void remove_link(const std::string& link);

  // Whether a frame received on (link, peer) is one the system forwarded
  // before; `redundant` are the other (link, peer) pairs the sender is known
  // over. Never sends.
  Routed check_loop_with_sources(const Source& from, std::span<const std::uint8_t> frame, const FrameHeader& header,
                                 std::uint64_t now, std::span<const Source> redundant);

  // Where a frame received on (link, peer) is written: from vehicle-side
  // links to the forward links that take it, from read-write forward links to
  // the vehicles' current routes. Records what it sends.
  Routed forward(const Source& from, std::span<const std::uint8_t> frame, const FrameHeader& header,
                 const std::optional<std::string>& vehicle, std::span<const VehicleRoute> routes, std::uint64_t now);

 private:
  const Role* role(const std::string& link) const;
  bool remembered(std::uint64_t hash) const { return sent_hashes.contains(hash); }
  void forget_front();
};

}  // namespace tesmir_mavlink::router
