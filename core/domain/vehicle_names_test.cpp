#include <gtest/gtest.h>

#include "core/domain/vehicle.hpp"

using namespace tesmir_core::domain::vehicle;

namespace {

std::vector<std::string> words_with(std::string_view suffix) {
  std::vector<std::string> out;
  for (auto w : kPhoneticWords) out.push_back(std::string(w) + std::string(suffix));
  return out;
}

}  // namespace

TEST(Callsign, FirstFreeWordThenLaterRounds) {
  using Names = std::vector<std::string>;
  EXPECT_EQ(callsign(Names{}), "Alpha");
  EXPECT_EQ(callsign(Names{"alpha"}), "Alpha");
  EXPECT_EQ(callsign(Names{"Alpha", "Bravo"}), "Charlie");
  EXPECT_EQ(callsign(Names{"Alpha", "Alpha"}), "Bravo");

  Names all = words_with("");
  EXPECT_EQ(callsign(all), "Alpha 2");
  all.push_back("Alpha 2");
  EXPECT_EQ(callsign(all), "Bravo 2");

  Names two_rounds = words_with("");
  for (auto& n : words_with(" 2")) two_rounds.push_back(n);
  EXPECT_EQ(callsign(two_rounds), "Alpha 3");

  // A gap is reused.
  Names gap = words_with("");
  gap.erase(gap.begin());
  EXPECT_EQ(callsign(gap), "Alpha");

  const std::vector<std::string_view> views{"Alpha", "Charlie"};
  EXPECT_EQ(callsign(views), "Bravo");
  EXPECT_EQ(kPhoneticWords[9], "Juliett");
  EXPECT_EQ(kPhoneticWords[23], "X-ray");
}

TEST(SimulationName, InstanceFirstThenLowestFree) {
  using Names = std::vector<std::string>;
  EXPECT_EQ(simulation_name(std::nullopt, Names{}), "Sim 1");
  EXPECT_EQ(simulation_name(2, Names{}), "Sim 3");
  EXPECT_EQ(simulation_name(2, Names{"Sim 3"}), "Sim 1");
  EXPECT_EQ(simulation_name(0, Names{"Sim 1", "Sim 2"}), "Sim 3");
  EXPECT_EQ(simulation_name(255, Names{}), "Sim 256");
  EXPECT_EQ(simulation_name(std::nullopt, Names{"Sim 1", "Sim 1", "Alpha"}), "Sim 2");
}

TEST(GivenColour, LeastUsedByHeardThenCountThenOrder) {
  using P = std::pair<VehicleColour, bool>;
  using V = std::vector<P>;
  EXPECT_EQ(given(V{}), VehicleColour::Blue);
  EXPECT_EQ(given(V{{VehicleColour::Blue, true}}), VehicleColour::Pink);
  EXPECT_EQ(given(V{{VehicleColour::Blue, false}, {VehicleColour::Blue, false}, {VehicleColour::Pink, true}}),
            VehicleColour::Teal);
  // An offline vehicle's colour is free for a heard one, but counts.
  EXPECT_EQ(given(V{{VehicleColour::Blue, false}}), VehicleColour::Pink);

  V every;
  for (std::size_t i = 0; i < kVehicleColours; ++i) every.push_back({static_cast<VehicleColour>(i), true});
  every.push_back({VehicleColour::Sky, true});
  EXPECT_EQ(given(every), VehicleColour::Blue);

  // With every colour heard, the least counted wins.
  every.push_back({VehicleColour::Blue, false});
  EXPECT_EQ(given(every), VehicleColour::Pink);
}

TEST(IsCallsign, Forms) {
  struct Case {
    std::string_view name;
    bool want;
  };
  const Case cases[] = {
      {"Alpha", true},         {"Alpha 2", true},   {"Zulu 13", true},  {"Alpha 1", false},
      {"Alpha 02", false},     {"alpha", false},    {"Alpha 2 3", false}, {"Alpha ", true},
      {"Alpha +5", true},      {"Alpha +", false},  {"Alpha -", false},  {"Alpha -5", false},
      {"Alpha 4294967295", true}, {"Alpha 4294967296", false}, {"Xray", false}, {"X-ray 2", true},
      {"Alpha 2x", false},     {"Alpha  2", false}, {"", false},        {"Alpha ++5", false},
  };
  for (const Case& c : cases) EXPECT_EQ(is_callsign(c.name), c.want) << '"' << c.name << '"';
}
