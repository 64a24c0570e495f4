#pragma once
// The operator record: a local named profile with its unit and format
// preferences, workspace layout, tile sets, calculated values, Cockpit
// buttons, controller choices and agreement to the terms; the workspace
// layout's dock tree of tab groups with its tidying, built-in arrangements,
// migration of older stored forms and the opening of tabs.
//
// The namespace is `operator_` because `operator` is a C++ keyword.

#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "core/domain/calculated.hpp"
#include "core/domain/telemetry.hpp"
#include "core/domain/telemetry_layout.hpp"
#include "core/encoding/json.hpp"

namespace tesmir_core::domain::operator_ {

namespace json = tesmir_core::encoding::json;
using telemetry::AltitudeFrame;
using telemetry_layout::VehicleClass;

// ---------------------------------------------------------------------------
// Quantity units and display formats (presentation only: values stay SI).

enum class UnitSystem : std::uint8_t { Metric, Imperial };
constexpr auto json_describe(const UnitSystem*) {
  using W = json::Word<UnitSystem>;
  return json::enumeration<UnitSystem>("UnitSystem",
                                       {W{UnitSystem::Metric, "metric"}, W{UnitSystem::Imperial, "imperial"}});
}

enum class DistanceUnit : std::uint8_t { Kilometers, Miles };
constexpr auto json_describe(const DistanceUnit*) {
  using W = json::Word<DistanceUnit>;
  return json::enumeration<DistanceUnit>("DistanceUnit",
                                         {W{DistanceUnit::Kilometers, "kilometers"}, W{DistanceUnit::Miles, "miles"}});
}

enum class AltitudeUnit : std::uint8_t { Meters, Feet };
constexpr auto json_describe(const AltitudeUnit*) {
  using W = json::Word<AltitudeUnit>;
  return json::enumeration<AltitudeUnit>("AltitudeUnit", {W{AltitudeUnit::Meters, "meters"}, W{AltitudeUnit::Feet, "feet"}});
}

enum class SpeedUnit : std::uint8_t { MetersPerSecond, KilometersPerHour, Knots, MilesPerHour };
constexpr auto json_describe(const SpeedUnit*) {
  using W = json::Word<SpeedUnit>;
  return json::enumeration<SpeedUnit>(
      "SpeedUnit", {W{SpeedUnit::MetersPerSecond, "meters-per-second"}, W{SpeedUnit::KilometersPerHour, "kilometers-per-hour"},
                    W{SpeedUnit::Knots, "knots"}, W{SpeedUnit::MilesPerHour, "miles-per-hour"}});
}

enum class VerticalSpeedUnit : std::uint8_t { MetersPerSecond, FeetPerMinute };
constexpr auto json_describe(const VerticalSpeedUnit*) {
  using W = json::Word<VerticalSpeedUnit>;
  return json::enumeration<VerticalSpeedUnit>(
      "VerticalSpeedUnit",
      {W{VerticalSpeedUnit::MetersPerSecond, "meters-per-second"}, W{VerticalSpeedUnit::FeetPerMinute, "feet-per-minute"}});
}

enum class TemperatureUnit : std::uint8_t { Celsius, Fahrenheit };
constexpr auto json_describe(const TemperatureUnit*) {
  using W = json::Word<TemperatureUnit>;
  return json::enumeration<TemperatureUnit>(
      "TemperatureUnit", {W{TemperatureUnit::Celsius, "celsius"}, W{TemperatureUnit::Fahrenheit, "fahrenheit"}});
}

// The unit the operator reads each kind of quantity in.
struct QuantityUnits {
  DistanceUnit distance = DistanceUnit::Kilometers;
  AltitudeUnit altitude = AltitudeUnit::Meters;
  SpeedUnit speed = SpeedUnit::MetersPerSecond;
  VerticalSpeedUnit verticalSpeed = VerticalSpeedUnit::MetersPerSecond;
  TemperatureUnit temperature = TemperatureUnit::Celsius;
  bool operator==(const QuantityUnits&) const = default;

  // The units a unit system stands for: each quantity takes the value at the
  // system's index, speed at twice it (imperial speeds are knots).
  static QuantityUnits of(UnitSystem system);
};
constexpr auto json_describe(const QuantityUnits*) {
  using json::member;
  using Q = QuantityUnits;
  return json::record<Q>("QuantityUnits", member("distance", &Q::distance, json::defaulted),
                         member("altitude", &Q::altitude, json::defaulted),
                         member("speed", &Q::speed, json::defaulted),
                         member("verticalSpeed", &Q::verticalSpeed, json::defaulted),
                         member("temperature", &Q::temperature, json::defaulted));
}

enum class CoordinateFormat : std::uint8_t { Decimal, Dms, Mgrs, Utm };
constexpr auto json_describe(const CoordinateFormat*) {
  using W = json::Word<CoordinateFormat>;
  return json::enumeration<CoordinateFormat>(
      "CoordinateFormat", {W{CoordinateFormat::Decimal, "decimal"}, W{CoordinateFormat::Dms, "dms"},
                           W{CoordinateFormat::Mgrs, "mgrs"}, W{CoordinateFormat::Utm, "utm"}});
}

enum class Basemap : std::uint8_t { Imagery, Streets, Terrain };
constexpr auto json_describe(const Basemap*) {
  using W = json::Word<Basemap>;
  return json::enumeration<Basemap>(
      "Basemap", {W{Basemap::Imagery, "imagery"}, W{Basemap::Streets, "streets"}, W{Basemap::Terrain, "terrain"}});
}

// ---------------------------------------------------------------------------
// Tab view records.

// One line on a chart; `colour` is its look slot (colour and dash pattern).
struct ChartSeries {
  std::string item;
  std::uint8_t colour = 0;
  bool hidden = false;
  bool operator==(const ChartSeries&) const = default;
};
constexpr auto json_describe(const ChartSeries*) {
  using json::member;
  return json::record<ChartSeries>("ChartSeries", member("item", &ChartSeries::item),
                                   member("colour", &ChartSeries::colour, json::defaulted),
                                   member("hidden", &ChartSeries::hidden, json::optional_default));
}

struct ChartSpec {
  std::vector<ChartSeries> series;
  // Seconds of history shown: 30, 60 or 300; absent means a minute.
  std::optional<std::uint16_t> spanS;
  bool operator==(const ChartSpec&) const = default;

  // Drops repeated and badly keyed series, gives every series its own look
  // slot and drops a span other than 30, 60 or 300.
  void tidy();
};
constexpr auto json_describe(const ChartSpec*) {
  using json::member;
  return json::record<ChartSpec>("ChartSpec", member("series", &ChartSpec::series, json::defaulted),
                                 member("spanS", &ChartSpec::spanS));
}

enum class CameraView : std::uint8_t { Single, Focus, Grid };
constexpr auto json_describe(const CameraView*) {
  using W = json::Word<CameraView>;
  return json::enumeration<CameraView>(
      "CameraView", {W{CameraView::Single, "single"}, W{CameraView::Focus, "focus"}, W{CameraView::Grid, "grid"}});
}

enum class TuningSection : std::uint8_t { Steps, Autotune, Roll, Pitch, Yaw, Feel, Gains };
constexpr auto json_describe(const TuningSection*) {
  using W = json::Word<TuningSection>;
  using enum TuningSection;
  return json::enumeration<TuningSection>("TuningSection", {W{Steps, "steps"}, W{Autotune, "autotune"}, W{Roll, "roll"},
                                                            W{Pitch, "pitch"}, W{Yaw, "yaw"}, W{Feel, "feel"},
                                                            W{Gains, "gains"}});
}

enum class MapViewpoint : std::uint8_t { Cockpit, Rear, Tail, Orbit, Behind, Below, Camera, Home, Above };
constexpr auto json_describe(const MapViewpoint*) {
  using W = json::Word<MapViewpoint>;
  using enum MapViewpoint;
  return json::enumeration<MapViewpoint>(
      "MapViewpoint", {W{Cockpit, "cockpit"}, W{Rear, "rear"}, W{Tail, "tail"}, W{Orbit, "orbit"}, W{Behind, "behind"},
                       W{Below, "below"}, W{Camera, "camera"}, W{Home, "home"}, W{Above, "above"}});
}

struct MapCameraOptions {
  MapViewpoint viewpoint = MapViewpoint::Cockpit;
  bool following = false;
  bool resume = false;
  std::optional<bool> dragToPan;
  bool operator==(const MapCameraOptions&) const = default;
};
constexpr auto json_describe(const MapCameraOptions*) {
  using json::member;
  using M = MapCameraOptions;
  return json::record<M>("MapCameraOptions", member("viewpoint", &M::viewpoint), member("following", &M::following),
                         member("resume", &M::resume), member("dragToPan", &M::dragToPan));
}

// ---------------------------------------------------------------------------
// Tabs.

enum class TabKind : std::uint8_t {
  Chat,
  Home,
  Map,
  Map3d,
  VehicleView,
  Globe,
  Telemetry,
  Control,
  Messages,
  Files,
  Vehicle,  // retired: split into telemetry and control
  Vehicles,
  Parameters,
  Mission,      // removed by tidying
  Controllers,  // the first becomes control when there is none, the rest are removed
  ThreeD,       // retired: becomes map-3d
  Instruments,
  FlightDisplay,
  History,
  Video,  // retired: becomes camera
  Camera,
  GetStarted,  // removed by tidying
  Inspector,
  Settings,
  Plugin,
  Readout,
  Chart,
  Practice,
  Places,
  Flights,
  Missions,
  Profile,
  Kelto,
  Airspace,
  Setup,
  Checklist,
  Tuning,
  Terminal,
};
constexpr auto json_describe(const TabKind*) {
  using W = json::Word<TabKind>;
  using enum TabKind;
  return json::enumeration<TabKind>(
      "TabKind",
      {W{Chat, "chat"},           W{Home, "home"},
       W{Map, "map"},             W{Map3d, "map-3d"},
       W{VehicleView, "vehicle-view"}, W{Globe, "globe"},
       W{Telemetry, "telemetry"}, W{Control, "control"},
       W{Messages, "messages"},   W{Files, "files"},
       W{Vehicle, "vehicle"},     W{Vehicles, "vehicles"},
       W{Parameters, "parameters"}, W{Mission, "mission"},
       W{Controllers, "controllers"}, W{ThreeD, "3d"},
       W{Instruments, "instruments"}, W{FlightDisplay, "flight-display"},
       W{History, "history"},     W{Video, "video"},
       W{Camera, "camera"},       W{GetStarted, "get-started"},
       W{Inspector, "inspector"}, W{Settings, "settings"},
       W{Plugin, "plugin"},       W{Readout, "readout"},
       W{Chart, "chart"},         W{Practice, "practice"},
       W{Places, "places"},       W{Flights, "flights"},
       W{Missions, "missions"},   W{Profile, "profile"},
       W{Kelto, "kelto"},         W{Airspace, "airspace"},
       W{Setup, "setup"},         W{Checklist, "checklist"},
       W{Tuning, "tuning"},       W{Terminal, "terminal"}});
}

// A kind's JSON word, which is also the id of a tab made for it.
std::string_view kind_word(TabKind kind);

struct StoredTab;

struct Tab {
  std::string id;
  TabKind kind = TabKind::Chat;
  std::optional<std::string> vehicleId;
  bool hidden = false;
  std::optional<std::string> camera;
  std::optional<CameraView> cameraView;
  std::optional<MapCameraOptions> mapCamera;
  std::optional<std::string> panel;
  std::optional<std::string> item;
  bool cameraBehind = false;
  std::optional<ChartSpec> chart;
  std::optional<TuningSection> section;
  std::optional<std::string> computer;
  bool operator==(const Tab&) const = default;

  // A new tab of a kind, its id the kind's word.
  static Tab of(TabKind kind);
  // A retired vehicle tab as a telemetry tab and a control tab.
  static std::pair<Tab, Tab> split_vehicle(Tab tab);

  // Tabs are read through their stored forms: a kind word, or an object.
  using json_stored_form = StoredTab;
  static Tab from(StoredTab stored);
};
constexpr auto json_describe(const Tab*) {
  using json::member;
  return json::record<Tab>(
      "Tab", member("id", &Tab::id), member("kind", &Tab::kind), member("vehicleId", &Tab::vehicleId),
      member("hidden", &Tab::hidden, json::optional_default), member("camera", &Tab::camera),
      member("cameraView", &Tab::cameraView), member("mapCamera", &Tab::mapCamera), member("panel", &Tab::panel),
      member("item", &Tab::item), member("cameraBehind", &Tab::cameraBehind, json::optional_default),
      member("chart", &Tab::chart), member("section", &Tab::section), member("computer", &Tab::computer));
}

// The object form of a stored tab, which may still say `threeD` for a 3D map.
struct StoredTabObject {
  std::string id;
  TabKind kind = TabKind::Chat;
  std::optional<std::string> vehicleId;
  bool hidden = false;
  bool threeD = false;
  std::optional<std::string> camera;
  std::optional<CameraView> cameraView;
  std::optional<MapCameraOptions> mapCamera;
  std::optional<std::string> panel;
  std::optional<std::string> item;
  bool cameraBehind = false;
  std::optional<ChartSpec> chart;
  std::optional<TuningSection> section;
  std::optional<std::string> computer;
  bool operator==(const StoredTabObject&) const = default;
};
constexpr auto json_describe(const StoredTabObject*) {
  using json::member;
  using T = StoredTabObject;
  return json::record<T>(
      "Tab", member("id", &T::id), member("kind", &T::kind), member("vehicleId", &T::vehicleId),
      member("hidden", &T::hidden, json::optional_default), member("threeD", &T::threeD, json::optional_default),
      member("camera", &T::camera), member("cameraView", &T::cameraView), member("mapCamera", &T::mapCamera),
      member("panel", &T::panel), member("item", &T::item),
      member("cameraBehind", &T::cameraBehind, json::optional_default), member("chart", &T::chart),
      member("section", &T::section), member("computer", &T::computer));
}

// A tab as stored: a bare kind word, or an object.
struct StoredTab : std::variant<TabKind, StoredTabObject> {
  using Variant = std::variant<TabKind, StoredTabObject>;
  using Variant::Variant;
  bool operator==(const StoredTab&) const = default;
};

}  // namespace tesmir_core::domain::operator_

template <>
struct tesmir_core::encoding::json::Codec<tesmir_core::domain::operator_::StoredTab> {
  using S = tesmir_core::domain::operator_::StoredTab;
  static void write(std::string& out, const S& v);
  static bool read(Reader& r, std::uint32_t n, S& v);
  static Value schema(SchemaGen& g);
};

namespace tesmir_core::domain::operator_ {

// ---------------------------------------------------------------------------
// The dock tree.

enum class Direction : std::uint8_t { Row, Column };
constexpr auto json_describe(const Direction*) {
  using W = json::Word<Direction>;
  return json::enumeration<Direction>("Direction", {W{Direction::Row, "row"}, W{Direction::Column, "column"}});
}

struct DockChild;

// Children laid out in list order along the direction.
struct DockSplit {
  Direction direction = Direction::Row;
  std::vector<DockChild> children;
  bool operator==(const DockSplit&) const;
};
constexpr auto json_describe(const DockSplit*) {
  using json::member;
  return json::record<DockSplit>("Split", member("direction", &DockSplit::direction),
                                 member("children", &DockSplit::children));
}

// A group of tabs; `active` is the index of the tab shown.
struct DockGroup {
  std::vector<Tab> tabs;
  std::uint64_t active = 0;
  bool operator==(const DockGroup&) const = default;
};
constexpr auto json_describe(const DockGroup*) {
  using json::member;
  return json::record<DockGroup>("Group", member("tabs", &DockGroup::tabs), member("active", &DockGroup::active));
}

struct DockNode : std::variant<DockSplit, DockGroup> {
  using Variant = std::variant<DockSplit, DockGroup>;
  using Variant::Variant;
  using Split = DockSplit;
  using Group = DockGroup;
  bool operator==(const DockNode&) const = default;

  // Tidies the tree; `ids` are the tab ids kept so far in the whole tree.
  // Nothing when no tab is left.
  static std::optional<DockNode> tidy(DockNode node, std::set<std::string>& ids);
  // Every tab, depth first.
  std::vector<const Tab*> tabs() const;
  bool contains(TabKind kind) const;
  // Gives the first tab of kind `from` the kind `to`; whether there was one.
  bool retype_first(TabKind from, TabKind to);
  // Shows the tab with this id and makes it its group's active tab.
  void show_id(std::string_view id);
  void set_section(std::string_view id, TuningSection section);
  // Adds a copy of the tab to the first eligible group holding a tab of `kind`.
  bool add_to_group_with(TabKind kind, const Tab& tab);
  // Adds a copy of the tab to the first eligible group.
  bool add_to_first_group(const Tab& tab);
  // Puts a copy of the tab in a new group next to a shown map.
  bool add_beside_map(const Tab& tab);
  // The arrangement as text: groups of tabs (id:kind:hidden) in nested splits;
  // sizes and active tabs are not part of it.
  std::string shape() const;
};
constexpr auto json_describe(const DockNode*) { return json::tagged<DockNode>("DockNode", "type", {"split", "group"}); }

struct DockChild {
  std::uint16_t size = 0;  // thousandths of the split
  DockNode node;
  bool operator==(const DockChild&) const = default;
};
constexpr auto json_describe(const DockChild*) {
  using json::member;
  return json::record<DockChild>("DockChild", member("size", &DockChild::size), member("node", &DockChild::node));
}

inline bool DockSplit::operator==(const DockSplit& o) const {
  return direction == o.direction && children == o.children;
}

// Sizes in thousandths that sum to 1000, each at least 1.
std::vector<DockChild> scaled(std::vector<std::pair<std::uint32_t, DockNode>> children);

// A tidied tree, never empty: the initial layout's dock when nothing is left.
DockNode normalised_dock(DockNode dock);

// ---------------------------------------------------------------------------
// Layouts.

// The version of the built-in arrangements.
inline constexpr std::uint32_t kPresetVersion = 15;

enum class LayoutPresetKind : std::uint8_t { Simple, Advanced };
constexpr auto json_describe(const LayoutPresetKind*) {
  using W = json::Word<LayoutPresetKind>;
  return json::enumeration<LayoutPresetKind>(
      "LayoutPresetKind", {W{LayoutPresetKind::Simple, "simple"}, W{LayoutPresetKind::Advanced, "advanced"}});
}

struct LayoutPreset {
  LayoutPresetKind kind = LayoutPresetKind::Simple;
  std::uint32_t version = 0;
  DockNode base;
  bool operator==(const LayoutPreset&) const = default;
};
constexpr auto json_describe(const LayoutPreset*) {
  using json::member;
  return json::record<LayoutPreset>("LayoutPreset", member("kind", &LayoutPreset::kind),
                                    member("version", &LayoutPreset::version), member("base", &LayoutPreset::base));
}

struct SavedLayout {
  std::string id;
  std::string name;
  DockNode dock;
  std::optional<LayoutPreset> preset;  // present on a built-in layout
  bool operator==(const SavedLayout&) const = default;
};
constexpr auto json_describe(const SavedLayout*) {
  using json::member;
  return json::record<SavedLayout>("SavedLayout", member("id", &SavedLayout::id), member("name", &SavedLayout::name),
                                   member("dock", &SavedLayout::dock), member("preset", &SavedLayout::preset));
}

// A tab group of the oldest stored form.
struct OldGroup {
  std::vector<Tab> tabs;
  std::uint64_t active = 0;
  bool operator==(const OldGroup&) const = default;
};
constexpr auto json_describe(const OldGroup*) {
  using json::member;
  return json::record<OldGroup>("OldGroup", member("tabs", &OldGroup::tabs), member("active", &OldGroup::active));
}

// A layout as stored: the current form, or the oldest one with tab groups and
// share percentages in place of a dock tree.
struct StoredLayout {
  bool paneOpen = false;
  std::optional<DockNode> dock;
  std::vector<SavedLayout> saved;
  std::optional<std::uint8_t> paneShare;
  std::optional<std::uint8_t> splitShare;
  std::vector<OldGroup> groups;
  bool arranged = false;
  bool flightOpened = false;
  std::optional<std::string> current;
  bool operator==(const StoredLayout&) const = default;
};
constexpr auto json_describe(const StoredLayout*) {
  using json::member;
  using S = StoredLayout;
  return json::record<S>("StoredLayout", member("paneOpen", &S::paneOpen, json::defaulted), member("dock", &S::dock),
                         member("saved", &S::saved, json::defaulted), member("paneShare", &S::paneShare),
                         member("splitShare", &S::splitShare), member("groups", &S::groups, json::defaulted),
                         member("arranged", &S::arranged, json::defaulted),
                         member("flightOpened", &S::flightOpened, json::defaulted), member("current", &S::current));
}

struct Layout {
  bool paneOpen = false;
  DockNode dock;
  std::vector<SavedLayout> saved;
  bool arranged = false;
  bool flightOpened = false;
  std::optional<std::string> current;
  bool operator==(const Layout&) const = default;

  // The built-in arrangements of the current version.
  static DockNode simple_dock();
  static DockNode flight_dock();
  // A new operator's layout.
  static Layout initial();
  // Refreshes outdated built-in layouts, tidies every dock and drops unusable
  // saved layouts.
  static Layout normalised(Layout layout);
  // Shows a tab that fits the asked one, or adds it where it belongs.
  void open_tab(Tab tab);

  // Layouts are read through their stored forms, migrated and normalised.
  using json_stored_form = StoredLayout;
  static Layout from(StoredLayout stored);
};
constexpr auto json_describe(const Layout*) {
  using json::member;
  return json::record<Layout>("Layout", member("paneOpen", &Layout::paneOpen), member("dock", &Layout::dock),
                              member("saved", &Layout::saved), member("arranged", &Layout::arranged),
                              member("flightOpened", &Layout::flightOpened), member("current", &Layout::current));
}

// ---------------------------------------------------------------------------
// The operator record.

struct TermsAcceptance {
  std::string version;
  std::uint64_t acceptedAtMs = 0;
  std::optional<std::string> accountId;
  bool operator==(const TermsAcceptance&) const = default;
};
constexpr auto json_describe(const TermsAcceptance*) {
  using json::member;
  using T = TermsAcceptance;
  return json::record<T>("TermsAcceptance", member("version", &T::version), member("acceptedAtMs", &T::acceptedAtMs),
                         member("accountId", &T::accountId));
}

struct ParameterGroup {
  std::string name;
  std::vector<std::string> parameters;
  bool operator==(const ParameterGroup&) const = default;
};
constexpr auto json_describe(const ParameterGroup*) {
  using json::member;
  return json::record<ParameterGroup>("ParameterGroup", member("name", &ParameterGroup::name),
                                      member("parameters", &ParameterGroup::parameters));
}

// The Cockpit tab's buttons for one class of vehicle, by action id.
struct ControlActions {
  VehicleClass vehicleClass;  // JSON member `class`
  std::vector<std::string> actions;
  bool operator==(const ControlActions&) const = default;
};
constexpr auto json_describe(const ControlActions*) {
  using json::member;
  return json::record<ControlActions>("ControlActions", member("class", &ControlActions::vehicleClass),
                                      member("actions", &ControlActions::actions));
}

// The input mapping an operator chose for a controller, on one vehicle or none.
struct ControllerMapping {
  std::string controllerId;
  std::string controllerName;
  std::optional<std::string> vehicleId;
  std::string mappingId;
  bool retired = false;
  bool operator==(const ControllerMapping&) const = default;
};
constexpr auto json_describe(const ControllerMapping*) {
  using json::member;
  using C = ControllerMapping;
  return json::record<C>("ControllerMapping", member("controllerId", &C::controllerId),
                         member("controllerName", &C::controllerName), member("vehicleId", &C::vehicleId),
                         member("mappingId", &C::mappingId), member("retired", &C::retired, json::optional_default));
}

struct Operator {
  std::string id;
  std::string name;
  UnitSystem units = UnitSystem::Metric;
  std::optional<QuantityUnits> quantityUnits;
  CoordinateFormat coordinateFormat = CoordinateFormat::Decimal;
  AltitudeFrame altitudeFrame = AltitudeFrame::AboveHome;
  Layout layout = Layout::initial();
  bool placeSearch = true;
  Basemap basemap = Basemap::Imagery;
  // Action id to key; none where the operator cleared the action's key.
  std::map<std::string, std::optional<std::string>> shortcuts;
  std::vector<std::string> skippedConfirmations;
  std::vector<telemetry_layout::TelemetryLayout> telemetryLayouts;
  std::map<std::string, std::string> vehicleTelemetry;
  std::vector<calculated::CalculatedItem> calculatedItems;
  std::vector<ParameterGroup> parameterGroups;
  std::vector<std::string> inspectorPinned;
  std::vector<ControlActions> controlActions;
  std::optional<std::string> meMarkerId;
  std::optional<std::string> display;
  std::optional<std::string> accountId;
  std::vector<ControllerMapping> controllerMappings;
  std::optional<TermsAcceptance> terms;
  std::uint64_t version = 0;
  bool operator==(const Operator&) const = default;

  // Records the mapping chosen for a controller on a vehicle (or none);
  // whether the record changed.
  bool choose_mapping(std::string_view controller_id, std::string_view controller_name,
                      const std::optional<std::string>& vehicle_id, std::string_view mapping_id);
  // The mapping chosen for a controller on a vehicle known by these names
  // (its id, then its aliases).
  std::optional<std::string> vehicle_mapping(std::string_view controller_id, std::string_view controller_name,
                                             const std::vector<std::string>& vehicle_names) const;
  // Marks a gone controller's choices retired and drops retired duplicates;
  // whether the record changed.
  bool retire_controller(std::string_view controller_id);
};
constexpr auto json_describe(const Operator*) {
  using json::member;
  using O = Operator;
  constexpr auto d = json::optional_default;
  return json::record<O>(
      "Operator", member("id", &O::id), member("name", &O::name), member("units", &O::units),
      member("quantityUnits", &O::quantityUnits), member("coordinateFormat", &O::coordinateFormat),
      member("altitudeFrame", &O::altitudeFrame, json::defaulted), member("layout", &O::layout, json::defaulted),
      member("placeSearch", &O::placeSearch, json::defaulted), member("basemap", &O::basemap, json::defaulted),
      member("shortcuts", &O::shortcuts, json::defaulted),
      member("skippedConfirmations", &O::skippedConfirmations, json::defaulted),
      member("telemetryLayouts", &O::telemetryLayouts, d), member("vehicleTelemetry", &O::vehicleTelemetry, d),
      member("calculatedItems", &O::calculatedItems, d), member("parameterGroups", &O::parameterGroups, d),
      member("inspectorPinned", &O::inspectorPinned, d), member("controlActions", &O::controlActions, d),
      member("meMarkerId", &O::meMarkerId), member("display", &O::display), member("accountId", &O::accountId),
      member("controllerMappings", &O::controllerMappings, d), member("terms", &O::terms),
      member("version", &O::version));
}

// The sentences with which an operator update refuses a list that breaks its rule.
inline constexpr std::string_view kControlActionsRule =
    "each vehicle type once, and each action up to 64 characters, vehicle: and a-z, 0-9, -, _, : or spaces";
inline constexpr std::string_view kInspectorPinnedRule =
    "each pinned message received: or sent: and 1 to 64 characters A-Z, 0-9, _ or #";
inline constexpr std::string_view kParameterGroupsRule =
    "each parameter group a unique name of 1 to 40 characters, and each parameter 1 to 16 characters A-Z, 0-9 or _";

// The cleaned lists, or nothing when a rule is broken.
std::optional<std::vector<ControlActions>> clean_control_actions(const std::vector<ControlActions>& entries);
std::optional<std::vector<std::string>> clean_inspector_pinned(const std::vector<std::string>& pinned);
std::optional<std::vector<ParameterGroup>> clean_parameter_groups(const std::vector<ParameterGroup>& groups);

}  // namespace tesmir_core::domain::operator_
