#include <fmt/format.h>
#include <gtest/gtest.h>

#include <set>

#include "core/domain/practice.hpp"

namespace json = tesmir_core::encoding::json;
using namespace tesmir_core::domain::practice;

namespace {

// The kind words of a list of checks, sorted and joined, or "-".
template <class Lists>
std::string kinds(const Lists& lists) {
  std::set<std::string> words;
  for (const auto& list : lists)
    for (const Check& check : list.all) {
      const std::string text = json::to_string(check);  // {"check":"<kind>",...
      words.insert(text.substr(10, text.find('"', 10) - 10));
    }
  if (words.empty()) return "-";
  std::string out;
  for (const auto& w : words) out += (out.empty() ? "" : ", ") + w;
  return out;
}

std::string word(const auto& value) {
  const std::string text = json::to_string(value);
  return text.substr(1, text.size() - 2);
}

// What the catalogue's table says of an exercise, in one line.
std::string summary(const Exercise& e) {
  std::string flags;
  for (auto [on, name] : {std::pair{e.px4, "px4"}, {e.needsController, "needsController"}, {e.guide, "guide"}})
    if (on) flags += (flags.empty() ? "" : ", ") + std::string(name);
  std::string measure = "-";
  if (e.measure) {
    const std::string text = json::to_string(*e.measure);  // {"measure":"<kind>"[,"feature":"<id>"]}
    measure = text.substr(12, text.find('"', 12) - 12);
    if (auto at = text.find("\"feature\":\""); at != std::string::npos)
      measure += " (" + text.substr(at + 11, text.find('"', at + 11) - at - 11) + ")";
  }
  std::string vehicles;
  for (const auto& v : e.vehicles) vehicles += (vehicles.empty() ? "" : " ") + word(v);
  return fmt::format("{} {} | {} {} | {} | {} | {} steps: {} | fails: {}", e.version, e.title, word(e.audience),
                     vehicles, flags.empty() ? "-" : flags, measure, e.steps.size(), kinds(e.steps), kinds(e.fails));
}

TEST(Catalogue, EachExerciseIsAsListed) {
  const struct {
    const char* id;
    const char* summary;
    const char* goal;
    const char* passed;
  } listed[] = {
      {"read-the-panel",
       "1 Read the panel | first-flight multicopter | px4 | - | 3 steps: answered | fails: wrongAnswers",
       "Answer three questions from Telemetry: how high it is, its mode and its battery.",
       "Passed. All three read right."},
      {"read-the-panel-vtol",
       "1 Read the panel | first-flight vtol | px4 | - | 2 steps: answered | fails: wrongAnswers",
       "Answer two questions from Telemetry: how high it is and its mode.", "Passed. Both read right."},
      {"bring-it-home",
       "1 Bring it home | first-flight multicopter | - | batteryRemaining | 2 steps: commandSent, landed, within | "
       "fails: airborne, batteryBelow, landed, outside",
       "Get it back on the ground at home before the battery runs low.", "Passed. Home with {battery}% left."},
      {"bring-it-home-vtol",
       "2 Bring it home | first-flight vtol | - | elapsed | 3 steps: commandSent, landed, mode, within | fails: "
       "landed, outside",
       "Get it back on the ground at home from 400 m away.", "Passed. Home in {elapsed} s."},
      {"mode-tour", "1 Mode tour | first-flight multicopter | - | - | 4 steps: commandSent, mode | fails: -",
       "Put it in Loiter, then Guided, then Return to launch, then Land.", "Passed. Four modes, in order."},
      {"mode-tour-vtol", "1 Mode tour | first-flight vtol | - | - | 4 steps: commandSent, mode | fails: -",
       "Put it in Loiter, then Guided, then Return to launch, then Land.", "Passed. Four modes, in order."},
      {"fly-there",
       "1 Fly there | first-flight multicopter | px4 | elapsed | 3 steps: commandSent, within | fails: landed",
       "Send it to each ring in turn with Go to.", "Passed. Three rings in {elapsed} s."},
      {"fly-there-vtol", "2 Fly there | first-flight vtol | - | elapsed | 3 steps: commandSent, within | fails: landed",
       "Send it to each ring in turn with Go to.", "Passed. Three rings in {elapsed} s."},
      {"land-in-the-circle",
       "1 Land in the circle | first-flight multicopter | px4 | distanceTo (ring) | 1 steps: landed, within | fails: "
       "landed, outside",
       "Land inside the ring.", "Passed. Landed {distance:ring} m from the centre."},
      {"land-in-the-circle-vtol",
       "2 Land in the circle | first-flight vtol | - | distanceTo (ring) | 1 steps: landed, within | fails: landed, "
       "outside",
       "Land inside the ring.", "Passed. Landed {distance:ring} m from the centre."},
      {"plan-the-survey",
       "1 Plan the survey | basics multicopter | - | coverage (field) | 2 steps: landed, missionCovers, "
       "missionUploaded | fails: missionOutside",
       "Plan a mission that covers the field at 40 m, upload it, fly it in Auto, and land.",
       "Passed. Covered {coverage:field}% of the field."},
      {"timed-delivery",
       "1 Timed delivery | basics multicopter | - | elapsed | 2 steps: landed, within | fails: elapsed",
       "Reach the drop point, stay there for 20 s, then come back and land, all in under 4 minutes.",
       "Passed. There and back in {elapsed} s."},
      {"hold-the-box",
       "1 Hold the box | basics multicopter | needsController | longestStay (box) | 2 steps: within | fails: "
       "noController, outside",
       "Keep it inside the box by hand for a minute in Loiter, then a minute in Stabilize.",
       "Passed. In the box in both modes."},
      {"through-the-gates",
       "2 Through the gates | basics multicopter | needsController | elapsed | 5 steps: gateCrossed | fails: landed, "
       "noController, outOfOrder",
       "Fly through the five gates in order, by hand, between 20 and 40 m up.",
       "Passed. Through all five in {elapsed} s."},
      {"hold-the-box-vtol",
       "1 Hold the box | basics vtol | needsController | longestStay (box) | 2 steps: within | fails: noController, "
       "outside",
       "Keep it hovering inside the box by hand for a minute in QLOITER, then a minute in QHOVER.",
       "Passed. In the box in both modes."},
      {"through-the-gates-vtol",
       "1 Through the gates | basics vtol | needsController | elapsed | 6 steps: gateCrossed, mode | fails: landed, "
       "noController, outOfOrder",
       "Fly through the five gates in order, by hand in FBWB, between 30 and 100 m up.",
       "Passed. Through all five in {elapsed} s."},
      {"through-the-gates-plane",
       "1 Through the gates | basics plane | needsController | elapsed | 6 steps: gateCrossed, mode | fails: landed, "
       "noController, outOfOrder",
       "Fly through the five gates in order, by hand in FBWB, between 30 and 100 m up.",
       "Passed. Through all five in {elapsed} s."},
      {"parameter-puzzle",
       "1 Parameter puzzle | basics multicopter | - | elapsed | 2 steps: commandSent, parameterAtLeast, within | "
       "fails: elapsed",
       "It is too slow to reach the ring in time. Find out why and fix it.", "Passed. At the ring in {elapsed} s."},
      {"land-through-a-landing-sequence",
       "1 Land through a landing sequence | basics plane | - | distanceTo (ring) | 3 steps: commandSent, landed, "
       "missionHas, within | fails: commandSent, landed, missionLacks, outside",
       "Plan a landing, fly away, and let Return to launch bring it in through the landing sequence.",
       "Passed. Landed {distance:ring} m from the middle of the ring."},
      {"fence-breach",
       "1 Fence breach | basics multicopter | - | elapsed | 3 steps: fenceBreached, fenceClear, fenceUploaded, within "
       "| fails: landed, outside",
       "Put a fence with a ceiling round the field, fly a waypoint above it, and see the fence bring the vehicle back.",
       "Passed. The fence brought it back in {elapsed}."},
      {"rally-home",
       "1 Rally home | basics multicopter | - | distanceTo (rally-spot) | 3 steps: commandSent, landed, rallyWithin, "
       "within | fails: landed, outside",
       "Add a rally point, fly away, and see Return to launch go to the rally point instead of home.",
       "Passed. Landed {distance:rally-spot} m from the rally point."},
      // Low over the ground fails only away from home: landing at the end of the
      // flight is low over the ground too.
      {"above-terrain",
       "1 Above terrain | basics multicopter | - | elapsed | 3 steps: landed, missionFrame, within | fails: "
       "clearanceBelow, outside",
       "Plan a flight above terrain and fly it, keeping at least 20 m over the ground.",
       "Passed. It kept 20 m or more over the ground all the way."},
      {"guide-multicopter",
       "1 Get started | first-flight multicopter | guide | - | 4 steps: commandSent, landed, mode | fails: -",
       "A first flight: send it somewhere, stop it, bring it home and land.", "Done. It's back on the ground."},
      {"guide-vtol", "1 Get started | first-flight vtol | guide | - | 4 steps: commandSent, landed, mode | fails: -",
       "A first flight: send it somewhere, change its mode, bring it home and land.", "Done. It's back on the ground."},
      {"guide-plane", "1 Get started | first-flight plane | guide | - | 4 steps: commandSent, mode, within | fails: -",
       "A first flight: send it somewhere, change its mode and bring it home.", "Done. It's circling over home."},
      {"guide-jet", "1 Get started | first-flight jet | guide | - | 4 steps: commandSent, mode, within | fails: -",
       "A first flight: send it somewhere, change its mode and bring it home.", "Done. It's circling over home."},
      {"guide-rover",
       "1 Get started | first-flight rover | guide | - | 5 steps: armed, commandSent, mode, within | fails: -",
       "A first drive: arm it, send it somewhere, stop it and bring it home.", "Done. It's back home."},
      {"guide-boat",
       "1 Get started | first-flight boat | guide | - | 5 steps: armed, commandSent, mode, within | fails: -",
       "A first trip: arm it, send it somewhere, stop it and bring it home.", "Done. It's back home."},
      {"guide-submarine",
       "1 Get started | first-flight submarine | guide | - | 4 steps: armed, commandSent, mode | fails: -",
       "A first dive: arm it, send it somewhere, hold its depth and bring it up.",
       "Done. It's coming up to the surface."},
      {"guide-airship",
       "1 Get started | first-flight airship | guide | - | 4 steps: armed, commandSent, mode | fails: -",
       "A first flight: arm it, stop it, bring it home and land.", "Done. It's coming down."},
  };
  auto exercises = read_catalogue();
  ASSERT_TRUE(exercises) << exercises.error();
  ASSERT_EQ(exercises->size(), std::size(listed));
  for (std::size_t i = 0; i < std::size(listed); ++i) {
    const Exercise& e = (*exercises)[i];
    SCOPED_TRACE(listed[i].id);
    EXPECT_EQ(e.id, listed[i].id);
    EXPECT_EQ(summary(e), listed[i].summary);
    EXPECT_EQ(e.goal, listed[i].goal);
    EXPECT_EQ(e.passed, listed[i].passed);
  }
}

}  // namespace
