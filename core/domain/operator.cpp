#include "core/domain/operator.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <tuple>

#include "core/encoding/utf8.hpp"

namespace tesmir_core::domain::operator_ {

namespace utf8 = tesmir_core::encoding::utf8;

QuantityUnits QuantityUnits::of(UnitSystem system) {
  const auto i = static_cast<std::uint8_t>(system);
  return QuantityUnits{static_cast<DistanceUnit>(i), static_cast<AltitudeUnit>(i), static_cast<SpeedUnit>(2 * i),
                       static_cast<VerticalSpeedUnit>(i), static_cast<TemperatureUnit>(i)};
}

// ---------------------------------------------------------------------------
// Charts.

void ChartSpec::tidy() {
  std::set<std::string> items;
  std::erase_if(series, [&](const ChartSeries& s) {
    return s.item.empty() || s.item.size() > 64 || !items.insert(s.item).second;
  });
  std::array<bool, 256> taken{};
  for (auto& s : series) {
    if (!taken[s.colour]) {
      taken[s.colour] = true;
      continue;
    }
    for (std::size_t slot = 0; slot < taken.size(); ++slot) {
      if (!taken[slot]) {
        taken[slot] = true;
        s.colour = static_cast<std::uint8_t>(slot);
        break;
      }
    }
  }
  if (spanS && *spanS != 30 && *spanS != 60 && *spanS != 300) spanS.reset();
}

// ---------------------------------------------------------------------------
// Tabs.

std::string_view kind_word(TabKind kind) { return json::Codec<TabKind>::word(kind); }

Tab Tab::of(TabKind kind) {
  Tab t;
  t.id = std::string(kind_word(kind));
  t.kind = kind;
  return t;
}

std::pair<Tab, Tab> Tab::split_vehicle(Tab tab) {
  const auto make = [&](TabKind kind) {
    Tab t = Tab::of(kind);
    if (tab.id != "vehicle") t.id = tab.id + "-" + t.id;
    t.vehicleId = tab.vehicleId;
    t.hidden = tab.hidden;
    return t;
  };
  return {make(TabKind::Telemetry), make(TabKind::Control)};
}

Tab Tab::from(StoredTab stored) {
  if (const auto* kind = std::get_if<TabKind>(&stored)) return Tab::of(*kind);
  auto& o = std::get<StoredTabObject>(stored);
  Tab t;
  t.id = std::move(o.id);
  t.kind = o.threeD && o.kind == TabKind::Map ? TabKind::Map3d : o.kind;
  t.vehicleId = std::move(o.vehicleId);
  t.hidden = o.hidden;
  t.camera = std::move(o.camera);
  t.cameraView = o.cameraView;
  t.mapCamera = o.mapCamera;
  t.panel = std::move(o.panel);
  t.item = std::move(o.item);
  t.cameraBehind = o.cameraBehind;
  t.chart = std::move(o.chart);
  t.section = o.section;
  t.computer = std::move(o.computer);
  return t;
}

}  // namespace tesmir_core::domain::operator_

namespace tesmir_core::encoding::json {

using tesmir_core::domain::operator_::StoredTab;
using tesmir_core::domain::operator_::StoredTabObject;
using tesmir_core::domain::operator_::TabKind;

void Codec<StoredTab>::write(std::string& out, const StoredTab& v) {
  if (const auto* kind = std::get_if<TabKind>(&v))
    Codec<TabKind>::write(out, *kind);
  else
    Codec<StoredTabObject>::write(out, std::get<StoredTabObject>(v));
}

bool Codec<StoredTab>::read(Reader& r, std::uint32_t n, StoredTab& v) {
  const Node& node = r.node(n);
  if (node.kind == Value::Kind::string) {
    if (auto kind = Codec<TabKind>::parse(node.text)) {
      v = *kind;
      return true;
    }
  } else {
    StoredTabObject o;
    if (Codec<StoredTabObject>::read(r, n, o)) {
      v = std::move(o);
      return true;
    }
  }
  // Whatever either form met, the error names the stored form.
  r.error.reset();
  return r.fail_at(n, "data did not match any variant of untagged enum StoredTab");
}

Value Codec<StoredTab>::schema(SchemaGen& g) {
  return Object{{"anyOf", Array{Codec<TabKind>::schema(g), Codec<StoredTabObject>::schema(g)}}};
}

}  // namespace tesmir_core::encoding::json

namespace tesmir_core::domain::operator_ {

// ---------------------------------------------------------------------------
// Dock tree operations.

namespace {

bool fits(const std::optional<std::string>& text) { return text && !text->empty() && text->size() <= 64; }

void keep_if(std::optional<std::string>& text, bool kept) {
  if (!kept || !fits(text)) text.reset();
}

// Cleans a kept tab's members according to its kind.
void clean_members(Tab& t) {
  using enum TabKind;
  if (t.kind == Chat) {
    t.id = "chat";
    t.vehicleId.reset();
  } else if (!fits(t.vehicleId)) {
    t.vehicleId.reset();
  }
  keep_if(t.camera, t.kind == Camera);
  if (t.kind != Camera) t.cameraView.reset();
  if (t.kind != Map3d) t.mapCamera.reset();
  keep_if(t.panel, t.kind == Plugin);
  keep_if(t.item, t.kind == Readout);
  if (t.kind != Instruments && t.kind != FlightDisplay) t.cameraBehind = false;
  if (t.kind != Chart)
    t.chart.reset();
  else if (t.chart)
    t.chart->tidy();
  if (t.kind != Tuning) t.section.reset();
  keep_if(t.computer, t.kind == Terminal);
}

std::optional<DockNode> tidy_group(DockGroup g, std::set<std::string>& ids) {
  std::optional<std::string> active_id;
  if (g.active < g.tabs.size()) active_id = g.tabs[g.active].id;
  std::vector<Tab> expanded;
  expanded.reserve(g.tabs.size() + 1);
  for (auto& t : g.tabs) {
    if (t.kind == TabKind::Vehicle) {
      const bool was_active = active_id && *active_id == t.id;
      auto [telemetry, control] = Tab::split_vehicle(std::move(t));
      if (was_active) active_id = telemetry.id;
      expanded.push_back(std::move(telemetry));
      expanded.push_back(std::move(control));
      continue;
    }
    if (t.kind == TabKind::Video) t.kind = TabKind::Camera;
    if (t.kind == TabKind::ThreeD) t.kind = TabKind::Map3d;
    expanded.push_back(std::move(t));
  }
  DockGroup out;
  for (auto& t : expanded) {
    if (t.kind == TabKind::Mission || t.kind == TabKind::Controllers || t.kind == TabKind::GetStarted) continue;
    if (t.kind == TabKind::Chat && ids.contains("chat")) continue;
    if (t.id.empty() || t.id.size() > 64 || ids.contains(t.id)) continue;
    clean_members(t);
    ids.insert(t.id);
    out.tabs.push_back(std::move(t));
  }
  if (out.tabs.empty()) return std::nullopt;
  out.active = 0;
  if (active_id) {
    for (std::size_t i = 0; i < out.tabs.size(); ++i) {
      if (out.tabs[i].id == *active_id) {
        out.active = i;
        break;
      }
    }
  }
  return DockNode{std::move(out)};
}

std::optional<DockNode> tidy_split(DockSplit s, std::set<std::string>& ids) {
  std::vector<std::pair<std::uint32_t, DockNode>> kept;
  for (auto& child : s.children) {
    const std::uint32_t size = child.size == 0 ? 1 : child.size;
    auto node = DockNode::tidy(std::move(child.node), ids);
    if (!node) continue;
    if (auto* inner = std::get_if<DockSplit>(&*node); inner && inner->direction == s.direction) {
      std::uint64_t sum = 0;
      for (const auto& c : inner->children) sum += c.size;
      if (sum == 0) sum = 1;
      for (auto& c : inner->children) {
        const std::uint64_t product = static_cast<std::uint64_t>(c.size) * size;
        kept.emplace_back(static_cast<std::uint32_t>((product + sum - 1) / sum), std::move(c.node));
      }
      continue;
    }
    kept.emplace_back(size, std::move(*node));
  }
  if (kept.empty()) return std::nullopt;
  if (kept.size() == 1) return std::move(kept.front().second);
  return DockNode{DockSplit{s.direction, scaled(std::move(kept))}};
}

template <class F>
void for_each_group(DockNode& node, F&& f) {
  if (auto* g = std::get_if<DockGroup>(&node)) {
    f(*g);
    return;
  }
  for (auto& c : std::get<DockSplit>(node).children) for_each_group(c.node, f);
}

// Visits groups depth first until `f` returns true.
template <class F>
bool find_group(DockNode& node, F&& f) {
  if (auto* g = std::get_if<DockGroup>(&node)) return f(*g);
  for (auto& c : std::get<DockSplit>(node).children)
    if (find_group(c.node, f)) return true;
  return false;
}

bool shows_map(const DockGroup& g) {
  return std::any_of(g.tabs.begin(), g.tabs.end(), [](const Tab& t) {
    return (t.kind == TabKind::Map || t.kind == TabKind::Map3d) && !t.hidden;
  });
}

bool eligible(const DockGroup& g) {
  return !shows_map(g) &&
         std::none_of(g.tabs.begin(), g.tabs.end(), [](const Tab& t) { return t.kind == TabKind::Chat; });
}

void append_active(DockGroup& g, const Tab& tab) {
  g.tabs.push_back(tab);
  g.active = g.tabs.size() - 1;
}

DockNode group_of(const Tab& tab) { return DockNode{DockGroup{{tab}, 0}}; }

DockNode beside(DockNode old, const Tab& tab) {
  std::vector<DockChild> children;
  children.push_back(DockChild{500, std::move(old)});
  children.push_back(DockChild{500, group_of(tab)});
  return DockNode{DockSplit{Direction::Row, std::move(children)}};
}

void shape_of(const DockNode& node, std::string& out) {
  if (const auto* g = std::get_if<DockGroup>(&node)) {
    out += '[';
    for (std::size_t i = 0; i < g->tabs.size(); ++i) {
      if (i) out += ',';
      const Tab& t = g->tabs[i];
      out += t.id;
      out += ':';
      out += kind_word(t.kind);
      out += ':';
      if (t.hidden) out += 'h';
    }
    out += ']';
    return;
  }
  const auto& s = std::get<DockSplit>(node);
  out += s.direction == Direction::Row ? "Row(" : "Column(";
  for (std::size_t i = 0; i < s.children.size(); ++i) {
    if (i) out += ',';
    shape_of(s.children[i].node, out);
  }
  out += ')';
}

void collect_tabs(const DockNode& node, std::vector<const Tab*>& out) {
  if (const auto* g = std::get_if<DockGroup>(&node)) {
    for (const auto& t : g->tabs) out.push_back(&t);
    return;
  }
  for (const auto& c : std::get<DockSplit>(node).children) collect_tabs(c.node, out);
}

}  // namespace

std::optional<DockNode> DockNode::tidy(DockNode node, std::set<std::string>& ids) {
  if (auto* g = std::get_if<DockGroup>(&node)) return tidy_group(std::move(*g), ids);
  return tidy_split(std::move(std::get<DockSplit>(node)), ids);
}

std::vector<DockChild> scaled(std::vector<std::pair<std::uint32_t, DockNode>> children) {
  std::uint64_t total = 0;
  for (const auto& [size, node] : children) total += size;
  if (total == 0) total = 1;
  std::uint64_t remaining = 1000;
  const std::size_t n = children.size();
  std::vector<DockChild> out;
  out.reserve(n);
  for (std::size_t i = 0; i < n; ++i) {
    const std::uint64_t size = children[i].first;
    std::uint64_t took = 0;
    if (i + 1 == n) {
      took = std::max<std::uint64_t>(remaining, 1);
    } else if (size * 1000 < total) {
      took = 1;
    } else {
      const std::uint64_t after = n - i - 1;
      const std::uint64_t room = std::max<std::uint64_t>(remaining > after ? remaining - after : 0, 1);
      took = std::min(size * 1000 / total, room);
    }
    remaining = remaining > took ? remaining - took : 0;
    out.push_back(DockChild{static_cast<std::uint16_t>(std::min<std::uint64_t>(took, 65535)),
                            std::move(children[i].second)});
  }
  return out;
}

std::vector<const Tab*> DockNode::tabs() const {
  std::vector<const Tab*> out;
  collect_tabs(*this, out);
  return out;
}

bool DockNode::contains(TabKind kind) const {
  const auto all = tabs();
  return std::any_of(all.begin(), all.end(), [&](const Tab* t) { return t->kind == kind; });
}

bool DockNode::retype_first(TabKind from, TabKind to) {
  return find_group(*this, [&](DockGroup& g) {
    for (auto& t : g.tabs) {
      if (t.kind == from) {
        t.kind = to;
        return true;
      }
    }
    return false;
  });
}

void DockNode::show_id(std::string_view id) {
  for_each_group(*this, [&](DockGroup& g) {
    for (std::size_t i = 0; i < g.tabs.size(); ++i) {
      if (g.tabs[i].id == id) {
        g.tabs[i].hidden = false;
        g.active = i;
        break;
      }
    }
  });
}

void DockNode::set_section(std::string_view id, TuningSection section) {
  for_each_group(*this, [&](DockGroup& g) {
    for (auto& t : g.tabs) {
      if (t.id == id) {
        t.section = section;
        break;
      }
    }
  });
}

bool DockNode::add_to_group_with(TabKind kind, const Tab& tab) {
  return find_group(*this, [&](DockGroup& g) {
    const bool holds = std::any_of(g.tabs.begin(), g.tabs.end(), [&](const Tab& t) { return t.kind == kind; });
    if (!holds || !eligible(g)) return false;
    append_active(g, tab);
    return true;
  });
}

bool DockNode::add_to_first_group(const Tab& tab) {
  return find_group(*this, [&](DockGroup& g) {
    if (!eligible(g)) return false;
    append_active(g, tab);
    return true;
  });
}

bool DockNode::add_beside_map(const Tab& tab) {
  if (auto* g = std::get_if<DockGroup>(this)) {
    if (!shows_map(*g)) return false;
    *this = beside(std::move(*this), tab);
    return true;
  }
  auto& s = std::get<DockSplit>(*this);
  for (std::size_t i = 0; i < s.children.size(); ++i) {
    const auto* g = std::get_if<DockGroup>(&s.children[i].node);
    if (!g || !shows_map(*g)) continue;
    if (s.direction == Direction::Row) {
      const std::uint16_t size = s.children[i].size;
      s.children[i].size = static_cast<std::uint16_t>(size - size / 2);
      s.children.insert(s.children.begin() + static_cast<std::ptrdiff_t>(i) + 1,
                        DockChild{static_cast<std::uint16_t>(size / 2), group_of(tab)});
    } else {
      s.children[i].node = beside(std::move(s.children[i].node), tab);
    }
    return true;
  }
  for (auto& c : s.children)
    if (c.node.add_beside_map(tab)) return true;
  return false;
}

std::string DockNode::shape() const {
  std::string out;
  shape_of(*this, out);
  return out;
}

// ---------------------------------------------------------------------------
// Built-in arrangements and normalising.

namespace {

DockNode group(std::vector<TabKind> kinds) {
  DockGroup g;
  for (TabKind k : kinds) g.tabs.push_back(Tab::of(k));
  return DockNode{std::move(g)};
}

DockNode split(Direction d, std::vector<std::pair<std::uint16_t, DockNode>> children) {
  DockSplit s{d, {}};
  for (auto& [size, node] : children) s.children.push_back(DockChild{size, std::move(node)});
  return DockNode{std::move(s)};
}

// The map and the 3D map side by side, as both built-in arrangements start.
DockNode maps() {
  return split(Direction::Row, {{500, group({TabKind::Map})}, {500, group({TabKind::Map3d})}});
}

DockNode chat_group() { return group({TabKind::Chat}); }

DockNode preset_dock(LayoutPresetKind kind) {
  return kind == LayoutPresetKind::Advanced ? Layout::flight_dock() : Layout::simple_dock();
}

}  // namespace

DockNode Layout::simple_dock() {
  return split(Direction::Column, {{560, maps()}, {440, group({TabKind::Control})}});
}

DockNode Layout::flight_dock() {
  return split(Direction::Column,
               {{580, maps()},
                {420, split(Direction::Row, {{380, group({TabKind::Control})},
                                             {320, group({TabKind::FlightDisplay, TabKind::Instruments})},
                                             {300, group({TabKind::Telemetry, TabKind::Messages})}})}});
}

Layout Layout::initial() {
  Layout l;
  l.paneOpen = true;
  l.dock = simple_dock();
  l.saved.push_back(SavedLayout{"preset-simple", "Simple", simple_dock(),
                                LayoutPreset{LayoutPresetKind::Simple, kPresetVersion, simple_dock()}});
  l.arranged = false;
  l.flightOpened = true;
  l.current = "preset-simple";
  return l;
}

DockNode normalised_dock(DockNode dock) {
  if (!dock.contains(TabKind::Control)) dock.retype_first(TabKind::Controllers, TabKind::Control);
  std::set<std::string> ids;
  auto tidied = DockNode::tidy(std::move(dock), ids);
  if (!tidied) return Layout::simple_dock();
  return std::move(*tidied);
}

Layout Layout::normalised(Layout layout) {
  for (auto& s : layout.saved) {
    if (!s.preset || s.preset->version < 1 || s.preset->version >= kPresetVersion) continue;
    DockNode fresh = preset_dock(s.preset->kind);
    s.preset->version = kPresetVersion;
    if (s.preset->base == fresh) continue;
    s.dock = fresh;
    s.preset->base = fresh;
    if (layout.current && *layout.current == s.id) {
      layout.dock = std::move(fresh);
      layout.paneOpen = true;
    }
  }
  layout.dock = normalised_dock(std::move(layout.dock));
  std::vector<SavedLayout> kept;
  std::set<std::string> ids;
  std::vector<LayoutPresetKind> kinds;
  for (auto& s : layout.saved) {
    const std::string name(utf8::trim(s.name));
    if (name.empty() || s.id.empty() || ids.contains(s.id)) continue;
    if (s.preset && s.preset->version == 0) continue;
    if (s.preset && std::find(kinds.begin(), kinds.end(), s.preset->kind) != kinds.end()) continue;
    ids.insert(s.id);
    if (s.preset) kinds.push_back(s.preset->kind);
    s.name = name;
    s.dock = normalised_dock(std::move(s.dock));
    if (s.preset) s.preset->base = normalised_dock(std::move(s.preset->base));
    kept.push_back(std::move(s));
  }
  layout.saved = std::move(kept);
  if (layout.current && !ids.contains(*layout.current)) layout.current.reset();
  return layout;
}

void Layout::open_tab(Tab tab) {
  if (tab.kind == TabKind::Chat) return;
  const auto all = dock.tabs();
  const bool bare = std::all_of(all.begin(), all.end(),
                                [](const Tab* t) { return t->kind == TabKind::Chat || t->kind == TabKind::Home; });
  if (bare) {
    if (dock.contains(TabKind::Chat))
      dock = normalised_dock(split(Direction::Row, {{700, flight_dock()}, {300, chat_group()}}));
    else
      dock = flight_dock();
  }
  paneOpen = true;

  std::optional<std::string> found;
  if (!tab.item && !tab.chart) {
    const auto tabs = dock.tabs();
    const auto first = [&](auto pred) -> std::optional<std::string> {
      for (const Tab* t : tabs)
        if (t->kind == tab.kind && pred(*t)) return t->id;
      return std::nullopt;
    };
    if (!tab.vehicleId) {
      found = first([](const Tab& t) { return !t.vehicleId && !t.hidden; });
      if (!found) found = first([](const Tab& t) { return !t.hidden; });
      if (!found) found = first([](const Tab&) { return true; });
    } else {
      found = first([&](const Tab& t) { return t.vehicleId == tab.vehicleId; });
    }
  }
  if (found) {
    dock.show_id(*found);
    if (tab.section) dock.set_section(*found, *tab.section);
    return;
  }

  const std::string word(kind_word(tab.kind));
  const auto taken = [&](const std::string& id) {
    const auto tabs = dock.tabs();
    return std::any_of(tabs.begin(), tabs.end(), [&](const Tab* t) { return t->id == id; });
  };
  tab.id = word;
  for (std::uint64_t counter = 2; taken(tab.id); ++counter) tab.id = word + "-" + std::to_string(counter);

  std::optional<TabKind> partner;
  switch (tab.kind) {
    case TabKind::Camera:
    case TabKind::Checklist:
    case TabKind::Tuning: partner = TabKind::Control; break;
    case TabKind::Inspector: partner = TabKind::Messages; break;
    case TabKind::Setup: partner = TabKind::Parameters; break;
    default: break;
  }
  if (partner && dock.add_to_group_with(*partner, tab)) return;
  if (dock.add_to_first_group(tab)) return;
  if (dock.add_beside_map(tab)) return;
  std::vector<std::pair<std::uint16_t, DockNode>> children;
  children.emplace_back(667, std::move(dock));
  children.emplace_back(333, group_of(tab));
  dock = normalised_dock(split(Direction::Row, std::move(children)));
}

// ---------------------------------------------------------------------------
// Stored layouts.

Layout Layout::from(StoredLayout stored) {
  DockNode dock;
  if (stored.dock) {
    dock = std::move(*stored.dock);
  } else if (stored.groups.empty()) {
    dock = simple_dock();
  } else {
    const std::uint64_t pane = stored.paneShare ? 10u * std::clamp<std::uint64_t>(*stored.paneShare, 25, 85) : 720;
    const std::uint64_t split_share = stored.splitShare ? std::clamp<std::uint64_t>(*stored.splitShare, 20, 80) : 40;
    DockSplit row{Direction::Row, {}};
    row.children.push_back(DockChild{static_cast<std::uint16_t>(1000 - pane), chat_group()});
    const auto old = [&](std::size_t i) {
      return DockNode{DockGroup{std::move(stored.groups[i].tabs), stored.groups[i].active}};
    };
    if (stored.groups.size() == 1) {
      row.children.push_back(DockChild{static_cast<std::uint16_t>(pane), old(0)});
    } else {
      row.children.push_back(DockChild{static_cast<std::uint16_t>(pane * (100 - split_share) / 100), old(0)});
      row.children.push_back(DockChild{static_cast<std::uint16_t>(pane * split_share / 100), old(1)});
    }
    dock = DockNode{std::move(row)};
  }
  bool flight_opened = stored.flightOpened;
  if (!stored.arranged && !stored.flightOpened &&
      (dock == DockNode{DockGroup{{Tab::of(TabKind::Home)}, 0}} || dock == DockNode{DockGroup{{Tab::of(TabKind::Map)}, 0}})) {
    dock = flight_dock();
    flight_opened = true;
  }
  return normalised(Layout{stored.paneOpen, std::move(dock), std::move(stored.saved), stored.arranged, flight_opened,
                           std::move(stored.current)});
}

// ---------------------------------------------------------------------------
// Controller choices.

namespace {

bool same_vehicle(const std::optional<std::string>& a, const std::optional<std::string>& b) { return a == b; }

bool named(const std::optional<std::string>& vehicle, const std::vector<std::string>& names) {
  return vehicle && std::find(names.begin(), names.end(), *vehicle) != names.end();
}

}  // namespace

bool Operator::choose_mapping(std::string_view controller_id, std::string_view controller_name,
                              const std::optional<std::string>& vehicle_id, std::string_view mapping_id) {
  auto& list = controllerMappings;
  const bool already = std::any_of(list.begin(), list.end(), [&](const ControllerMapping& m) {
    return m.controllerId == controller_id && same_vehicle(m.vehicleId, vehicle_id) && m.mappingId == mapping_id;
  });
  if (already) return false;
  std::erase_if(list, [&](const ControllerMapping& m) {
    return m.controllerId == controller_id && same_vehicle(m.vehicleId, vehicle_id);
  });
  list.push_back(ControllerMapping{std::string(controller_id), std::string(controller_name), vehicle_id,
                                   std::string(mapping_id), false});
  return true;
}

std::optional<std::string> Operator::vehicle_mapping(std::string_view controller_id, std::string_view controller_name,
                                                     const std::vector<std::string>& vehicle_names) const {
  const auto& list = controllerMappings;
  const bool known = std::any_of(list.begin(), list.end(),
                                 [&](const ControllerMapping& m) { return m.controllerId == controller_id; });
  if (vehicle_names.empty()) return std::nullopt;
  for (auto it = list.rbegin(); it != list.rend(); ++it)
    if (it->controllerId == controller_id && named(it->vehicleId, vehicle_names)) return it->mappingId;
  if (!known) {
    for (auto it = list.rbegin(); it != list.rend(); ++it)
      if (it->controllerName == controller_name && named(it->vehicleId, vehicle_names)) return it->mappingId;
  }
  return std::nullopt;
}

bool Operator::retire_controller(std::string_view controller_id) {
  bool changed = false;
  for (auto& m : controllerMappings) {
    if (m.controllerId == controller_id && !m.retired) {
      m.retired = true;
      changed = true;
    }
  }
  std::set<std::tuple<std::string, std::optional<std::string>, std::string>> seen;
  std::vector<bool> drop(controllerMappings.size(), false);
  for (std::size_t i = controllerMappings.size(); i-- > 0;) {
    const auto& m = controllerMappings[i];
    if (!m.retired) continue;
    if (!seen.emplace(m.controllerName, m.vehicleId, m.mappingId).second) drop[i] = true;
  }
  std::vector<ControllerMapping> kept;
  for (std::size_t i = 0; i < controllerMappings.size(); ++i) {
    if (drop[i])
      changed = true;
    else
      kept.push_back(std::move(controllerMappings[i]));
  }
  controllerMappings = std::move(kept);
  return changed;
}

// ---------------------------------------------------------------------------
// Cleaning the lists an update brings.

std::optional<std::vector<ControlActions>> clean_control_actions(const std::vector<ControlActions>& entries) {
  std::vector<ControlActions> out;
  for (const auto& e : entries) {
    for (const auto& a : e.actions) {
      if (a.size() < 9 || a.size() > 64 || !a.starts_with("vehicle:")) return std::nullopt;
      for (char c : std::string_view(a).substr(8))
        if (!((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == ' ' || c == '-' || c == ':' || c == '_'))
          return std::nullopt;
    }
    if (std::any_of(out.begin(), out.end(), [&](const ControlActions& o) { return o.vehicleClass == e.vehicleClass; }))
      return std::nullopt;
    ControlActions cleaned{e.vehicleClass, {}};
    for (const auto& a : e.actions)
      if (std::find(cleaned.actions.begin(), cleaned.actions.end(), a) == cleaned.actions.end())
        cleaned.actions.push_back(a);
    out.push_back(std::move(cleaned));
  }
  std::stable_sort(out.begin(), out.end(),
                   [](const ControlActions& a, const ControlActions& b) { return a.vehicleClass < b.vehicleClass; });
  return out;
}

std::optional<std::vector<std::string>> clean_inspector_pinned(const std::vector<std::string>& pinned) {
  std::vector<std::string> out;
  std::set<std::string> seen;
  for (const auto& p : pinned) {
    std::string_view rest;
    if (p.starts_with("received:"))
      rest = std::string_view(p).substr(9);
    else if (p.starts_with("sent:"))
      rest = std::string_view(p).substr(5);
    else
      return std::nullopt;
    if (rest.empty() || rest.size() > 64) return std::nullopt;
    for (char c : rest)
      if (!((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '#')) return std::nullopt;
    if (seen.insert(p).second) out.push_back(p);
  }
  return out;
}

std::optional<std::vector<ParameterGroup>> clean_parameter_groups(const std::vector<ParameterGroup>& groups) {
  std::vector<ParameterGroup> out;
  std::set<std::string> names;
  for (const auto& g : groups) {
    const std::string name(utf8::trim(g.name));
    if (name.empty() || utf8::count(name) > 40) return std::nullopt;
    for (const auto& p : g.parameters) {
      if (p.empty() || p.size() > 16) return std::nullopt;
      for (char c : p)
        if (!((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_')) return std::nullopt;
    }
    if (!names.insert(name).second) return std::nullopt;
    ParameterGroup cleaned{name, {}};
    for (const auto& p : g.parameters)
      if (std::find(cleaned.parameters.begin(), cleaned.parameters.end(), p) == cleaned.parameters.end())
        cleaned.parameters.push_back(p);
    out.push_back(std::move(cleaned));
  }
  std::stable_sort(out.begin(), out.end(),
                   [](const ParameterGroup& a, const ParameterGroup& b) { return a.name < b.name; });
  return out;
}

}  // namespace tesmir_core::domain::operator_
