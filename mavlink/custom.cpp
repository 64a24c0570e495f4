#include "mavlink/custom.hpp"

#include <mutex>
#include <shared_mutex>

#include "mavlink/crc.hpp"

namespace tesmir_mavlink::custom {

namespace {

struct Table {
  std::shared_mutex lock;
  Checksums checksums;
};

// Comes into being on first use from any thread and lives until the process ends.
Table& table() {
  static Table* t = new Table;
  return *t;
}

}  // namespace

std::string_view type_word(dialect::Kind kind) {
  using K = dialect::Kind;
  switch (kind) {
    case K::U8: return "uint8_t";
    case K::I8: return "int8_t";
    case K::U16: return "uint16_t";
    case K::I16: return "int16_t";
    case K::U32: return "uint32_t";
    case K::I32: return "int32_t";
    case K::U64: return "uint64_t";
    case K::I64: return "int64_t";
    case K::F32: return "float";
    case K::F64: return "double";
    case K::Char: return "char";
  }
  return "uint8_t";
}

namespace {
dialect::Kind own_kind(const dialect::Field& f) { return f.kind; }
}  // namespace

std::vector<const dialect::Field*> wire(std::span<const dialect::Field> fields) {
  return detail::wire_order(fields, own_kind);
}

std::uint8_t crc_extra(std::string_view name, std::span<const dialect::Field> fields) {
  return detail::crc_extra_of(name, fields, own_kind);
}

std::vector<std::uint8_t> frame_from(const Header& header, std::uint32_t message_id,
                                     std::span<const std::uint8_t> payload, std::uint8_t crc_extra) {
  std::size_t n = payload.size();
  while (n > 1 && payload[n - 1] == 0) --n;
  n = std::min<std::size_t>(n, 255);
  std::vector<std::uint8_t> f(10 + n + 2);
  f[0] = 0xFD;
  f[1] = static_cast<std::uint8_t>(n);
  f[4] = header.sequence;
  f[5] = header.system_id;
  f[6] = header.component_id;
  f[7] = static_cast<std::uint8_t>(message_id);
  f[8] = static_cast<std::uint8_t>(message_id >> 8);
  f[9] = static_cast<std::uint8_t>(message_id >> 16);
  std::copy_n(payload.begin(), n, f.begin() + 10);
  std::uint16_t c = crc::accumulate(crc::start, std::span<const std::uint8_t>(f).subspan(1, 9 + n));
  c = crc::accumulate(c, crc_extra);
  f[10 + n] = static_cast<std::uint8_t>(c);
  f[11 + n] = static_cast<std::uint8_t>(c >> 8);
  return f;
}

void Checksums::forget(const std::string& dialect_id) {
  const auto it = by_dialect.find(dialect_id);
  if (it == by_dialect.end()) return;
  for (const auto& [id, extra] : it->second) {
    const auto m = by_message.find(id);
    if (m == by_message.end()) continue;
    const auto e = m->second.find(extra);
    if (e == m->second.end()) continue;
    if (--e->second == 0) m->second.erase(e);
    if (m->second.empty()) by_message.erase(m);
  }
  by_dialect.erase(it);
}

void publish_checksums(const std::string& dialect_id, const Pairs& messages) {
  Table& t = table();
  std::unique_lock guard(t.lock);
  t.checksums.forget(dialect_id);
  for (const auto& [id, extra] : messages) ++t.checksums.by_message[id][extra];
  t.checksums.by_dialect[dialect_id] = messages;
}

void forget_checksums(const std::string& dialect_id) {
  Table& t = table();
  std::unique_lock guard(t.lock);
  t.checksums.forget(dialect_id);
}

bool checksum_matches(std::span<const std::uint8_t> frame) {
  const std::size_t n = frame.size();
  if (n == 0) return false;
  std::size_t header = 0;
  std::uint32_t id = 0;
  if (frame[0] == 0xFD) {
    if (n < 12) return false;
    header = 10;
    id = frame[7] | (std::uint32_t{frame[8]} << 8) | (std::uint32_t{frame[9]} << 16);
  } else if (frame[0] == 0xFE) {
    if (n < 8) return false;
    header = 6;
    id = frame[5];
  } else {
    return false;
  }
  const std::size_t end = header + frame[1];
  if (end + 2 > n) return false;
  const std::uint16_t stored = static_cast<std::uint16_t>(frame[end] | (frame[end + 1] << 8));

  Table& t = table();
  std::shared_lock guard(t.lock);
  const auto m = t.checksums.by_message.find(id);
  if (m == t.checksums.by_message.end()) return false;
  const std::uint16_t c = crc::accumulate(crc::start, frame.subspan(1, end - 1));
  for (const auto& [extra, count] : m->second)
    if (crc::accumulate(c, extra) == stored) return true;
  return false;
}

Checksums checksums_snapshot() {
  Table& t = table();
  std::shared_lock guard(t.lock);
  return t.checksums;
}

}  // namespace tesmir_mavlink::custom
