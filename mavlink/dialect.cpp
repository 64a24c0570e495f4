#include "mavlink/dialect.hpp"

#include <algorithm>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstring>

#include "mavlink/generated/definitions.hpp"

namespace tesmir_mavlink::dialect {

namespace {

std::uint64_t little_endian(std::span<const std::uint8_t> bytes, std::size_t width) {
  std::uint64_t v = 0;
  for (std::size_t i = 0; i < width && i < bytes.size(); ++i) v |= std::uint64_t{bytes[i]} << (8 * i);
  return v;
}

json::Value real(double d) {
  if (!std::isfinite(d)) return nullptr;
  return d;
}

// The wire order: base fields by element size, largest first, keeping
// declaration order among equal sizes; extension fields after them as declared.
std::vector<const definitions::FieldDef*> wire_order(std::span<const definitions::FieldDef> fields) {
  std::vector<const definitions::FieldDef*> order;
  order.reserve(fields.size());
  for (const auto& f : fields)
    if (!f.extension) order.push_back(&f);
  std::stable_sort(order.begin(), order.end(),
                   [](const auto* a, const auto* b) { return size(a->kind) > size(b->kind); });
  for (const auto& f : fields)
    if (f.extension) order.push_back(&f);
  return order;
}

const definitions::MessageDef* find_def(std::uint32_t id) {
  const auto defs = definitions::messages();
  const auto it = std::lower_bound(defs.begin(), defs.end(), id,
                                   [](const definitions::MessageDef& m, std::uint32_t v) { return m.id < v; });
  if (it == defs.end() || it->id != id) return nullptr;
  return &*it;
}

}  // namespace

std::vector<Field> Message::fields() const {
  std::vector<Field> out;
  bool extension = false;
  std::string_view rest = description;
  while (!rest.empty()) {
    const auto space = rest.find(' ');
    const std::string_view token = rest.substr(0, space);
    rest = space == std::string_view::npos ? std::string_view{} : rest.substr(space + 1);
    if (token == "|") {
      extension = true;
      continue;
    }
    const auto colon = token.find(':');
    if (colon == std::string_view::npos) continue;
    const std::string_view name = token.substr(0, colon);
    std::string_view type = token.substr(colon + 1);
    std::optional<std::uint32_t> length;
    if (const auto open = type.find('['); open != std::string_view::npos && type.ends_with(']')) {
      const std::string_view digits = type.substr(open + 1, type.size() - open - 2);
      std::uint32_t n = 0;
      const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), n);
      if (!digits.empty() && ec == std::errc{} && end == digits.data() + digits.size()) {
        length = n;
        type = type.substr(0, open);
      }
    }
    const auto kind = parse(type);
    if (!kind) continue;
    out.push_back(Field{std::string(name), *kind, length, extension});
  }
  return out;
}

std::span<const Message> table() {
  static const std::vector<Message> messages = [] {
    std::vector<Message> v;
    const auto defs = definitions::messages();
    v.reserve(defs.size());
    for (const auto& d : defs) v.push_back(Message{d.name, d.description, d.id, d.origin});
    return v;
  }();
  return messages;
}

const Message* find(std::uint32_t id) {
  const auto t = table();
  const auto it =
      std::lower_bound(t.begin(), t.end(), id, [](const Message& m, std::uint32_t v) { return m.id < v; });
  if (it == t.end() || it->id != id) return nullptr;
  return &*it;
}

std::optional<FieldValues> decode(std::uint32_t id, std::span<const std::uint8_t> payload) {
  const definitions::MessageDef* def = find_def(id);
  if (!def) return std::nullopt;
  const auto order = wire_order(def->fields);
  std::size_t length = 0;
  for (const auto* f : order) length += size(f->kind) * std::max<std::size_t>(f->length, 1);
  std::vector<std::uint8_t> bytes(payload.begin(), payload.end());
  if (bytes.size() < length) bytes.resize(length, 0);

  FieldValues out{std::string(def->name), def->origin, {}};
  std::size_t at = 0;
  for (const auto* f : order) {
    const std::size_t n = size(f->kind) * std::max<std::size_t>(f->length, 1);
    out.values.insert_or_assign(std::string(f->name),
                                read_value(f->kind, f->length != 0, std::span(bytes).subspan(at, n)));
    at += n;
  }
  return out;
}

json::Value read_value(Kind kind, bool is_array, std::span<const std::uint8_t> bytes) {
  if (!is_array) return scalar(kind, bytes);
  if (kind == Kind::Char) {
    const auto zero = std::find(bytes.begin(), bytes.end(), std::uint8_t{0});
    return utf8_lossy(bytes.first(static_cast<std::size_t>(zero - bytes.begin())));
  }
  const std::size_t step = size(kind);
  json::Array items;
  items.reserve((bytes.size() + step - 1) / step);
  for (std::size_t at = 0; at < bytes.size(); at += step)
    items.push_back(scalar(kind, bytes.subspan(at, std::min(step, bytes.size() - at))));
  return items;
}

json::Value scalar(Kind kind, std::span<const std::uint8_t> bytes) {
  const std::uint64_t raw = little_endian(bytes, size(kind));
  switch (kind) {
    case Kind::U8:
    case Kind::Char:
      return static_cast<std::uint8_t>(raw);
    case Kind::I8:
      return static_cast<std::int8_t>(raw);
    case Kind::U16:
      return static_cast<std::uint16_t>(raw);
    case Kind::I16:
      return static_cast<std::int16_t>(raw);
    case Kind::U32:
      return static_cast<std::uint32_t>(raw);
    case Kind::I32:
      return static_cast<std::int32_t>(raw);
    case Kind::U64:
      return raw;
    case Kind::I64:
      return static_cast<std::int64_t>(raw);
    case Kind::F32:
      return real(static_cast<double>(std::bit_cast<float>(static_cast<std::uint32_t>(raw))));
    case Kind::F64:
      return real(std::bit_cast<double>(raw));
  }
  return nullptr;
}

}  // namespace tesmir_mavlink::dialect
