#include "mavlink/px4_events.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <bit>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "core/encoding/json.hpp"

namespace tesmir_mavlink::px4_events {
namespace {

namespace json = tesmir_core::encoding::json;

// The document's own shapes, turned into the catalogue's maps after reading.
struct EnumDocument {
  std::string type;
  bool bitfield = false;
  std::map<std::string, std::string> entries;
  bool operator==(const EnumDocument&) const = default;
};

constexpr auto json_describe(const EnumDocument*) {
  using json::member;
  return json::record<EnumDocument>("EnumDocument", member("type", &EnumDocument::type),
                                    member("bitfield", &EnumDocument::bitfield, json::defaulted),
                                    member("entries", &EnumDocument::entries))
      .no_array();
}

struct EventDocument {
  std::string message;
  std::string description;
  std::vector<std::string> arguments;
  bool operator==(const EventDocument&) const = default;
};

constexpr auto json_describe(const EventDocument*) {
  using json::member;
  return json::record<EventDocument>("EventDocument", member("message", &EventDocument::message),
                                     member("description", &EventDocument::description, json::defaulted),
                                     member("arguments", &EventDocument::arguments, json::defaulted))
      .no_array();
}

struct Document {
  std::map<std::string, EnumDocument> enums;
  std::map<std::string, EventDocument> events;
  bool operator==(const Document&) const = default;
};

constexpr auto json_describe(const Document*) {
  using json::member;
  return json::record<Document>("Document", member("enums", &Document::enums),
                                member("events", &Document::events))
      .no_array();
}

template <class T>
std::optional<T> decimal(std::string_view text) {
  T v{};
  if (text.empty() || text.front() < '0' || text.front() > '9') return std::nullopt;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
  if (ec != std::errc{} || end != text.data() + text.size()) return std::nullopt;
  return v;
}

template <class T>
T little_endian(std::span<const std::uint8_t> bytes) {
  using U = std::make_unsigned_t<T>;
  U v = 0;
  for (std::size_t i = sizeof(T); i-- > 0;) v = static_cast<U>((v << 8) | bytes[i]);
  return static_cast<T>(v);
}

// Bytes taken by a basic argument type; 0 for any other name.
std::size_t size_of(std::string_view type) {
  if (type == "int8_t" || type == "uint8_t") return 1;
  if (type == "int16_t" || type == "uint16_t") return 2;
  if (type == "int32_t" || type == "uint32_t" || type == "float") return 4;
  if (type == "int64_t" || type == "uint64_t") return 8;
  return 0;
}

std::optional<Value> read_value(std::string_view type, std::span<const std::uint8_t> b) {
  if (type == "int8_t") return Value{std::int64_t{little_endian<std::int8_t>(b)}};
  if (type == "uint8_t") return Value{std::int64_t{little_endian<std::uint8_t>(b)}};
  if (type == "int16_t") return Value{std::int64_t{little_endian<std::int16_t>(b)}};
  if (type == "uint16_t") return Value{std::int64_t{little_endian<std::uint16_t>(b)}};
  if (type == "int32_t") return Value{std::int64_t{little_endian<std::int32_t>(b)}};
  if (type == "uint32_t") return Value{std::int64_t{little_endian<std::uint32_t>(b)}};
  if (type == "int64_t") return Value{little_endian<std::int64_t>(b)};
  if (type == "uint64_t") {
    const auto v = little_endian<std::uint64_t>(b);
    if (v > static_cast<std::uint64_t>(INT64_MAX)) return std::nullopt;
    return Value{static_cast<std::int64_t>(v)};
  }
  if (type == "float") return Value{std::bit_cast<float>(little_endian<std::uint32_t>(b))};
  return std::nullopt;
}

std::string integer_text(std::int64_t v, const Enum* e) {
  if (e == nullptr || v < 0) return fmt::format("{}", v);
  const auto bits = static_cast<std::uint64_t>(v);
  if (e->bitfield) {
    std::string out;
    for (const auto& [value, text] : e->entries) {
      if ((value & bits) == 0) continue;
      if (!out.empty()) out += ", ";
      out += text;
    }
    return out;
  }
  const auto it = e->entries.find(bits);
  return it == e->entries.end() ? fmt::format("{}", v) : it->second;
}

// One placeholder's text: "N" or "N:format", N 1-based.
std::string placeholder(std::string_view inner, std::span<const Argument> arguments) {
  const auto colon = inner.find(':');
  std::string_view index = inner.substr(0, colon);
  const std::string_view format = colon == std::string_view::npos ? std::string_view{} : inner.substr(colon + 1);
  if (!index.empty() && index.front() == '+') index.remove_prefix(1);
  const auto n = decimal<std::uint32_t>(index);
  if (!n || *n == 0 || *n > arguments.size() || !arguments[*n - 1].value) return "?";
  const Argument& argument = arguments[*n - 1];

  const bool has_unit = !format.empty() && format.front() == '.';
  std::optional<int> precision;
  std::string_view unit;
  if (has_unit) {
    std::size_t at = 1;
    int digits = 0;
    while (at < format.size() && format[at] >= '0' && format[at] <= '9') {
      digits = std::min(digits * 10 + (format[at] - '0'), 64);  // more decimals than a float holds say nothing
      ++at;
    }
    if (at > 1) precision = digits;
    while (at < format.size() && format[at] == ' ') ++at;
    unit = format.substr(at);
  }

  if (const auto* f = std::get_if<float>(&*argument.value)) {
    if (!precision) return fmt::format("{}", *f);
    return with_unit(fmt::format("{:.{}f}", *f, *precision), unit);
  }
  const auto v = std::get<std::int64_t>(*argument.value);
  if (argument.enumeration != nullptr) return integer_text(v, argument.enumeration);
  const std::string text = fmt::format("{}", v);
  return has_unit ? with_unit(text, unit) : text;
}

}  // namespace

std::expected<Catalogue, std::string> parse_catalogue(std::string_view document) {
  auto read = json::from_string<Document>(document);
  if (!read) return std::unexpected(read.error().text());
  Catalogue catalogue;
  for (auto& [name, doc] : read->enums) {
    Enum e{std::move(doc.type), {}, doc.bitfield};
    for (auto& [key, text] : doc.entries) {
      const auto value = decimal<std::uint64_t>(key);
      if (!value) return std::unexpected(fmt::format("entry `{}` of enum `{}` is not an unsigned number", key, name));
      e.entries.emplace(*value, std::move(text));
    }
    catalogue.enums.emplace(name, std::move(e));
  }
  for (auto& [key, doc] : read->events) {
    const auto id = decimal<std::uint32_t>(key);
    if (!id) return std::unexpected(fmt::format("event id `{}` is not an unsigned 32-bit number", key));
    catalogue.events.emplace(*id, Definition{std::move(doc.message), std::move(doc.description),
                                             std::move(doc.arguments)});
  }
  return catalogue;
}

const Catalogue& BuiltInCatalogue::operator*() const {
  static const Catalogue built_in = [] {
    auto parsed = parse_catalogue(CATALOGUE_DOCUMENT);
    if (!parsed) {
      std::fprintf(stderr, "the built-in PX4 events catalogue %.*s does not parse: %s\n",
                   static_cast<int>(CATALOGUE_FILE.size()), CATALOGUE_FILE.data(), parsed.error().c_str());
      std::abort();
    }
    return std::move(*parsed);
  }();
  return built_in;
}

std::vector<Argument> values(const Catalogue& catalogue, const Definition& definition,
                             std::span<const std::uint8_t, 40> bytes) {
  std::vector<Argument> out;
  out.reserve(definition.arguments.size());
  std::size_t at = 0;
  for (const auto& name : definition.arguments) {
    Argument argument;
    std::string_view type = name;
    if (const auto e = catalogue.enums.find(name); e != catalogue.enums.end()) {
      argument.enumeration = &e->second;
      type = e->second.type;
    }
    const std::size_t size = size_of(type);
    if (size != 0 && at + size <= bytes.size()) {
      argument.value = read_value(type, bytes.subspan(at, size));
      at += size;
    }
    out.push_back(argument);
  }
  return out;
}

std::string fill(std::string_view message, std::span<const Argument> arguments) {
  std::string out;
  std::size_t at = 0;
  while (at < message.size()) {
    const auto open = message.find('{', at);
    if (open == std::string_view::npos) break;
    const auto close = message.find('}', open + 1);
    if (close == std::string_view::npos) break;
    out += message.substr(at, open - at);
    out += placeholder(message.substr(open + 1, close - open - 1), arguments);
    at = close + 1;
  }
  if (at < message.size()) out += message.substr(at);
  return out;
}

std::string with_unit(std::string_view value, std::string_view unit) {
  if (unit.empty()) return std::string(value);
  return fmt::format("{} {}", value, unit);
}

Check check(const Catalogue& catalogue, const decode::Event& event) {
  Check c;
  if (const auto d = catalogue.events.find(event.id); d != catalogue.events.end()) {
    const auto arguments = values(catalogue, d->second, event.arguments);
    c.message = fill(d->second.message, arguments);
    c.description = d->second.description;
  } else {
    c.message = fmt::format("A PX4 check this Tesmir does not know (event {})", event.id);
  }
  c.modes = little_endian<std::uint32_t>(event.arguments);
  c.level = event.log_levels & 0x0F;
  return c;
}

std::optional<std::uint8_t> mode_group(std::uint32_t custom_mode) {
  const unsigned main = (custom_mode >> 16) & 0xFF;
  const unsigned sub = (custom_mode >> 24) & 0xFF;
  switch (main) {
    case 1: return 0;
    case 2: return 1;
    case 3:
      switch (sub) {
        case 0: return 2;
        case 1: return 21;
        case 2: return 6;
        default: return std::nullopt;
      }
    case 4:
      switch (sub) {
        case 2: return 17;
        case 3: return 4;
        case 4: return 3;
        case 5: return 5;
        case 6: return 18;
        case 8: return 19;
        case 9: return 20;
        case 10: return 22;
        default:
          if (sub >= 11 && sub <= 18) return static_cast<std::uint8_t>(sub + 12);  // external modes 1 to 8
          return std::nullopt;
      }
    case 5: return 10;
    case 6: return 14;
    case 7: return 15;
    default: return std::nullopt;
  }
}

ArmingChecks Report::for_mode(std::uint32_t custom_mode, std::optional<std::string> mode_name) const {
  ArmingChecks out;
  out.mode = std::move(mode_name);
  const auto group = mode_group(custom_mode);
  if (group) {
    const std::uint32_t bit = std::uint32_t{1} << *group;
    for (const auto& c : checks)
      if (c.modes & bit) out.checks.push_back(c);
    out.can_arm = (can_arm & bit) ? CanArm::Yes : CanArm::No;
  } else {
    out.checks = checks;
    out.can_arm = CanArm::Unknown;
  }
  for (auto& c : out.checks) c.blocks = out.can_arm == CanArm::No && (c.modes != 0xFFFFFFFFu || c.level < 4);
  std::stable_sort(out.checks.begin(), out.checks.end(),
                   [](const Check& a, const Check& b) { return a.level < b.level; });
  return out;
}

EventResult Events::event(std::uint16_t sequence, std::uint32_t id, std::uint8_t log_levels,
                          std::span<const std::uint8_t, 40> arguments) {
  if (std::ranges::any_of(recent, [&](const decode::Event& e) { return e.sequence == sequence; })) return Nothing{};
  decode::Event e{.id = id, .sequence = sequence, .log_levels = log_levels};
  std::ranges::copy(arguments, e.arguments.begin());
  recent.push_back(e);
  if (recent.size() > kept) recent.pop_front();

  if (id == HEALTH_SUMMARY) {
    pending.reset();
    auto assembled = report(sequence);
    if (auto* r = std::get_if<Report>(&assembled)) return std::move(*r);
    pending = sequence;
    return std::get<Missing>(assembled);
  }
  if (pending) {
    auto assembled = report(*pending);
    if (auto* r = std::get_if<Report>(&assembled)) {
      pending.reset();
      return std::move(*r);
    }
  }
  return Nothing{};
}

std::variant<Report, Missing> Events::report(std::uint16_t sequence) const {
  // Missing numbers are counted in sending order going back from the
  // summary, so a range across the 16-bit wrap stays the short way round.
  std::optional<std::uint16_t> newest_missing, oldest_missing;
  std::vector<const decode::Event*> run;  // newest first
  for (unsigned k = 1; k <= 63; ++k) {
    const auto wanted = static_cast<std::uint16_t>(sequence - k);
    const auto it = std::ranges::find_if(recent, [&](const decode::Event& e) { return e.sequence == wanted; });
    if (it == recent.end()) {
      if (!newest_missing) newest_missing = wanted;
      oldest_missing = wanted;
      continue;
    }
    if (it->id == HEALTH_SUMMARY) break;
    if (it->id == ARMING_CHECK_SUMMARY) {
      if (newest_missing) break;
      Report r;
      r.can_arm = little_endian<std::uint32_t>(std::span<const std::uint8_t>(it->arguments).subspan(9, 4));
      for (auto e = run.rbegin(); e != run.rend(); ++e) r.checks.push_back(check(*CATALOGUE, **e));
      return r;
    }
    run.push_back(&*it);
  }
  if (newest_missing) return Missing{*oldest_missing, *newest_missing};
  return Missing{static_cast<std::uint16_t>(sequence - 32), static_cast<std::uint16_t>(sequence - 1)};
}

}  // namespace tesmir_mavlink::px4_events
