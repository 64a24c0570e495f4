#include <gtest/gtest.h>

#include "contracts/dto/state.hpp"
#include "core/events.hpp"

namespace {

namespace json = tesmir_core::encoding::json;
namespace journal = tesmir_core::events;
using tesmir_contracts::dto::state::Actor;

TEST(ActorConversion, WireActorIsWrittenExactlyAsTheJournalActor) {
  const journal::Actor cases[] = {
      {"data-plane", std::nullopt, std::nullopt},
      {"c0123456789abcdef", "op1", std::nullopt},
      {"c0123456789abcdef", "op1", journal::ActorIdentity{"Ana", std::nullopt}},
      {"c0123456789abcdef", "op1", journal::ActorIdentity{"Ana", "acc-9"}},
  };
  for (const auto& a : cases) {
    SCOPED_TRACE(json::to_string(a));
    EXPECT_EQ(json::to_string(Actor::from(a)), json::to_string(a));
  }
  EXPECT_EQ(json::to_string(Actor::from(cases[0])), R"({"clientId":"data-plane"})");
  EXPECT_EQ(json::to_string(Actor::from(cases[2])),
            R"({"clientId":"c0123456789abcdef","operatorId":"op1","identity":{"operatorName":"Ana"}})");
}

}  // namespace
