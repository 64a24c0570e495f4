// Undo and redo: moving bodies between the stacks, the two limits, and the
// JSON form of revisions.

#include <gtest/gtest.h>

#include "core/domain/plan.hpp"

namespace json = tesmir_core::encoding::json;
using namespace tesmir_core::domain::plan;

namespace {

PlanBody body(std::string name) {
  return PlanBody::create(std::move(name), PlanVehicleType::Rover, PlanAutopilot::Px4);
}

// A body counted as exactly `bytes` (at least 320).
PlanBody sized(std::string tag, std::uint64_t bytes) {
  PlanBody b = body(std::move(tag));
  b.notes.assign(bytes - b.held_bytes(), 'n');
  EXPECT_EQ(b.held_bytes(), bytes);
  return b;
}

std::vector<std::string> names(const std::vector<PlanBody>& bodies) {
  std::vector<std::string> out;
  for (const auto& b : bodies) out.push_back(b.name);
  return out;
}

using Names = std::vector<std::string>;

TEST(PlanRevisionsApply, EditPushesPreviousAndClearsRedo) {
  PlanRevisions r{{body("A")}, {body("X")}};
  EXPECT_EQ(r.apply(body("C"), revision::Edit{body("B")}), std::nullopt);
  EXPECT_EQ(names(r.undo), (Names{"A", "B"}));
  EXPECT_TRUE(r.redo.empty());
}

TEST(PlanRevisionsApply, UndoPastTheOldestThenRedo) {
  PlanRevisions r{{body("A"), body("B")}, {}};
  auto result = r.apply(body("C"), revision::Undo{3});
  ASSERT_TRUE(result);
  EXPECT_EQ(result->name, "A");
  EXPECT_TRUE(r.undo.empty());
  EXPECT_EQ(names(r.redo), (Names{"C", "B"}));

  result = r.apply(body("A"), revision::Redo{});
  ASSERT_TRUE(result);
  EXPECT_EQ(result->name, "B");
  EXPECT_EQ(names(r.undo), (Names{"A"}));
  EXPECT_EQ(names(r.redo), (Names{"C"}));
}

TEST(PlanRevisionsApply, UndoOfOneStep) {
  PlanRevisions r{{body("A"), body("B")}, {body("D")}};
  auto result = r.apply(body("C"), revision::Undo{1});
  ASSERT_TRUE(result);
  EXPECT_EQ(result->name, "B");
  EXPECT_EQ(names(r.undo), (Names{"A"}));
  EXPECT_EQ(names(r.redo), (Names{"D", "C"}));
}

TEST(PlanRevisionsApply, UndoOnEmptyStacksGivesTheCurrentBody) {
  PlanRevisions r;
  auto result = r.apply(body("C"), revision::Undo{2});
  ASSERT_TRUE(result);
  EXPECT_EQ(*result, body("C"));
  EXPECT_EQ(r, PlanRevisions{});
}

TEST(PlanRevisionsApply, NothingToRedoOrNoneTouchesNothing) {
  // Over the count limit, yet neither a none nor an empty redo trims.
  PlanRevisions r;
  for (int i = 0; i < 250; ++i) r.undo.push_back(body(std::to_string(i)));
  const PlanRevisions before = r;
  EXPECT_EQ(r.apply(body("C"), revision::Redo{}), std::nullopt);
  EXPECT_EQ(r, before);
  EXPECT_EQ(r.apply(body("C"), revision::None{}), std::nullopt);
  EXPECT_EQ(r, before);

  // Undo of no steps only trims, and still gives the current body.
  auto result = r.apply(body("C"), revision::Undo{0});
  ASSERT_TRUE(result);
  EXPECT_EQ(result->name, "C");
  EXPECT_EQ(r.undo.size(), 200u);
  EXPECT_EQ(r.undo.front().name, "50");
  EXPECT_EQ(r.undo.back().name, "249");
}

TEST(PlanRevisionsTrim, EditAtTwoHundredDropsTheOldest) {
  PlanRevisions r;
  for (int i = 0; i < 200; ++i) r.undo.push_back(body(std::to_string(i)));
  r.apply(body("C"), revision::Edit{body("new")});
  ASSERT_EQ(r.undo.size(), 200u);
  EXPECT_EQ(r.undo.front().name, "1");
  EXPECT_EQ(r.undo.back().name, "new");
}

// The byte budget is tested through an undo of no steps, which only trims:
// the bodies move onto the stacks without copies, so each case holds at most
// about 160 MB at once.
TEST(PlanRevisionsTrim, ByteBudgetKeepsTheNewest) {
  {
    // Two bodies just over half the budget: the older one would take the
    // total above it.
    PlanRevisions r;
    r.undo.push_back(sized("1", 80'000'001));
    r.undo.push_back(sized("2", 80'000'001));
    r.apply(body("C"), revision::Undo{0});
    EXPECT_EQ(names(r.undo), (Names{"2"}));
  }
  {
    // Exactly at the budget is within it.
    PlanRevisions r;
    r.undo.push_back(sized("a", 60'000'000));
    r.undo.push_back(sized("b", 60'000'000));
    r.undo.push_back(sized("c", 40'000'000));
    r.apply(body("C"), revision::Undo{0});
    EXPECT_EQ(names(r.undo), (Names{"a", "b", "c"}));
  }
}

TEST(PlanRevisionsTrim, FirstBodyWalkedIsKeptWhateverItsSize) {
  {
    PlanRevisions r;
    r.undo.push_back(sized("huge", 160'000'001));
    r.apply(body("C"), revision::Undo{0});
    EXPECT_EQ(names(r.undo), (Names{"huge"}));
  }
  {
    // The redo bodies are walked first: a huge redo body leaves no undo history.
    PlanRevisions r{{body("A"), body("B")}, {}};
    r.redo.push_back(sized("R", 160'000'001));
    r.apply(body("C"), revision::Undo{0});
    EXPECT_TRUE(r.undo.empty());
    EXPECT_EQ(names(r.redo), (Names{"R"}));
  }
}

TEST(PlanRevisionsTrim, RedoIsCutFromItsTop) {
  // 201 redo bodies after an undo of one step: the count limit keeps the 200
  // at the bottom of the redo stack, and no undo body.
  PlanRevisions r;
  r.undo.push_back(body("U"));
  for (int i = 0; i < 200; ++i) r.redo.push_back(body("r" + std::to_string(i)));
  auto result = r.apply(body("C"), revision::Undo{1});
  ASSERT_TRUE(result);
  EXPECT_EQ(result->name, "U");
  EXPECT_TRUE(r.undo.empty());
  ASSERT_EQ(r.redo.size(), 200u);
  EXPECT_EQ(r.redo.front().name, "r0");
  EXPECT_EQ(r.redo.back().name, "r199");
}

TEST(PlanRevisionJson, KindsAndErrors) {
  EXPECT_EQ(json::to_string(PlanRevision{revision::None{}}), R"({"kind":"none"})");
  EXPECT_EQ(json::to_string(PlanRevision{revision::Undo{2}}), R"({"kind":"undo","steps":2})");
  EXPECT_EQ(json::to_string(PlanRevision{revision::Redo{}}), R"({"kind":"redo"})");
  const PlanRevision edit = revision::Edit{body("A")};
  EXPECT_TRUE(json::to_string(edit).starts_with(R"({"kind":"edit","previous":{"name":"A",)"));

  for (const PlanRevision& r : {PlanRevision{revision::None{}}, edit, PlanRevision{revision::Undo{4294967295u}},
                                PlanRevision{revision::Redo{}}}) {
    auto back = json::from_string<PlanRevision>(json::to_string(r));
    ASSERT_TRUE(back) << back.error().text();
    EXPECT_EQ(*back, r);
  }
  EXPECT_TRUE(json::from_string<PlanRevision>(R"({"kind":"redo","steps":5})"));

  struct Case {
    const char* text;
    const char* expected;
  };
  const Case cases[] = {
      {R"({"kind":"undo"})", "missing field `steps`"},
      {R"({"kind":"edit"})", "missing field `previous`"},
      {R"({"steps":1})", "missing field `kind`"},
      {R"({"kind":"revert"})", "unknown variant `revert`, expected one of `none`, `edit`, `undo`, `redo`"},
      {R"({"kind":"undo","steps":-1})", "invalid value: integer `-1`, expected u32"},
      {R"({"kind":"edit","previous":1})", "invalid type: integer `1`, expected struct PlanBody"},
      {"[]", "missing field `kind`"},
      {"7", "invalid type: integer `7`, expected internally tagged enum PlanRevision"},
  };
  for (const auto& c : cases) {
    auto r = json::from_string<PlanRevision>(c.text);
    ASSERT_FALSE(r) << c.text;
    EXPECT_EQ(r.error().message, c.expected) << c.text;
  }
}

TEST(PlanRevisionsJson, StacksAlwaysWrittenAndEmptyWhenMissing) {
  auto empty = json::from_string<PlanRevisions>("{}");
  ASSERT_TRUE(empty);
  EXPECT_EQ(*empty, PlanRevisions{});
  EXPECT_EQ(json::to_string(PlanRevisions{}), R"({"undo":[],"redo":[]})");

  const PlanRevisions r{{body("A")}, {body("B"), body("C")}};
  auto back = json::from_string<PlanRevisions>(json::to_string(r));
  ASSERT_TRUE(back);
  EXPECT_EQ(*back, r);

  auto bad = json::from_string<PlanRevisions>(R"({"undo":{}})");
  ASSERT_FALSE(bad);
  EXPECT_EQ(bad.error().message, "invalid type: map, expected a sequence");
  bad = json::from_string<PlanRevisions>("1");
  ASSERT_FALSE(bad);
  EXPECT_EQ(bad.error().message, "invalid type: integer `1`, expected struct PlanRevisions");
}

}  // namespace
