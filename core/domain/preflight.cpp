#include "core/domain/preflight.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

namespace tesmir_core::domain::preflight {

CheckRef Check::to_ref() const {
  CheckRef ref{id, title, status, detail};
  if (plugin) {
    ref.title += " (";
    ref.title += plugin->name;
    ref.title += ')';
  }
  return ref;
}

const OwnCheckInfo& info(OwnCheck check) {
  static constexpr OwnCheckInfo kInfo[] = {
      {"setup", "No setup procedure running", "Setup", true, false},
      {"restart", "No restart due", "Setup", true, false},
      {"link", "Link", "Link", true, false},
      {"rc-receiver", "Controller input", "Controller", true, false},
      {"controller", "Controller at neutral", "Controller", true, false},
      {"plan", "Plan on the vehicle", "Plan", true, false},
      {"terrain", "Terrain loaded", "Plan", true, false},
      {"recording", "Cameras ready to record", "Cameras", true, false},
      {"home", "Home is where the vehicle is", "Home", true, true},
      {"preflight-finished", "Preflight finished", "Preflight", false, true},
      {"battery-warning", "Low battery warning", "Battery", true, false},
  };
  return kInfo[static_cast<std::size_t>(check)];
}

std::optional<ThresholdInfo> threshold_info(OwnCheck check) {
  switch (check) {
    case OwnCheck::Link:
      return ThresholdInfo{30, 0, 100, "%", "Least radio signal"};
    case OwnCheck::Controller:
      return ThresholdInfo{10, 1, 50, "%", "Sticks within"};
    case OwnCheck::Home:
      return ThresholdInfo{50, 5, 5000, "m", "Home within"};
    default:
      return std::nullopt;
  }
}

std::string_view PreflightSettings::group_of(OwnCheck check) const {
  auto it = groups.find(check);
  return it != groups.end() ? std::string_view(it->second) : info(check).group;
}

std::vector<std::string> PreflightSettings::groups_shown(const std::vector<checklist::Step>& steps) const {
  std::vector<std::string_view> in_use;
  for (OwnCheck check : kOwnChecks) in_use.push_back(group_of(check));
  for (const auto& step : steps)
    if (step.group) in_use.push_back(*step.group);

  std::vector<std::string_view> candidates;
  for (const auto& name : groupOrder) {
    auto it = std::find_if(in_use.begin(), in_use.end(),
                           [&](std::string_view g) { return checklist::same_group(g, name); });
    if (it != in_use.end()) candidates.push_back(*it);
  }
  candidates.insert(candidates.end(), in_use.begin(), in_use.end());

  std::vector<std::string> shown;
  for (std::string_view c : candidates) {
    const bool known = std::any_of(shown.begin(), shown.end(),
                                   [&](const std::string& s) { return checklist::same_group(s, c); });
    if (!known) shown.emplace_back(c);
  }
  return shown;
}

void PreflightSettings::rename_group(std::string_view from, std::string_view to) {
  for (OwnCheck check : kOwnChecks)
    if (checklist::same_group(group_of(check), from)) set_group(check, std::string(to));

  auto is_from = [&](const std::string& g) { return checklist::same_group(g, from); };
  auto is_to = [&](const std::string& g) { return checklist::same_group(g, to); };
  if (!checklist::same_group(from, to) && std::any_of(groupOrder.begin(), groupOrder.end(), is_to))
    std::erase_if(groupOrder, is_from);
  for (auto& g : groupOrder)
    if (is_from(g) || is_to(g)) g = std::string(to);
}

void PreflightSettings::set_group_order(const std::vector<std::string>& names) {
  groupOrder.clear();
  for (const auto& name : names) {
    const bool known = std::any_of(groupOrder.begin(), groupOrder.end(),
                                   [&](const std::string& g) { return checklist::same_group(g, name); });
    if (!known) groupOrder.push_back(name);
  }
}

void PreflightSettings::set(OwnCheck check, CheckSetting setting) {
  const auto limits = threshold_info(check);
  if (!limits || !setting.threshold ||
      !(std::abs(*setting.threshold - limits->fallback) >= std::numeric_limits<double>::epsilon()))
    setting.threshold.reset();
  if (check != OwnCheck::RcReceiver || setting.input == InputPath::Either) setting.input.reset();

  if (setting.on == info(check).on && setting.severity == CheckSeverity::Warn && !setting.threshold &&
      !setting.input)
    checks.erase(check);
  else
    checks.insert_or_assign(check, setting);
}

void PreflightSettings::set_group(OwnCheck check, const std::optional<std::string>& group) {
  if (!group || *group == info(check).group)
    groups.erase(check);
  else
    groups.insert_or_assign(check, *group);
}

std::optional<double> PreflightSettings::threshold(OwnCheck check) const {
  const auto limits = threshold_info(check);
  if (!limits) return std::nullopt;
  double value = limits->fallback;
  if (auto it = checks.find(check); it != checks.end() && it->second.threshold) value = *it->second.threshold;
  return std::clamp(value, limits->min, limits->max);
}

std::vector<CheckRef> Preflight::gating() const {
  std::vector<CheckRef> out;
  for (const auto& check : checks)
    if (check.source != CheckSource::Vehicle && check.severity == CheckSeverity::Block &&
        check.status != CheckStatus::Pass)
      out.push_back(check.to_ref());
  return out;
}

bool Preflight::same_as(const Preflight& other) const {
  return vehicleId == other.vehicleId && checks == other.checks && settings == other.settings &&
         planId == other.planId && evaluating == other.evaluating && checklist == other.checklist &&
         flownSince == other.flownSince && offers == other.offers;
}

}  // namespace tesmir_core::domain::preflight
