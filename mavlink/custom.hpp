#pragma once
// The operator's own MAVLink messages, process-wide: the wire order and
// CRC_EXTRA of a message's fields, and the table of every CRC_EXTRA the
// operator's dialects define, which the frame check consults on every link
// thread for frames the built-in table cannot confirm.
//
// The engine task is the only writer; readers take a shared lock only for
// their lookup, so links never wait for each other.

#include <algorithm>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "mavlink/crc.hpp"
#include "mavlink/field_kind.hpp"

namespace tesmir_mavlink::custom {

// The C type word MAVLink's CRC_EXTRA rule uses for a kind ("uint8_t", "float", "char", ...).
std::string_view type_word(dialect::Kind kind);

// The fields in MAVLink wire order: base fields by element size, largest
// first (stable, so equal sizes keep declaration order; an array sorts by its
// element size), then the extension fields as declared.
std::vector<const dialect::Field*> wire(std::span<const dialect::Field> fields);

// The CRC_EXTRA byte of a message by the MAVLink rule. Extension fields never
// enter it.
std::uint8_t crc_extra(std::string_view name, std::span<const dialect::Field> fields);

namespace detail {

// Both rules for any field record with `name`, `extension` and an optional
// `length`; `kind_of` gives a field's dialect::Kind. The stored dialect
// records and the built-in definitions share them this way.
template <class F, class KindOf>
std::vector<const F*> wire_order(std::span<const F> fields, KindOf kind_of) {
  std::vector<const F*> order;
  order.reserve(fields.size());
  for (const auto& f : fields)
    if (!f.extension) order.push_back(&f);
  std::stable_sort(order.begin(), order.end(), [&](const F* a, const F* b) {
    return dialect::size(kind_of(*a)) > dialect::size(kind_of(*b));
  });
  for (const auto& f : fields)
    if (f.extension) order.push_back(&f);
  return order;
}

template <class F, class KindOf>
std::uint8_t crc_extra_of(std::string_view name, std::span<const F> fields, KindOf kind_of) {
  std::uint16_t c = crc::accumulate(crc::start, name);
  c = crc::accumulate(c, std::uint8_t{' '});
  for (const F* f : wire_order(fields, kind_of)) {
    if (f->extension) continue;
    c = crc::accumulate(c, type_word(kind_of(*f)));
    c = crc::accumulate(c, std::uint8_t{' '});
    c = crc::accumulate(c, std::string_view(f->name));
    c = crc::accumulate(c, std::uint8_t{' '});
    if (f->length) c = crc::accumulate(c, static_cast<std::uint8_t>(*f->length));
  }
  return static_cast<std::uint8_t>((c & 0xFF) ^ (c >> 8));
}

}  // namespace detail

// The header fields of a frame the ground station builds.
struct Header {
  std::uint8_t system_id = 0;
  std::uint8_t component_id = 0;
  std::uint8_t sequence = 0;
  bool operator==(const Header&) const = default;
};

// One unsigned MAVLink 2 frame of any message, custom or built in: trailing
// zero bytes of the payload are cut (one byte of an all-zero payload stays, an
// empty one stays empty), at most 255 bytes are sent, only the low 24 bits of
// the id are used, and the checksum is seeded with `crc_extra`.
std::vector<std::uint8_t> frame_from(const Header& header, std::uint32_t message_id,
                                     std::span<const std::uint8_t> payload, std::uint8_t crc_extra);

using Pairs = std::vector<std::pair<std::uint32_t, std::uint8_t>>;  // (message id, CRC_EXTRA)

struct Checksums {
  // What each published dialect contributed, in the order of its messages.
  std::unordered_map<std::string, Pairs> by_dialect;
  // Message id -> CRC_EXTRA -> number of published dialects holding the pair.
  std::unordered_map<std::uint32_t, std::unordered_map<std::uint8_t, std::uint64_t>> by_message;

  // Takes back everything the dialect contributed; nothing when unknown.
  void forget(const std::string& dialect_id);
  bool operator==(const Checksums&) const = default;
};

// Makes a dialect's (message id, CRC_EXTRA) pairs known to the frame check,
// replacing what the same dialect id contributed before, atomically for
// concurrent readers.
void publish_checksums(const std::string& dialect_id, const Pairs& messages);

// Takes back everything a dialect contributed.
void forget_checksums(const std::string& dialect_id);

// True when some published CRC_EXTRA of the frame's message id makes the
// checksum of this candidate frame (starting at its start byte) come out
// right. False for every malformed input. Allocates nothing.
bool checksum_matches(std::span<const std::uint8_t> frame);

// A copy of the table, for tests and diagnostics.
Checksums checksums_snapshot();

}  // namespace tesmir_mavlink::custom
