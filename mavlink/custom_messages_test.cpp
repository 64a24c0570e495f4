#include "mavlink/custom_messages.hpp"

#include <gtest/gtest.h>

#include "mavlink/decode.hpp"
#include "mavlink/frame_test_util.hpp"

namespace tesmir_mavlink::custom {
namespace {

using tesmir_core::domain::dialect::EnumEntry;
using Bytes = std::vector<std::uint8_t>;
using K = FieldKind;

CustomField field(std::string name, K kind, std::optional<std::uint8_t> length = std::nullopt, bool extension = false) {
  CustomField f;
  f.name = std::move(name);
  f.kind = kind;
  f.length = length;
  f.extension = extension;
  return f;
}

CustomMessage message(std::uint32_t id, std::string name, std::vector<CustomField> fields) {
  CustomMessage m;
  m.id = id;
  m.name = std::move(name);
  m.fields = std::move(fields);
  m.crcExtra = crc_extra(m.name, m.fields);
  return m;
}

Dialect dialect_of(std::string id, std::vector<CustomMessage> messages, std::vector<CustomEnum> enums = {}) {
  Dialect d;
  d.label = id + " label";
  d.id = std::move(id);
  d.messages = std::move(messages);
  d.enums = std::move(enums);
  return d;
}

TEST(CustomWire, StoredFieldsFollowTheBuiltInRules) {
  // HEARTBEAT written as stored fields has the built-in CRC_EXTRA 50; the
  // uint32 custom_mode goes first on the wire.
  const std::vector<CustomField> heartbeat{
      field("type", K::Uint8),          field("autopilot", K::Uint8),     field("base_mode", K::Uint8),
      field("custom_mode", K::Uint32),  field("system_status", K::Uint8), field("mavlink_version", K::Uint8),
      field("later", K::Double, std::nullopt, true)};
  EXPECT_EQ(crc_extra("HEARTBEAT", heartbeat), 50);
  const auto order = wire(heartbeat);
  ASSERT_EQ(order.size(), 7u);
  EXPECT_EQ(order.front()->name, "custom_mode");
  EXPECT_EQ(order[1]->name, "type");
  EXPECT_EQ(order.back()->name, "later");
  EXPECT_EQ(payload_size(heartbeat), 17u);
}

TEST(DecodeWith, ShortPayloadsReadAsZeroAndTextStopsAtTheFirstZero) {
  const auto m = message(43000, "MINE",
                         {field("tag", K::Char, 8), field("count", K::Uint16), field("level", K::Float),
                          field("big", K::Int64), field("extra", K::Uint32, std::nullopt, true)});
  // Wire order: big (8), level (4), count (2), tag (8 x 1), extra.
  Bytes payload(8 + 4 + 2, 0);
  payload[0] = 0xFE, payload[1] = 0xFF, payload[2] = 0xFF, payload[3] = 0xFF, payload[4] = 0xFF, payload[5] = 0xFF,
  payload[6] = 0xFF, payload[7] = 0xFF;  // -2
  payload[12] = 7;
  payload.push_back('A');
  payload.push_back('B');  // the rest of tag and all of extra cut off
  const auto v = decode_with(m, payload);
  EXPECT_EQ(v.at("big"), json::Value(-2));
  EXPECT_EQ(v.at("level"), json::Value(0.0));
  EXPECT_EQ(v.at("count"), json::Value(7));
  EXPECT_EQ(v.at("tag"), json::Value("AB"));
  EXPECT_EQ(v.at("extra"), json::Value(0));

  const auto empty = decode_with(m, {});
  EXPECT_EQ(empty.at("tag"), json::Value(""));
  EXPECT_EQ(empty.at("extra"), json::Value(0));
  EXPECT_EQ(empty.size(), 5u);

  // Bytes beyond the definition are ignored; a NaN float reads as null.
  Bytes longer(40, 0);
  longer[8] = 0x00, longer[9] = 0x00, longer[10] = 0xC0, longer[11] = 0x7F;
  EXPECT_EQ(decode_with(m, longer).at("level"), json::Value(nullptr));
}

TEST(MessagesOf, LaterDialectsWinByIdAndByName) {
  const auto first = message(43001, "FIRST", {field("a", K::Uint8)});
  const auto second = message(43001, "SECOND", {field("b", K::Uint16)});
  const auto moved_from = message(43002, "MOVING", {field("c", K::Uint8)});
  const auto moved_to = message(43003, "MOVING", {field("c", K::Uint8)});
  CustomEnum one{"E", false, {{1, "ONE"}}}, two{"E", false, {{2, "TWO"}}};

  const auto set =
      Messages::of({dialect_of("d1", {first, moved_from}, {one}), dialect_of("d2", {second, moved_to}, {two})});
  ASSERT_EQ(set.messages.size(), 2u);
  EXPECT_EQ(set.messages.at(43001).first, second);
  EXPECT_EQ(set.messages.at(43001).second, "d2 label");
  EXPECT_FALSE(set.messages.contains(43002));
  EXPECT_EQ(set.messages.at(43003).first.name, "MOVING");
  EXPECT_EQ(set.enums.at("E"), two);

  const auto decoded = set.decode(43001, Bytes{0x34, 0x12});
  ASSERT_TRUE(decoded);
  EXPECT_EQ(decoded->name, "SECOND");
  EXPECT_EQ(decoded->dialect, "d2 label");
  EXPECT_EQ(decoded->fields.at("b"), json::Value(0x1234));
  EXPECT_FALSE(set.decode(43002, Bytes{1}));

  // A later message taking an id away from another name lets that name come
  // back at a new id without dropping the newer holder of the old id.
  const auto back = message(43004, "FIRST", {field("a", K::Uint8)});
  const auto again = Messages::of({dialect_of("d1", {first}), dialect_of("d2", {second}), dialect_of("d3", {back})});
  EXPECT_EQ(again.messages.size(), 2u);
  EXPECT_EQ(again.messages.at(43001).first.name, "SECOND");
  EXPECT_EQ(again.messages.at(43004).first.name, "FIRST");
}

TEST(MessagesDecode, LabelsAndUnits) {
  auto with_enum = [](std::string name, K kind, std::string e, std::optional<std::uint8_t> length = std::nullopt) {
    auto f = field(std::move(name), kind, length);
    f.enum_ = std::move(e);
    return f;
  };
  auto speed = field("speed", K::Uint8);
  speed.units = "m/s";
  const auto m = message(43010, "LABELS",
                         {with_enum("mask", K::Uint8, "BITS"), with_enum("none", K::Uint8, "BITS"),
                          with_enum("plain", K::Uint8, "PLAIN"), with_enum("missing", K::Uint8, "PLAIN"),
                          with_enum("signed", K::Int8, "PLAIN"), with_enum("real", K::Float, "PLAIN"),
                          with_enum("list", K::Uint8, "PLAIN", 2), with_enum("unknown", K::Uint8, "NOWHERE"), speed});
  const CustomEnum bits{"BITS", true, {{1, "A"}, {4, "B"}}};
  const CustomEnum plain{"PLAIN", false, {{1, "ONE"}, {0xFF, "ALL"}}};
  // The enumerations come from another dialect than the message.
  const auto set = Messages::of({dialect_of("m", {m}), dialect_of("e", {}, {bits, plain})});
  // Wire order: real (4 bytes) first, then the one-byte fields as declared.
  Bytes payload{0x00, 0x00, 0x80, 0x3F,  // real = 1.0
                5,    2,    1,    9,    0xFF, 1, 1, 1, 3};
  const auto d = set.decode(43010, payload);
  ASSERT_TRUE(d);
  EXPECT_EQ(d->labels, (std::map<std::string, std::string>{{"mask", "A | B"}, {"plain", "ONE"}}));
  EXPECT_EQ(d->units, (std::map<std::string, std::string>{{"speed", "m/s"}}));
  EXPECT_EQ(d->fields.at("signed"), json::Value(-1));
  EXPECT_EQ(d->fields.at("speed"), json::Value(3));
  EXPECT_EQ(d->change, MessageChange::New);
}

TEST(FrameFrom, TrimsZerosAndIsAcceptedByTheChecksumTable) {
  struct Case {
    Bytes payload;
    std::size_t length;
  };
  for (const auto& c : std::vector<Case>{{{1, 0, 0}, 1}, {{0, 0}, 1}, {{}, 0}, {{0, 5}, 2}, {Bytes(300, 1), 255}}) {
    const auto f = frame_from({1, 2, 3}, 44001, c.payload, 77);
    EXPECT_EQ(f[1], c.length);
    ASSERT_EQ(f.size(), 12 + c.length);
    Bytes expected_payload(c.payload.begin(), c.payload.begin() + static_cast<std::ptrdiff_t>(c.length));
    EXPECT_EQ(f, testing::frame(44001, expected_payload, {.sequence = 3, .system = 1, .component = 2, .trim = false}, 77));
  }
  const auto f = frame_from({1, 2, 3}, 44001, Bytes{1, 0, 0}, 77);
  EXPECT_FALSE(checksum_matches(f));
  publish_checksums("frame-from", {{44001, 77}});
  EXPECT_TRUE(checksum_matches(f));
  forget_checksums("frame-from");

  // Only the low 24 bits of the id are sent.
  const auto wide = frame_from({}, 0x01ABCDEF, Bytes{1}, 0);
  const auto read = decode::read_frame(wide);
  ASSERT_TRUE(read);
  EXPECT_EQ(read->message_id, 0xABCDEFu);
}

TEST(Bindings, VehiclesAreBoundToSetsWithMessages) {
  auto set = std::make_shared<const Messages>(Messages::of({dialect_of("b", {message(43020, "BOUND", {field("x", K::Uint8)})})}));
  auto other = std::make_shared<const Messages>(Messages::of({dialect_of("c", {message(43021, "OTHER", {field("x", K::Uint8)})})}));
  const std::vector<std::string> both{"v1", "v2"}, second{"v0", "v2"};
  EXPECT_EQ(for_vehicle(both), nullptr);
  EXPECT_EQ(for_vehicle({}), nullptr);

  publish_shared("v1", set);
  publish_shared("v2", other);
  EXPECT_EQ(for_vehicle(both), set);
  EXPECT_EQ(for_vehicle(second), other);

  // A reader keeps its set alive after the binding is replaced.
  const auto held = for_vehicle(both);
  publish_shared("v1", std::make_shared<const Messages>());  // no messages: unbinds
  EXPECT_EQ(for_vehicle(both), other);
  EXPECT_TRUE(held->messages.contains(43020));
  publish_shared("v2", nullptr);
  EXPECT_EQ(for_vehicle(both), nullptr);
}

TEST(PublishDialect, UsesTheStoredChecksums) {
  auto m = message(43030, "STORED", {field("x", K::Uint8)});
  m.crcExtra = 200;  // as stored, never recomputed
  publish_checksums(dialect_of("stored", {m}));
  EXPECT_TRUE(checksum_matches(frame_from({}, 43030, Bytes{1}, 200)));
  EXPECT_FALSE(checksum_matches(frame_from({}, 43030, Bytes{1}, crc_extra("STORED", m.fields))));
  forget_checksums("stored");
  EXPECT_FALSE(checksum_matches(frame_from({}, 43030, Bytes{1}, 200)));
}

}  // namespace
}  // namespace tesmir_mavlink::custom
