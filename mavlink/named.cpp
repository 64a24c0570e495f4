#include "mavlink/named.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <limits>
#include <map>
#include <mutex>
#include <shared_mutex>
#include <unordered_map>
#include <unordered_set>

#include "mavlink/custom.hpp"
#include "mavlink/custom_messages.hpp"
#include "mavlink/custom_read.hpp"
#include "mavlink/dialect.hpp"
#include "mavlink/generated/definitions.hpp"
#include "mavlink/xml_pull.hpp"

namespace tesmir_mavlink::named {

namespace {

using tesmir_core::domain::dialect::FieldKind;
using Refusal = std::unexpected<std::string>;

// The built-in messages, built on first use and never changed.
struct Index {
  std::vector<Definition> all;
  std::unordered_map<std::uint32_t, const Definition*> by_id;
  std::unordered_map<std::string_view, const Definition*> by_name;
};

const Index& index() {
  static const Index built = [] {
    Index i;
    i.all.reserve(definitions::messages().size());
    for (const auto& m : definitions::messages()) {
      Definition d{std::string(m.name), m.id, {}, m.crc_extra, std::nullopt, "ardupilotmega"};
      for (const auto& f : m.fields) {
        CustomField field;
        field.name = std::string(f.name);
        field.kind = static_cast<FieldKind>(f.kind);
        if (f.length) field.length = f.length;
        field.extension = f.extension;
        if (!f.units.empty()) field.units = std::string(f.units);
        d.fields.push_back(std::move(field));
      }
      i.all.push_back(std::move(d));
    }
    for (const auto& d : i.all) {
      i.by_id.emplace(d.id, &d);
      i.by_name.emplace(d.name, &d);
    }
    return i;
  }();
  return built;
}

// The plugins' messages.
struct Vendor {
  std::shared_mutex lock;
  std::unordered_map<std::uint32_t, std::pair<std::string, std::shared_ptr<const Definition>>> by_id;
  std::unordered_map<std::string, std::uint32_t> by_name;
};

Vendor& vendor() {
  static Vendor* v = new Vendor;
  return *v;
}

// With the lock of `v` held, shared or not.
std::expected<void, std::string> check_held(const Vendor& v, std::string_view plugin_id,
                                            std::span<const Definition> definitions) {
  const Index& built_in = index();
  std::unordered_set<std::uint32_t> ids;
  std::unordered_set<std::string_view> names;
  for (const auto& d : definitions) {
    if (const auto b = built_in.by_id.find(d.id); b != built_in.by_id.end())
      return Refusal(fmt::format("{} has id {}, which is {} in the ArduPilot dialect", d.name, d.id, b->second->name));
    if (built_in.by_name.contains(d.name))
      return Refusal(fmt::format("{} is already a message of the ArduPilot dialect", d.name));
    if (const auto o = v.by_id.find(d.id); o != v.by_id.end() && o->second.first != plugin_id)
      return Refusal(fmt::format("{} has id {}, which is {} in the {} plugin's dialect", d.name, d.id,
                                 o->second.second->name, o->second.first));
    if (const auto n = v.by_name.find(d.name); n != v.by_name.end()) {
      const auto o = v.by_id.find(n->second);
      if (o != v.by_id.end() && o->second.first != plugin_id)
        return Refusal(fmt::format("{} is already a message of the {} plugin's dialect", d.name, o->second.first));
    }
    if (!ids.insert(d.id).second || !names.insert(d.name).second)
      return Refusal(fmt::format("{} ({}) appears twice in the dialect", d.name, d.id));
  }
  return {};
}

// With the write lock held.
void unregister_held(Vendor& v, std::string_view plugin_id) {
  std::erase_if(v.by_id, [&](const auto& entry) { return entry.second.first == plugin_id; });
  std::erase_if(v.by_name, [&](const auto& entry) { return !v.by_id.contains(entry.second); });
}

std::shared_ptr<const Definition> find(std::uint32_t id) {
  const Index& built_in = index();
  if (const auto b = built_in.by_id.find(id); b != built_in.by_id.end())
    return std::shared_ptr<const Definition>(std::shared_ptr<const Definition>{}, b->second);  // lives forever
  Vendor& v = vendor();
  std::shared_lock guard(v.lock);
  if (const auto o = v.by_id.find(id); o != v.by_id.end()) return o->second.second;
  return nullptr;
}

std::shared_ptr<const Definition> find(std::string_view name) {
  const Index& built_in = index();
  if (const auto b = built_in.by_name.find(name); b != built_in.by_name.end())
    return std::shared_ptr<const Definition>(std::shared_ptr<const Definition>{}, b->second);
  Vendor& v = vendor();
  std::shared_lock guard(v.lock);
  const auto n = v.by_name.find(std::string(name));
  if (n == v.by_name.end()) return nullptr;
  if (const auto o = v.by_id.find(n->second); o != v.by_id.end()) return o->second.second;
  return nullptr;
}

std::size_t element_size(FieldKind kind) { return dialect::size(custom::kind_of(kind)); }

void little_endian(std::vector<std::uint8_t>& out, std::uint64_t bits, std::size_t width) {
  for (std::size_t i = 0; i < width; ++i) out.push_back(static_cast<std::uint8_t>(bits >> (8 * i)));
}

bool is_unsigned(FieldKind k) {
  return k == FieldKind::Uint8 || k == FieldKind::Uint16 || k == FieldKind::Uint32 || k == FieldKind::Uint64 ||
         k == FieldKind::Char;
}

bool is_real(FieldKind k) { return k == FieldKind::Float || k == FieldKind::Double; }

std::optional<std::uint32_t> whole(std::string_view s) {
  if (s.empty() || s.size() > 8 || !std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; }))
    return std::nullopt;
  std::uint32_t v = 0;
  for (const char c : s) v = v * 10 + static_cast<std::uint32_t>(c - '0');
  if (v > 16777215) return std::nullopt;
  return v;
}

std::string trimmed(std::string_view s) {
  const auto first = s.find_first_not_of(" \t\r\n");
  if (first == std::string_view::npos) return {};
  return std::string(s.substr(first, s.find_last_not_of(" \t\r\n") - first + 1));
}

}  // namespace

std::expected<std::vector<Definition>, std::string> parse_dialect(std::string_view xml_text) {
  xml::Reader reader(xml_text);
  std::vector<Definition> out;
  std::optional<Definition> message;
  bool extensions = false, in_field = false, collecting = false;
  std::string text;

  const auto finish = [&]() -> std::expected<void, std::string> {
    Definition d = std::move(*message);
    message.reset();
    if (d.fields.empty() || d.fields.size() > 64) return Refusal(fmt::format("{}: a message has 1 to 64 fields", d.name));
    const std::size_t size = custom::payload_size(d.fields);
    if (size > 255) return Refusal(fmt::format("{}: {} bytes, more than a frame's 255", d.name, size));
    d.crc_extra = custom::crc_extra(d.name, d.fields);
    out.push_back(std::move(d));
    return {};
  };

  while (true) {
    auto event = reader.next();
    if (!event) return Refusal(fmt::format("the dialect is not XML: {}", event.error()));
    if (!*event) break;
    const xml::Event& e = **event;
    using K = xml::Event::Kind;
    if (e.kind == K::Text || e.kind == K::Reference) {
      // A reference to an entity that is not XML's own stays as written.
      if (collecting) text += e.kind == K::Text ? e.text : fmt::format("&{};", e.name);
      continue;
    }
    if (e.kind == K::Start && e.name == "message") {
      const std::string name = reader.attribute("name").value_or("");
      const auto id = whole(reader.attribute("id").value_or(""));
      if (!id) return Refusal(fmt::format("message {} has no id from 0 to 16777215", custom::quoted(name)));
      if (name.empty() || name.size() > 64 || !std::all_of(name.begin(), name.end(), [](char c) {
            return (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
          }))
        return Refusal(fmt::format("message {}'s name {} must be capitals, digits and underscores", *id,
                                   custom::quoted(name)));
      message = Definition{name, *id, {}, 0, std::nullopt, "vendor"};
      extensions = false;
      if (e.empty)
        if (auto done = finish(); !done) return Refusal(std::move(done.error()));
    } else if (e.kind == K::End && e.name == "message") {
      if (message)
        if (auto done = finish(); !done) return Refusal(std::move(done.error()));
    } else if (!message) {
      continue;
    } else if (e.kind == K::Start && e.name == "extensions") {
      extensions = true;
    } else if (e.kind == K::Start && e.name == "field") {
      const std::string name = reader.attribute("name").value_or("");
      if (name.empty()) return Refusal(fmt::format("{}: a field has no name", message->name));
      const std::string type = reader.attribute("type").value_or("");
      const auto kind = custom::field_type(type);
      if (!kind) return Refusal(fmt::format("{}.{}: no MAVLink type {}", message->name, name, type));
      if (std::any_of(message->fields.begin(), message->fields.end(), [&](const auto& f) { return f.name == name; }))
        return Refusal(fmt::format("{}.{} is given twice", message->name, name));
      CustomField f;
      f.name = name;
      f.kind = kind->kind;
      if (kind->length) f.length = kind->length;
      f.extension = extensions;
      if (auto units = reader.attribute("units"); units && !units->empty()) f.units = std::move(units);
      message->fields.push_back(std::move(f));
      in_field = !e.empty;
    } else if (e.kind == K::End && e.name == "field") {
      in_field = false;
    } else if (e.kind == K::Start && e.name == "description" && !in_field && !message->description) {
      collecting = !e.empty;
      text.clear();
    } else if (e.kind == K::End && e.name == "description" && collecting) {
      collecting = false;
      message->description = trimmed(text);
    }
  }
  return out;
}

std::expected<void, std::string> check(std::string_view plugin_id, std::span<const Definition> definitions) {
  Vendor& v = vendor();
  std::shared_lock guard(v.lock);
  return check_held(v, plugin_id, definitions);
}

std::expected<void, std::string> register_dialect(const std::string& plugin_id, std::vector<Definition> definitions) {
  Vendor& v = vendor();
  // Checked and replaced under one lock, so that two plugins registering at
  // once cannot both take the same id.
  std::unique_lock guard(v.lock);
  if (auto ok = check_held(v, plugin_id, definitions); !ok) return ok;
  unregister_held(v, plugin_id);
  for (auto& d : definitions) {
    const std::uint32_t id = d.id;
    v.by_name.insert_or_assign(d.name, id);
    v.by_id.insert_or_assign(id, std::pair{plugin_id, std::make_shared<const Definition>(std::move(d))});
  }
  return {};
}

void unregister(std::string_view plugin_id) {
  Vendor& v = vendor();
  std::unique_lock guard(v.lock);
  unregister_held(v, plugin_id);
}

std::optional<std::uint32_t> id_of(std::string_view name) {
  if (const auto d = find(name)) return d->id;
  return std::nullopt;
}

std::expected<void, std::string> write_scalar(std::vector<std::uint8_t>& out, FieldKind kind, const json::Value& value) {
  const std::size_t width = element_size(kind);
  using VK = json::Value::Kind;
  if (value.is_null()) {
    little_endian(out, 0, width);
    return {};
  }
  if (is_real(kind)) {
    if (!value.is_number()) return Refusal("expected a number");
    const double d = value.as_number();
    if (kind == FieldKind::Float)
      little_endian(out, std::bit_cast<std::uint32_t>(static_cast<float>(d)), 4);
    else
      little_endian(out, std::bit_cast<std::uint64_t>(d), 8);
    return {};
  }
  const bool unsigned_kind = is_unsigned(kind);
  const std::uint64_t max = width == 8 ? (unsigned_kind ? std::numeric_limits<std::uint64_t>::max()
                                                        : std::uint64_t{std::numeric_limits<std::int64_t>::max()})
                                       : (unsigned_kind ? (std::uint64_t{1} << (8 * width)) - 1
                                                        : (std::uint64_t{1} << (8 * width - 1)) - 1);
  const std::int64_t min = unsigned_kind ? 0 : (width == 8 ? std::numeric_limits<std::int64_t>::min()
                                                           : -(std::int64_t{1} << (8 * width - 1)));
  const char* not_whole = unsigned_kind ? "expected a whole number, not negative" : "expected a whole number";
  switch (value.kind()) {
    case VK::boolean:
      little_endian(out, value.as_bool() ? 1 : 0, width);
      return {};
    case VK::uint:
      if (value.as_uint() > max) return Refusal("out of range");
      little_endian(out, value.as_uint(), width);
      return {};
    case VK::sint:
      if (unsigned_kind) return Refusal(not_whole);
      if (value.as_sint() < min) return Refusal("out of range");
      little_endian(out, static_cast<std::uint64_t>(value.as_sint()), width);
      return {};
    case VK::real: {
      const double d = value.as_real();
      if (d != std::trunc(d) || (unsigned_kind && d < 0)) return Refusal(not_whole);
      // 2^64 and 2^63 are exact doubles; the range ends just below them.
      if (d >= static_cast<double>(max) + 1.0 || d < static_cast<double>(min))
        return Refusal("out of range");
      const std::uint64_t bits = d < 0 ? static_cast<std::uint64_t>(static_cast<std::int64_t>(d))
                                       : static_cast<std::uint64_t>(d);
      little_endian(out, bits, width);
      return {};
    }
    default:
      return Refusal("expected a whole number");
  }
}

std::expected<void, std::string> write(std::vector<std::uint8_t>& out, const CustomField& field, const json::Value& value) {
  const std::size_t width = element_size(field.kind);
  if (!field.length) return write_scalar(out, field.kind, value);
  const std::size_t length = *field.length;
  if (value.is_null()) {
    out.insert(out.end(), width * length, 0);
    return {};
  }
  if (field.kind == FieldKind::Char) {
    if (!value.is_string()) return Refusal("expected text");
    const std::string& s = value.as_string();
    if (s.size() > length) return Refusal(fmt::format("at most {} bytes", length));
    out.insert(out.end(), s.begin(), s.end());
    out.insert(out.end(), length - s.size(), 0);
    return {};
  }
  if (!value.is_array()) return Refusal("expected a list");
  const auto& items = value.as_array();
  if (items.size() > length) return Refusal(fmt::format("at most {} values", length));
  for (std::size_t i = 0; i < length; ++i)
    if (auto ok = write_scalar(out, field.kind, i < items.size() ? items[i] : json::Value{}); !ok) return ok;
  return {};
}

json::Value read(const CustomField& field, std::span<const std::uint8_t> bytes) {
  return dialect::read_value(custom::kind_of(field.kind), field.length.has_value(), bytes);
}

std::expected<Encoded, std::string> encode(std::string_view name, const json::Object& values) {
  const auto d = find(name);
  if (!d) return Refusal(fmt::format("no message {} in the ArduPilot dialect or a plugin's", name));
  for (const auto& [key, value] : values)
    if (std::none_of(d->fields.begin(), d->fields.end(), [&](const CustomField& f) { return f.name == key; }))
      return Refusal(fmt::format("{} has no field {}", d->name, key));
  Encoded out{d->id, {}, d->crc_extra};
  out.payload.reserve(custom::payload_size(d->fields));
  for (const CustomField* f : custom::wire(d->fields)) {
    const auto given = std::find_if(values.begin(), values.end(), [&](const auto& kv) { return kv.first == f->name; });
    if (auto ok = write(out.payload, *f, given == values.end() ? json::Value{} : given->second); !ok)
      return Refusal(fmt::format("{}.{}: {}", d->name, f->name, ok.error()));
  }
  return out;
}

std::vector<std::uint8_t> frame(const Encoded& message, std::uint8_t system_id, std::uint8_t component_id,
                                std::uint8_t sequence) {
  const auto payload = std::span(message.payload).first(std::min<std::size_t>(message.payload.size(), 255));
  return custom::frame_from({system_id, component_id, sequence}, message.id, payload, message.crc_extra);
}

std::optional<NamedMessage> decode(std::uint32_t id, std::span<const std::uint8_t> payload) {
  const auto d = find(id);
  if (!d) return std::nullopt;
  std::vector<std::uint8_t> bytes(payload.begin(), payload.end());
  if (const std::size_t full = custom::payload_size(d->fields); bytes.size() < full) bytes.resize(full, 0);
  std::map<std::string, json::Value> values;
  std::size_t at = 0;
  for (const CustomField* f : custom::wire(d->fields)) {
    const std::size_t n = element_size(f->kind) * (f->length ? *f->length : std::size_t{1});
    values.insert_or_assign(f->name, read(*f, std::span(bytes).subspan(at, n)));
    at += n;
  }
  NamedMessage out{d->name, {}};
  for (auto& [k, v] : values) out.fields.emplace_back(k, std::move(v));
  return out;
}

}  // namespace tesmir_mavlink::named
