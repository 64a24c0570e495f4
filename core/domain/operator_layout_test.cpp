#include <gtest/gtest.h>

#include "core/domain/operator.hpp"

// Records are built with aggregate initialisers that name only what a case sets.
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"

namespace tesmir_core::domain::operator_ {
namespace {

namespace json = tesmir_core::encoding::json;

Tab tab(std::string id, TabKind kind) {
  Tab t = Tab::of(kind);
  t.id = std::move(id);
  return t;
}
DockNode group(std::vector<Tab> tabs, std::uint64_t active = 0) { return DockNode{DockGroup{std::move(tabs), active}}; }
DockNode split(Direction d, std::vector<std::pair<std::uint16_t, DockNode>> children) {
  DockSplit s{d, {}};
  for (auto& [size, node] : children) s.children.push_back(DockChild{size, std::move(node)});
  return DockNode{std::move(s)};
}
std::optional<DockNode> tidied(DockNode n) {
  std::set<std::string> ids;
  return DockNode::tidy(std::move(n), ids);
}

// ---------------------------------------------------------------------------
// Stored forms.

TEST(TabJson, StoredForms) {
  auto camera = json::from_string<Tab>(R"("camera")");
  ASSERT_TRUE(camera);
  EXPECT_EQ(*camera, Tab::of(TabKind::Camera));
  EXPECT_EQ(camera->id, "camera");

  auto three_d = json::from_string<Tab>(R"({"id":"a","kind":"map","threeD":true})");
  ASSERT_TRUE(three_d);
  EXPECT_EQ(json::to_string(*three_d), R"({"id":"a","kind":"map-3d"})");
  EXPECT_EQ(json::from_string<Tab>(R"({"id":"a","kind":"camera","threeD":true})")->kind, TabKind::Camera);
  EXPECT_EQ(json::from_string<Tab>(R"({"id":"v","kind":"video"})")->kind, TabKind::Video);

  for (const char* bad : {R"({"kind":"map"})", R"({"id":"a","kind":"atlas"})", R"("atlas")", "5",
                          R"({"id":"a","id":"b","kind":"map"})"}) {
    auto r = json::from_string<Tab>(bad);
    ASSERT_FALSE(r) << bad;
    EXPECT_EQ(r.error().message, "data did not match any variant of untagged enum StoredTab") << bad;
  }
  Tab hidden = tab("t", TabKind::Telemetry);
  hidden.hidden = true;
  hidden.vehicleId = "v1";
  hidden.camera = "c";
  EXPECT_EQ(json::to_string(hidden), R"({"id":"t","kind":"telemetry","vehicleId":"v1","hidden":true,"camera":"c"})");
  EXPECT_EQ(json::to_string(Tab::of(TabKind::Map)), R"({"id":"map","kind":"map"})");
}

TEST(DockJson, FormAndErrors) {
  const DockNode d = split(Direction::Row, {{300, group({Tab::of(TabKind::Chat)})}, {700, group({Tab::of(TabKind::Map)})}});
  const std::string text = json::to_string(d);
  EXPECT_EQ(text, R"({"type":"split","direction":"row","children":[{"size":300,"node":{"type":"group","tabs":[)"
                  R"({"id":"chat","kind":"chat"}],"active":0}},{"size":700,"node":{"type":"group","tabs":[)"
                  R"({"id":"map","kind":"map"}],"active":0}}]})");
  EXPECT_EQ(json::from_string<DockNode>(text), d);
  EXPECT_EQ(json::from_string<DockNode>(R"({"tabs":["map"],"active":0,"x":1,"type":"group"})"),
            group({Tab::of(TabKind::Map)}));
  EXPECT_NE(json::from_string<DockNode>(R"({"type":"group","tabs":[]})").error().message.find("missing field `active`"),
            std::string::npos);
  EXPECT_NE(json::from_string<DockChild>(R"({"size":70000,"node":{"type":"group","tabs":[],"active":0}})")
                .error()
                .message.find("invalid value"),
            std::string::npos);
  EXPECT_NE(json::from_string<DockNode>(R"("group")").error().message.find("internally tagged enum DockNode"),
            std::string::npos);
  EXPECT_NE(json::from_string<DockNode>(R"({"type":"tabs"})").error().message.find("unknown variant `tabs`"),
            std::string::npos);
  EXPECT_NE(json::from_string<SavedLayout>("3").error().message.find("struct SavedLayout"), std::string::npos);
}

// ---------------------------------------------------------------------------
// Tidying.

TEST(DockTidy, Groups) {
  // Repeated ids: the first stays, and an active repeat makes the first active.
  auto g = tidied(group({tab("a", TabKind::Map), tab("b", TabKind::Files), tab("a", TabKind::Globe)}, 2));
  EXPECT_EQ(g, group({tab("a", TabKind::Map), tab("b", TabKind::Files)}, 0));
  g = tidied(group({tab("a", TabKind::Map), tab("b", TabKind::Files)}, 7));
  EXPECT_EQ(std::get<DockGroup>(*g).active, 0u);

  // Chat: renamed, no vehicle; a later chat and a later tab with id chat go.
  Tab talk = tab("talk", TabKind::Chat);
  talk.vehicleId = "v1";
  auto d = tidied(split(Direction::Row, {{500, group({talk, tab("x", TabKind::Map)})},
                                         {500, group({tab("chat", TabKind::Files), tab("c2", TabKind::Chat), tab("y", TabKind::Globe)})}}));
  EXPECT_EQ(d->shape(), "Row([chat:chat:,x:map:],[y:globe:])");

  // A vehicle tab splits; the telemetry half takes over as active.
  Tab vehicle = tab("vehicle", TabKind::Vehicle);
  vehicle.hidden = true;
  g = tidied(group({tab("m", TabKind::Map), vehicle}, 1));
  EXPECT_EQ(g->shape(), "[m:map:,telemetry:telemetry:h,control:control:h]");
  EXPECT_EQ(std::get<DockGroup>(*g).active, 1u);
  EXPECT_EQ(Tab::split_vehicle(tab("pilot", TabKind::Vehicle)).second.id, "pilot-control");

  // Retired and removed kinds; members a kind does not keep.
  Tab map_cam = tab("m", TabKind::Map);
  map_cam.mapCamera = MapCameraOptions{MapViewpoint::Orbit, true, false};
  Tab plugin = tab("p", TabKind::Plugin);
  plugin.panel = std::string(65, 'x');
  Tab video = tab("v", TabKind::Video);
  video.camera = "front";
  g = tidied(group({map_cam, plugin, video, tab("s", TabKind::Mission), tab("g", TabKind::GetStarted), tab(std::string(65, 'i'), TabKind::Files)}));
  const auto& tabs = std::get<DockGroup>(*g).tabs;
  ASSERT_EQ(tabs.size(), 3u);
  EXPECT_FALSE(tabs[0].mapCamera);
  EXPECT_FALSE(tabs[1].panel);
  EXPECT_EQ(tabs[2].kind, TabKind::Camera);
  EXPECT_EQ(tabs[2].camera, "front");
}

TEST(DockTidy, SplitsAndSizes) {
  auto d = tidied(split(Direction::Row, {{500, group({tab("g", TabKind::GetStarted)})}, {500, group({tab("m", TabKind::Map)})}}));
  EXPECT_EQ(d, group({tab("m", TabKind::Map)}));
  EXPECT_FALSE(tidied(group({tab("g", TabKind::GetStarted)})));

  const auto sizes = [](std::vector<std::uint32_t> in) {
    std::vector<std::pair<std::uint32_t, DockNode>> c;
    for (auto s : in) c.emplace_back(s, group({Tab::of(TabKind::Map)}));
    std::vector<std::uint16_t> out;
    for (const auto& child : scaled(std::move(c))) out.push_back(child.size);
    return out;
  };
  EXPECT_EQ(sizes({0, 0}), (std::vector<std::uint16_t>{1, 999}));
  EXPECT_EQ(sizes({1, 1, 1}), (std::vector<std::uint16_t>{333, 333, 334}));
  EXPECT_EQ(sizes({1, 1000}), (std::vector<std::uint16_t>{1, 999}));
  // Tidying raises sizes of 0 to 1 first.
  d = tidied(split(Direction::Row, {{0, group({tab("a", TabKind::Map)})}, {0, group({tab("b", TabKind::Files)})}}));
  EXPECT_EQ(std::get<DockSplit>(*d).children[0].size, 500);

  d = tidied(split(Direction::Row,
                   {{300, group({tab("x", TabKind::Map)})},
                    {700, split(Direction::Row, {{500, group({tab("y", TabKind::Files)})}, {500, group({tab("z", TabKind::Globe)})}})}}));
  const auto& kids = std::get<DockSplit>(*d).children;
  ASSERT_EQ(kids.size(), 3u);
  EXPECT_EQ(kids[0].size, 300);
  EXPECT_EQ(kids[1].size, 350);
  EXPECT_EQ(kids[2].size, 350);
  d = tidied(split(Direction::Row, {{300, group({tab("x", TabKind::Map)})},
                                    {700, split(Direction::Column,
                                                {{500, group({tab("y", TabKind::Files)})}, {500, group({tab("z", TabKind::Globe)})}})}}));
  EXPECT_EQ(d->shape(), "Row([x:map:],Column([y:files:],[z:globe:]))");
}

TEST(DockShape, Text) {
  Tab control = tab("control", TabKind::Control);
  control.hidden = true;
  EXPECT_EQ(split(Direction::Column, {{500, group({Tab::of(TabKind::Map)})}, {500, group({control})}}).shape(),
            "Column([map:map:],[control:control:h])");
}

TEST(ChartTidy, SeriesSlotsAndSpan) {
  const auto slots = [](std::vector<std::uint8_t> in) {
    ChartSpec c;
    for (std::size_t i = 0; i < in.size(); ++i) c.series.push_back(ChartSeries{"i" + std::to_string(i), in[i]});
    c.tidy();
    std::vector<std::uint8_t> out;
    for (const auto& s : c.series) out.push_back(s.colour);
    return out;
  };
  EXPECT_EQ(slots({0, 0, 0}), (std::vector<std::uint8_t>{0, 1, 2}));
  EXPECT_EQ(slots({0, 0, 1}), (std::vector<std::uint8_t>{0, 1, 2}));
  EXPECT_EQ(slots({5, 5}), (std::vector<std::uint8_t>{5, 0}));
  EXPECT_EQ(slots({3, 1, 3}), (std::vector<std::uint8_t>{3, 1, 0}));

  ChartSpec c{{ChartSeries{"a", 0}, ChartSeries{"b", 1}, ChartSeries{"a", 4, true}, ChartSeries{"", 2},
               ChartSeries{std::string(65, 'x'), 3}, ChartSeries{std::string(64, 'y'), 5}},
              45};
  c.tidy();
  ASSERT_EQ(c.series.size(), 3u);
  EXPECT_EQ(c.series[2].item, std::string(64, 'y'));
  EXPECT_FALSE(c.spanS);
  for (std::uint16_t span : {30, 60, 300}) {
    ChartSpec s{{}, span};
    s.tidy();
    EXPECT_EQ(s.spanS, span);
  }
  EXPECT_EQ(json::to_string(ChartSpec{}), R"({"series":[]})");
  EXPECT_EQ(json::from_string<ChartSpec>("{}"), ChartSpec{});
  EXPECT_EQ(json::to_string(ChartSeries{"a", 2}), R"({"item":"a","colour":2})");
  EXPECT_FALSE(json::from_string<ChartSeries>(R"({"colour":1})"));
  EXPECT_FALSE(json::from_string<MapCameraOptions>(R"({"viewpoint":"rear","following":true})"));
  EXPECT_EQ(json::to_string(*json::from_string<MapCameraOptions>(R"({"viewpoint":"rear","following":true,"resume":false})")),
            R"({"viewpoint":"rear","following":true,"resume":false})");
  EXPECT_FALSE(json::from_string<CameraView>(R"("Grid")"));
}

// ---------------------------------------------------------------------------
// Building layouts and opening tabs.

TEST(LayoutOpen, NewOperator) {
  Layout l = Layout::initial();
  EXPECT_EQ(l.dock.shape(), "Column(Row([map:map:],[map-3d:map-3d:]),[control:control:])");
  l.open_tab(Tab::of(TabKind::Telemetry));
  EXPECT_EQ(l.dock.shape(), "Column(Row([map:map:],[map-3d:map-3d:]),[control:control:,telemetry:telemetry:])");
  const std::string before = l.dock.shape();
  l.open_tab(Tab::of(TabKind::Telemetry));
  EXPECT_EQ(l.dock.shape(), before);
  Tab pinned = Tab::of(TabKind::Telemetry);
  pinned.vehicleId = "v1";
  l.open_tab(pinned);
  EXPECT_NE(l.dock.shape().find("telemetry-2:telemetry:"), std::string::npos);
  const auto& g = std::get<DockGroup>(std::get<DockSplit>(l.dock).children[1].node);
  EXPECT_EQ(g.active, 2u);
}

TEST(LayoutOpen, PlacesByKind) {
  Layout l = Layout::initial();
  l.dock = Layout::flight_dock();
  l.open_tab(Tab::of(TabKind::Camera));
  l.open_tab(Tab::of(TabKind::Inspector));
  l.open_tab(Tab::of(TabKind::Setup));
  EXPECT_EQ(l.dock.shape(),
            "Column(Row([map:map:],[map-3d:map-3d:]),Row([control:control:,camera:camera:,setup:setup:],"
            "[flight-display:flight-display:,instruments:instruments:],"
            "[telemetry:telemetry:,messages:messages:,inspector:inspector:]))");
  Tab readout = Tab::of(TabKind::Readout);
  readout.item = "x.y";
  l.open_tab(readout);
  l.open_tab(readout);
  EXPECT_NE(l.dock.shape().find("readout-2:readout:"), std::string::npos);
}

TEST(LayoutOpen, BareDocksAndBesideMap) {
  Layout home{.dock = group({Tab::of(TabKind::Home)})};
  home.open_tab(Tab::of(TabKind::Messages));
  EXPECT_TRUE(home.paneOpen);
  EXPECT_EQ(home.dock.shape(), Layout::flight_dock().shape());

  Layout chat{.dock = group({Tab::of(TabKind::Chat)})};
  chat.open_tab(Tab::of(TabKind::Messages));
  const auto& kids = std::get<DockSplit>(chat.dock).children;
  ASSERT_EQ(kids.size(), 2u);
  EXPECT_EQ(kids[0].size, 700);
  EXPECT_EQ(kids[1].node, group({Tab::of(TabKind::Chat)}));

  Layout row{.dock = split(Direction::Row, {{300, group({Tab::of(TabKind::Chat)})}, {700, group({Tab::of(TabKind::Map)})}})};
  row.open_tab(Tab::of(TabKind::Telemetry));
  EXPECT_EQ(row.dock.shape(), "Row([chat:chat:],[map:map:],[telemetry:telemetry:])");
  const auto& r = std::get<DockSplit>(row.dock).children;
  EXPECT_EQ(r[1].size, 350);
  EXPECT_EQ(r[2].size, 350);

  Layout tuning{.dock = Layout::flight_dock()};
  tuning.open_tab(Tab::of(TabKind::Tuning));
  const std::string shape = tuning.dock.shape();
  Tab autotune = Tab::of(TabKind::Tuning);
  autotune.section = TuningSection::Autotune;
  tuning.open_tab(autotune);
  EXPECT_EQ(tuning.dock.shape(), shape);
  bool found = false;
  for (const Tab* t : tuning.dock.tabs())
    if (t->kind == TabKind::Tuning) found = t->section == TuningSection::Autotune;
  EXPECT_TRUE(found);

  Layout chat_only{.dock = group({Tab::of(TabKind::Chat)})};
  chat_only.open_tab(Tab::of(TabKind::Chat));
  EXPECT_EQ(chat_only.dock, group({Tab::of(TabKind::Chat)}));
}

TEST(LayoutNormalised, Presets) {
  DockNode old_base = group({Tab::of(TabKind::Map)});
  Layout l = Layout::initial();
  l.dock = group({Tab::of(TabKind::Files)});
  l.paneOpen = false;
  l.saved = {SavedLayout{"adv", "Flight", old_base, LayoutPreset{LayoutPresetKind::Advanced, 12, old_base}}};
  l.current = "adv";
  l = Layout::normalised(l);
  EXPECT_EQ(l.dock, Layout::flight_dock());
  EXPECT_TRUE(l.paneOpen);
  EXPECT_EQ(l.saved[0].preset->version, 15u);
  EXPECT_EQ(l.saved[0].preset->base, Layout::flight_dock());

  Layout same = Layout::initial();
  same.dock = group({Tab::of(TabKind::Files)});
  same.saved[0].dock = group({Tab::of(TabKind::Globe)});
  same.saved[0].preset->version = 12;
  same = Layout::normalised(same);
  EXPECT_EQ(same.dock, group({Tab::of(TabKind::Files)}));
  EXPECT_EQ(same.saved[0].dock, group({Tab::of(TabKind::Globe)}));
  EXPECT_EQ(same.saved[0].preset->version, 15u);

  Layout filtered = Layout::initial();
  filtered.saved.push_back(SavedLayout{"s2", "Second simple", Layout::simple_dock(),
                                       LayoutPreset{LayoutPresetKind::Simple, 15, Layout::simple_dock()}});
  filtered.saved.push_back(SavedLayout{"blank", "   ", Layout::simple_dock()});
  filtered.saved.push_back(SavedLayout{"preset-simple", "Again", Layout::simple_dock()});
  filtered.saved.push_back(SavedLayout{"zero", "Zero", Layout::simple_dock(),
                                       LayoutPreset{LayoutPresetKind::Advanced, 0, Layout::simple_dock()}});
  filtered.saved.push_back(SavedLayout{"mine", "  Mine  ", group({tab("", TabKind::Map)})});
  filtered.current = "blank";
  filtered = Layout::normalised(filtered);
  ASSERT_EQ(filtered.saved.size(), 2u);
  EXPECT_EQ(filtered.saved[1].name, "Mine");
  EXPECT_EQ(filtered.saved[1].dock, Layout::simple_dock());  // tidied to nothing
  EXPECT_FALSE(filtered.current);
  EXPECT_EQ(normalised_dock(group({tab("c", TabKind::Controllers), tab("d", TabKind::Controllers)})), group({tab("c", TabKind::Control)}));
}

// ---------------------------------------------------------------------------
// Stored layouts.

TEST(StoredLayoutJson, Migration) {
  auto empty = json::from_string<Layout>("{}");
  ASSERT_TRUE(empty);
  EXPECT_EQ(empty->dock, Layout::simple_dock());
  EXPECT_TRUE(empty->saved.empty());
  EXPECT_FALSE(empty->current || empty->paneOpen || empty->arranged || empty->flightOpened);

  auto one = json::from_string<Layout>(R"({"groups":[{"tabs":["map"],"active":0}]})");
  ASSERT_TRUE(one);
  // A single map group next to the chat is no bare map group: it stays.
  const auto& kids = std::get<DockSplit>(one->dock).children;
  EXPECT_EQ(kids[0].size, 280);
  EXPECT_EQ(kids[1].size, 720);
  EXPECT_EQ(one->dock.shape(), "Row([chat:chat:],[map:map:])");

  auto two = json::from_string<Layout>(
      R"({"paneShare":90,"splitShare":10,"groups":[{"tabs":["map"],"active":0},{"tabs":["files"],"active":0},)"
      R"({"tabs":["globe"],"active":0}]})");
  ASSERT_TRUE(two);
  const auto& t = std::get<DockSplit>(two->dock).children;
  ASSERT_EQ(t.size(), 3u);
  EXPECT_EQ(t[0].size, 150);
  EXPECT_EQ(t[1].size, 680);
  EXPECT_EQ(t[2].size, 170);
  EXPECT_FALSE(two->dock.contains(TabKind::Globe));

  auto home = json::from_string<Layout>(R"({"dock":{"type":"group","tabs":["home"],"active":0}})");
  EXPECT_EQ(home->dock, Layout::flight_dock());
  EXPECT_TRUE(home->flightOpened);
  auto arranged = json::from_string<Layout>(R"({"arranged":true,"dock":{"type":"group","tabs":["home"],"active":0}})");
  EXPECT_EQ(arranged->dock, group({Tab::of(TabKind::Home)}));
  auto hidden =
      json::from_string<Layout>(R"({"dock":{"type":"group","tabs":[{"id":"map","kind":"map","hidden":true}],"active":0}})");
  EXPECT_EQ(hidden->dock.shape(), "[map:map:h]");

  const Layout initial = Layout::initial();
  const std::string text = json::to_string(initial);
  EXPECT_TRUE(text.starts_with(R"({"paneOpen":true,"dock":{"type":"split")"));
  EXPECT_TRUE(text.ends_with(R"("arranged":false,"flightOpened":true,"current":"preset-simple"})"));
  EXPECT_EQ(json::from_string<Layout>(text), initial);
  Layout no_current = initial;
  no_current.current.reset();
  EXPECT_TRUE(json::to_string(no_current).ends_with(R"("arranged":false,"flightOpened":true})"));

  EXPECT_NE(json::from_string<Layout>(R"({"paneShare":256})").error().message.find("invalid value"),
            std::string::npos);
  EXPECT_NE(json::from_string<Layout>(R"({"groups":[{"tabs":[]}]})").error().message.find("missing field `active`"),
            std::string::npos);
  EXPECT_NE(json::from_string<Layout>("[1]").error().message.find("invalid type"), std::string::npos);
}

}  // namespace
}  // namespace tesmir_core::domain::operator_
