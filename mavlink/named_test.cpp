#include "mavlink/named.hpp"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include "mavlink/custom_messages.hpp"
#include "mavlink/decode.hpp"

namespace tesmir_mavlink::named {
namespace {

using tesmir_core::domain::dialect::FieldKind;

std::string dialect_xml(std::string_view messages) {
  return fmt::format(R"(<?xml version="1.0"?><mavlink><messages>{}</messages></mavlink>)", messages);
}

const char* acme = R"(
  <message id="60100" name="ACME_REPORT">
    <description>Report of &amp; the unit.</description>
    <field type="uint8_t" name="state">State</field>
    <field type="char[8]" name="tag" units="">Tag</field>
    <field type="int32_t" name="offset" units="mm">Offset</field>
    <field type="float[2]" name="pair">Pair</field>
    <extensions/>
    <field type="uint16_t" name="extra">Extra</field>
  </message>
  <message id="60101" name="ACME_PING"><field type="uint64_t" name="stamp"/></message>)";

std::vector<Definition> parsed(std::string_view messages) {
  auto r = parse_dialect(dialect_xml(messages));
  EXPECT_TRUE(r) << (r ? "" : r.error());
  return r ? *r : std::vector<Definition>{};
}

TEST(NamedParse, ReadsMessagesFieldsAndDescriptions) {
  const auto defs = parsed(acme);
  ASSERT_EQ(defs.size(), 2u);
  const auto& d = defs[0];
  EXPECT_EQ(d.name, "ACME_REPORT");
  EXPECT_EQ(d.id, 60100u);
  EXPECT_EQ(d.dialect, "vendor");
  EXPECT_EQ(d.description, "Report of & the unit.");
  ASSERT_EQ(d.fields.size(), 5u);
  EXPECT_EQ(d.fields[1].length, 8);
  EXPECT_FALSE(d.fields[1].units);
  EXPECT_EQ(d.fields[2].units, "mm");
  EXPECT_TRUE(d.fields[4].extension);
  EXPECT_EQ(d.crc_extra, custom::crc_extra("ACME_REPORT", d.fields));
}

TEST(NamedParse, Refusals) {
  std::string many;
  for (int i = 0; i < 65; ++i) many += fmt::format(R"(<field type="uint8_t" name="f{}"/>)", i);
  const std::vector<std::pair<std::string, std::string>> cases{
      {R"(<message id="16777216" name="A"><field type="uint8_t" name="a"/></message>)",
       "message \"A\" has no id from 0 to 16777215"},
      {R"(<message name="A"/>)", "message \"A\" has no id from 0 to 16777215"},
      {R"(<message id="5" name="a"/>)", "message 5's name \"a\" must be capitals, digits and underscores"},
      {fmt::format(R"(<message id="5" name="{}"/>)", std::string(65, 'A')),
       fmt::format("message 5's name \"{}\" must be capitals, digits and underscores", std::string(65, 'A'))},
      {R"(<message id="5" name="A"><field type="uint8_t"/></message>)", "A: a field has no name"},
      {R"(<message id="5" name="A"><field type="u8" name="x"/></message>)", "A.x: no MAVLink type u8"},
      {R"(<message id="5" name="A"></message>)", "A: a message has 1 to 64 fields"},
      {fmt::format(R"(<message id="5" name="A">{}</message>)", many), "A: a message has 1 to 64 fields"},
      {R"(<message id="5" name="A"><field type="char[250]" name="a"/><field type="uint64_t" name="b"/></message>)",
       "A: 258 bytes, more than a frame's 255"},
  };
  for (const auto& [body, text] : cases) {
    const auto r = parse_dialect(dialect_xml(body));
    ASSERT_FALSE(r) << body;
    EXPECT_EQ(r.error(), text);
  }
  EXPECT_TRUE(parse_dialect("<mavlink>").error().starts_with("the dialect is not XML: "));
}

TEST(NamedParse, UnknownEntitiesStayAsWrittenAndAreNeverLoaded) {
  const auto r = parse_dialect(R"(<?xml version="1.0"?><!DOCTYPE mavlink [<!ENTITY xxe SYSTEM "file:///etc/hostname">]>
    <mavlink><message id="60150" name="M"><description>a &xxe; b</description><field type="uint8_t" name="x"/></message></mavlink>)");
  ASSERT_TRUE(r) << r.error();
  EXPECT_EQ(r->at(0).description, "a &xxe; b");
}

TEST(NamedRegistry, ChecksAgainstTheBuiltInDialectAndOtherPlugins) {
  const auto defs = parsed(acme);
  ASSERT_TRUE(register_dialect("acme", defs));
  ASSERT_TRUE(register_dialect("acme", defs));  // replaces its own
  EXPECT_EQ(id_of("ACME_PING"), 60101u);
  EXPECT_EQ(id_of("HEARTBEAT"), 0u);
  EXPECT_FALSE(id_of("NOWHERE"));

  const std::vector<std::pair<std::string, std::string>> cases{
      {R"(<message id="0" name="MY_BEAT"><field type="uint8_t" name="a"/></message>)",
       "MY_BEAT has id 0, which is HEARTBEAT in the ArduPilot dialect"},
      {R"(<message id="60200" name="HEARTBEAT"><field type="uint8_t" name="a"/></message>)",
       "HEARTBEAT is already a message of the ArduPilot dialect"},
      {R"(<message id="60100" name="OTHER"><field type="uint8_t" name="a"/></message>)",
       "OTHER has id 60100, which is ACME_REPORT in the acme plugin's dialect"},
      {R"(<message id="60201" name="ACME_PING"><field type="uint8_t" name="a"/></message>)",
       "ACME_PING is already a message of the acme plugin's dialect"},
      {R"(<message id="60202" name="B"><field type="uint8_t" name="a"/></message>
          <message id="60202" name="C"><field type="uint8_t" name="a"/></message>)",
       "C (60202) appears twice in the dialect"},
  };
  for (const auto& [body, text] : cases) {
    const auto r = register_dialect("other", parsed(body));
    ASSERT_FALSE(r) << body;
    EXPECT_EQ(r.error(), text);
  }
  EXPECT_FALSE(id_of("B"));  // nothing of a refused dialect is registered

  // Registering again replaces: a message left out is gone.
  ASSERT_TRUE(register_dialect("acme", {defs[1]}));
  EXPECT_FALSE(id_of("ACME_REPORT"));
  EXPECT_FALSE(decode(60100, std::vector<std::uint8_t>{1}));
  unregister("acme");
  EXPECT_FALSE(id_of("ACME_PING"));
  EXPECT_TRUE(register_dialect("other", defs));
  unregister("other");
}

TEST(NamedCodec, EncodesFramesAndDecodesPluginMessages) {
  ASSERT_TRUE(register_dialect("codec", parsed(acme)));
  const json::Object values{{"state", true}, {"tag", "AB"}, {"offset", -5}, {"pair", json::Array{1.5}}};
  const auto encoded = encode("ACME_REPORT", values);
  ASSERT_TRUE(encoded) << encoded.error();
  EXPECT_EQ(encoded->id, 60100u);
  EXPECT_EQ(encoded->payload.size(), 4u + 8 + 1 + 8 + 2);  // offset, pair, state, tag, extra
  const auto f = frame(*encoded, 255, 190, 9);
  EXPECT_EQ(f[1], 4u + 8 + 1 + 2);  // trailing zeros of tag and extra cut
  EXPECT_EQ(decode::check(f), decode::FrameCheck::UnknownMessage);  // the frame check knows only operator dialects
  const auto read_back = decode::read_frame(f);
  ASSERT_TRUE(read_back);
  const auto decoded = decode(60100, read_back->payload);
  ASSERT_TRUE(decoded);
  EXPECT_EQ(decoded->name, "ACME_REPORT");
  EXPECT_EQ(decoded->fields, (json::Object{{"extra", 0},
                                           {"offset", -5},
                                           {"pair", json::Array{1.5, 0.0}},
                                           {"state", 1},
                                           {"tag", "AB"}}));
  unregister("codec");
}

TEST(NamedCodec, BuiltInMessagesGoThroughTheDecoder) {
  const auto encoded = encode("HEARTBEAT", {{"type", 2}, {"autopilot", 3}, {"custom_mode", 4}, {"mavlink_version", 3}});
  ASSERT_TRUE(encoded);
  EXPECT_EQ(encoded->crc_extra, 50);
  const auto f = frame(*encoded, 1, 1, 0);
  EXPECT_EQ(decode::check(f), decode::FrameCheck::Valid);
  const auto back = decode(0, decode::read_frame(f)->payload);
  ASSERT_TRUE(back);
  EXPECT_EQ(*json::Value(back->fields).find("base_mode"), json::Value(0));
  EXPECT_EQ(*json::Value(back->fields).find("custom_mode"), json::Value(4));
  EXPECT_FALSE(decode(16777215, {}));
}

TEST(NamedCodec, WriteRules) {
  struct Case {
    std::string field;
    json::Value value;
    std::string error;  // empty: written
  };
  ASSERT_TRUE(register_dialect("rules", parsed(R"(<message id="60300" name="RULES">
      <field type="uint8_t" name="u8"/><field type="int8_t" name="i8"/><field type="uint64_t" name="u64"/>
      <field type="int64_t" name="i64"/><field type="float" name="f"/><field type="char" name="c"/>
      <field type="char[3]" name="text"/><field type="uint16_t[2]" name="list"/></message>)")));
  const std::vector<Case> cases{
      {"u8", 255, ""},
      {"u8", 256, "RULES.u8: out of range"},
      {"u8", -1, "RULES.u8: expected a whole number, not negative"},
      {"u8", 1.5, "RULES.u8: expected a whole number, not negative"},
      {"u8", 2.0, ""},
      {"u8", "1", "RULES.u8: expected a whole number"},
      {"u8", false, ""},
      {"c", 65, ""},
      {"i8", -128, ""},
      {"i8", -129, "RULES.i8: out of range"},
      {"i8", 128, "RULES.i8: out of range"},
      {"i8", 0.5, "RULES.i8: expected a whole number"},
      {"i8", json::Array{}, "RULES.i8: expected a whole number"},
      {"u64", std::numeric_limits<std::uint64_t>::max(), ""},
      {"u64", 18446744073709551616.0, "RULES.u64: out of range"},
      {"i64", std::numeric_limits<std::uint64_t>::max(), "RULES.i64: out of range"},
      {"i64", std::numeric_limits<std::int64_t>::min(), ""},
      {"f", 1, ""},
      {"f", true, "RULES.f: expected a number"},
      {"text", "abc", ""},
      {"text", "abcd", "RULES.text: at most 3 bytes"},
      {"text", 1, "RULES.text: expected text"},
      {"list", json::Array{1}, ""},
      {"list", json::Array{1, 2, 3}, "RULES.list: at most 2 values"},
      {"list", json::Array{-1}, "RULES.list: expected a whole number, not negative"},
      {"list", 1, "RULES.list: expected a list"},
      {"list", nullptr, ""},
  };
  for (const auto& c : cases) {
    const auto r = encode("RULES", {{c.field, c.value}});
    EXPECT_EQ(r ? std::string{} : r.error(), c.error) << c.field << " " << json::to_string(c.value);
  }
  EXPECT_EQ(encode("RULES", {{"nope", 1}}).error(), "RULES has no field nope");
  EXPECT_EQ(encode("NOWHERE", {}).error(), "no message NOWHERE in the ArduPilot dialect or a plugin's");
  const auto r = encode("RULES", {{"i64", -2}, {"u8", 7}});
  ASSERT_TRUE(r);
  const auto back = decode(60300, r->payload);
  ASSERT_TRUE(back);
  EXPECT_EQ(*json::Value(back->fields).find("i64"), json::Value(-2));
  EXPECT_EQ(*json::Value(back->fields).find("u8"), json::Value(7));
  unregister("rules");
}

}  // namespace
}  // namespace tesmir_mavlink::named
