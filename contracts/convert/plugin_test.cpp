#include "contracts/convert/plugin.hpp"

#include <gtest/gtest.h>

#include <limits>

namespace {

namespace conv = tesmir_contracts::convert::plugin;
namespace json = tesmir_core::encoding::json;
using tesmir_core::domain::plugin::Widget;

json::Value parsed(const char* text) {
  auto v = json::parse(text);
  EXPECT_TRUE(v.has_value()) << text;
  return v ? *v : json::Value{};
}

TEST(PluginConvert, SortedText) {
  struct Case {
    const char* value;
    const char* text;
  };
  const Case cases[] = {
      {R"({"type":"object","properties":{"b":{"type":"number"},"a":{"type":"string"}}})",
       R"({"properties":{"a":{"type":"string"},"b":{"type":"number"}},"type":"object"})"},
      {R"( [ {"z" : 1, "y" : [ {"d":0.5,"c":null} ] } ] )", R"([{"y":[{"c":null,"d":0.5}],"z":1}])"},
      {R"("minutes")", R"("minutes")"},
      {R"("say \"hi\"")", R"("say \"hi\"")"},
      {"12", "12"},
  };
  for (const auto& c : cases) EXPECT_EQ(conv::sorted_text(parsed(c.value)), c.text) << c.value;
}

TEST(PluginConvert, WidgetFromItsValueForm) {
  struct Case {
    const char* wire;
    const char* record;
  };
  const Case cases[] = {
      {R"({"type":"button","label":"Snooze","command":"snooze","params":{"minutes":5,"at":0}})",
       R"({"type":"button","label":"Snooze","command":"snooze","params":"{\"at\":0,\"minutes\":5}"})"},
      {R"({"type":"button","label":"Go","command":"go"})", R"({"type":"button","label":"Go","command":"go"})"},
      {R"({"type":"button","label":"Go","command":"go","params":"{\"x\":1}"})",
       R"({"type":"button","label":"Go","command":"go","params":"{\"x\":1}"})"},
      {R"({"type":"gauge","item":"t","label":"T","min":null,"max":1.0})", R"({"type":"text","text":""})"},
      {R"({"type":"text","text":"Hi","heading":true})", R"({"type":"text","text":"Hi","heading":true})"},
      {R"({"type":"sparkline","item":"t"})", R"({"type":"text","text":""})"},
      {R"("text")", R"({"type":"text","text":""})"},
  };
  for (const auto& c : cases) EXPECT_EQ(json::to_string(conv::widget_from_value(parsed(c.wire))), c.record) << c.wire;
}

TEST(PluginConvert, NonFiniteGaugeRangeBecomesAnEmptyText) {
  json::Value gauge(json::Object{{"type", "gauge"},
                                 {"item", "t"},
                                 {"label", "T"},
                                 {"min", 0.0},
                                 {"max", std::numeric_limits<double>::infinity()}});
  EXPECT_EQ(conv::widget_from_value(gauge), Widget(Widget::Text{}));
}

}  // namespace
