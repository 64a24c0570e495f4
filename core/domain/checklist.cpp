#include "core/domain/checklist.hpp"

#include <fmt/format.h>

#include <charconv>
#include <cmath>

#include "core/domain/unicode_case.hpp"
#include "core/domain/white_space.hpp"

namespace tesmir_core::domain::checklist {

namespace {

// The words of a text, split at Unicode white space, joined by single spaces.
std::string words_joined(std::string_view text) {
  std::string out;
  text = white_space::trim(text);
  while (!text.empty()) {
    // The word runs to the first character at which white space starts.
    std::size_t end = 0;
    while (end < text.size() && white_space::trim_start(text.substr(end)).size() == text.size() - end) {
      ++end;
      while (end < text.size() && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) ++end;
    }
    if (!out.empty()) out += ' ';
    out += text.substr(0, end);
    text = white_space::trim_start(text.substr(end));
  }
  return out;
}

bool item_part_ok(std::string_view part) {
  if (part.empty()) return false;
  for (char c : part)
    if (!((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_')) return false;
  return true;
}

bool item_key_ok(std::string_view item) {
  if (item.size() > 64) return false;
  const auto dot = item.find('.');
  if (dot == std::string_view::npos) return false;
  return item_part_ok(item.substr(0, dot)) && item_part_ok(item.substr(dot + 1));
}

bool param_name_ok(std::string_view param) {
  if (param.size() > 16) return false;
  for (char c : param)
    if (!((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_')) return false;
  return true;
}

// A text trimmed of white space, or nothing when that leaves it empty.
std::optional<std::string> trimmed(const std::optional<std::string>& text) {
  if (!text) return std::nullopt;
  auto t = white_space::trim(*text);
  if (t.empty()) return std::nullopt;
  return std::string(t);
}

const char* steps_word(std::size_t n) { return n == 1 ? "step" : "steps"; }

// How many steps count in the preflight, and how many of them pass.
std::pair<std::size_t, std::size_t> preflight_tally(const std::vector<RecordStep>& steps) {
  std::size_t total = 0;
  std::size_t passed = 0;
  for (const auto& s : steps) {
    if (s.when != CheckWhen::Preflight) continue;
    ++total;
    if (s.status == CheckStatus::Pass) ++passed;
  }
  return {total, passed};
}

std::string joined_titles(const std::vector<preflight::CheckRef>& refs) {
  std::string out;
  for (const auto& r : refs) {
    if (!out.empty()) out += ", ";
    out += r.title;
  }
  return out;
}

}  // namespace

StepDef Step::definition() const { return StepDef{kind, title, group, severity, when, confirm, rule}; }

std::optional<std::string> group_name(std::string_view text) {
  std::string words = words_joined(text);
  if (words.empty()) return std::nullopt;
  return words;
}

bool same_group(std::string_view a, std::string_view b) {
  return unicode_case::to_lower(a) == unicode_case::to_lower(b);
}

std::optional<std::string> unit_of_key(std::string_view key) {
  static constexpr std::pair<std::string_view, std::string_view> kEndings[] = {
      {"_mps2", "m/s²"}, {"_degps", "°/s"}, {"_degc", "°C"}, {"_mah", "mAh"}, {"_mps", "m/s"}, {"_pct", "%"},
      {"_deg", "°"},     {"_m", "m"},       {"_v", "V"},     {"_a", "A"},     {"_s", "s"},
  };
  for (auto [ending, unit] : kEndings)
    if (key.ends_with(ending)) return std::string(unit);
  return std::nullopt;
}

std::string with_unit(const std::optional<std::string>& unit, double value) {
  const float f = static_cast<float>(value);
  std::string out;
  if (std::isnan(f)) {
    out = "NaN";
  } else if (std::isinf(f)) {
    out = f < 0 ? "-inf" : "inf";
  } else {
    char buf[64];
    auto [end, ec] = std::to_chars(buf, buf + sizeof buf, f, std::chars_format::fixed);
    out.assign(buf, ec == std::errc() ? end : buf);
  }
  if (unit && !unit->empty()) {
    out += ' ';
    out += *unit;
  }
  return out;
}

std::expected<StepDef, std::string> StepDef::checked() const {
  StepDef out = *this;
  out.title = words_joined(title);
  if (out.title.empty()) return std::unexpected("a step needs a title");
  const std::string& t = out.title;

  if (kind == StepKind::Rule && !rule)
    return std::unexpected(
        fmt::format("“{}” is a rule: it needs an item or a parameter, an operator and a value", t));
  if (kind == StepKind::Manual && rule)
    return std::unexpected(fmt::format("“{}” is a manual step: it has no item, parameter or value", t));

  if (rule) {
    Rule r = *rule;
    r.item = trimmed(rule->item);
    r.param = trimmed(rule->param);
    if (r.param)
      for (char& c : *r.param)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
    if (r.item && r.param) return std::unexpected(fmt::format("“{}”: a rule reads a telemetry item or a parameter, not both", t));
    if (r.param && !param_name_ok(*r.param))
      return std::unexpected(fmt::format("“{}”: “{}” is not a parameter's name", t, *r.param));
    if (!r.item && !r.param)
      return std::unexpected(
          fmt::format("“{}”: a rule needs a telemetry item (such as battery.voltage_v) or a parameter", t));
    if (r.item && !item_key_ok(*r.item))
      return std::unexpected(
          fmt::format("“{}”: “{}” is not a telemetry item's key, such as battery.voltage_v", t, *r.item));
    if (!std::isfinite(r.value)) return std::unexpected(fmt::format("“{}”: the value must be a number", t));
    if (r.holdS && (!std::isfinite(*r.holdS) || *r.holdS < 0))
      return std::unexpected(fmt::format("“{}”: hold for 0 seconds or more", t));
    r.unit = trimmed(rule->unit);
    if (!r.unit && r.item) r.unit = unit_of_key(*r.item);
    if (r.holdS && !(*r.holdS > 0)) r.holdS.reset();
    out.rule = std::move(r);
  }

  if (group) out.group = group_name(*group);
  if (!out.rule) out.confirm = false;
  return out;
}

std::optional<Run> Checklist::run_of_ticks(std::string run_id) const {
  const Tick* earliest = nullptr;
  for (const auto& step : steps)
    if (step.tick && (!earliest || step.tick->atUs < earliest->atUs)) earliest = &*step.tick;
  if (!earliest) return std::nullopt;
  return Run{std::move(run_id), *earliest, std::nullopt, {}, std::nullopt};
}

std::string RunRecord::describe() const {
  std::string out;
  if (!finished)
    out = reopenings.empty() ? "Preflight left unfinished" : "Preflight reopened and left unfinished";
  else
    out = reopenings.empty() ? "Preflight finished" : "Preflight finished again";

  auto [total, passed] = preflight_tally(steps);
  if (total != 0) out += fmt::format(": {} of {} {} passed", passed, total, steps_word(total));

  std::string failing;
  for (const auto& check : checks) {
    if (check.when == CheckWhen::Launch || check.status == CheckStatus::Pass) continue;
    if (!failing.empty()) failing += ", ";
    failing += check.title;
  }
  if (!failing.empty()) out += ". Not passing: " + failing;
  return out;
}

std::string ChecklistRecord::describe() const {
  std::string out;
  auto [total, passed] = preflight_tally(steps);
  if (total > 0)
    out = fmt::format("Armed with its checklist: {} of {} {} passed", passed, total, steps_word(total));
  else
    out = "Armed";

  if (!overridden.empty()) {
    const bool by_approval = overrideBy && std::holds_alternative<preflight::ByApproval>(*overrideBy);
    out += fmt::format(". Launched past {} {}", joined_titles(overridden),
                       by_approval ? "by an approval" : "by the operator");
  }
  if (!failing.empty())
    out += fmt::format(". Left the ground without Tesmir launching it while {} did not pass", joined_titles(failing));
  if (run && run->finished) {
    const auto& by = run->finished->by;
    out += ". Preflight finished by ";
    out += by.operatorName ? *by.operatorName : by.clientName;
  }
  return out;
}

std::expected<ChecklistFile, std::string> ChecklistFile::checked() const {
  if (format != kFileFormat) {
    if (format.starts_with("tesmir.checklist/"))
      return std::unexpected(fmt::format("{} is from a newer Tesmir: this one reads {}", format, kFileFormat));
    return std::unexpected(fmt::format("not a checklist file: its format is not {}", kFileFormat));
  }
  ChecklistFile out{format, name, {}};
  out.steps.reserve(steps.size());
  for (const auto& step : steps) {
    auto ok = step.checked();
    if (!ok) return std::unexpected(std::move(ok.error()));
    out.steps.push_back(std::move(*ok));
  }
  return out;
}

namespace {

std::string_view trim_chars(std::string_view s, std::string_view chars) {
  while (!s.empty() && chars.find(s.front()) != std::string_view::npos) s.remove_prefix(1);
  while (!s.empty() && chars.find(s.back()) != std::string_view::npos) s.remove_suffix(1);
  return s;
}

constexpr std::string_view kEmphasis = "*_`";

bool only_rule_marks(std::string_view line) {
  for (char c : line)
    if (c != ' ' && c != '*' && c != '-' && c != '=' && c != '_') return false;
  return true;
}

// Removes the prefix when the line starts with it, then the white space after.
bool strip_prefix(std::string_view& line, std::string_view prefix) {
  if (!line.starts_with(prefix)) return false;
  line = white_space::trim_start(line.substr(prefix.size()));
  return true;
}

}  // namespace

std::expected<std::vector<StepDef>, std::string> steps_from_markdown(std::string_view text) {
  std::vector<StepDef> steps;
  std::optional<std::string> group;
  while (!text.empty()) {
    const auto nl = text.find('\n');
    std::string_view line = text.substr(0, nl);
    text = nl == std::string_view::npos ? std::string_view() : text.substr(nl + 1);
    if (nl != std::string_view::npos && line.ends_with('\r')) line.remove_suffix(1);

    line = white_space::trim(line);
    if (line.empty()) continue;
    if (line.front() == '#') {
      std::string_view h = line.substr(1);
      h = trim_chars(h, "#");
      h = white_space::trim(h);
      h = trim_chars(h, kEmphasis);
      h = white_space::trim(h);
      group = h.empty() ? std::nullopt : std::optional<std::string>(h);
      continue;
    }
    if (line.starts_with("```")) continue;
    if (only_rule_marks(line)) continue;

    if (line.size() > 1 && (line.starts_with("- ") || line.starts_with("* ") || line.starts_with("+ ")))
      line = white_space::trim_start(line.substr(2));
    else
      strip_prefix(line, "\xE2\x80\xA2 ");  // a bullet

    std::size_t digits = 0;
    while (digits < line.size() && line[digits] >= '0' && line[digits] <= '9') ++digits;
    if (digits > 0) {
      const std::string_view after = line.substr(digits);
      if (after.starts_with(". ") || after.starts_with(") ")) line = white_space::trim_start(after.substr(2));
    }

    for (std::string_view box : {"[ ]", "[x]", "[X]", "\xE2\x98\x90", "\xE2\x98\x91", "\xE2\x98\x92", "\xE2\x9C\x85",
                                 "\xE2\x9C\x94", "\xE2\x96\xA1", "\xE2\x96\xA0"})
      if (strip_prefix(line, box)) break;

    line = white_space::trim(trim_chars(line, kEmphasis));
    if (line.empty()) continue;

    StepDef def;
    def.title = std::string(line);
    def.group = group;
    auto ok = def.checked();
    if (!ok) return std::unexpected(std::move(ok.error()));
    steps.push_back(std::move(*ok));
  }
  if (steps.empty()) return std::unexpected("no steps in that text: one step per line");
  return steps;
}

}  // namespace tesmir_core::domain::checklist
