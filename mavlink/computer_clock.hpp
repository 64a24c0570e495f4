#pragma once
// Clock offsets of the vehicles' companion computers (components 191 to 194)
// against this computer's wall clock, from two kinds of evidence: answers to
// the ground station's own TIMESYNC probes (with a known error bound) and the
// time stamps of ONBOARD_COMPUTER_STATUS (without one). A plain value owned by
// the data plane; it reads no clock of its own.

#include <compare>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/domain/telemetry.hpp"

namespace tesmir_mavlink::computer_clock {

using tesmir_core::domain::telemetry::ComputerClock;

// One instant on both clocks.
struct Moment {
  std::uint64_t mono_us = 0;  // monotonic
  std::int64_t wall_ns = 0;   // since the Unix epoch
  bool operator==(const Moment&) const = default;
};

struct Pending {
  std::int64_t token = 0;
  Moment sent;
  bool operator==(const Pending&) const = default;
};

// One answered probe.
struct Exchange {
  std::uint64_t time = 0;       // monotonic µs of the answer's arrival
  std::int64_t offset = 0;      // ns, companion clock minus own clock
  std::int64_t round_trip = 0;  // ns
  bool operator==(const Exchange&) const = default;
};

struct StatusOffset {
  std::uint64_t time = 0;   // monotonic µs of arrival
  std::int64_t offset = 0;  // ns, the companion's time stamp minus own clock at arrival
  bool operator==(const StatusOffset&) const = default;
};

struct Samples {
  std::deque<Exchange> exchanges;          // oldest first, at most 256
  std::deque<StatusOffset> status_offsets;  // oldest first, at most 256

  // Keeps a new exchange, first dropping every kept one that disagrees with
  // it beyond both round trips: a clock that jumped starts afresh.
  void exchanged(Exchange n);
  bool operator==(const Samples&) const = default;
};

// A companion computer on one link.
struct Key {
  std::string link;
  std::uint8_t component = 0;
  auto operator<=>(const Key&) const = default;
  bool operator==(const Key&) const = default;
};

class Clocks {
 public:
  // Records a probe whose token another bookkeeper made; a token already
  // pending is not added again.
  void asked(std::int64_t token, std::uint64_t mono_us, std::int64_t wall_ns);
  // Records a probe sent only for companion computers and gives its token,
  // which goes in the probe's ts1 (tc1 = 0).
  std::int64_t ask(std::uint64_t mono_us, std::int64_t wall_ns);
  // Takes a received frame as a clock sample when it is one.
  void heard(std::string_view link, std::span<const std::uint8_t> frame, std::uint8_t own_system,
             std::uint64_t mono_us, std::int64_t wall_ns);
  // The estimates, in (link, component) order.
  std::vector<std::pair<std::string, ComputerClock>> report(std::uint64_t mono_us);
  // Keeps only the companions whose (link, component) passes.
  void retain(const std::function<bool(const std::string&, std::uint8_t)>& keep);
  // Drops probes 5 s old and samples 60 s old.
  void expire(std::uint64_t mono_us);

  const std::deque<Pending>& pending() const { return pending_; }
  const std::map<Key, Samples>& samples() const { return samples_; }

 private:
  void record(Pending p);
  std::deque<Pending> pending_;
  std::map<Key, Samples> samples_;
};

}  // namespace tesmir_mavlink::computer_clock
