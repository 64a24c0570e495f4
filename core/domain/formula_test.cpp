#include "core/domain/formula.hpp"
#include "core/encoding/utf8.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <random>

namespace tesmir_core::domain::formula {
namespace {

const std::map<std::string, double, std::less<>> kItems = {
    {"x.y", 0}, {"battery.voltage_v", 12}, {"battery.current_a", 2.5}, {"battery.remaining_pct", 50},
    {"a.b", 1}, {"c.d", 2},  {"e.f", 0.5}, {"z.w", 8},
};
const std::map<std::string, double, std::less<>> kParams = {{"BATT_CAPACITY", 5000}};

std::optional<double> lookup_in(const std::map<std::string, double, std::less<>>& m, std::string_view name) {
  auto it = m.find(name);
  return it == m.end() ? std::nullopt : std::optional(it->second);
}

std::optional<double> value_of(std::string_view text) {
  auto f = Formula::parse(text);
  EXPECT_TRUE(f.has_value()) << text << ": " << (f ? "" : f.error().message);
  if (!f) return std::nullopt;
  return evaluate(
      f->expr, [](std::string_view n) { return lookup_in(kItems, n); },
      [](std::string_view n) { return lookup_in(kParams, n); });
}

TEST(FormulaValue, Table) {
  struct Case {
    const char* text;
    std::optional<double> value;
  };
  const Case cases[] = {
      {"battery.voltage_v * battery.current_a", 30},
      {"param(\"BATT_CAPACITY\") * battery.remaining_pct / 100", 2500},
      {"-2^2 + x.y", -4},
      {"2^3^2 + x.y", 512},
      {"2^-1 + x.y", 0.5},
      {"round(2.5 + x.y)", 3},
      {"round(-2.5 + x.y)", -3},
      {"round(battery.current_a * 1.23456, 2)", 3.09},
      {"if(x.y, 1/0, 2)", 2},
      {"if(a.b, 7, 1/0)", 7},
      {"1 / x.y", std::nullopt},
      {"5 % x.y", std::nullopt},
      {"-7 % 3 + x.y", -1},
      {"7.5 % -2 + x.y", 1.5},
      {"a.b < c.d < e.f", 0},  // (1 < 2) is 1, and 1 < 0.5 is false
      {"e.f < a.b == 1", 1},
      {"round(x.y, 7)", std::nullopt},
      {"round(x.y, 1.5)", std::nullopt},
      {"clamp(x.y, 5, 1)", std::nullopt},
      {"clamp(z.w, 0, 5)", 5},
      {"clamp(-z.w, 0, 5)", 0},
      {"clamp(e.f, 0, 5)", 0.5},
      {"1e400 + x.y", std::nullopt},
      {"x.y \u00d7 2 \u2212 z.w \u00f7 4", -2},
      {"min(c.d, a.b, z.w)", 1},
      {"max(c.d, a.b, z.w)", 8},
      {"avg(a.b, c.d)", 1.5},
      {"abs(-z.w)", 8},
      {"floor(-e.f)", -1},
      {"ceil(e.f)", 1},
      {"sqrt(z.w * 2)", 4},
      {"sqrt(-z.w)", std::nullopt},
      {"(-8)^(1/3) + x.y", std::nullopt},  // a negative base with a fractional exponent
      {"missing.item + 1", std::nullopt},
      {"param('NO_SUCH') + a.b", std::nullopt},
      {"5. + .5 + 1e1 + 2.5E-2 + x.y", 15.525},
      {"+a.b", 1},
      {"a.b != c.d", 1},
      {"a.b >= 1", 1},
      {"a.b <= 0", 0},
      {"a.b > 0", 1},
  };
  for (const auto& c : cases) {
    auto v = value_of(c.text);
    ASSERT_EQ(v.has_value(), c.value.has_value()) << c.text;
    if (v) {
      EXPECT_NEAR(*v, *c.value, 1e-9) << c.text;
    }
  }
}

TEST(FormulaParse, NamesInOrderOfFirstUse) {
  auto f = Formula::parse("param(\"BATT_CAPACITY\") * battery.remaining_pct / 100 + battery.remaining_pct + "
                          "param('BATT_CAPACITY') + a.b");
  ASSERT_TRUE(f);
  EXPECT_EQ(f->items, (std::vector<std::string>{"battery.remaining_pct", "a.b"}));
  EXPECT_EQ(f->params, (std::vector<std::string>{"BATT_CAPACITY"}));
}

TEST(FormulaParse, Errors) {
  struct Case {
    std::string text;
    std::optional<std::uint32_t> at;
    std::string message;
  };
  const std::string nested33 = std::string(33, '(') + "x.y" + std::string(33, ')');
  const Case cases[] = {
      {"  \t ", std::nullopt, "Write a formula, such as battery.voltage_v * battery.current_a."},
      {"", std::nullopt, "Write a formula, such as battery.voltage_v * battery.current_a."},
      {" x.y" + std::string(396, ' ') + " ", std::nullopt,
       "A formula is at most 400 characters, and this is 401. Tesmir works a formula out step inside step, and a "
       "longer one could run it out of room."},
      {"  battery.voltage_v = 3", 21, "Compare with == at character 21, such as gps.fix_type == 3."},
      {"1 + 2", std::nullopt, "A formula reads at least one telemetry item, such as battery.voltage_v."},
      {"param(\"A\") + 1", std::nullopt, "A formula reads at least one telemetry item, such as battery.voltage_v."},
      {"battery.voltage_v battery.current_a", 19, "Something is missing before character 19, such as an operator."},
      {"(battery.voltage_v))", 20, "The bracket at character 20 closes nothing."},
      {"(battery.voltage_v", 1, "The bracket at character 1 is not closed."},
      {"x.y + min(a.b", 7, "The bracket at character 7 is not closed."},
      {"ABS(x.y)", 1,
       "There is no function called \u201cABS\u201d. The functions are abs, min, max, avg, round, floor, ceil, sqrt, "
       "clamp, if and param."},
      {"abs x.y", 1, "abs needs its values in brackets, such as abs(x)."},
      {"BATT_CAPACITY + x.y", 1, "\u201cBATT_CAPACITY\u201d looks like a parameter. Read it as param(\"BATT_CAPACITY\")."},
      {"param('SERIAL1_BAUD_RATE') + x.y", 1,
       "\u201cSERIAL1_BAUD_RATE\u201d is not a parameter's name. Names are up to 16 capital letters, digits and _, "
       "such as BATT_CAPACITY."},
      {"param(\"batt\") + x.y", 1,
       "\u201cbatt\u201d is not a parameter's name. Names are up to 16 capital letters, digits and _, such as "
       "BATT_CAPACITY."},
      {"param(\"\") + x.y", 1,
       "\u201c\u201d is not a parameter's name. Names are up to 16 capital letters, digits and _, such as "
       "BATT_CAPACITY."},
      {"x.y + param(BATT)", 7, "param takes a parameter's name in quotes, such as param(\"BATT_CAPACITY\")."},
      {"x.y + param", 7, "param takes a parameter's name in quotes, such as param(\"BATT_CAPACITY\")."},
      {"x.y + param('A'", 7, "The bracket at character 7 is not closed."},
      {"custom.power_w + 2", 1,
       "A formula reads what the vehicle sends and what Tesmir works out, not another calculated value such as "
       "custom.power_w."},
      {"min()", 1, "min takes one or more values."},
      {"abs(x.y, 2)", 1, "abs takes one value, such as abs(speed.climb_mps)."},
      {"round(x.y, 1, 2)", 1,
       "round takes a value and, if you like, a number of decimals, such as round(battery.voltage_v, 1)."},
      {"clamp(x.y, 1)", 1, "clamp takes a value, a lowest and a highest, such as clamp(x, 0, 100)."},
      {"if(x.y)", 1,
       "if takes a test, a value when it is true and one when it is false, such as if(speed.ground_mps > 1, 1, 0)."},
      {"floor()", 1, "floor takes one value."},
      {"ceil(x.y, x.y)", 1, "ceil takes one value."},
      {"sqrt()", 1, "sqrt takes one value."},
      {"avg()", 1, "avg takes one or more values."},
      {"max()", 1, "max takes one or more values."},
      {nested33, 34, "This formula nests too deeply."},
      {"x.y +", 6, "The formula ends where a number, an item or a bracket should be."},
      {"x.y + * 2", 7, "A number, an item or a bracket should come at character 7."},
      {"x.y + )", 7, "A number, an item or a bracket should come at character 7."},
      {"min(x.y,,2)", 9, "A number, an item or a bracket should come at character 9."},
      {"x.y + 'a'", 7,
       "Text in quotes at character 7 goes only in param(), such as param(\"BATT_CAPACITY\")."},
      {"x.y + 'abc", 7, "The text started at character 7 has no closing '."},
      {"x.y + \"", 7, "The text started at character 7 has no closing \"."},
      {"1.2.3 + x.y", 1, "\u201c1.2.3\u201d is not a number."},
      {"x.y ! 2", 5, "\u201c!\u201d at character 5 is not part of a formula."},
      {"x.y + \u00e9", 7, "\u201c\u00e9\u201d at character 7 is not part of a formula."},
      {"\u00a0\u00a0 x.y & 1", 8, "\u201c&\u201d at character 8 is not part of a formula."},
      {"x.y + .", 7, "\u201c.\u201d at character 7 is not part of a formula."},
      {"battery + 1", 1,
       "\u201cbattery\u201d is not a telemetry item. Items are named in lowercase with a dot, such as "
       "battery.voltage_v."},
      {"Battery.volts + 1", 1,
       "\u201cBattery.volts\u201d is not a telemetry item. Items are named in lowercase with a dot, such as "
       "battery.voltage_v."},
      {"a..b + 1", 1,
       "\u201ca..b\u201d is not a telemetry item. Items are named in lowercase with a dot, such as battery.voltage_v."},
      {"a.b. + 1", 1,
       "\u201ca.b.\u201d is not a telemetry item. Items are named in lowercase with a dot, such as battery.voltage_v."},
      {"_ + 1", 1, "\u201c_\u201d looks like a parameter. Read it as param(\"_\")."},
  };
  for (const auto& c : cases) {
    auto f = Formula::parse(c.text);
    ASSERT_FALSE(f.has_value()) << c.text;
    EXPECT_EQ(f.error().message, c.message) << c.text;
    EXPECT_EQ(f.error().at, c.at) << c.text;
    EXPECT_EQ(f.error().text(), c.message);
  }
}

TEST(FormulaParse, Limits) {
  // Exactly 400 characters, leading and trailing spaces counted.
  const std::string at_limit = " x.y" + std::string(396, ' ');
  ASSERT_EQ(at_limit.size(), 400u);
  EXPECT_TRUE(Formula::parse(at_limit));
  // The limit counts characters, not bytes.
  std::string wide = "x.y";
  while (wide.size() < 3 + 2 * 397) wide += "\u00a0";  // no-break spaces, two bytes each
  EXPECT_TRUE(Formula::parse(wide)) << "397 two-byte spaces after x.y make 400 characters";
  // 32 nested levels parse; a minus before a bracket counts two.
  EXPECT_TRUE(Formula::parse(std::string(32, '(') + "x.y" + std::string(32, ')')));
  EXPECT_FALSE(Formula::parse("-" + std::string(32, '(') + "x.y" + std::string(32, ')')));
  EXPECT_TRUE(Formula::parse("-" + std::string(31, '(') + "x.y" + std::string(31, ')')));
  auto deep = Formula::parse(std::string(40, '-') + "x.y");
  ASSERT_FALSE(deep);
  EXPECT_EQ(deep.error().message, "This formula nests too deeply.");
  EXPECT_EQ(deep.error().at, 34u);
  // A long chain on one level does not nest.
  std::string chain = "x.y";
  while (chain.size() < 390) chain += "+x.y";
  EXPECT_TRUE(Formula::parse(chain));
}

TEST(FormulaParse, TreeShape) {
  auto f = Formula::parse("a.b - c.d - e.f");
  ASSERT_TRUE(f);
  const auto& outer = std::get<Binary>(f->expr);
  EXPECT_EQ(outer.op, Op::Sub);
  EXPECT_EQ(std::get<Item>(*outer.right).name, "e.f");
  EXPECT_EQ(std::get<Binary>(*outer.left).op, Op::Sub);
  // Copies are deep and compare equal.
  Formula copy = *f;
  EXPECT_EQ(copy, *f);
}

// Random and mutated text never crashes the parser: every text gives a
// formula or an error with a sentence, and parsed formulas evaluate.
TEST(FormulaParse, FuzzNeverCrashes) {
  std::mt19937 rng(20240611);
  const std::vector<std::string> seeds = {
      "battery.voltage_v * battery.current_a",
      "round(param(\"BATT_CAPACITY\") * battery.remaining_pct / 100, 1)",
      "if(speed.ground_mps > 1, clamp(x.y, 0, 100), -2^-1)",
      "min(a.b, max(c.d, avg(e.f, 1e3)), abs(-(x.y)))",
      "x.y \u00d7 2 \u2212 z.w \u00f7 4 % 3 != 1",
  };
  const std::string alphabet =
      "0123456789.eE+-*/%^<>=!(),'\" _abcxyzABCXYZparmoundifclsqtvg\t\n";
  const std::vector<std::string> pieces = {"\u2212", "\u00d7", "\u00f7", "\u00e9", "\xff", "\xc3", "\u3000",
                                           "param(", "if(",    "round(", "((((",   "))",   "^-",   "1e999"};
  std::uniform_int_distribution<int> pick(0, 99);
  int parsed = 0;
  for (int n = 0; n < 20000; ++n) {
    std::string text;
    if (n % 50 == 0) {
      // Long runs of signs and brackets, around the nesting and length limits.
      const std::size_t len = 300 + static_cast<std::size_t>(pick(rng)) * 2;
      const char* runs[] = {"(", "-", "+", "2^", "-(", "abs(", "x.y)"};
      while (text.size() < len) text += runs[static_cast<std::size_t>(pick(rng)) % std::size(runs)];
    } else if (n % 2 == 0) {
      const std::size_t len = static_cast<std::size_t>(pick(rng)) % 60;
      for (std::size_t i = 0; i < len; ++i) {
        if (pick(rng) < 8)
          text += pieces[static_cast<std::size_t>(pick(rng)) % pieces.size()];
        else if (pick(rng) < 3)
          text += static_cast<char>(pick(rng) * 2 + 1);
        else
          text += alphabet[static_cast<std::size_t>(pick(rng)) % alphabet.size()];
      }
    } else {
      text = seeds[static_cast<std::size_t>(n / 2) % seeds.size()];
      const int edits = 1 + pick(rng) % 4;
      for (int e = 0; e < edits && !text.empty(); ++e) {
        const std::size_t at = static_cast<std::size_t>(pick(rng)) * text.size() / 100;
        switch (pick(rng) % 4) {
          case 0: text.erase(at, 1); break;
          case 1: text.insert(at, 1, alphabet[static_cast<std::size_t>(pick(rng)) % alphabet.size()]); break;
          case 2: text.insert(at, pieces[static_cast<std::size_t>(pick(rng)) % pieces.size()]); break;
          default: text[at] = static_cast<char>(pick(rng) * 2 + 30); break;
        }
      }
    }
    auto f = Formula::parse(text);
    if (f) {
      ++parsed;
      EXPECT_FALSE(f->items.empty()) << text;
      auto v = evaluate(
          f->expr, [](std::string_view) { return std::optional(1.5); },
          [](std::string_view) { return std::optional(-2.0); });
      if (v) {
        EXPECT_TRUE(std::isfinite(*v)) << text;
      }
      // Missing values give no value, never a crash.
      EXPECT_FALSE(evaluate(
          f->expr, [](std::string_view) { return std::optional<double>(); },
          [](std::string_view) { return std::optional<double>(); }))
          << text;
    } else {
      EXPECT_FALSE(f.error().message.empty()) << text;
      if (f.error().at) {
        // A position lies on a character of the text, or just after its end.
        std::size_t chars = 0;
        for (std::size_t at = 0; at < text.size(); ++chars) tesmir_core::encoding::utf8::next(text, at);
        EXPECT_GE(*f.error().at, 1u) << text;
        EXPECT_LE(*f.error().at, chars + 1) << text;
      }
    }
  }
  EXPECT_GT(parsed, 100);  // the mutations keep some formulas valid
}

}  // namespace
}  // namespace tesmir_core::domain::formula
