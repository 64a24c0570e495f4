#include "mavlink/custom_read.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <charconv>
#include <unordered_map>
#include <unordered_set>

#include "mavlink/custom_messages.hpp"
#include "mavlink/dialect.hpp"
#include "mavlink/generated/definitions.hpp"
#include "mavlink/xml_pull.hpp"

namespace tesmir_mavlink::custom {

namespace {

using tesmir_core::domain::dialect::CommandParam;
using tesmir_core::domain::dialect::field_kind_parse;
using Refusal = std::unexpected<std::string>;

constexpr std::size_t name_limit = 64;

bool capitals(std::string_view s) {
  return !s.empty() && std::all_of(s.begin(), s.end(), [](char c) {
    return (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
  });
}

bool identifier(std::string_view s) {
  return !s.empty() && std::all_of(s.begin(), s.end(), [](char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_';
  });
}

std::string_view trim(std::string_view s) {
  const auto first = s.find_first_not_of(" \t\r\n");
  if (first == std::string_view::npos) return {};
  return s.substr(first, s.find_last_not_of(" \t\r\n") - first + 1);
}

// Digits of the base, with an optional leading plus sign; nothing when the
// number does not fit 64 bits.
std::optional<std::uint64_t> number(std::string_view s, int base = 10) {
  if (s.starts_with('+')) s.remove_prefix(1);
  if (s.empty()) return std::nullopt;
  std::uint64_t v = 0;
  const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v, base);
  if (ec != std::errc{} || end != s.data() + s.size()) return std::nullopt;
  return v;
}

std::optional<std::uint64_t> entry_value(std::string_view s) {
  if (s.starts_with("0x") || s.starts_with("0X")) return number(s.substr(2), 16);
  if (s.starts_with("2**")) {
    const auto e = number(s.substr(3));
    if (!e || *e >= 64) return std::nullopt;
    return std::uint64_t{1} << *e;
  }
  return number(s);
}

std::size_t characters(std::string_view s) {
  return static_cast<std::size_t>(
      std::count_if(s.begin(), s.end(), [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }));
}

struct PendingParam {
  CommandParam param;
  bool reserved = false;
};

// The state of one walk through a file.
struct Walk {
  explicit Walk(xml::Reader& r) : reader(r) {}
  xml::Reader& reader;
  Parsed out;
  std::optional<CustomMessage> message;
  bool extensions = false;
  std::optional<CustomEnum> enumeration;
  bool command_enumeration = false;
  std::optional<CustomCommand> command;
  std::optional<PendingParam> pending;
  bool in_entry = false;
  std::string text;  // character data since the last start tag

  std::optional<std::string> attribute(std::string_view name) const { return reader.attribute(name); }
  std::string attribute_or_empty(std::string_view name) const { return attribute(name).value_or(std::string{}); }
  std::optional<std::string> non_empty(std::string_view name) const {
    auto v = attribute(name);
    if (v && v->empty()) return std::nullopt;
    return v;
  }

  std::expected<void, std::string> start(const std::string& element, bool empty);
  std::expected<void, std::string> end(const std::string& element);
  void end_param();
};

std::expected<void, std::string> Walk::start(const std::string& element, bool empty) {
  text.clear();
  if (element == "message") {
    const std::string name = attribute_or_empty("name");
    if (auto refusal = too_long("a message's", name)) return Refusal(std::move(*refusal));
    const auto id = number(attribute_or_empty("id"));
    if (!id || *id >= (1u << 24)) return Refusal(fmt::format("message {} has no id from 0 to 16777215", quoted(name)));
    if (!capitals(name))
      return Refusal(fmt::format("message {}'s name {} must be capitals, digits and underscores", *id, quoted(name)));
    message = CustomMessage{};
    message->id = static_cast<std::uint32_t>(*id);
    message->name = name;
    extensions = false;
  } else if (element == "extensions") {
    extensions = true;
  } else if (element == "enum") {
    if (message) return {};
    const std::string name = attribute_or_empty("name");
    if (auto refusal = too_long("an enum's", name)) return Refusal(std::move(*refusal));
    if (!identifier(name)) return Refusal(fmt::format("an enum's name {} is not valid", quoted(name)));
    CustomEnum e{name, attribute("bitmask") == "true", {}};
    if (empty) {
      out.enums.push_back(std::move(e));
    } else {
      enumeration = std::move(e);
      command_enumeration = name == "MAV_CMD";
    }
  } else if (element == "field") {
    if (!message) return {};
    if (message->fields.size() >= 64) return Refusal(fmt::format("{}: a message has 1 to 64 fields", message->name));
    const std::string name = attribute_or_empty("name");
    if (auto refusal = too_long(fmt::format("{}: a field's", message->name), name)) return Refusal(std::move(*refusal));
    if (!identifier(name)) return Refusal(fmt::format("{}: a field's name {} is not valid", message->name, quoted(name)));
    const std::string type = attribute_or_empty("type");
    const auto kind = field_type(type);
    if (!kind) return Refusal(fmt::format("{}.{}: no MAVLink type {}", message->name, name, quoted(type)));
    if (std::any_of(message->fields.begin(), message->fields.end(), [&](const CustomField& f) { return f.name == name; }))
      return Refusal(fmt::format("{}.{} is given twice", message->name, name));
    CustomField f;
    f.name = name;
    f.kind = kind->kind;
    if (kind->length) f.length = kind->length;
    f.extension = extensions;
    f.units = non_empty("units");
    f.enum_ = non_empty("enum");
    message->fields.push_back(std::move(f));
  } else if (element == "entry") {
    // An empty entry is over at once: it must not leave later descriptions
    // looking as if they were inside it.
    in_entry = !empty;
    if (!enumeration) return {};
    const std::string name = attribute_or_empty("name");
    if (auto refusal = too_long(fmt::format("{}: an entry's", enumeration->name), name))
      return Refusal(std::move(*refusal));
    const auto value = entry_value(attribute_or_empty("value"));
    if (!value || !identifier(name)) return {};
    if (command_enumeration && *value < 65536) {
      CustomCommand c;
      c.value = static_cast<std::uint16_t>(*value);
      c.name = name;
      const auto has_location = attribute("hasLocation");
      c.hasLocation = has_location == "true";
      c.noLocation = has_location == "false";
      if (empty)
        out.commands.push_back(std::move(c));
      else
        command = std::move(c);
    }
    enumeration->entries.push_back(EnumEntry{*value, name});
  } else if (element == "param") {
    if (!command) return {};
    const auto index = number(attribute_or_empty("index"));
    if (!index || *index < 1 || *index > 7) return {};
    PendingParam p;
    p.param.index = static_cast<std::uint8_t>(*index);
    p.param.label = non_empty("label");
    p.param.units = non_empty("units");
    p.reserved = attribute("reserved") == "true";
    pending = std::move(p);
    if (empty) end_param();
  }
  return {};
}

void Walk::end_param() {
  auto p = std::exchange(pending, std::nullopt);
  if (!command || !p || p->reserved) return;
  auto& params = command->params;
  if (std::any_of(params.begin(), params.end(), [&](const CommandParam& q) { return q.index == p->param.index; }))
    return;
  p->param.description = description(text);
  params.push_back(std::move(p->param));
  std::stable_sort(params.begin(), params.end(), [](const auto& a, const auto& b) { return a.index < b.index; });
}

std::expected<void, std::string> Walk::end(const std::string& element) {
  if (element == "enum") {
    if (!enumeration) return {};
    enumeration->entries = last_wins(std::move(enumeration->entries), false);
    out.enums.push_back(std::move(*enumeration));
    enumeration.reset();
    command_enumeration = false;
  } else if (element == "param") {
    end_param();
  } else if (element == "entry") {
    if (command) out.commands.push_back(std::move(*command));
    command.reset();
    in_entry = false;
  } else if (element == "field") {
    if (message && !message->fields.empty()) message->fields.back().description = description(text);
  } else if (element == "description") {
    if (!in_entry) {
      if (message && !message->description && message->fields.empty()) message->description = description(text);
    } else if (command && !pending && !command->description) {
      command->description = description(text);
    }
  } else if (element == "message") {
    if (!message) return {};
    auto m = std::move(*message);
    message.reset();
    if (m.fields.empty()) return Refusal(fmt::format("{}: a message has 1 to 64 fields", m.name));
    const std::size_t size = payload_size(m.fields);
    if (size > 255) return Refusal(fmt::format("{}: {} bytes, more than a frame's 255", m.name, size));
    m.crcExtra = crc_extra(m.name, m.fields);
    out.messages.push_back(std::move(m));
  }
  return {};
}

struct BuiltInCommands {
  std::unordered_map<std::uint16_t, std::string> names;  // value -> built-in form of its name
};

const BuiltInCommands& built_in_commands() {
  static const BuiltInCommands commands = [] {
    BuiltInCommands c;
    for (const auto& e : definitions::enums())
      if (e.name == "MavCmd")
        for (const auto& entry : e.entries)
          if (entry.value < 65536) c.names.emplace(static_cast<std::uint16_t>(entry.value), built_in_command(entry.name));
    return c;
  }();
  return commands;
}

}  // namespace

// A text as a quoted string with backslash escapes, so that empty names and
// stray white space show in a refusal.
std::string quoted(std::string_view s) {
  std::string out = "\"";
  for (const char ch : s) {
    const auto c = static_cast<unsigned char>(ch);
    switch (c) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
      case 0: out += "\\0"; break;
      default:
        if (c < 0x20 || c == 0x7F)
          out += fmt::format("\\u{{{:x}}}", c);
        else
          out.push_back(ch);
    }
  }
  out += '"';
  return out;
}

std::optional<FieldType> field_type(std::string_view type) {
  const auto open = type.find('[');
  if (open == std::string_view::npos) {
    const auto kind = field_kind_parse(type);
    if (!kind) return std::nullopt;
    return FieldType{*kind, 0};
  }
  if (!type.ends_with(']')) return std::nullopt;
  const auto length = number(trim(type.substr(open + 1, type.size() - open - 2)));
  const auto kind = field_kind_parse(trim(type.substr(0, open)));
  if (!length || *length < 1 || *length > 255 || !kind) return std::nullopt;
  return FieldType{*kind, static_cast<std::uint8_t>(*length)};
}

std::optional<std::string> description(std::string_view text) {
  std::string out;
  std::size_t i = 0;
  while (i < text.size()) {
    while (i < text.size() && std::string_view(" \t\r\n").find(text[i]) != std::string_view::npos) ++i;
    const std::size_t start = i;
    while (i < text.size() && std::string_view(" \t\r\n").find(text[i]) == std::string_view::npos) ++i;
    if (i > start) {
      if (!out.empty()) out += ' ';
      out.append(text.substr(start, i - start));
    }
  }
  if (out.empty()) return std::nullopt;
  return out;
}

std::optional<std::string> too_long(std::string_view what, std::string_view name) {
  const std::size_t count = characters(name);
  if (count <= name_limit) return std::nullopt;
  std::size_t seen = 0, cut = 0;
  for (; cut < name.size(); ++cut) {
    if ((static_cast<unsigned char>(name[cut]) & 0xC0) != 0x80 && seen++ == name_limit) break;
  }
  return fmt::format("{} name is {} characters, more than the {} Tesmir reads of a name in a dialect file. It starts {}",
                     what, count, name_limit, name.substr(0, cut));
}

std::vector<EnumEntry> last_wins(std::vector<EnumEntry> entries, bool names_too) {
  std::vector<EnumEntry> kept;
  std::unordered_set<std::uint64_t> values;
  std::unordered_set<std::string> names;
  for (auto it = entries.rbegin(); it != entries.rend(); ++it) {
    const bool seen_value = !values.insert(it->value).second;
    const bool seen_name = names_too && !names.insert(it->name).second;
    if (seen_value || seen_name) continue;
    kept.push_back(std::move(*it));
  }
  std::reverse(kept.begin(), kept.end());
  return kept;
}

std::expected<Parsed, std::string> parse(std::string_view text) {
  xml::Reader reader(text);
  Walk walk(reader);
  while (true) {
    auto event = reader.next();
    if (!event) return Refusal(fmt::format("not MAVLink XML: {}", event.error()));
    if (!*event) break;
    const xml::Event& e = **event;
    std::expected<void, std::string> step;
    switch (e.kind) {
      case xml::Event::Kind::Start:
        step = walk.start(e.name, e.empty);
        break;
      case xml::Event::Kind::End:
        step = walk.end(e.name);
        break;
      case xml::Event::Kind::Text:
        walk.text += e.text;
        break;
      case xml::Event::Kind::Reference:
        return Refusal(fmt::format("not MAVLink XML: the entity {} is not one of XML's own and is not expanded", e.name));
    }
    if (!step) return Refusal(std::move(step.error()));
  }
  return std::move(walk.out);
}

std::optional<MessageChange> compare(const CustomMessage& message) {
  const dialect::Message* built_in = dialect::find(message.id);
  if (!built_in) return MessageChange::New;
  if (built_in->name != message.name) return MessageChange::Layout;
  const std::vector<dialect::Field> theirs = built_in->fields();
  const auto ours_order = wire(message.fields);
  const auto theirs_order = wire(theirs);
  const auto same = [](const CustomField& a, const dialect::Field& b) {
    return a.name == b.name && kind_of(a.kind) == b.kind &&
           (a.length ? std::optional<std::uint32_t>(*a.length) : std::nullopt) == b.length;
  };
  std::vector<const CustomField*> our_base, our_ext;
  std::vector<const dialect::Field*> their_base, their_ext;
  for (const auto* f : ours_order) (f->extension ? our_ext : our_base).push_back(f);
  for (const auto* f : theirs_order) (f->extension ? their_ext : their_base).push_back(f);
  if (our_base.size() != their_base.size()) return MessageChange::Layout;
  for (std::size_t i = 0; i < our_base.size(); ++i)
    if (!same(*our_base[i], *their_base[i])) return MessageChange::Layout;
  if (our_ext.size() > their_ext.size()) return MessageChange::Extensions;
  for (std::size_t i = 0; i < our_ext.size(); ++i)
    if (!same(*our_ext[i], *their_ext[i])) return MessageChange::Extensions;
  return std::nullopt;
}

std::string built_in_command(std::string_view name) {
  while (name.starts_with("MAV_CMD_")) name.remove_prefix(8);
  std::string out;
  std::size_t at = 0;
  while (at <= name.size()) {
    const auto underscore = std::min(name.find('_', at), name.size());
    const std::string_view piece = name.substr(at, underscore - at);
    if (!piece.empty()) {
      out += piece.front();
      for (const char c : piece.substr(1)) out += (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
    }
    at = underscore + 1;
  }
  return out;
}

std::vector<CustomCommand> new_commands(const std::map<std::uint16_t, CustomCommand>& commands) {
  const auto& built_in = built_in_commands().names;
  std::vector<CustomCommand> out;
  for (const auto& [value, c] : commands) {
    const auto known = built_in.find(value);
    if (known != built_in.end() && known->second == built_in_command(c.name)) continue;
    CustomCommand kept = c;
    kept.noLocation = c.noLocation && (known != built_in.end() || (value >= 31010 && value <= 31014));
    out.push_back(std::move(kept));
  }
  return out;
}

std::expected<DialectContent, std::string> read(std::span<const DialectFile> files) {
  if (files.empty()) return Refusal("give at least one dialect file");
  std::map<std::uint16_t, CustomCommand> commands;
  std::vector<CustomMessage> accepted;
  std::unordered_map<std::uint32_t, std::string> names_by_id;
  std::unordered_map<std::string, std::uint32_t> ids_by_name;
  std::map<std::string, CustomEnum> enums;
  for (const auto& file : files) {
    auto parsed = parse(file.text);
    if (!parsed) return Refusal(fmt::format("{}: {}", file.name, parsed.error()));
    for (auto& c : parsed->commands) commands.insert_or_assign(c.value, std::move(c));
    for (auto& m : parsed->messages) {
      if (const auto other = names_by_id.find(m.id); other != names_by_id.end())
        return Refusal(fmt::format("{}: {} has id {}, which {} has already", file.name, m.name, m.id, other->second));
      if (const auto other = ids_by_name.find(m.name); other != ids_by_name.end())
        return Refusal(fmt::format("{}: {} is given twice, as {} and {}", file.name, m.name, other->second, m.id));
      names_by_id.emplace(m.id, m.name);
      ids_by_name.emplace(m.name, m.id);
      accepted.push_back(std::move(m));
    }
    for (auto& e : parsed->enums) {
      auto [at, fresh] = enums.try_emplace(e.name, CustomEnum{e.name, false, {}});
      at->second.bitmask = at->second.bitmask || e.bitmask;
      at->second.entries.insert(at->second.entries.end(), std::make_move_iterator(e.entries.begin()),
                                std::make_move_iterator(e.entries.end()));
    }
  }
  for (auto& [name, e] : enums) e.entries = last_wins(std::move(e.entries), true);

  DialectContent out;
  const std::size_t read_count = accepted.size();
  for (auto& m : accepted) {
    const auto change = compare(m);
    if (!change) continue;
    m.change = *change;
    out.messages.push_back(std::move(m));
  }
  std::stable_sort(out.messages.begin(), out.messages.end(), [](const auto& a, const auto& b) { return a.id < b.id; });
  out.commands = new_commands(commands);
  if (out.messages.empty() && out.commands.empty()) {
    if (read_count == 0) return Refusal("the files have no messages and no commands Tesmir does not know");
    return Refusal(fmt::format("all {} messages are the same as Tesmir's ArduPilot dialect: nothing to add", read_count));
  }
  std::unordered_set<std::string> used;
  for (const auto& m : out.messages)
    for (const auto& f : m.fields)
      if (f.enum_) used.insert(*f.enum_);
  for (auto& [name, e] : enums) {
    if (!used.contains(name) || e.entries.empty()) continue;
    std::stable_sort(e.entries.begin(), e.entries.end(), [](const auto& a, const auto& b) { return a.value < b.value; });
    out.enums.push_back(std::move(e));
  }
  out.unchanged = static_cast<std::uint32_t>(std::min<std::size_t>(read_count - out.messages.size(), UINT32_MAX));
  return out;
}

}  // namespace tesmir_mavlink::custom
