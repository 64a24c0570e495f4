#include "core/domain/operation.hpp"

#include <gtest/gtest.h>

#include <limits>
#include <string>

using namespace tesmir_core::domain::operation;
namespace json = tesmir_core::encoding::json;

namespace {

constexpr std::uint64_t kMin = 60'000'000;

// The ids of each chain, "a b|c d".
std::string ids(const std::vector<std::vector<Span>>& chains) {
  std::string s;
  for (const auto& chain : chains) {
    if (!s.empty()) s += '|';
    for (std::size_t i = 0; i < chain.size(); ++i) {
      if (i > 0) s += ' ';
      s += chain[i].id;
    }
  }
  return s;
}

SimulationRun run() {
  SimulationRun r;
  r.linkId = "ln1";
  r.vehicleName = "Sim 1";
  r.planId = "pl1";
  r.planName = "Field";
  r.speedup = 4;
  r.state = RunState::Uploading;
  return r;
}

}  // namespace

TEST(Chains, GroupsFlightsOfSeveralVehiclesWithinHalfAnHour) {
  struct Case {
    const char* name;
    std::vector<Span> spans;
    std::string expected;
  };
  const Case cases[] = {
      {"nothing", {}, ""},
      {"one flight", {{"a", "v1", 0, 10 * kMin}}, ""},
      {"29 minutes apart", {{"a", "v1", 0, 10 * kMin}, {"b", "v2", 39 * kMin, 50 * kMin}}, "a b"},
      {"exactly 30 minutes apart", {{"a", "v1", 0, 10 * kMin}, {"b", "v2", 40 * kMin, 50 * kMin}}, "a b"},
      {"a microsecond more", {{"a", "v1", 0, 10 * kMin}, {"b", "v2", 40 * kMin + 1, 50 * kMin}}, ""},
      {"31 minutes apart", {{"a", "v1", 0, 10 * kMin}, {"b", "v2", 41 * kMin, 50 * kMin}}, ""},
      {"one vehicle however close",
       {{"a", "v1", 0, 10 * kMin}, {"b", "v1", 11 * kMin, 20 * kMin}, {"c", "v1", 12 * kMin, 13 * kMin}},
       ""},
      {"a short flight does not lower the chain end",
       {{"C", "v3", 125 * kMin, 130 * kMin}, {"B", "v2", 10 * kMin, 20 * kMin}, {"A", "v1", 0, 100 * kMin}},
       "A B C"},
      {"a new chain's end is its own",
       {{"a", "v1", 0, 500 * kMin}, {"b", "v2", 10 * kMin, 20 * kMin}, {"c", "v1", 600 * kMin, 610 * kMin},
        {"d", "v1", 620 * kMin, 630 * kMin}, {"e", "v2", 700 * kMin, 710 * kMin}},
       "a b"},
      {"sorted by start, then id as bytes",
       {{"b", "v2", 5, 6}, {"ab", "v1", 5, 6}, {"a", "v3", 5, 6}, {"z", "v1", 1, 2}}, "z a ab b"},
      {"two chains in order of their first spans",
       {{"c", "v1", 100 * kMin, 110 * kMin}, {"d", "v2", 105 * kMin, 120 * kMin}, {"a", "v1", 0, 5 * kMin},
        {"b", "v2", 1 * kMin, 6 * kMin}},
       "a b|c d"},
      {"the end held at the top instead of overflowing",
       {{"a", "v1", 0, std::numeric_limits<std::uint64_t>::max() - 5},
        {"b", "v2", std::numeric_limits<std::uint64_t>::max(), std::numeric_limits<std::uint64_t>::max()}},
       "a b"},
  };
  for (const auto& c : cases) EXPECT_EQ(ids(chains(c.spans)), c.expected) << c.name;
}

TEST(Chains, OneVehicleTestComparesWithTheSmallerIdAtEqualStarts) {
  // Equal starts: "a" (v1) comes first, so a chain of v1, v1, v2 survives...
  EXPECT_EQ(ids(chains({{"c", "v2", 0, 1}, {"b", "v1", 0, 1}, {"a", "v1", 0, 1}})), "a b c");
  // ...and vehicle ids are compared as exact text.
  EXPECT_EQ(ids(chains({{"a", "V1", 0, 1}, {"b", "v1", 0, 1}})), "a b");
  EXPECT_EQ(ids(chains({{"a", "v1", 0, 1}, {"b", "v1", 0, 1}})), "");
}

TEST(OperationJson, DefaultsAndOmissions) {
  auto got = json::from_string<Operation>(R"({"id":"op1","flightIds":[],"fromUs":1,"toUs":2,"version":1})");
  ASSERT_TRUE(got) << got.error().text();
  EXPECT_EQ(*got, (Operation{"op1", std::nullopt, false, {}, 1, 2, {}, {}, false, std::nullopt, 1}));
  EXPECT_EQ(json::to_string(*got), R"({"id":"op1","flightIds":[],"fromUs":1,"toUs":2,"version":1})");

  Operation full{"op1", "Bay survey", true, {"fl1", "fl2"}, 1, 2, {"vd1"}, {{"fl2", -250}, {"fl1", 9}}, true,
                 Simulation{{run()}, 3, 20}, 4};
  const std::string text = json::to_string(full);
  EXPECT_EQ(text,
            R"({"id":"op1","name":"Bay survey","auto":true,"flightIds":["fl1","fl2"],"fromUs":1,"toUs":2,)"
            R"("videoIds":["vd1"],"clockOffsetsUs":{"fl1":9,"fl2":-250},"keep":true,)"
            R"("simulation":{"runs":[{"linkId":"ln1","vehicleName":"Sim 1","planId":"pl1","planName":"Field",)"
            R"("speedup":4,"state":"uploading"}],"recommended":3,"limitMin":20},"version":4})");
  auto back = json::from_string<Operation>(text);
  ASSERT_TRUE(back) << back.error().text();
  EXPECT_EQ(*back, full);
}

TEST(OperationJson, RunMembersInOrderAndOnlyWhenSet) {
  SimulationRun r = run();
  EXPECT_EQ(json::to_string(r).find("preparing"), std::string::npos);
  r.preparing = true;
  r.windMps = 8;
  r.windFromDeg = 270;
  r.detail = "Fence breached";
  r.flightId = "fl9";
  r.breached = true;
  r.state = RunState::EndedEarly;
  EXPECT_EQ(json::to_string(r),
            R"({"linkId":"ln1","vehicleName":"Sim 1","planId":"pl1","planName":"Field","speedup":4,"windMps":8,)"
            R"("windFromDeg":270,"state":"ended-early","preparing":true,"detail":"Fence breached",)"
            R"("flightId":"fl9","breached":true})");
  auto back = json::from_string<SimulationRun>(json::to_string(r));
  ASSERT_TRUE(back);
  EXPECT_EQ(*back, r);
}

TEST(OperationJson, RefusedRecords) {
  const std::string run_text = R"({"linkId":"l","vehicleName":"v","planId":"p","planName":"n","speedup":1,"state":"flying")";
  auto op = [](const std::string& sim) {
    return R"({"id":"op1","flightIds":[],"fromUs":1,"toUs":2,"version":1,"simulation":)" + sim + "}";
  };
  struct Case {
    std::string text;
    std::string message;
  };
  const Case cases[] = {
      {R"({"id":"op1","flightIds":[],"fromUs":1,"version":1})", "missing field `toUs`"},
      {R"({"id":"op1","fromUs":1,"toUs":2,"version":1})", "missing field `flightIds`"},
      {R"({"flightIds":[],"fromUs":1,"toUs":2})", "missing field `id`"},
      {R"({"id":"op1","flightIds":[],"fromUs":1,"toUs":2,"version":1,"auto":true,"auto":false})",
       "duplicate field `auto`"},
      {R"({"id":"op1","flightIds":[],"fromUs":1,"toUs":2,"version":1,"clockOffsetsUs":{"fl1":1.5}})",
       "invalid type: floating point `1.5`, expected i64"},
      {op(R"({"runs":[],"recommended":1})"), "missing field `limitMin`"},
      {op(R"({"runs":[)" + run_text + R"(,"speedup":300}],"recommended":1,"limitMin":5})"), "duplicate field `speedup`"},
      {op(R"({"runs":[{"linkId":"l","vehicleName":"v","planId":"p","planName":"n","speedup":300,"state":"flying"}],"recommended":1,"limitMin":5})"),
       "invalid value: integer `300`, expected u8"},
      {op(R"({"runs":[)" + run_text + R"(,"windFromDeg":70000}],"recommended":1,"limitMin":5})"),
       "invalid value: integer `70000`, expected u16"},
      {op(R"({"runs":[{"linkId":"l","vehicleName":"v","planId":"p","planName":"n","speedup":1,"state":"done"}],"recommended":1,"limitMin":5})"),
       "unknown variant `done`, expected one of `starting`, `uploading`, `flying`, `finished`, `ended-early`, "
       "`timed-out`, `failed`, `stopped`"},
      {op(R"({"runs":[{"linkId":"l","vehicleName":"v","planId":"p","planName":"n","state":"flying"}],"recommended":1,"limitMin":5})"),
       "missing field `speedup`"},
  };
  for (const auto& c : cases) {
    auto got = json::from_string<Operation>(c.text);
    ASSERT_FALSE(got) << c.text;
    EXPECT_EQ(got.error().message, c.message) << c.text;
  }
}
