#include "contracts/dto/state.hpp"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace {

namespace json = tesmir_core::encoding::json;
using namespace tesmir_contracts::dto::state;

std::string value_text(const json::Value& v) {
  std::string out;
  json::write_value(out, v);
  return out;
}

constexpr const char* kAllWords =
    "one of `operator`, `thread`, `item`, `folder`, `link`, `vehicle`, `receipt`, `notification`, `client`, "
    "`approval`, `parameter-set`, `parameter`, `mission`, `controller`, `input-mapping`, `settings`, `plugin`, "
    "`place`, `marker`, `plan`, `snapshot`, `param-definitions`, `history-entry`, `video-source`, "
    "`video-recording`, `video-photo`, `practice-attempt`, `file-transfer`, `setup`, `preflight`, `camera`, "
    "`gimbal`, `terminal`";

StateSubscribeParams read_ok(const char* text) {
  auto v = json::parse(text);
  EXPECT_TRUE(v);
  auto p = json::from_value<StateSubscribeParams>(*v);
  EXPECT_TRUE(p) << (p ? "" : p.error().text());
  return p ? *p : StateSubscribeParams{};
}

TEST(StateSubscribeParams, ReadsKindsThatSortInDeclarationOrder) {
  const auto p = read_ok(R"({"entities":["vehicle","link","vehicle"],"extra":{"a":1}})");
  EXPECT_EQ(p.entities, (std::vector{EntityType::Vehicle, EntityType::Link, EntityType::Vehicle}));
  const std::set<EntityType> set(p.entities.begin(), p.entities.end());
  EXPECT_EQ(std::vector(set.begin(), set.end()), (std::vector{EntityType::Link, EntityType::Vehicle}));

  EXPECT_TRUE(read_ok(R"({"entities":[]})").entities.empty());
  EXPECT_EQ(read_ok(R"([["terminal","operator"]])").entities,
            (std::vector{EntityType::Terminal, EntityType::Operator}));
}

TEST(StateSubscribeParams, ReadingFailures) {
  auto plural = json::from_string<StateSubscribeParams>(R"({"entities":["link","vehicles"]})");
  ASSERT_FALSE(plural);
  EXPECT_EQ(plural.error().message, std::string("unknown variant `vehicles`, expected ") + kAllWords);
  auto missing = json::from_string<StateSubscribeParams>(R"({"kinds":["link"]})");
  ASSERT_FALSE(missing);
  EXPECT_EQ(missing.error().message, "missing field `entities`");
  auto twice = json::from_string<StateSubscribeParams>(R"({"entities":[],"entities":["link"]})");
  ASSERT_FALSE(twice);
  EXPECT_EQ(twice.error().message, "duplicate field `entities`");
}

TEST(EntityType, KindsCompareByDeclarationOrderAndWriteTheirWords) {
  const auto& words = json::descriptor<EntityType>.words;
  ASSERT_EQ(words.size(), 33u);
  for (std::size_t i = 0; i + 1 < words.size(); ++i) EXPECT_LT(words[i].value, words[i + 1].value);
  EXPECT_EQ(words.front().value, EntityType::Operator);
  EXPECT_EQ(words.back().value, EntityType::Terminal);
  EXPECT_EQ(json::to_string(EntityType::ParamDefinitions), R"("param-definitions")");
  EXPECT_EQ(json::to_string(EntityType::InputMapping), R"("input-mapping")");
}

TEST(EntityType, SchemaListsEveryWordWithItsDescription) {
  const json::Value s = json::schema<EntityType>();
  EXPECT_EQ(s.find("description")->as_string(), "The entity types a client can subscribe to.");
  const auto& alts = s.find("oneOf")->as_array();
  // The undescribed words first, then one entry per described word.
  ASSERT_EQ(alts.size(), 1u + 20u);
  EXPECT_EQ(value_text(*alts[0].find("enum")),
            R"(["operator","thread","item","folder","link","vehicle","receipt","notification","client","approval",)"
            R"("controller","input-mapping","plugin"])");
  auto described = [&](std::string_view word) -> std::string {
    for (const auto& a : alts)
      if (a.find("description") && a.find("enum")->as_array()[0].as_string() == word)
        return a.find("description")->as_string();
    return "";
  };
  EXPECT_EQ(described("parameter"), "One parameter, keyed `<vehicle id>/<NAME>`.");
  EXPECT_EQ(described("settings"), "The daemon's settings; one entity, id `daemon`.");
  EXPECT_EQ(described("video-recording"), "A camera's recorded original");
  EXPECT_EQ(described("terminal"), "An open terminal on a companion computer.");
}

TEST(StateSchemas, SubscribeParamsAndActorIdentity) {
  const json::Value p = json::schema<StateSubscribeParams>();
  EXPECT_EQ(value_text(*p.find("required")), R"(["entities"])");
  const json::Value id = json::schema<ActorIdentity>();
  EXPECT_EQ(id.find("title")->as_string(), "ActorIdentity");
  EXPECT_EQ(id.find("description")->as_string(), "Immutable identity at the time an action began.");
  EXPECT_EQ(value_text(*id.find("required")), R"(["operatorName"])");
}

TEST(StateActor, WritesOnlyWhatIsPresent) {
  EXPECT_EQ(json::to_string(Actor{"data-plane", std::nullopt, std::nullopt}), R"({"clientId":"data-plane"})");
  EXPECT_EQ(json::to_string(Actor{"c1", "op1", ActorIdentity{"Ana", std::nullopt}}),
            R"({"clientId":"c1","operatorId":"op1","identity":{"operatorName":"Ana"}})");
  EXPECT_EQ(json::to_string(Actor{"c1", "op1", ActorIdentity{"Ana", "acc7"}}),
            R"({"clientId":"c1","operatorId":"op1","identity":{"operatorName":"Ana","accountId":"acc7"}})");
}

}  // namespace
