#include "core/domain/calculated.hpp"

#include <gtest/gtest.h>

namespace tesmir_core::domain::calculated {
namespace {

namespace json = tesmir_core::encoding::json;

CalculatedItem item(std::string key, Unit unit, std::string label = "Power", std::string formula = "a.b * c.d",
                    std::optional<std::string> unit_text = std::nullopt, std::optional<std::uint8_t> decimals = {}) {
  return CalculatedItem{std::move(key), std::move(label), std::move(formula), unit, std::move(unit_text), decimals};
}

TEST(CalculatedItemJson, Form) {
  const CalculatedItem c = item("custom.power", Unit::None, "Power", "a.b", "W", 1);
  const std::string text = json::to_string(c);
  EXPECT_EQ(text, R"({"key":"custom.power","label":"Power","formula":"a.b","unit":"none","unitText":"W","decimals":1})");
  EXPECT_EQ(json::from_string<CalculatedItem>(text), c);
  EXPECT_EQ(json::to_string(item("custom.sag_v", Unit::Volt, "Sag", "a.b")),
            R"({"key":"custom.sag_v","label":"Sag","formula":"a.b","unit":"volt"})");
  EXPECT_FALSE(json::from_string<CalculatedItem>(R"({"key":"k","label":"l","formula":"f"})"));
}

TEST(CleanCalculated, KeysAndSentences) {
  const std::string rest40(40, 'a');
  struct Case {
    CalculatedItem item;
    std::string sentence;  // empty: accepted
  };
  const std::string key_v = "Power's key must be custom. and up to 40 lowercase letters, digits and _, ending in _v.";
  const std::string key_none = "Power's key must be custom. and up to 40 lowercase letters, digits and _.";
  const Case cases[] = {
      {item("custom.sag_v", Unit::Volt), ""},
      {item("custom.alt_m", Unit::Meter), ""},
      {item("custom.power", Unit::None), ""},
      {item("custom.x", Unit::None), ""},
      {item("custom._m", Unit::Meter), ""},
      {item("custom.power_v", Unit::None), key_none},
      {item("custom.power_v", Unit::Count), key_none},
      {item("custom.speed_mps", Unit::Meter),
       "Power's key must be custom. and up to 40 lowercase letters, digits and _, ending in _m."},
      {item("Custom.power_v", Unit::Volt), key_v},
      {item("custom.", Unit::Volt), key_v},
      {item("custom.a.b_v", Unit::Volt), key_v},
      {item("custom.a b_v", Unit::Volt), key_v},
      {item("custom.\u00e9_v", Unit::Volt), key_v},
      {item("custom", Unit::None), key_none},
      {item("custom." + rest40, Unit::None), ""},
      {item("custom." + rest40 + "a", Unit::None), key_none},
      {item("custom.p", Unit::None, std::string(48, 'l')), ""},
      {item("custom.p", Unit::None, std::string(49, 'l')), "Name each calculated value, in at most 48 characters."},
      {item("custom.p", Unit::None, "   "), "Name each calculated value, in at most 48 characters."},
      {item("custom.p", Unit::None, "Power", "1 + 2"),
       "Power: A formula reads at least one telemetry item, such as battery.voltage_v."},
      {item("custom.p", Unit::None, "Power", "a.b", "km/h"), ""},
      {item("custom.p", Unit::Count, "Power", "a.b", "km/h"), ""},
      {item("custom.p_mps", Unit::MeterPerSecond, "Power", "a.b", "km/h"),
       "Power has a unit Tesmir knows, so it cannot have one of your own too."},
      {item("custom.p_mps", Unit::MeterPerSecond, "Power", "a.b", "   "), ""},
      {item("custom.p", Unit::None, "Power", "a.b", std::string(12, 'u')), ""},
      {item("custom.p", Unit::None, "Power", "a.b", std::string(13, 'u')), "Power's unit is at most 12 characters."},
      {item("custom.p", Unit::None, "Power", "a.b", std::nullopt, 6), ""},
      {item("custom.p", Unit::None, "Power", "a.b", std::nullopt, 7), "Power shows at most 6 decimals."},
  };
  for (const auto& c : cases) {
    auto r = clean_calculated({c.item});
    EXPECT_EQ(r ? std::string() : r.error(), c.sentence) << c.item.key << " / " << c.item.label;
  }
}

TEST(CleanCalculated, OrderOfFaultsAndTidying) {
  // A repeated key is reported before the second item's later faults...
  auto r = clean_calculated({item("custom.p", Unit::None), item("custom.p", Unit::None, "Other", "1 + 2", "x", 9)});
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error(), "Two calculated values are both custom.p.");
  // ...but after its earlier ones.
  r = clean_calculated({item("custom.p", Unit::None), item("custom.p", Unit::None, "")});
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error(), "Name each calculated value, in at most 48 characters.");

  auto ok = clean_calculated({item("custom.p", Unit::None, "  Power ", "  a.b * 2 ", " W ")});
  ASSERT_TRUE(ok);
  EXPECT_EQ(ok->at(0), item("custom.p", Unit::None, "Power", "a.b * 2", "W"));
  EXPECT_TRUE(clean_calculated({})->empty());
}

}  // namespace
}  // namespace tesmir_core::domain::calculated
