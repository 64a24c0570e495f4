#include "mavlink/custom_read.hpp"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>

#include "mavlink/custom_messages.hpp"
#include "mavlink/dialect.hpp"

namespace tesmir_mavlink::custom {
namespace {

using tesmir_core::domain::dialect::CommandParam;
using tesmir_core::domain::dialect::FieldKind;

std::string doc(std::string_view body) { return fmt::format("<?xml version=\"1.0\"?>\n<mavlink>{}</mavlink>", body); }

std::string msg(std::string_view name, std::uint32_t id, std::string_view fields) {
  return fmt::format(R"(<messages><message id="{}" name="{}">{}</message></messages>)", id, name, fields);
}

std::expected<DialectContent, std::string> read_one(std::string_view body) {
  const std::vector<DialectFile> files{{"mine.xml", doc(body)}};
  return read(files);
}

std::string refusal(std::string_view body) {
  auto r = read_one(body);
  return r ? std::string("(read)") : r.error();
}

std::string fields(std::size_t n, std::string_view type = "uint8_t") {
  std::string out;
  for (std::size_t i = 0; i < n; ++i) out += fmt::format(R"(<field name="f{}" type="{}">x</field>)", i, type);
  return out;
}

TEST(DialectRead, Refusals) {
  const std::string long_name(70, 'A');
  struct Case {
    std::string body;
    std::string text;
  };
  const std::vector<Case> cases{
      {"<messages><message>", "mine.xml: not MAVLink XML: "},
      {msg(long_name, 43000, fields(1)),
       "mine.xml: a message's name is 70 characters, more than the 64 Tesmir reads of a name in a dialect file. It "
       "starts " + std::string(64, 'A')},
      {R"(<message id="16777216" name="BIG"><field name="a" type="uint8_t"/></message>)",
       "mine.xml: message \"BIG\" has no id from 0 to 16777215"},
      {R"(<message id="-1" name="NEG"/>)", "mine.xml: message \"NEG\" has no id from 0 to 16777215"},
      {R"(<message name="NOID"/>)", "mine.xml: message \"NOID\" has no id from 0 to 16777215"},
      {R"(<message id="43000" name="lower"/>)", "mine.xml: message 43000's name \"lower\" must be capitals, digits and underscores"},
      {R"(<message id="43000" name=""/>)", "mine.xml: message 43000's name \"\" must be capitals, digits and underscores"},
      {R"(<enum name="bad name"/>)", "mine.xml: an enum's name \"bad name\" is not valid"},
      {msg("EMPTY", 43000, ""), "mine.xml: EMPTY: a message has 1 to 64 fields"},
      {msg("MANY", 43000, fields(65)), "mine.xml: MANY: a message has 1 to 64 fields"},
      {msg("BADF", 43000, R"(<field name="a b" type="uint8_t"/>)"), "mine.xml: BADF: a field's name \"a b\" is not valid"},
      {msg("BADT", 43000, R"(<field name="a" type="uint9_t"/>)"), "mine.xml: BADT.a: no MAVLink type \"uint9_t\""},
      {msg("BADT", 43000, R"(<field name="a" type="char[0]"/>)"), "mine.xml: BADT.a: no MAVLink type \"char[0]\""},
      {msg("BADT", 43000, R"(<field name="a" type="char[4"/>)"), "mine.xml: BADT.a: no MAVLink type \"char[4\""},
      {msg("BADT", 43000, R"(<field name="a" type="char[]"/>)"), "mine.xml: BADT.a: no MAVLink type \"char[]\""},
      {msg("BADT", 43000, R"(<field name="a" type="char[256]"/>)"), "mine.xml: BADT.a: no MAVLink type \"char[256]\""},
      {msg("TWICE", 43000, R"(<field name="a" type="uint8_t"/><field name="a" type="int8_t"/>)"),
       "mine.xml: TWICE.a is given twice"},
      {msg("HUGE", 43000, R"(<field name="a" type="char[255]"/><field name="b" type="uint8_t"/>)"),
       "mine.xml: HUGE: 256 bytes, more than a frame's 255"},
      {"<messages/>", "the files have no messages and no commands Tesmir does not know"},
      {msg("HEARTBEAT", 0,
           R"(<field type="uint8_t" name="type">t</field><field type="uint8_t" name="autopilot"/>
              <field type="uint8_t" name="base_mode"/><field type="uint32_t" name="custom_mode"/>
              <field type="uint8_t" name="system_status"/>
              <field type="uint8_t_mavlink_version" name="mavlink_version"/>)"),
       "all 1 messages are the same as Tesmir's ArduPilot dialect: nothing to add"},
  };
  for (const auto& c : cases) {
    if (c.text.ends_with(": ")) {
      EXPECT_TRUE(refusal(c.body).starts_with(c.text)) << refusal(c.body);
    } else {
      EXPECT_EQ(refusal(c.body), c.text) << c.body;
    }
  }
  EXPECT_EQ(read(std::span<const DialectFile>{}).error(), "give at least one dialect file");
}

TEST(DialectRead, MessagesFieldsAndDescriptions) {
  const auto r = read_one(R"(
    <enums><enum name="ACME_MODE" bitmask="true">
      <description>ignored</description>
      <entry value="0x1" name="ACME_A"><description>one</description></entry>
      <entry value="2**1" name="ACME_B"/>
      <entry value=" +4 " name="ACME_C"/>
      <entry value="nope" name="ACME_SKIPPED"/>
      <entry value="8" name="bad name"/>
    </enum>
    <enum name="UNUSED"><entry value="1" name="X"/></enum></enums>
    <messages>
      <message id="43001" name="ACME_STATUS">
        <description>  The   status
          of &amp; the &#65;CME unit. </description>
        <field type="uint8_t" name="mode" enum="ACME_MODE" units="">Mode <![CDATA[<raw>]]></field>
        <field type=" char [ 8 ] " name="tag" units=" m/s ">Tag</field>
        <extensions/>
        <field type="float" name="later">Later</field>
      </message>
      <message id="43000" name="ACME_LATE_DESCRIPTION">
        <field type="uint8_t" name="a">A</field>
        <description>too late</description>
      </message>
    </messages>)");
  ASSERT_TRUE(r) << r.error();
  ASSERT_EQ(r->messages.size(), 2u);
  EXPECT_EQ(r->messages[0].name, "ACME_LATE_DESCRIPTION");
  EXPECT_FALSE(r->messages[0].description);
  const auto& m = r->messages[1];
  EXPECT_EQ(m.description, "The status of & the ACME unit.");
  EXPECT_EQ(m.change, MessageChange::New);
  ASSERT_EQ(m.fields.size(), 3u);
  EXPECT_EQ(m.fields[0].description, "Mode <raw>");
  EXPECT_EQ(m.fields[0].enum_, "ACME_MODE");
  EXPECT_FALSE(m.fields[0].units);
  EXPECT_EQ(m.fields[1].kind, FieldKind::Char);
  EXPECT_EQ(m.fields[1].length, 8);
  EXPECT_EQ(m.fields[1].units, "m/s");
  EXPECT_TRUE(m.fields[2].extension);
  EXPECT_EQ(m.crcExtra, crc_extra("ACME_STATUS", m.fields));
  ASSERT_EQ(r->enums.size(), 1u);
  EXPECT_EQ(r->enums[0], (CustomEnum{"ACME_MODE", true, {{1, "ACME_A"}, {2, "ACME_B"}, {4, "ACME_C"}}}));
  EXPECT_EQ(r->unchanged, 0u);
}

TEST(DialectRead, LimitsAreInclusive) {
  EXPECT_TRUE(read_one(msg("SIXTY_FOUR", 43000, fields(64))));
  EXPECT_TRUE(read_one(msg("FULL", 43000, R"(<field name="a" type="char[255]"/>)")));
  // An empty message element is never closed: it and its fields are dropped.
  const auto r = read_one(R"(<message id="43002" name="DROPPED"/><field name="x" type="uint8_t"/>)" +
                          msg("KEPT", 43003, fields(1)));
  ASSERT_TRUE(r);
  ASSERT_EQ(r->messages.size(), 1u);
  EXPECT_EQ(r->messages[0].name, "KEPT");
}

TEST(DialectRead, OtherElementsArePassedOver) {
  const auto r = read_one(R"(<include>common.xml</include><version>3</version><!-- note --><?pi x?>
      <x:unknown a="1"/>)" + msg("ONLY", 43000, R"(<wrapper><field name="a" type="uint8_t">In</field></wrapper>)"));
  ASSERT_TRUE(r) << r.error();
  EXPECT_EQ(r->messages.at(0).fields.at(0).description, "In");
}

TEST(DialectRead, EntryValues) {
  const auto r = read_one(R"(<enum name="E">
      <entry value="2**63" name="TOP"/><entry value="2**64" name="OUT"/><entry value="0x10" name="HEX"/>
      <entry value="3" name="OLD"/><entry value="3" name="NEW"/>
      <entry value="18446744073709551616" name="WIDE"/></enum>)" +
                          msg("USES", 43000, R"(<field name="e" type="uint64_t" enum="E"/>)"));
  ASSERT_TRUE(r);
  ASSERT_EQ(r->enums.size(), 1u);
  EXPECT_EQ(r->enums[0].entries,
            (std::vector<EnumEntry>{{3, "NEW"}, {16, "HEX"}, {9223372036854775808ull, "TOP"}}));
}

TEST(DialectRead, FilesMergeAndCollide) {
  const std::string first = doc(R"(<enum name="E"><entry value="1" name="A"/><entry value="2" name="B"/></enum>)" +
                                msg("ONE", 43000, R"(<field name="e" type="uint8_t" enum="E"/>)"));
  const std::string second = doc(R"(<enum name="E" bitmask="true"><entry value="5" name="A"/></enum>)" +
                                 msg("TWO", 43001, fields(1)));
  const std::vector<DialectFile> ok{{"a.xml", first}, {"b.xml", second}};
  const auto r = read(ok);
  ASSERT_TRUE(r);
  EXPECT_EQ(r->enums, (std::vector<CustomEnum>{{"E", true, {{2, "B"}, {5, "A"}}}}));

  const std::vector<DialectFile> same_id{{"a.xml", first}, {"b.xml", doc(msg("OTHER", 43000, fields(1)))}};
  EXPECT_EQ(read(same_id).error(), "b.xml: OTHER has id 43000, which ONE has already");
  const std::vector<DialectFile> same_name{{"a.xml", first}, {"b.xml", doc(msg("ONE", 43005, fields(1)))}};
  EXPECT_EQ(read(same_name).error(), "b.xml: ONE is given twice, as 43000 and 43005");
  const std::vector<DialectFile> broken{{"a.xml", first}, {"b.xml", "<mavlink>"}};
  EXPECT_TRUE(read(broken).error().starts_with("b.xml: not MAVLink XML: "));
}

TEST(DialectRead, ComparedWithTheBuiltInDialect) {
  // SYS_STATUS (1) with its base fields and its three extensions.
  const std::string base = R"(
      <field type="uint32_t" name="onboard_control_sensors_present"/>
      <field type="uint32_t" name="onboard_control_sensors_enabled"/>
      <field type="uint32_t" name="onboard_control_sensors_health"/>
      <field type="uint16_t" name="load"/><field type="uint16_t" name="voltage_battery"/>
      <field type="int16_t" name="current_battery"/><field type="int8_t" name="battery_remaining"/>
      <field type="uint16_t" name="drop_rate_comm"/><field type="uint16_t" name="errors_comm"/>
      <field type="uint16_t" name="errors_count1"/><field type="uint16_t" name="errors_count2"/>
      <field type="uint16_t" name="errors_count3"/><field type="uint16_t" name="errors_count4"/>
      <extensions/>
      <field type="uint32_t" name="onboard_control_sensors_present_extended"/>)";
  const std::string more = R"(<field type="uint32_t" name="onboard_control_sensors_enabled_extended"/>
      <field type="uint32_t" name="onboard_control_sensors_health_extended"/><field type="uint8_t" name="mine"/>)";
  const std::string other = fields(1);
  const auto r = read_one(msg("SYS_STATUS", 1, base + more) + msg("HEARTBEAT", 0, other) +
                          msg("ATTITUDE_RENAMED", 30, other) + msg("SYSTEM_TIME", 2, base));
  ASSERT_TRUE(r) << r.error();
  ASSERT_EQ(r->messages.size(), 4u);
  const std::vector<std::pair<std::string, MessageChange>> expected{{"HEARTBEAT", MessageChange::Layout},
                                                                    {"SYS_STATUS", MessageChange::Extensions},
                                                                    {"SYSTEM_TIME", MessageChange::Layout},
                                                                    {"ATTITUDE_RENAMED", MessageChange::Layout}};
  for (std::size_t i = 0; i < expected.size(); ++i) {
    EXPECT_EQ(r->messages[i].name, expected[i].first);
    EXPECT_EQ(r->messages[i].change, expected[i].second) << expected[i].first;
  }
  EXPECT_EQ(r->unchanged, 0u);

  // Fewer extension fields than the built-in message, and other units and
  // descriptions, are the same message.
  const auto fewer = read_one(msg("SYS_STATUS", 1, base) + msg("NEW_ONE", 43000, other));
  ASSERT_TRUE(fewer);
  ASSERT_EQ(fewer->messages.size(), 1u);
  EXPECT_EQ(fewer->messages[0].name, "NEW_ONE");
  EXPECT_EQ(fewer->unchanged, 1u);
}

TEST(DialectRead, Commands) {
  const auto r = read_one(R"(<enum name="MAV_CMD">
      <entry value="16" name="MAV_CMD_NAV_WAYPOINT" hasLocation="true"/>
      <entry value="17" name="MAV_CMD_MY_LOITER" hasLocation="false"/>
      <entry value="31010" name="MAV_CMD_ACME_USER" hasLocation="false"/>
      <entry value="40000" name="MAV_CMD_ACME_DROP" hasLocation="false">
        <description>Drop   it.</description>
        <param index="2" label="Second">first two</param>
        <param index="2" label="Again">second two</param>
        <param index="1" label="First" units="m"/>
        <param index="3" reserved="true">reserved</param>
        <param index="8">eight</param>
      </entry>
      <entry value="70000" name="MAV_CMD_TOO_BIG"/>
    </enum>)");
  ASSERT_TRUE(r) << r.error();
  ASSERT_EQ(r->commands.size(), 3u);
  EXPECT_EQ(r->commands[0].value, 17);
  EXPECT_TRUE(r->commands[0].noLocation);
  EXPECT_FALSE(r->commands[0].hasLocation);
  EXPECT_EQ(r->commands[1].value, 31010);
  EXPECT_TRUE(r->commands[1].noLocation);
  const auto& drop = r->commands[2];
  EXPECT_EQ(drop.name, "MAV_CMD_ACME_DROP");
  EXPECT_FALSE(drop.noLocation);
  EXPECT_EQ(drop.description, "Drop it.");
  EXPECT_EQ(drop.params, (std::vector<CommandParam>{{1, "First", "m", std::nullopt}, {2, "Second", std::nullopt, "first two"}}));
  EXPECT_TRUE(r->enums.empty());  // the command enumeration is not kept
  EXPECT_EQ(built_in_command("MAV_CMD_MAV_CMD_DO__SET_x"), "DoSetx");
}

TEST(DialectRead, EmptyEntryDoesNotSwallowTheNextDescription) {
  const auto r = read_one(R"(<enum name="E"><entry value="1" name="A"/></enum>)" +
                          msg("DESCRIBED", 43000, R"(<description>Kept.</description><field name="a" type="uint8_t"/>)"));
  ASSERT_TRUE(r);
  EXPECT_EQ(r->messages[0].description, "Kept.");
}

TEST(DialectRead, EntitiesAreNeverLoadedOrExpanded) {
  const auto secret = std::filesystem::temp_directory_path() / "tesmir-dialect-secret.txt";
  std::ofstream(secret) << "SECRET";
  const std::string dtd = fmt::format(
      R"(<?xml version="1.0"?><!DOCTYPE mavlink [<!ENTITY xxe SYSTEM "file://{}"><!ENTITY inner "INNER">]>)",
      secret.string());
  for (const char* body :
       {R"(<mavlink><messages><message id="43000" name="M"><description>&xxe;</description>)"
        R"(<field name="a" type="uint8_t"/></message></messages></mavlink>)",
        R"(<mavlink><messages><message id="43000" name="M"><description>&inner;</description>)"
        R"(<field name="a" type="uint8_t"/></message></messages></mavlink>)",
        R"(<mavlink><messages><message id="43000" name="&xxe;"><field name="a" type="uint8_t"/></message></messages></mavlink>)"}) {
    const std::vector<DialectFile> files{{"x.xml", dtd + body}};
    const auto r = read(files);
    ASSERT_FALSE(r) << body;
    EXPECT_TRUE(r.error().starts_with("x.xml: ")) << r.error();
    EXPECT_EQ(r.error().find("SECRET"), std::string::npos);
  }
  // A declared internal entity in an attribute leaves it absent: the name is empty.
  const std::vector<DialectFile> files{
      {"x.xml", dtd + R"(<mavlink><message id="43000" name="&inner;"/></mavlink>)"}};
  EXPECT_EQ(read(files).error(), "x.xml: message 43000's name \"\" must be capitals, digits and underscores");
  // Without a declaration, an unknown entity is not XML at all.
  EXPECT_TRUE(refusal(R"(<message id="1" name="A"><description>&nope;</description></message>)")
                  .starts_with("mine.xml: not MAVLink XML: "));
  std::filesystem::remove(secret);
}

TEST(DialectText, DescriptionsNamesAndLastWins) {
  EXPECT_EQ(description("  a \n\t b  "), "a b");
  EXPECT_FALSE(description(" \n "));
  EXPECT_FALSE(too_long("a message's", std::string(64, 'X')));
  // Characters, not bytes: 64 two-byte letters pass, 65 do not.
  std::string wide;
  for (int i = 0; i < 64; ++i) wide += "\xC3\xA9";
  EXPECT_FALSE(too_long("x", wide));
  EXPECT_EQ(too_long("x", wide + "Z"),
            "x name is 65 characters, more than the 64 Tesmir reads of a name in a dialect file. It starts " + wide);
  const std::vector<EnumEntry> entries{{1, "A"}, {2, "B"}, {1, "C"}, {3, "B"}};
  EXPECT_EQ(last_wins(entries, false), (std::vector<EnumEntry>{{2, "B"}, {1, "C"}, {3, "B"}}));
  EXPECT_EQ(last_wins(entries, true), (std::vector<EnumEntry>{{1, "C"}, {3, "B"}}));
}

}  // namespace
}  // namespace tesmir_mavlink::custom
