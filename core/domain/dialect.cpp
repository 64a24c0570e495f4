#include "core/domain/dialect.hpp"

#include <algorithm>

namespace tesmir_core::domain::dialect {

std::optional<FieldKind> field_kind_parse(std::string_view word) {
  if (word == "uint8_t_mavlink_version") return FieldKind::Uint8;
  for (const auto& w : json::descriptor<FieldKind>.words)
    if (w.word == word) return w.value;
  return std::nullopt;
}

std::optional<std::string> CustomEnum::label(std::uint64_t value) const {
  if (!bitmask || value == 0) {
    for (const auto& e : entries)
      if (e.value == value) return e.name;
    return std::nullopt;
  }
  std::string out;
  for (const auto& e : entries) {
    if (e.value == 0 || (e.value & value) != e.value) continue;
    if (!out.empty()) out += " | ";
    out += e.name;
  }
  if (out.empty()) return std::nullopt;
  return out;
}

bool Dialect::describes(const DialectChoice& choice, const std::optional<std::string>& commit) const {
  if (everyVehicle) return true;
  if (const auto* chosen = std::get_if<ChosenDialects>(&choice))
    return std::find(chosen->ids.begin(), chosen->ids.end(), id) != chosen->ids.end();
  if (!commit || commit->empty()) return false;
  return std::any_of(commits.begin(), commits.end(), [&](const std::string& c) {
    return commit->starts_with(c) || c.starts_with(*commit);
  });
}

}  // namespace tesmir_core::domain::dialect

namespace tesmir_core::encoding::json {

using domain::dialect::Commits;

void Codec<Commits>::write(std::string& out, const Commits& v) {
  Codec<std::vector<std::string>>::write(out, v);
}

bool Codec<Commits>::read(Reader& r, std::uint32_t n, Commits& v) {
  const Node& node = r.node(n);
  v.clear();
  if (node.kind == Value::Kind::null) return true;
  if (node.kind == Value::Kind::string) {
    v.emplace_back(node.text);
    return true;
  }
  if (node.kind == Value::Kind::array) {
    std::uint32_t c = r.doc.first_child(n);
    for (std::uint32_t i = 0; i < node.size; ++i, c = r.doc.next(c)) {
      if (r.node(c).kind != Value::Kind::string) break;
      v.emplace_back(r.node(c).text);
    }
    if (v.size() == node.size) return true;
    v.clear();
  }
  return r.fail_at(n, "data did not match any variant of untagged enum Commits");
}

Value Codec<Commits>::schema(SchemaGen&) {
  return Object{{"anyOf", Array{Object{{"type", "null"}}, Object{{"type", "string"}},
                                Object{{"type", "array"}, {"items", Object{{"type", "string"}}}}}}};
}

}  // namespace tesmir_core::encoding::json
