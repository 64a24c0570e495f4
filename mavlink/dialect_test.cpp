#include "mavlink/dialect.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "mavlink/crc.hpp"
#include "mavlink/generated/definitions.hpp"

namespace dialect = tesmir_mavlink::dialect;
namespace definitions = tesmir_mavlink::definitions;
namespace json = tesmir_core::encoding::json;
using dialect::Field;
using dialect::Kind;

namespace {

using Bytes = std::vector<std::uint8_t>;

Bytes bytes_of(std::string_view s) { return {s.begin(), s.end()}; }

template <typename T>
Bytes le(T v) {
  Bytes b(sizeof(T));
  std::memcpy(b.data(), &v, sizeof(T));  // the build targets little-endian hosts only
  return b;
}

TEST(DialectKind, ParsesExactlyTheElevenWords) {
  struct Case {
    std::string_view word;
    std::optional<Kind> kind;
    std::size_t size;
  };
  const Case cases[] = {
      {"u8", Kind::U8, 1},   {"i8", Kind::I8, 1},   {"u16", Kind::U16, 2}, {"i16", Kind::I16, 2},
      {"u32", Kind::U32, 4}, {"i32", Kind::I32, 4}, {"u64", Kind::U64, 8}, {"i64", Kind::I64, 8},
      {"f32", Kind::F32, 4}, {"f64", Kind::F64, 8}, {"char", Kind::Char, 1},
      {"U8", std::nullopt, 0}, {"uint8_t", std::nullopt, 0}, {"char[4]", std::nullopt, 0},
      {"", std::nullopt, 0},   {"u8 ", std::nullopt, 0},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(dialect::parse(c.word), c.kind) << c.word;
    if (c.kind) {
      EXPECT_EQ(dialect::size(*c.kind), c.size) << c.word;
      EXPECT_EQ(dialect::word(*c.kind), c.word);
    }
  }
}

TEST(DialectFields, ParsesDescriptionTokens) {
  struct Case {
    std::string_view description;
    std::vector<Field> fields;
  };
  const Case cases[] = {
      {"severity:u8 text:char[50] | id:u16 chunk_seq:u8",
       {{"severity", Kind::U8, {}, false},
        {"text", Kind::Char, 50, false},
        {"id", Kind::U16, {}, true},
        {"chunk_seq", Kind::U8, {}, true}}},
      // Tokens without a colon or with no kind yield nothing; "|" marks the rest.
      {"a:u8 nocolon b:bogus c:u16[3] | d:f64 e:u8[x] f:u8[ g:i64[2]",
       {{"a", Kind::U8, {}, false}, {"c", Kind::U16, 3, false}, {"d", Kind::F64, {}, true},
        {"g", Kind::I64, 2, true}}},
      // Only the first colon splits; the name may hold anything else.
      {"x:y:u8 z:char", {{"z", Kind::Char, {}, false}}},
      {"", {}},
      {"|", {}},
  };
  for (const auto& c : cases) {
    const dialect::Message m{"T", c.description, 1, 0};
    EXPECT_EQ(m.fields(), c.fields) << c.description;
  }
}

TEST(DialectTable, SortedAndAgreesWithTheGeneratedDefinitions) {
  const auto table = dialect::table();
  const auto defs = definitions::messages();
  ASSERT_EQ(table.size(), defs.size());
  ASSERT_FALSE(table.empty());
  for (std::size_t i = 0; i < table.size(); ++i) {
    const auto& m = table[i];
    const auto& d = defs[i];
    if (i > 0) {
      EXPECT_LT(table[i - 1].id, m.id);
    }
    EXPECT_EQ(m.id, d.id);
    EXPECT_EQ(m.name, d.name);
    EXPECT_EQ(m.origin, d.origin);
    EXPECT_LE(m.origin, 1);
    EXPECT_EQ(dialect::find(m.id), &m);
    // The description text reads back as the definition's fields.
    const auto fields = m.fields();
    ASSERT_EQ(fields.size(), d.fields.size()) << m.name;
    for (std::size_t k = 0; k < fields.size(); ++k) {
      const auto& f = d.fields[k];
      const Field expected{std::string(f.name), f.kind,
                           f.length ? std::optional<std::uint32_t>(f.length) : std::nullopt, f.extension};
      EXPECT_EQ(fields[k], expected) << m.name;
    }
  }
}

TEST(DialectTable, KnownEntries) {
  struct Case {
    std::uint32_t id;
    std::string_view name;
    std::uint8_t origin;
    std::string_view description;
  };
  const Case cases[] = {
      {0, "HEARTBEAT", 0,
       "type:u8 autopilot:u8 base_mode:u8 custom_mode:u32 system_status:u8 mavlink_version:u8"},
      {77, "COMMAND_ACK", 0,
       "command:u16 result:u8 | progress:u8 result_param2:i32 target_system:u8 target_component:u8"},
      {253, "STATUSTEXT", 0, "severity:u8 text:char[50] | id:u16 chunk_seq:u8"},
      {150, "SENSOR_OFFSETS", 1,
       "mag_ofs_x:i16 mag_ofs_y:i16 mag_ofs_z:i16 mag_declination:f32 raw_press:i32 raw_temp:i32 gyro_cal_x:f32 "
       "gyro_cal_y:f32 gyro_cal_z:f32 accel_cal_x:f32 accel_cal_y:f32 accel_cal_z:f32"},
  };
  for (const auto& c : cases) {
    const auto* m = dialect::find(c.id);
    ASSERT_NE(m, nullptr) << c.id;
    EXPECT_EQ(m->name, c.name);
    EXPECT_EQ(m->origin, c.origin);
    EXPECT_EQ(m->description, c.description);
  }
  EXPECT_EQ(dialect::find(3), nullptr);
  EXPECT_EQ(dialect::find(16777215), nullptr);
}

// The MAVLink CRC_EXTRA rule, computed independently of the stored values:
// name and space, then each base field in wire order as its C type, space,
// name, space and, for an array, one byte with its length; folded to a byte.
std::uint8_t crc_extra_of(const dialect::Message& m) {
  static constexpr std::string_view c_types[] = {"uint8_t",  "int8_t",  "uint16_t", "int16_t", "uint32_t", "int32_t",
                                                 "uint64_t", "int64_t", "float",    "double",  "char"};
  auto fields = m.fields();
  std::erase_if(fields, [](const Field& f) { return f.extension; });
  std::stable_sort(fields.begin(), fields.end(),
                   [](const Field& a, const Field& b) { return dialect::size(a.kind) > dialect::size(b.kind); });
  std::uint16_t crc = tesmir_mavlink::crc::accumulate(tesmir_mavlink::crc::start, m.name);
  crc = tesmir_mavlink::crc::accumulate(crc, std::string_view(" "));
  for (const auto& f : fields) {
    crc = tesmir_mavlink::crc::accumulate(crc, c_types[static_cast<std::size_t>(f.kind)]);
    crc = tesmir_mavlink::crc::accumulate(crc, std::string_view(" "));
    crc = tesmir_mavlink::crc::accumulate(crc, f.name);
    crc = tesmir_mavlink::crc::accumulate(crc, std::string_view(" "));
    if (f.length) crc = tesmir_mavlink::crc::accumulate(crc, static_cast<std::uint8_t>(*f.length));
  }
  return static_cast<std::uint8_t>((crc & 0xFF) ^ (crc >> 8));
}

TEST(DialectTable, CrcExtraOfEveryMessageFollowsFromItsFields) {
  const auto table = dialect::table();
  const auto defs = definitions::messages();
  for (std::size_t i = 0; i < table.size(); ++i)
    EXPECT_EQ(crc_extra_of(table[i]), defs[i].crc_extra) << table[i].name;
  // Published values of a few well-known messages.
  EXPECT_EQ(defs[0].crc_extra, 50);                       // HEARTBEAT
  EXPECT_EQ(crc_extra_of(*dialect::find(253)), 83);       // STATUSTEXT
  EXPECT_EQ(crc_extra_of(*dialect::find(33)), 104);       // GLOBAL_POSITION_INT
  EXPECT_EQ(crc_extra_of(*dialect::find(76)), 152);       // COMMAND_LONG
}

json::Value object_of(const dialect::FieldValues& v) {
  json::Object o;
  for (const auto& [k, x] : v.values) o.emplace_back(k, x);
  return o;
}

TEST(DialectDecode, ReadsFieldsInWireOrder) {
  // HEARTBEAT on the wire: custom_mode (u32) first, then the u8 fields as declared.
  const Bytes heartbeat = {0x01, 0x02, 0x03, 0x04, 2, 3, 0x51, 4, 3};
  const auto v = dialect::decode(0, heartbeat);
  ASSERT_TRUE(v);
  EXPECT_EQ(v->name, "HEARTBEAT");
  EXPECT_EQ(v->origin, 0);
  EXPECT_EQ(json::to_string(object_of(*v)),
            R"({"autopilot":3,"base_mode":81,"custom_mode":67305985,"mavlink_version":3,"system_status":4,"type":2})");
}

TEST(DialectDecode, ShortPayloadsAreZeroFilledAndLongOnesReadTheKnownFields) {
  struct Case {
    std::uint32_t id;
    Bytes payload;
    std::string json;
  };
  Bytes long_ack = {0x90, 0x01, 4, 50, 0x10, 0, 0, 0, 7, 8, 0xAA, 0xBB, 0xCC};
  const Case cases[] = {
      // An empty MAVLink 2 payload: every number zero, every text empty.
      {253, {}, R"({"chunk_seq":0,"id":0,"severity":0,"text":""})"},
      {77, {0x90, 0x01, 4},
       R"({"command":400,"progress":0,"result":4,"result_param2":0,"target_component":0,"target_system":0})"},
      // A newer sender's extra bytes after the known fields are ignored.
      {77, long_ack,
       R"({"command":400,"progress":50,"result":4,"result_param2":16,"target_component":8,"target_system":7})"},
  };
  for (const auto& c : cases) {
    const auto v = dialect::decode(c.id, c.payload);
    ASSERT_TRUE(v) << c.id;
    EXPECT_EQ(json::to_string(object_of(*v)), c.json) << c.id;
  }
}

TEST(DialectDecode, ExactIntegersTextsAndNonFiniteReals) {
  // STATUSTEXT: a text that fills the array without a zero byte is all text.
  Bytes status = {6};
  const std::string fifty(50, 'x');
  status.insert(status.end(), fifty.begin(), fifty.end());
  const auto st = dialect::decode(253, status);
  ASSERT_TRUE(st);
  EXPECT_EQ(st->values.at("text"), json::Value(fifty));
  EXPECT_EQ(st->values.at("severity"), json::Value(6));

  // SYSTEM_TIME (2): time_unix_usec u64 then time_boot_ms u32.
  Bytes time = le(std::numeric_limits<std::uint64_t>::max());
  const auto t = dialect::decode(2, time);
  ASSERT_TRUE(t);
  EXPECT_EQ(t->values.at("time_unix_usec").as_uint(), std::numeric_limits<std::uint64_t>::max());
  EXPECT_EQ(json::to_string(t->values.at("time_unix_usec")), "18446744073709551615");

  // ATTITUDE (30): time_boot_ms then six f32; a NaN roll becomes null.
  Bytes att = le(std::uint32_t{1000});
  for (float f : {std::numeric_limits<float>::quiet_NaN(), 0.5f, -std::numeric_limits<float>::infinity(), 0.1f, 0.f,
                  0.f}) {
    const auto b = le(f);
    att.insert(att.end(), b.begin(), b.end());
  }
  const auto a = dialect::decode(30, att);
  ASSERT_TRUE(a);
  EXPECT_TRUE(a->values.at("roll").is_null());
  EXPECT_TRUE(a->values.at("yaw").is_null());
  EXPECT_EQ(a->values.at("pitch"), json::Value(0.5));
  EXPECT_EQ(a->values.at("rollspeed"), json::Value(static_cast<double>(0.1f)));
  EXPECT_EQ(a->values.at("time_boot_ms"), json::Value(1000));
}

TEST(DialectDecode, UnknownIdGivesNothing) {
  EXPECT_FALSE(dialect::decode(3, {}));
  EXPECT_FALSE(dialect::decode(42000u + 1000u, Bytes(20, 0)));
}

TEST(DialectValues, ScalarsOfEveryKind) {
  struct Case {
    Kind kind;
    Bytes bytes;
    json::Value expected;
  };
  const Case cases[] = {
      {Kind::U8, {0xFF}, json::Value(255)},
      {Kind::I8, {0xFF}, json::Value(-1)},
      {Kind::Char, {'A'}, json::Value(65)},
      {Kind::U16, {0x34, 0x12}, json::Value(0x1234)},
      {Kind::I16, {0x00, 0x80}, json::Value(-32768)},
      {Kind::U32, {0xFF, 0xFF, 0xFF, 0xFF}, json::Value(std::uint32_t{0xFFFFFFFF})},
      {Kind::I32, {0xFE, 0xFF, 0xFF, 0xFF}, json::Value(-2)},
      {Kind::U64, le(std::uint64_t{0x8000000000000001}), json::Value(std::uint64_t{0x8000000000000001})},
      {Kind::I64, le(std::numeric_limits<std::int64_t>::min()), json::Value(std::numeric_limits<std::int64_t>::min())},
      {Kind::F32, le(1.5f), json::Value(1.5)},
      {Kind::F32, le(std::numeric_limits<float>::quiet_NaN()), json::Value(nullptr)},
      {Kind::F64, le(-2.25), json::Value(-2.25)},
      {Kind::F64, le(std::numeric_limits<double>::infinity()), json::Value(nullptr)},
      // Missing bytes read as zero.
      {Kind::U32, {0x01}, json::Value(1)},
      {Kind::U16, {}, json::Value(0)},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(dialect::scalar(c.kind, c.bytes), c.expected) << dialect::word(c.kind);
    EXPECT_EQ(dialect::read_value(c.kind, false, c.bytes), c.expected) << dialect::word(c.kind);
  }
}

TEST(DialectValues, Arrays) {
  EXPECT_EQ(dialect::read_value(Kind::I16, true, Bytes{0x01, 0x00, 0xFF, 0xFF}), json::Value(json::Array{1, -1}));
  EXPECT_EQ(dialect::read_value(Kind::U8, true, Bytes{}), json::Value(json::Array{}));
  EXPECT_EQ(dialect::read_value(Kind::F32, true, le(std::numeric_limits<float>::infinity())),
            json::Value(json::Array{nullptr}));
}

TEST(DialectValues, CharArraysAreTextUpToTheFirstZeroWithInvalidUtf8Replaced) {
  struct Case {
    std::string_view bytes;
    std::string_view text;
  };
  const Case cases[] = {
      {"abc", "abc"},
      {std::string_view("ab\0cd", 5), "ab"},
      {std::string_view("\0abc", 4), ""},
      {"caf\xC3\xA9", "caf\xC3\xA9"},
      {"\xF0\x9F\x98\x80!", "\xF0\x9F\x98\x80!"},
      {"a\xFF" "b", "a\xEF\xBF\xBD" "b"},
      {"\xC3\x28", "\xEF\xBF\xBD("},
      // A sequence cut short is one replacement.
      {"x\xE2\x82", "x\xEF\xBF\xBD"},
      // Encoded surrogates and overlong forms: one replacement per byte.
      {"\xED\xA0\x80", "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},
      {"\xC0\xAF", "\xEF\xBF\xBD\xEF\xBF\xBD"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(dialect::read_value(Kind::Char, true, bytes_of(c.bytes)), json::Value(std::string(c.text)))
        << testing::PrintToString(std::string(c.bytes));
}

}  // namespace
