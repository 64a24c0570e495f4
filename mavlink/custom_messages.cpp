#include "mavlink/custom_messages.hpp"

#include <algorithm>
#include <mutex>
#include <shared_mutex>

#include "mavlink/dialect.hpp"

namespace tesmir_mavlink::custom {

namespace {

static_assert(static_cast<int>(FieldKind::Uint8) == static_cast<int>(dialect::Kind::U8));
static_assert(static_cast<int>(FieldKind::Int64) == static_cast<int>(dialect::Kind::I64));
static_assert(static_cast<int>(FieldKind::Double) == static_cast<int>(dialect::Kind::F64));
static_assert(static_cast<int>(FieldKind::Char) == static_cast<int>(dialect::Kind::Char));

dialect::Kind stored_kind(const CustomField& f) { return kind_of(f.kind); }

std::size_t bytes_of(const CustomField& f) {
  return dialect::size(kind_of(f.kind)) * (f.length ? *f.length : std::size_t{1});
}

struct Bound {
  std::shared_mutex lock;
  std::unordered_map<std::string, std::shared_ptr<const Messages>> sets;
};

// Comes into being on first use from any thread and lives until the process ends.
Bound& bound() {
  static Bound* b = new Bound;
  return *b;
}

}  // namespace

dialect::Kind kind_of(FieldKind kind) { return static_cast<dialect::Kind>(kind); }

std::vector<const CustomField*> wire(std::span<const CustomField> fields) {
  return detail::wire_order(fields, stored_kind);
}

std::uint8_t crc_extra(std::string_view name, std::span<const CustomField> fields) {
  return detail::crc_extra_of(name, fields, stored_kind);
}

std::size_t payload_size(std::span<const CustomField> fields) {
  std::size_t n = 0;
  for (const auto& f : fields) n += bytes_of(f);
  return n;
}

void publish_checksums(const Dialect& d) {
  Pairs pairs;
  pairs.reserve(d.messages.size());
  for (const auto& m : d.messages) pairs.emplace_back(m.id, m.crcExtra);
  publish_checksums(d.id, pairs);
}

Messages Messages::of(std::vector<Dialect> dialects) {
  Messages out;
  std::unordered_map<std::string, std::uint32_t> ids;  // name -> id it now has in the set
  for (auto& d : dialects) {
    for (auto& m : d.messages) {
      const auto [at, fresh] = ids.try_emplace(m.name, m.id);
      if (!fresh && at->second != m.id) {
        out.messages.erase(at->second);  // the message moved to a new id
        at->second = m.id;
      }
      if (const auto old = out.messages.find(m.id); old != out.messages.end() && old->second.first.name != m.name)
        ids.erase(old->second.first.name);
      const std::uint32_t id = m.id;
      out.messages.insert_or_assign(id, std::pair{std::move(m), d.label});
    }
    for (auto& e : d.enums) {
      std::string name = e.name;
      out.enums.insert_or_assign(std::move(name), std::move(e));
    }
  }
  return out;
}

std::map<std::string, json::Value> decode_with(const CustomMessage& message, std::span<const std::uint8_t> payload) {
  const std::size_t full = payload_size(message.fields);
  std::vector<std::uint8_t> bytes(payload.begin(), payload.end());
  if (bytes.size() < full) bytes.resize(full, 0);
  std::map<std::string, json::Value> values;
  std::size_t at = 0;
  for (const CustomField* f : wire(message.fields)) {
    const std::size_t n = bytes_of(*f);
    values.insert_or_assign(f->name,
                            dialect::read_value(kind_of(f->kind), f->length.has_value(), std::span(bytes).subspan(at, n)));
    at += n;
  }
  return values;
}

std::optional<CustomDecoded> Messages::decode(std::uint32_t id, std::span<const std::uint8_t> payload) const {
  const auto found = messages.find(id);
  if (found == messages.end()) return std::nullopt;
  const auto& [message, label] = found->second;
  CustomDecoded out{message.name, label, decode_with(message, payload), {}, {}, message.change};
  for (const auto& f : message.fields) {
    if (f.units) out.units.insert_or_assign(f.name, *f.units);
    if (!f.enum_ || f.length) continue;
    const auto e = enums.find(*f.enum_);
    if (e == enums.end()) continue;
    const auto v = out.fields.find(f.name);
    if (v == out.fields.end() || v->second.kind() != json::Value::Kind::uint) continue;
    if (auto text = e->second.label(v->second.as_uint())) out.labels.insert_or_assign(f.name, std::move(*text));
  }
  return out;
}

void publish_shared(const std::string& vehicle_id, std::shared_ptr<const Messages> set) {
  Bound& b = bound();
  std::shared_ptr<const Messages> released;  // dropped after the lock is let go
  {
    std::unique_lock guard(b.lock);
    if (set && !set->messages.empty()) {
      auto& slot = b.sets[vehicle_id];
      released = std::exchange(slot, std::move(set));
    } else if (const auto it = b.sets.find(vehicle_id); it != b.sets.end()) {
      released = std::move(it->second);
      b.sets.erase(it);
    }
  }
}

std::shared_ptr<const Messages> for_vehicle(std::span<const std::string> vehicle_ids) {
  Bound& b = bound();
  std::shared_lock guard(b.lock);
  for (const auto& id : vehicle_ids)
    if (const auto it = b.sets.find(id); it != b.sets.end()) return it->second;
  return nullptr;
}

}  // namespace tesmir_mavlink::custom
