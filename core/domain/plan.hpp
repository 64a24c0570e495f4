#pragma once
// Mission plans as the operator's library keeps them: what a plan is for, its
// geometry (positions, geofence, rally points, planned home), its mission
// items and survey patterns, the plan record itself, and the undo and redo
// stacks of its bodies. Plain values; their JSON form is the stored form in
// the journal and the checkpoint, and the wire plan has the same shape.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "core/encoding/json.hpp"

namespace tesmir_core::domain::plan {

namespace json = tesmir_core::encoding::json;

// ---------------------------------------------------------------------------
// What a plan is for and how its heights are meant.

// A helicopter plans as a multicopter.
enum class PlanVehicleType : std::uint8_t { Multicopter, Plane, Vtol, Rover, Boat, Submarine, Blimp };

constexpr auto json_describe(const PlanVehicleType*) {
  using W = json::Word<PlanVehicleType>;
  return json::enumeration<PlanVehicleType>("PlanVehicleType", {
                                                                   W{PlanVehicleType::Multicopter, "multicopter"},
                                                                   W{PlanVehicleType::Plane, "plane"},
                                                                   W{PlanVehicleType::Vtol, "vtol"},
                                                                   W{PlanVehicleType::Rover, "rover"},
                                                                   W{PlanVehicleType::Boat, "boat"},
                                                                   W{PlanVehicleType::Submarine, "submarine"},
                                                                   W{PlanVehicleType::Blimp, "blimp"},
                                                               });
}

enum class PlanAutopilot : std::uint8_t { Ardupilot, Px4 };

constexpr auto json_describe(const PlanAutopilot*) {
  using W = json::Word<PlanAutopilot>;
  return json::enumeration<PlanAutopilot>("PlanAutopilot",
                                          {W{PlanAutopilot::Ardupilot, "ardupilot"}, W{PlanAutopilot::Px4, "px4"}});
}

// The one altitude frame of a whole plan: what its rally points' and its
// positioned items' heights are measured from. Items carry the matching
// MAV_FRAME: 10 (11 with integer coordinates), 3 (6), 0 (5).
enum class PlanFrame : std::uint8_t { AboveTerrain, AboveHome, AboveSeaLevel };

constexpr auto json_describe(const PlanFrame*) {
  using W = json::Word<PlanFrame>;
  return json::enumeration<PlanFrame>("PlanFrame", {
                                                       W{PlanFrame::AboveTerrain, "above-terrain"},
                                                       W{PlanFrame::AboveHome, "above-home"},
                                                       W{PlanFrame::AboveSeaLevel, "above-sea-level"},
                                                   });
}

// ---------------------------------------------------------------------------
// Geometry. These records check no values: a polygon with two corners or a
// circle without a usable radius is found by the plan checks, not here.

// A WGS84 position.
struct LatLon {
  double latitudeDeg = 0;
  double longitudeDeg = 0;
  bool operator==(const LatLon&) const = default;
};

constexpr auto json_describe(const LatLon*) {
  using json::member;
  return json::record<LatLon>("LatLon", member("latitudeDeg", &LatLon::latitudeDeg),
                              member("longitudeDeg", &LatLon::longitudeDeg));
}

// A box of latitudes and longitudes.
struct Bounds {
  double southDeg = 0;
  double westDeg = 0;
  double northDeg = 0;
  double eastDeg = 0;
  bool operator==(const Bounds&) const = default;
};

constexpr auto json_describe(const Bounds*) {
  using json::member;
  return json::record<Bounds>("Bounds", member("southDeg", &Bounds::southDeg), member("westDeg", &Bounds::westDeg),
                              member("northDeg", &Bounds::northDeg), member("eastDeg", &Bounds::eastDeg));
}

struct FencePolygon {
  bool inclusion = true;  // false: the vehicle must stay outside
  std::vector<LatLon> points;
  std::optional<std::string> name;
  bool operator==(const FencePolygon&) const = default;
};

constexpr auto json_describe(const FencePolygon*) {
  using json::member;
  return json::record<FencePolygon>("FencePolygon", member("inclusion", &FencePolygon::inclusion),
                                    member("points", &FencePolygon::points), member("name", &FencePolygon::name));
}

struct FenceCircle {
  bool inclusion = true;
  LatLon center;
  double radiusM = 0;
  std::optional<std::string> name;
  bool operator==(const FenceCircle&) const = default;
};

constexpr auto json_describe(const FenceCircle*) {
  using json::member;
  return json::record<FenceCircle>("FenceCircle", member("inclusion", &FenceCircle::inclusion),
                                   member("center", &FenceCircle::center), member("radiusM", &FenceCircle::radiusM),
                                   member("name", &FenceCircle::name));
}

// What the vehicle does when it breaches the fence.
enum class FenceAction : std::uint8_t { Report, ReturnToLaunch, Land, Brake };

constexpr auto json_describe(const FenceAction*) {
  using W = json::Word<FenceAction>;
  return json::enumeration<FenceAction>("FenceAction", {
                                                           W{FenceAction::Report, "report"},
                                                           W{FenceAction::ReturnToLaunch, "return-to-launch"},
                                                           W{FenceAction::Land, "land"},
                                                           W{FenceAction::Brake, "brake"},
                                                       });
}

// Written to the vehicle together with the fence.
struct FenceSettings {
  std::optional<double> ceilingM;
  std::optional<FenceAction> action;
  bool operator==(const FenceSettings&) const = default;
};

constexpr auto json_describe(const FenceSettings*) {
  using json::member;
  return json::record<FenceSettings>("FenceSettings", member("ceilingM", &FenceSettings::ceilingM),
                                     member("action", &FenceSettings::action));
}

// The lists and the settings are always written, so an empty fence is
// {"polygons":[],"circles":[],"settings":{}}.
struct Fence {
  std::vector<FencePolygon> polygons;
  std::vector<FenceCircle> circles;
  std::optional<LatLon> returnPoint;
  FenceSettings settings;
  bool operator==(const Fence&) const = default;
};

constexpr auto json_describe(const Fence*) {
  using json::member;
  return json::record<Fence>("Fence", member("polygons", &Fence::polygons, json::defaulted),
                             member("circles", &Fence::circles, json::defaulted),
                             member("returnPoint", &Fence::returnPoint),
                             member("settings", &Fence::settings, json::defaulted));
}

struct RallyPoint {
  double latitudeDeg = 0;
  double longitudeDeg = 0;
  double altitudeM = 0;  // from the reference the plan's frame names
  std::optional<std::string> name;
  bool operator==(const RallyPoint&) const = default;
};

constexpr auto json_describe(const RallyPoint*) {
  using json::member;
  return json::record<RallyPoint>("RallyPoint", member("latitudeDeg", &RallyPoint::latitudeDeg),
                                  member("longitudeDeg", &RallyPoint::longitudeDeg),
                                  member("altitudeM", &RallyPoint::altitudeM), member("name", &RallyPoint::name));
}

// Where the plan expects the vehicle's home to be.
struct PlannedHome {
  double latitudeDeg = 0;
  double longitudeDeg = 0;
  std::optional<double> altitudeM;  // above mean sea level, when known
  bool operator==(const PlannedHome&) const = default;
};

constexpr auto json_describe(const PlannedHome*) {
  using json::member;
  return json::record<PlannedHome>("PlannedHome", member("latitudeDeg", &PlannedHome::latitudeDeg),
                                   member("longitudeDeg", &PlannedHome::longitudeDeg),
                                   member("altitudeM", &PlannedHome::altitudeM));
}

// ---------------------------------------------------------------------------
// Mission items and survey patterns.

// One mission item: what one MISSION_ITEM_INT carries.
struct PlanItem {
  std::uint16_t command = 0;  // MAV_CMD
  std::uint8_t frame = 0;     // MAV_FRAME
  // Parameters 1 to 4; an absent one goes to the vehicle as NaN ("no change").
  std::array<std::optional<double>, 4> params{};
  double latitudeDeg = 0;
  double longitudeDeg = 0;
  double altitudeM = 0;
  bool autocontinue = true;
  // The pattern that made the item; such items are made again from the
  // pattern on every save, so a person edits the pattern, not them.
  std::optional<std::string> pattern;
  bool operator==(const PlanItem&) const = default;
};

constexpr auto json_describe(const PlanItem*) {
  using json::member;
  return json::record<PlanItem>("PlanItem", member("command", &PlanItem::command), member("frame", &PlanItem::frame),
                                member("params", &PlanItem::params), member("latitudeDeg", &PlanItem::latitudeDeg),
                                member("longitudeDeg", &PlanItem::longitudeDeg),
                                member("altitudeM", &PlanItem::altitudeM),
                                member("autocontinue", &PlanItem::autocontinue), member("pattern", &PlanItem::pattern));
}

// Where a survey's first lane starts: the lane end nearest a corner of the
// area, or nearest the plan's home.
enum class SurveyStart : std::uint8_t { NorthWest, NorthEast, SouthEast, SouthWest, Home };

constexpr auto json_describe(const SurveyStart*) {
  using W = json::Word<SurveyStart>;
  return json::enumeration<SurveyStart>("SurveyStart", {
                                                           W{SurveyStart::NorthWest, "north-west"},
                                                           W{SurveyStart::NorthEast, "north-east"},
                                                           W{SurveyStart::SouthEast, "south-east"},
                                                           W{SurveyStart::SouthWest, "south-west"},
                                                           W{SurveyStart::Home, "home"},
                                                       });
}

// Lanes across an area, back and forth.
struct Survey {
  std::vector<LatLon> area;
  double spacingM = 0;
  double angleDeg = 0;  // the lanes' bearing, clockwise from north
  double turnaroundM = 0;
  double altitudeM = 0;  // in the plan's frame
  bool crosshatch = false;
  double marginM = 0;  // kept from the area's edge and from exclusion zones
  std::optional<SurveyStart> start;
  bool shortest = false;  // the system picks the angle and keeps it in angleDeg
  bool operator==(const Survey&) const = default;
};

constexpr auto json_describe(const Survey*) {
  using json::member;
  return json::record<Survey>("Survey", member("area", &Survey::area), member("spacingM", &Survey::spacingM),
                              member("angleDeg", &Survey::angleDeg), member("turnaroundM", &Survey::turnaroundM),
                              member("altitudeM", &Survey::altitudeM),
                              member("crosshatch", &Survey::crosshatch, json::defaulted),
                              member("marginM", &Survey::marginM, json::defaulted), member("start", &Survey::start),
                              member("shortest", &Survey::shortest, json::defaulted));
}

// Lanes along a line.
struct Corridor {
  std::vector<LatLon> line;
  double widthM = 0;
  double spacingM = 0;
  double turnaroundM = 0;
  double altitudeM = 0;
  bool operator==(const Corridor&) const = default;
};

constexpr auto json_describe(const Corridor*) {
  using json::member;
  return json::record<Corridor>("Corridor", member("line", &Corridor::line), member("widthM", &Corridor::widthM),
                                member("spacingM", &Corridor::spacingM), member("turnaroundM", &Corridor::turnaroundM),
                                member("altitudeM", &Corridor::altitudeM));
}

// Circles round a point, at each height in turn.
struct Orbit {
  LatLon center;
  double radiusM = 0;
  double turns = 0;
  std::vector<double> heightsM;
  bool counterClockwise = false;
  bool operator==(const Orbit&) const = default;
};

constexpr auto json_describe(const Orbit*) {
  using json::member;
  return json::record<Orbit>("Orbit", member("center", &Orbit::center), member("radiusM", &Orbit::radiusM),
                             member("turns", &Orbit::turns), member("heightsM", &Orbit::heightsM),
                             member("counterClockwise", &Orbit::counterClockwise, json::defaulted));
}

// A landing sequence start, the approach and the landing.
struct Landing {
  LatLon touchdown;
  LatLon approachFrom;
  double approachAltitudeM = 0;
  bool operator==(const Landing&) const = default;
};

constexpr auto json_describe(const Landing*) {
  using json::member;
  return json::record<Landing>("Landing", member("touchdown", &Landing::touchdown),
                               member("approachFrom", &Landing::approachFrom),
                               member("approachAltitudeM", &Landing::approachAltitudeM));
}

struct PatternShape : std::variant<Survey, Corridor, Orbit, Landing> {
  using Variant = std::variant<Survey, Corridor, Orbit, Landing>;
  using Variant::Variant;
  bool operator==(const PatternShape&) const = default;
};

constexpr auto json_describe(const PatternShape*) {
  return json::tagged<PatternShape>("PatternShape", "kind", {"survey", "corridor", "orbit", "landing"});
}

// A shape the plan keeps; its generated items stand among the plan's items,
// tagged with the pattern's id.
struct PlanPattern {
  std::string id;
  PatternShape shape;
  bool operator==(const PlanPattern&) const = default;
};

constexpr auto json_describe(const PlanPattern*) {
  using json::member;
  return json::record<PlanPattern>("PlanPattern", member("id", &PlanPattern::id), member("shape", &PlanPattern::shape));
}

// Whether the item stands at a place on the map: a command that flies to,
// around or names a point, in a global frame, at finite coordinates that are
// not both zero.
bool has_position(const PlanItem& item);

// The words for a MAVLink command number, in sentence case; nothing for a
// number without words.
std::optional<std::string_view> command_label(std::uint16_t command);

// ---------------------------------------------------------------------------
// The plan.

// What a plan holds; one revision of the plan keeps a whole body.
struct PlanBody {
  std::string name;
  PlanVehicleType vehicleType = PlanVehicleType::Multicopter;
  PlanAutopilot autopilot = PlanAutopilot::Ardupilot;
  PlanFrame frame = PlanFrame::AboveTerrain;
  std::vector<PlanItem> items;
  Fence fence;
  std::vector<RallyPoint> rally;
  std::vector<PlanPattern> patterns;
  std::optional<PlannedHome> plannedHome;
  double nextAltitudeM = 0;  // the height the next added waypoint gets
  double minClearanceM = 0;  // over the ground, for the terrain checks
  std::vector<std::string> labels;
  std::string notes;
  // Dialects whose commands the plan offers beside the common ones.
  std::vector<std::string> dialects;
  bool operator==(const PlanBody&) const = default;

  // A new, empty body with the frame and heights that suit the vehicle type.
  static PlanBody create(std::string name, PlanVehicleType vehicleType, PlanAutopilot autopilot);

  // Every position a map, a bounding box or a place lookup should take into
  // account: positioned items, fence vertices and circle centres, rally
  // points; the planned home only when there is nothing else.
  std::vector<LatLon> points() const;

  // The memory the body is counted as holding, for the undo budget: from list
  // and string lengths only, never by walking item contents.
  std::uint64_t held_bytes() const;
};

constexpr auto json_describe(const PlanBody*) {
  using json::member;
  return json::record<PlanBody>(
      "PlanBody", member("name", &PlanBody::name), member("vehicleType", &PlanBody::vehicleType),
      member("autopilot", &PlanBody::autopilot), member("frame", &PlanBody::frame),
      member("items", &PlanBody::items, json::defaulted), member("fence", &PlanBody::fence, json::defaulted),
      member("rally", &PlanBody::rally, json::defaulted),
      member("patterns", &PlanBody::patterns, json::optional_default), member("plannedHome", &PlanBody::plannedHome),
      member("nextAltitudeM", &PlanBody::nextAltitudeM), member("minClearanceM", &PlanBody::minClearanceM),
      member("labels", &PlanBody::labels, json::defaulted), member("notes", &PlanBody::notes, json::defaulted),
      member("dialects", &PlanBody::dialects, json::optional_default));
}

// Who made a plan.
enum class PlanAuthor : std::uint8_t {
  Person,
  Agent,  // the assistant
};

constexpr auto json_describe(const PlanAuthor*) {
  using W = json::Word<PlanAuthor>;
  return json::enumeration<PlanAuthor>("PlanAuthor", {W{PlanAuthor::Person, "person"}, W{PlanAuthor::Agent, "agent"}});
}

// One upload of the plan to a vehicle.
struct PlanUpload {
  std::string vehicleId;
  std::uint64_t planVersion = 0;
  std::uint64_t atUs = 0;
  bool verified = false;  // read back and matched
  // The vehicle's mission version the upload became; a later one on the
  // vehicle means its mission changed since.
  std::uint64_t missionVersion = 0;
  bool operator==(const PlanUpload&) const = default;
};

constexpr auto json_describe(const PlanUpload*) {
  using json::member;
  return json::record<PlanUpload>("PlanUpload", member("vehicleId", &PlanUpload::vehicleId),
                                  member("planVersion", &PlanUpload::planVersion), member("atUs", &PlanUpload::atUs),
                                  member("verified", &PlanUpload::verified),
                                  member("missionVersion", &PlanUpload::missionVersion, json::defaulted));
}

// Marks a vehicle's own copy of its mission, edited before it is written back.
struct VehicleCopy {
  std::string vehicleId;
  std::uint64_t missionVersion = 0;
  std::optional<std::string> planId;  // the plan the mission came from
  bool operator==(const VehicleCopy&) const = default;
};

constexpr auto json_describe(const VehicleCopy*) {
  using json::member;
  return json::record<VehicleCopy>("VehicleCopy", member("vehicleId", &VehicleCopy::vehicleId),
                                   member("missionVersion", &VehicleCopy::missionVersion),
                                   member("planId", &VehicleCopy::planId));
}

// A warning of the plan checks that a person kept as it is.
struct PlanAcknowledgement {
  std::string code;
  std::optional<std::uint32_t> item;  // numbered from 1
  std::string about;                  // digest of what the warning was about
  bool operator==(const PlanAcknowledgement&) const = default;
};

constexpr auto json_describe(const PlanAcknowledgement*) {
  using json::member;
  return json::record<PlanAcknowledgement>("PlanAcknowledgement", member("code", &PlanAcknowledgement::code),
                                           member("item", &PlanAcknowledgement::item),
                                           member("about", &PlanAcknowledgement::about));
}

// A plan of the library: a body with its identity and bookkeeping. The body's
// members stand in the plan's own object, directly after `id`.
struct Plan {
  std::string id;
  PlanBody body;
  std::optional<std::string> placeName;
  std::optional<LatLon> placeAt;  // the point the place name was looked up for
  std::optional<Bounds> bounds;   // absent while the plan has no points
  PlanAuthor madeBy = PlanAuthor::Person;
  std::uint64_t createdAtUs = 0;
  std::uint64_t changedAtUs = 0;
  std::optional<std::uint64_t> deletedAtUs;
  std::vector<PlanUpload> uploads;
  std::uint32_t undo = 0;
  std::uint32_t redo = 0;
  std::uint64_t version = 0;
  std::optional<VehicleCopy> vehicleCopy;
  // This computer's own; never sent to the account.
  std::vector<PlanAcknowledgement> acknowledged;
  bool operator==(const Plan&) const = default;
};

constexpr auto json_describe(const Plan*) {
  using json::member;
  return json::record<Plan>(
      "Plan", member("id", &Plan::id), member("body", &Plan::body, json::flatten),
      member("placeName", &Plan::placeName), member("placeAt", &Plan::placeAt), member("bounds", &Plan::bounds),
      member("madeBy", &Plan::madeBy), member("createdAtUs", &Plan::createdAtUs),
      member("changedAtUs", &Plan::changedAtUs), member("deletedAtUs", &Plan::deletedAtUs),
      member("uploads", &Plan::uploads, json::defaulted), member("undo", &Plan::undo), member("redo", &Plan::redo),
      member("version", &Plan::version), member("vehicleCopy", &Plan::vehicleCopy),
      member("acknowledged", &Plan::acknowledged, json::optional_default));
}

// ---------------------------------------------------------------------------
// Undo and redo.

namespace revision {

// The change moves no history.
struct None {
  bool operator==(const None&) const = default;
};
constexpr auto json_describe(const None*) { return json::record<None>("None"); }

// An ordinary edit; `previous` is the whole body before it.
struct Edit {
  PlanBody previous;
  bool operator==(const Edit&) const = default;
};
constexpr auto json_describe(const Edit*) {
  return json::record<Edit>("Edit", json::member("previous", &Edit::previous));
}

// Go back this many revisions.
struct Undo {
  std::uint32_t steps = 0;
  bool operator==(const Undo&) const = default;
};
constexpr auto json_describe(const Undo*) { return json::record<Undo>("Undo", json::member("steps", &Undo::steps)); }

// Go forward one revision.
struct Redo {
  bool operator==(const Redo&) const = default;
};
constexpr auto json_describe(const Redo*) { return json::record<Redo>("Redo"); }

}  // namespace revision

// How a saved change of a plan moves its history.
struct PlanRevision : std::variant<revision::None, revision::Edit, revision::Undo, revision::Redo> {
  using Variant = std::variant<revision::None, revision::Edit, revision::Undo, revision::Redo>;
  using Variant::Variant;
  bool operator==(const PlanRevision&) const = default;
};

constexpr auto json_describe(const PlanRevision*) {
  return json::tagged<PlanRevision>("PlanRevision", "kind", {"none", "edit", "undo", "redo"});
}

// The most bodies, and the most counted bytes, the two stacks keep together.
inline constexpr std::size_t kMaxRevisions = 200;
inline constexpr std::uint64_t kMaxRevisionBytes = 160'000'000;

// The two stacks of whole bodies that undo and redo move between; the last
// element of each is its top.
struct PlanRevisions {
  std::vector<PlanBody> undo;
  std::vector<PlanBody> redo;
  bool operator==(const PlanRevisions&) const = default;

  // Applies a revision with the plan's current body. Gives the body the plan
  // now has after an undo, or a redo that moved; nothing otherwise. Keeps the
  // stacks within the limits, dropping the oldest undo history first.
  std::optional<PlanBody> apply(const PlanBody& current, const PlanRevision& revision);
};

constexpr auto json_describe(const PlanRevisions*) {
  using json::member;
  return json::record<PlanRevisions>("PlanRevisions", member("undo", &PlanRevisions::undo, json::defaulted),
                                     member("redo", &PlanRevisions::redo, json::defaulted));
}

}  // namespace tesmir_core::domain::plan
