#include "core/domain/plan.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

namespace tesmir_core::domain::plan {

namespace {

// The commands that fly to or around a point, start a landing sequence, name
// a location to look at, or stand for a fence vertex, a fence circle or a
// rally point. Return to launch has coordinates but no place of its own.
constexpr std::array<std::uint16_t, 20> kPositionalCommands = {16, 17, 18,  19,  21,  22,   30,   31,   82,   84,
                                                               85, 94, 189, 195, 201, 5001, 5002, 5003, 5004, 5100};
// The global frames: above mean sea level, above home and above terrain, with
// float or integer coordinates.
constexpr std::array<std::uint8_t, 6> kGlobalFrames = {0, 3, 5, 6, 10, 11};

struct CommandWords {
  std::uint16_t command;
  std::string_view words;
};

// Sorted by command number.
constexpr CommandWords kCommandWords[] = {
    {16, "Waypoint"},
    {17, "Loiter"},
    {18, "Loiter turns"},
    {19, "Loiter for a time"},
    {20, "Return to launch"},
    {21, "Land"},
    {22, "Take off"},
    {30, "Continue and change height"},
    {31, "Loiter to height"},
    {82, "Spline waypoint"},
    {83, "Wait for height"},
    {84, "VTOL take off"},
    {85, "VTOL land"},
    {92, "Guided by companion"},
    {93, "Delay"},
    {94, "Place payload"},
    {112, "Delay the next action"},
    {114, "Act near the next waypoint"},
    {115, "Turn to heading"},
    {177, "Repeat from item"},
    {178, "Change speed"},
    {179, "Set home"},
    {181, "Set relay"},
    {182, "Repeat relay"},
    {183, "Set servo"},
    {184, "Repeat servo"},
    {188, "Return path start"},
    {189, "Landing sequence start"},
    {191, "Go around"},
    {193, "Pause or continue"},
    {194, "Drive in reverse"},
    {195, "Look at location"},
    {196, "Look ahead with an offset"},
    {197, "Stop looking"},
    {201, "Look at"},
    {202, "Camera settings"},
    {203, "Camera control"},
    {205, "Point mount"},
    {206, "Camera trigger distance"},
    {207, "Fence on or off"},
    {208, "Parachute"},
    {210, "Inverted flight"},
    {211, "Gripper"},
    {212, "Autotune"},
    {213, "Turn and drive"},
    {215, "Resume distance"},
    {216, "Sprayer"},
    {217, "Script message"},
    {218, "Auxiliary function"},
    {222, "Guided limits"},
    {223, "Engine control"},
    {531, "Zoom camera"},
    {532, "Focus camera"},
    {534, "Camera source"},
    {600, "Jump tag"},
    {601, "Repeat from tag"},
    {1000, "Point gimbal"},
    {1001, "Set gimbal control"},
    {2000, "Take photos"},
    {2001, "Stop photos"},
    {2500, "Start video"},
    {2501, "Stop video"},
    {3000, "VTOL transition"},
    {42600, "Winch"},
    {42702, "Script control"},
    {42703, "Hold an attitude"},
};

std::uint64_t saturating_add(std::uint64_t a, std::uint64_t b) {
  return b > std::numeric_limits<std::uint64_t>::max() - a ? std::numeric_limits<std::uint64_t>::max() : a + b;
}

std::uint64_t name_bytes(const std::optional<std::string>& name) { return name ? name->size() : 0; }

std::uint64_t pattern_bytes(const PlanPattern& p) {
  const std::uint64_t shape = std::visit(
      [](const auto& s) -> std::uint64_t {
        using S = std::decay_t<decltype(s)>;
        if constexpr (std::is_same_v<S, Survey>)
          return 16 * s.area.size();
        else if constexpr (std::is_same_v<S, Corridor>)
          return 16 * s.line.size();
        else if constexpr (std::is_same_v<S, Orbit>)
          return 8 * s.heightsM.size();
        else
          return 0;
      },
      static_cast<const PatternShape::Variant&>(p.shape));
  return 96 + p.id.size() + shape;
}

// Keeps the stacks within the limits. The redo bodies are counted first, then
// the undo bodies from the newest; whatever does not fit is dropped, which is
// the oldest undo history first. The first body walked always counts.
void trim(PlanRevisions& r) {
  std::size_t count = 0;
  std::uint64_t total = 0;
  auto take = [&](const PlanBody& body) {
    if (count == 0) {
      count = 1;
      total = body.held_bytes();
      return true;
    }
    if (count >= kMaxRevisions) return false;
    total = saturating_add(total, body.held_bytes());
    if (total > kMaxRevisionBytes) return false;
    ++count;
    return true;
  };
  bool more = true;
  for (auto it = r.redo.begin(); more && it != r.redo.end(); ++it) more = take(*it);
  for (auto it = r.undo.rbegin(); more && it != r.undo.rend(); ++it) more = take(*it);

  const std::size_t keep_undo = count > r.redo.size() ? count - r.redo.size() : 0;
  if (r.undo.size() > keep_undo)
    r.undo.erase(r.undo.begin(), r.undo.begin() + static_cast<std::ptrdiff_t>(r.undo.size() - keep_undo));
  if (r.redo.size() > count) r.redo.resize(count);
}

}  // namespace

bool has_position(const PlanItem& item) {
  if (std::find(kPositionalCommands.begin(), kPositionalCommands.end(), item.command) == kPositionalCommands.end())
    return false;
  if (std::find(kGlobalFrames.begin(), kGlobalFrames.end(), item.frame) == kGlobalFrames.end()) return false;
  if (!std::isfinite(item.latitudeDeg) || !std::isfinite(item.longitudeDeg)) return false;
  return !(item.latitudeDeg == 0 && item.longitudeDeg == 0);
}

std::optional<std::string_view> command_label(std::uint16_t command) {
  const auto* end = std::end(kCommandWords);
  const auto* it = std::lower_bound(std::begin(kCommandWords), end, command,
                                    [](const CommandWords& w, std::uint16_t c) { return w.command < c; });
  if (it == end || it->command != command) return std::nullopt;
  return it->words;
}

PlanBody PlanBody::create(std::string name, PlanVehicleType vehicleType, PlanAutopilot autopilot) {
  PlanBody b;
  b.name = std::move(name);
  b.vehicleType = vehicleType;
  b.autopilot = autopilot;
  switch (vehicleType) {
    case PlanVehicleType::Rover:
    case PlanVehicleType::Boat:
    case PlanVehicleType::Submarine:
      b.frame = PlanFrame::AboveHome;
      b.nextAltitudeM = 0;
      break;
    case PlanVehicleType::Blimp:
      b.frame = PlanFrame::AboveHome;
      b.nextAltitudeM = 40;
      break;
    case PlanVehicleType::Multicopter:
    case PlanVehicleType::Plane:
    case PlanVehicleType::Vtol:
      b.frame = PlanFrame::AboveTerrain;
      b.nextAltitudeM = 40;
      break;
  }
  b.minClearanceM = 10;
  return b;
}

std::vector<LatLon> PlanBody::points() const {
  std::vector<LatLon> out;
  for (const auto& item : items)
    if (has_position(item)) out.push_back({item.latitudeDeg, item.longitudeDeg});
  for (const auto& polygon : fence.polygons) out.insert(out.end(), polygon.points.begin(), polygon.points.end());
  for (const auto& circle : fence.circles) out.push_back(circle.center);
  for (const auto& rp : rally) out.push_back({rp.latitudeDeg, rp.longitudeDeg});
  if (out.empty() && plannedHome) out.push_back({plannedHome->latitudeDeg, plannedHome->longitudeDeg});
  return out;
}

std::uint64_t PlanBody::held_bytes() const {
  std::uint64_t n = 320;
  n += 152 * static_cast<std::uint64_t>(items.size());
  n += name.size() + notes.size();
  for (const auto& s : labels) n += 24 + s.size();
  for (const auto& s : dialects) n += 24 + s.size();
  for (const auto& p : patterns) n += pattern_bytes(p);
  for (const auto& p : fence.polygons) n += 56 + 16 * static_cast<std::uint64_t>(p.points.size()) + name_bytes(p.name);
  for (const auto& c : fence.circles) n += 56 + name_bytes(c.name);
  for (const auto& r : rally) n += 48 + name_bytes(r.name);
  return n;
}

std::optional<PlanBody> PlanRevisions::apply(const PlanBody& current, const PlanRevision& revision) {
  const PlanRevision::Variant& v = revision;
  if (std::holds_alternative<revision::None>(v)) return std::nullopt;

  if (const auto* edit = std::get_if<revision::Edit>(&v)) {
    undo.push_back(edit->previous);
    redo.clear();
    trim(*this);
    return std::nullopt;
  }

  if (const auto* back = std::get_if<revision::Undo>(&v)) {
    PlanBody result = current;
    for (std::uint32_t i = 0; i < back->steps && !undo.empty(); ++i) {
      PlanBody popped = std::move(undo.back());
      undo.pop_back();
      redo.push_back(std::move(result));
      result = std::move(popped);
    }
    trim(*this);
    return result;
  }

  // Redo.
  if (redo.empty()) return std::nullopt;
  PlanBody result = std::move(redo.back());
  redo.pop_back();
  undo.push_back(current);
  trim(*this);
  return result;
}

}  // namespace tesmir_core::domain::plan
