#pragma once
// The operator's own MAVLink messages, process-wide: the wire order and
// CRC_EXTRA of a message's fields, and the table of every CRC_EXTRA the
// operator's dialects define, which the frame check consults on every link
// thread for frames the built-in table cannot confirm.
//
// The engine task is the only writer; readers take a shared lock only for
// their lookup, so links never wait for each other.

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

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
