#include "core/domain/practice.hpp"

#include <gtest/gtest.h>

// Records are built with designated initializers naming only what a case needs.
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"

#include <set>

#include "core/domain/record_json_test_util.hpp"

namespace json = tesmir_core::encoding::json;
using namespace tesmir_core::domain::practice;
using tesmir_core::domain::link::SimVehicle;
using tesmir_core::domain::testing::check_cases;
using tesmir_core::domain::testing::JsonCase;
using tesmir_core::domain::testing::rewrite;

namespace {

constexpr const char* kSmallest =
    R"({"id":"x","version":1,"title":"X","audience":"basics","goal":"G","start":{},"steps":[],"passed":"P"})";

Exercise read(std::string_view text) {
  auto got = json::from_string<Exercise>(text);
  EXPECT_TRUE(got) << got.error().text();
  return got ? *got : Exercise{};
}

TEST(ExerciseFormat, Defaults) {
  const Exercise e = read(kSmallest);
  EXPECT_EQ(e.start, ExerciseStart{});
  EXPECT_EQ(e.start.heightM, 0);
  EXPECT_FALSE(e.start.onGround);
  EXPECT_TRUE(e.vehicles.empty());
  EXPECT_TRUE(e.fails.empty());
  EXPECT_EQ(e.measure, std::nullopt);
  EXPECT_FALSE(e.guide || e.needsController || e.px4);

  const Exercise f = read(
      R"({"id":"x","version":2,"title":"X","audience":"first-flight","vehicles":["vtol","jet"],"goal":"G",)"
      R"("start":{"heightM":40.5,"onGround":true,"offset":{"bearingDeg":90,"distanceM":400},"batteryPct":35,)"
      R"("parameters":[{"name":"BATT_CAPACITY","value":10000}]},"features":[{"id":"home","label":"Home"},)"
      R"({"id":"gate","label":"1","outline":[{"bearingDeg":0,"distanceM":1},{"bearingDeg":9,"distanceM":1}]}],)"
      R"("steps":[{"text":"Go","all":[{"check":"mode","mode":"RTL"},{"check":"elapsed","s":5},)"
      R"({"check":"within","feature":"home"},{"check":"landed","feature":"ignored"}]}],)"
      R"("passed":"P","measure":{"measure":"longestStay","feature":"home"},"needsController":true,"px4":true,"new":1})");
  EXPECT_EQ(f.vehicles, (std::vector<SimVehicle>{SimVehicle::Vtol, SimVehicle::Jet}));
  EXPECT_EQ(f.start.parameters, (std::vector<StartParameter>{{"BATT_CAPACITY", 10000}}));
  EXPECT_EQ(f.features[0], (ExerciseFeature{"home", "Home", std::nullopt, 0, {}}));
  EXPECT_EQ(f.features[1].outline.size(), 2u);
  ASSERT_EQ(f.steps.size(), 1u);
  EXPECT_EQ(f.steps[0].hintAfterS, std::nullopt);
  const auto& all = f.steps[0].all;
  EXPECT_EQ(all[0], Check(checks::Mode{"RTL", {}}));
  EXPECT_EQ(all[1], Check(checks::Elapsed{5, false}));
  EXPECT_EQ(all[2], Check(checks::Within{"home", std::nullopt, std::nullopt}));
  EXPECT_EQ(all[3], Check(checks::Landed{}));
  EXPECT_EQ(f.measure, Measure(measures::LongestStay{"home"}));
  EXPECT_TRUE(f.needsController && f.px4);
}

TEST(ExerciseFormat, Refusals) {
  const JsonCase cases[] = {
      {"without steps", rewrite<Exercise>,
       R"({"id":"x","version":1,"title":"X","audience":"basics","goal":"G","start":{},"passed":"P"})",
       "error: missing field `steps`"},
      {"unknown audience", rewrite<Audience>, R"("expert")",
       "error: unknown variant `expert`, expected `first-flight` or `basics`"},
      {"unknown vehicle", rewrite<std::vector<SimVehicle>>, R"(["car"])",
       "error: unknown variant `car`, expected one of `plane`, `multicopter`, `vtol`, `rover`, `boat`, `submarine`, "
       "`airship`, `jet`"},
      {"unknown check", rewrite<Check>, R"({"check":"hover"})",
       "error: unknown variant `hover`, expected one of `commandSent`, `mode`, `within`, `outside`, `gateCrossed`, "
       "`missionUploaded`, `missionOutside`, `missionHas`, `missionLacks`, `missionFrame`, `fenceUploaded`, "
       "`rallyWithin`, `fenceBreached`, `fenceClear`, `clearanceBelow`, `missionCovers`, `outOfOrder`, "
       "`controllerClaimed`, `noController`, `heightBetween`, `landed`, `airborne`, `armed`, `batteryBelow`, "
       "`answered`, `wrongAnswers`, `elapsed`, `parameterAtLeast`"},
      {"check without its tag", rewrite<Check>, R"({"feature":"home"})",
       "error: missing field `check`"},
      {"unknown measure", rewrite<Measure>, R"({"measure":"height"})",
       "error: unknown variant `height`, expected one of `distanceTo`, `batteryRemaining`, `elapsed`, `longestStay`, "
       "`coverage`"},
      {"unknown reading", rewrite<Question>, R"({"id":"q","text":"?","reads":"speed"})",
       "error: unknown variant `speed`, expected one of `height-above-home`, `mode`, `battery-pct`"},
      {"mission command out of range", rewrite<Check>, R"({"check":"missionHas","command":70000})",
       "error: invalid value: integer `70000`, expected u16"},
      {"within without feature", rewrite<Check>, R"({"check":"within","forS":3})",
       "error: missing field `feature`"},
      {"offset without distance", rewrite<Offset>, R"({"bearingDeg":1})",
       "error: missing field `distanceM`"},
  };
  check_cases(cases);
}

TEST(Catalogue, EveryTextReadsAndFollowsTheFormat) {
  auto exercises = read_catalogue();
  ASSERT_TRUE(exercises) << exercises.error();
  ASSERT_EQ(exercises->size(), 30u);
  EXPECT_EQ(exercises->front().id, "read-the-panel");
  EXPECT_EQ(exercises->back().id, "guide-airship");

  std::set<std::string> ids;
  for (const Exercise& e : *exercises) {
    SCOPED_TRACE(e.id);
    EXPECT_TRUE(ids.insert(e.id).second);
    EXPECT_FALSE(e.steps.empty());
    EXPECT_EQ(e.vehicles.size(), 1u);
    std::set<std::string> features;
    for (const auto& f : e.features) {
      EXPECT_TRUE(features.insert(f.id).second);
      EXPECT_NE(f.outline.size(), 1u);
    }
    std::set<std::string> questions;
    for (const auto& q : e.questions) questions.insert(q.id);
    auto named = [&](const Check& c) {
      std::visit(
          [&](const auto& k) {
            if constexpr (requires { k.feature; }) {
              EXPECT_TRUE(features.count(k.feature)) << k.feature;
            }
            if constexpr (requires { k.question; }) {
              EXPECT_TRUE(questions.count(k.question)) << k.question;
            }
          },
          static_cast<const checks::Variant&>(c));
      if (const auto* gate = std::get_if<checks::GateCrossed>(&c)) {
        for (const auto& f : e.features)
          if (f.id == gate->feature) {
            EXPECT_EQ(f.outline.size(), 2u);
          }
      }
    };
    for (const auto& s : e.steps)
      for (const auto& c : s.all) named(c);
    for (const auto& r : e.fails)
      for (const auto& c : r.all) named(c);
    if (e.measure)
      std::visit(
          [&](const auto& m) {
            if constexpr (requires { m.feature; }) {
              EXPECT_TRUE(features.count(m.feature)) << m.feature;
            }
          },
          static_cast<const measures::Variant&>(*e.measure));
  }

  const Exercise* first = find_exercise(*exercises, "read-the-panel");
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->goal, "Answer three questions from Telemetry: how high it is, its mode and its battery.");
  EXPECT_EQ(first->questions.size(), 3u);
  EXPECT_EQ(first->start.heightM, 60);
  EXPECT_TRUE(first->px4);
  EXPECT_EQ(find_exercise(*exercises, "read-the"), nullptr);
  const Exercise* home = find_exercise(*exercises, "bring-it-home");
  ASSERT_NE(home, nullptr);
  EXPECT_EQ(home->start.batteryPct, 35);
  EXPECT_EQ(home->start.parameters, (std::vector<StartParameter>{{"BATT_CAPACITY", 10000}}));
  EXPECT_EQ(home->passed, "Passed. Home with {battery}% left.");
  const Exercise* guide = find_exercise(*exercises, "guide-rover");
  ASSERT_NE(guide, nullptr);
  EXPECT_TRUE(guide->guide);
  EXPECT_EQ(guide->steps.size(), 5u);
  EXPECT_EQ(guide->start, ExerciseStart{});
}

Attempt attempt(AttemptState state, std::optional<double> measure, std::string exercise = "land-in-the-circle") {
  Attempt a;
  a.id = "pa0123456789abcdef";
  a.exerciseId = std::move(exercise);
  a.exerciseVersion = 1;
  a.vehicleId = "v1";
  a.linkId = "l1";
  a.operatorId = "op1";
  a.state = state;
  a.line = "line";
  a.measure = measure;
  return a;
}

TEST(Attempts, Json) {
  const JsonCase cases[] = {
      {"bare attempt", rewrite<Attempt>,
       R"({"id":"pa0123456789abcdef","exerciseId":"fly-there","exerciseVersion":1,"vehicleId":"v1","linkId":"l1",)"
       R"("state":"starting","step":0,"homeLatitudeDeg":47.1,"homeLongitudeDeg":8.5,"startedAtUs":1,)"
       R"("stepStartedAtUs":1,"version":1})",
       nullptr},
      {"flags false and empty collections", rewrite<Attempt>,
       R"({"id":"pa1","exerciseId":"e","exerciseVersion":1,"guide":false,"vehicleId":"v1","linkId":"l1",)"
       R"("state":"running","step":2,"homeLatitudeDeg":0.0,"homeLongitudeDeg":0.0,"features":[],"answered":[],)"
       R"("wrong":{},"setUp":false,"restore":[],"startedAtUs":1,"stepStartedAtUs":2,"version":3})",
       R"({"id":"pa1","exerciseId":"e","exerciseVersion":1,"vehicleId":"v1","linkId":"l1","state":"running","step":2,)"
       R"("homeLatitudeDeg":0.0,"homeLongitudeDeg":0.0,"startedAtUs":1,"stepStartedAtUs":2,"version":3})"},
      {"whole attempt, sets and maps in order", rewrite<Attempt>,
       R"({"id":"pa1","exerciseId":"e","exerciseVersion":1,"guide":true,"vehicleId":"v1","linkId":"l1",)"
       R"("operatorId":"op1","state":"passed","step":3,"line":"Passed.","measure":12.5,"homeLatitudeDeg":1.0,)"
       R"("homeLongitudeDeg":2.0,"features":[{"id":"gate","label":"1","latitudeDeg":1.5,"longitudeDeg":2.5,)"
       R"("radiusM":0.0,"outline":[[1.0,2.0],[1.1,2.1]]}],"answered":["mode","height","mode"],)"
       R"("wrong":{"mode":2,"battery":1},"setUp":true,"restore":[{"name":"WPNAV_SPEED","value":1000.0}],)"
       R"("startedAtUs":1,"stepStartedAtUs":2,"endedAtUs":3,"version":4})",
       R"({"id":"pa1","exerciseId":"e","exerciseVersion":1,"guide":true,"vehicleId":"v1","linkId":"l1",)"
       R"("operatorId":"op1","state":"passed","step":3,"line":"Passed.","measure":12.5,"homeLatitudeDeg":1.0,)"
       R"("homeLongitudeDeg":2.0,"features":[{"id":"gate","label":"1","latitudeDeg":1.5,"longitudeDeg":2.5,)"
       R"("radiusM":0.0,"outline":[[1.0,2.0],[1.1,2.1]]}],"answered":["height","mode"],)"
       R"("wrong":{"battery":1,"mode":2},"setUp":true,"restore":[{"name":"WPNAV_SPEED","value":1000.0}],)"
       R"("startedAtUs":1,"stepStartedAtUs":2,"endedAtUs":3,"version":4})"},
      {"without linkId", rewrite<Attempt>,
       R"({"id":"pa1","exerciseId":"e","exerciseVersion":1,"vehicleId":"v1","state":"running","step":0,)"
       R"("homeLatitudeDeg":0,"homeLongitudeDeg":0,"startedAtUs":1,"stepStartedAtUs":1,"version":1})",
       "error: missing field `linkId`"},
      {"unknown state", rewrite<AttemptState>, R"("abandoned")",
       "error: unknown variant `abandoned`, expected one of `starting`, `running`, `passed`, `failed`, `given-up`"},
      {"placed feature without radius", rewrite<PlacedFeature>,
       R"({"id":"a","label":"b","latitudeDeg":1,"longitudeDeg":2})",
       "error: missing field `radiusM`"},
      {"best", rewrite<Best>, R"({"passed":false,"line":""})", nullptr},
      {"best without line", rewrite<Best>, R"({"passed":true,"measure":3.0})",
       "error: missing field `line`"},
  };
  check_cases(cases);
}

TEST(Attempts, BestKey) {
  Attempt a = attempt(AttemptState::Passed, 1);
  EXPECT_EQ(best_key(a), "op1/land-in-the-circle");
  a.operatorId.reset();
  EXPECT_EQ(best_key(a), "/land-in-the-circle");
}

TEST(Attempts, OfferBest) {
  auto exercises = read_catalogue();
  ASSERT_TRUE(exercises) << exercises.error();
  const std::string key = "op1/land-in-the-circle";  // distance: lower is better
  using S = AttemptState;
  const struct {
    const char* label;
    std::optional<Best> stored;
    Attempt offered;
    std::optional<Best> want;
  } table[] = {
      {"first best is stored", std::nullopt, attempt(S::Failed, std::nullopt), Best{false, "line", std::nullopt}},
      {"running never counts", std::nullopt, attempt(S::Running, 1), std::nullopt},
      {"starting never counts", std::nullopt, attempt(S::Starting, 1), std::nullopt},
      {"given up with a better measure", Best{true, "old", 5}, attempt(S::GivenUp, 1), Best{true, "old", 5}},
      {"two failures without measures: the first stays", Best{false, "old", std::nullopt},
       attempt(S::Failed, std::nullopt), Best{false, "old", std::nullopt}},
      {"passed beats failed though its measure is worse", Best{false, "old", 1}, attempt(S::Passed, 9),
       Best{true, "line", 9}},
      {"failed never beats passed", Best{true, "old", 9}, attempt(S::Failed, 1), Best{true, "old", 9}},
      {"a measure beats none", Best{true, "old", std::nullopt}, attempt(S::Passed, 9), Best{true, "line", 9}},
      {"none never beats a measure", Best{true, "old", 9}, attempt(S::Passed, std::nullopt), Best{true, "old", 9}},
      {"lower distance wins", Best{true, "old", 3}, attempt(S::Passed, 2.5), Best{true, "line", 2.5}},
      {"a tie keeps the stored", Best{true, "old", 3}, attempt(S::Passed, 3), Best{true, "old", 3}},
      {"higher distance loses", Best{true, "old", 3}, attempt(S::Passed, 4), Best{true, "old", 3}},
  };
  for (const auto& row : table) {
    SCOPED_TRACE(row.label);
    std::map<std::string, Best> bests;
    if (row.stored) bests[key] = *row.stored;
    offer_best(bests, row.offered, *exercises);
    auto it = bests.find(key);
    EXPECT_EQ(it == bests.end() ? std::nullopt : std::optional(it->second), row.want);
  }

  // Higher is better for the battery left; an exercise not in the catalogue
  // gives no best; no operator keys the best by an empty id.
  std::map<std::string, Best> bests{{"op1/bring-it-home", Best{true, "old", 20}}};
  offer_best(bests, attempt(S::Passed, 25, "bring-it-home"), *exercises);
  EXPECT_EQ(bests["op1/bring-it-home"].measure, 25);
  offer_best(bests, attempt(S::Passed, 1, "no-such-exercise"), *exercises);
  EXPECT_FALSE(bests.contains("op1/no-such-exercise"));
  Attempt anonymous = attempt(S::Passed, 1);
  anonymous.operatorId.reset();
  offer_best(bests, anonymous, *exercises);
  EXPECT_TRUE(bests.contains("/land-in-the-circle"));
}

}  // namespace
