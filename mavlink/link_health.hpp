#pragma once
// How each vehicle on each link is doing: frames lost (from gaps in their
// MAVLink sequence numbers), the round trip of the ground station's own
// TIMESYNC ping, and how long ago the vehicle was last heard. A plain value
// owned by the data plane; every operation takes the time from its caller.

#include "mavlink/address.hpp"
#include <compare>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <optional>
#include <span>
#include <string>

#include "core/domain/telemetry.hpp"

namespace tesmir_mavlink::link_health {

using tesmir_core::domain::telemetry::LinkHealth;
using tesmir_core::domain::telemetry::RoundTripMissing;

// A vehicle as heard on one link from one peer.
// Whether the uplink probe gets answers over an address.
enum class Uplink : std::uint8_t { NotKnown, Answered, NotAnswered };

using Key = VehicleAddress;

// Frame accounting of one started second.
struct Bucket {
  std::uint64_t start = 0;  // µs
  std::uint32_t received = 0;
  std::uint32_t lost = 0;
  bool operator==(const Bucket&) const = default;
};

// Sequence state of one component of a sender.
struct Sequence {
  std::uint64_t window = 0;  // bit k: the frame (last - k) mod 256 was received
  std::uint64_t time = 0;    // µs, when the component was last heard
  std::uint8_t last = 0;     // the highest sequence seen
  bool operator==(const Sequence&) const = default;
};

struct Probe {
  std::int64_t token = 0;
  std::uint64_t time = 0;  // µs, when it was sent
  bool operator==(const Probe&) const = default;
};

struct Answer {
  std::uint64_t time = 0;        // µs, when it arrived
  std::uint64_t round_trip = 0;  // µs
  bool operator==(const Answer&) const = default;
};

// The probe state that means probes are being sent.
inline constexpr std::uint8_t kAsked = 255;

struct Health {
  std::optional<std::uint64_t> last_heard;
  std::optional<std::uint64_t> asking_since;  // when probing (re)started
  std::deque<Bucket> buckets;                 // the last 10 s, oldest first
  std::deque<Probe> asked;                    // pending probes, oldest first; at most 8
  std::deque<Answer> answers;                 // round trips of the last 5 s
  std::map<std::uint8_t, Sequence> sequences;  // per component id
  std::uint8_t probe_state = kAsked;           // kAsked or a RoundTripMissing code
  bool operator==(const Health&) const = default;
};

class Tracker {
 public:
  // Accounts one received frame of the key's sender (a checked frame).
  // `own_system` is the ground station's system id, the target of answers.
  void heard(const Key& key, std::span<const std::uint8_t> frame, std::uint8_t own_system, std::uint64_t now_us);

  // Records a TIMESYNC probe sent to the key now and gives its token, which
  // goes in the probe's ts1 (tc1 = 0). Tokens never repeat among pending
  // probes of any key.
  std::int64_t asked(const Key& key, std::uint64_t now_us);

  // Records that no probe is sent to the key, and why; forgets its pending
  // probes and answers.
  void not_asked(const Key& key, RoundTripMissing reason);

  // The key's health now; every field absent for a key never seen.
  LinkHealth report(const Key& key, std::uint64_t now_us);

  // Keeps only the records whose key passes.
  void retain(const std::function<bool(const Key&)>& keep);

  const std::map<Key, Health>& records() const { return records_; }

 private:
  std::map<Key, Health> records_;
};

}  // namespace tesmir_mavlink::link_health
