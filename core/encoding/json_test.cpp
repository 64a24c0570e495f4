#include "core/encoding/json.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace json = tesmir_core::encoding::json;

namespace sample {

enum class Colour { Red, DarkBlue, Green };
constexpr auto json_describe(const Colour*) {
  using W = json::Word<Colour>;
  return json::enumeration<Colour>(
      "Colour", {W{Colour::Red, "red"}, W{Colour::DarkBlue, "dark-blue", "A deep blue."}, W{Colour::Green, "green"}});
}

struct Inner {
  std::string name;
  std::optional<std::string> account;
  bool operator==(const Inner&) const = default;
};
constexpr auto json_describe(const Inner*) {
  return json::record<Inner>("Inner", json::member("name", &Inner::name), json::member("account", &Inner::account))
      .describe("Who.");
}

struct Rec {
  std::uint64_t seq = 0;
  std::uint8_t small = 7;
  double ratio = 0;
  float single = 0;
  std::optional<Inner> inner;
  std::vector<std::string> tags;
  bool flag = false;
  Colour colour = Colour::Red;
  std::optional<std::int32_t> status;
  bool operator==(const Rec&) const = default;
};
constexpr auto json_describe(const Rec*) {
  using json::member;
  return json::record<Rec>("Rec", member("seq", &Rec::seq), member("small", &Rec::small, json::defaulted),
                           member("ratio", &Rec::ratio, json::optional_default),
                           member("single", &Rec::single, json::optional_default),
                           member("inner", &Rec::inner).describe("The inner one."),
                           member("tags", &Rec::tags, json::optional_default),
                           member("flag", &Rec::flag, json::optional_default),
                           member("colour", &Rec::colour, json::defaulted), member("status", &Rec::status));
}

struct Nulls {
  std::optional<std::uint32_t> a;
  std::string b;
  bool operator==(const Nulls&) const = default;
};
constexpr auto json_describe(const Nulls*) {
  return json::record<Nulls>("Nulls", json::member("a", &Nulls::a, json::write_null), json::member("b", &Nulls::b));
}

struct Strict {
  std::string a;
  bool operator==(const Strict&) const = default;
};
constexpr auto json_describe(const Strict*) {
  return json::record<Strict>("Strict", json::member("a", &Strict::a)).refuse_unknown();
}

struct Base {
  std::string id;
  bool hidden = false;
  bool operator==(const Base&) const = default;
};
constexpr auto json_describe(const Base*) {
  return json::record<Base>("Base", json::member("id", &Base::id),
                            json::member("hidden", &Base::hidden, json::optional_default));
}
struct Derived {
  Base base;
  std::string device;
  bool operator==(const Derived&) const = default;
};
constexpr auto json_describe(const Derived*) {
  return json::record<Derived>("Derived", json::member("base", &Derived::base, json::flatten),
                               json::member("device", &Derived::device));
}

struct Removed {
  std::string id;
  bool here_only = false;
  bool operator==(const Removed&) const = default;
};
constexpr auto json_describe(const Removed*) {
  return json::record<Removed>("Removed", json::member("id", &Removed::id),
                               json::member("here_only", &Removed::here_only, json::optional_default));
}
struct Upserted {
  Inner inner;
  std::optional<std::int32_t> exit_status;
  bool operator==(const Upserted&) const = default;
};
constexpr auto json_describe(const Upserted*) {
  return json::record<Upserted>("Upserted", json::member("inner", &Upserted::inner),
                                json::member("exit_status", &Upserted::exit_status));
}
struct Ping {
  bool operator==(const Ping&) const = default;
};
constexpr auto json_describe(const Ping*) { return json::record<Ping>("Ping"); }

struct Change : std::variant<Upserted, Removed, Ping> {
  using Variant = std::variant<Upserted, Removed, Ping>;
  using Variant::Variant;
};
constexpr auto json_describe(const Change*) {
  return json::tagged<Change>("Change", "type", {"upserted", "removed", "ping"});
}

}  // namespace sample

namespace {

template <class T>
std::string read_error(std::string_view text) {
  auto r = json::from_string<T>(text);
  return r ? std::string("ok") : r.error().text();
}

template <class T>
std::string read_value_error(std::string_view text) {
  auto v = json::parse(text);
  if (!v) return "parse: " + v.error().text();
  auto r = json::from_value<T>(*v);
  return r ? std::string("ok") : r.error().text();
}

template <class T>
std::string round(std::string_view text) {
  auto r = json::from_string<T>(text);
  return r ? json::to_string(*r) : "error: " + r.error().text();
}

}  // namespace

TEST(JsonNumbers, DoublesWriteTheirShortestText) {
  struct Case {
    double value;
    const char* text;
  };
  const Case cases[] = {
      {0.1, "0.1"},
      {1.0, "1.0"},
      {-2.5, "-2.5"},
      {1e-7, "1e-7"},
      {0.00001, "0.00001"},
      {0.0001234, "0.0001234"},
      {1e16, "1e16"},
      {1e15, "1000000000000000.0"},
      {1.2345678901234568e20, "1.2345678901234568e20"},
      {123456.789, "123456.789"},
      {0.0, "0.0"},
      {-0.0, "-0.0"},
      {5e-324, "5e-324"},
      {1.7976931348623157e308, "1.7976931348623157e308"},
      {std::numeric_limits<double>::quiet_NaN(), "null"},
      {std::numeric_limits<double>::infinity(), "null"},
  };
  for (const auto& c : cases) {
    std::string out;
    json::write_f64(out, c.value);
    EXPECT_EQ(out, c.text) << c.text;
  }
}

TEST(JsonNumbers, FloatsWriteAsTheDoubleWithTheSameShortestText) {
  struct Case {
    float value;
    const char* text;
  };
  const Case cases[] = {
      {0.1f, "0.1"}, {16777216.0f, "16777216.0"}, {1e-7f, "1e-7"}, {3.4028235e38f, "3.4028235e38"}, {-1.5f, "-1.5"},
  };
  for (const auto& c : cases) {
    std::string out;
    json::write_f32(out, c.value);
    EXPECT_EQ(out, c.text);
  }
  EXPECT_EQ(json::widen_f32(0.1f), 0.1);
}

TEST(JsonNumbers, IntegersAreCheckedAgainstTheMemberWidth) {
  EXPECT_EQ(read_error<std::uint8_t>("255"), "ok");
  EXPECT_EQ(read_error<std::uint8_t>("256"), "invalid value: integer `256`, expected u8 at line 1 column 3");
  EXPECT_EQ(read_error<std::uint64_t>("-1"), "invalid value: integer `-1`, expected u64 at line 1 column 2");
  EXPECT_EQ(read_error<std::uint64_t>("1.5"), "invalid type: floating point `1.5`, expected u64 at line 1 column 3");
  EXPECT_EQ(read_error<std::uint64_t>("1.0"), "invalid type: floating point `1`, expected u64 at line 1 column 3");
  EXPECT_EQ(read_error<std::uint64_t>("18446744073709551615"), "ok");
  EXPECT_EQ(read_error<std::uint64_t>("18446744073709551616"),
            "invalid type: floating point `18446744073709552000`, expected u64 at line 1 column 20");
  EXPECT_EQ(read_error<std::int64_t>("9223372036854775808"),
            "invalid value: integer `9223372036854775808`, expected i64 at line 1 column 19");
  EXPECT_EQ(read_error<std::int64_t>("-9223372036854775808"), "ok");
  EXPECT_EQ(read_error<std::int32_t>("-2147483649"),
            "invalid value: integer `-2147483649`, expected i32 at line 1 column 11");
  EXPECT_EQ(read_error<std::uint32_t>("\"5\""), "invalid type: string \"5\", expected u32 at line 1 column 3");
  EXPECT_EQ(read_error<std::uint64_t>("-0"), "invalid type: floating point `-0`, expected u64 at line 1 column 2");
  // Expected texts checked against serde_json, the reference reader of these texts.
  EXPECT_EQ(read_error<double>("null"), "invalid type: null, expected f64 at line 1 column 4");
  EXPECT_EQ(read_error<float>("true"), "invalid type: boolean `true`, expected f32 at line 1 column 4");
  EXPECT_EQ(*json::from_string<double>("5"), 5.0);
  EXPECT_EQ(json::from_string<double>("1e400").error().text(), "number out of range at line 1 column 5");
}

TEST(JsonText, StringsAreEscapedLikeTheJournalExpects) {
  std::string out;
  json::write_string(out, std::string("a\"b\\c\n\t\x01\x7f/\xc3\xa9", 12));
  EXPECT_EQ(out, "\"a\\\"b\\\\c\\n\\t\\u0001\x7f/\xc3\xa9\"");
  auto back = json::from_string<std::string>(out);
  ASSERT_TRUE(back);
  EXPECT_EQ(*back, std::string("a\"b\\c\n\t\x01\x7f/\xc3\xa9", 12));
  EXPECT_EQ(*json::from_string<std::string>(R"("\u00e9\ud83d\ude00\/")"), "\xc3\xa9\xf0\x9f\x98\x80/");
}

TEST(JsonText, SyntaxErrorsNameTheirPlace) {
  struct Case {
    const char* input;
    const char* error;
  };
  const Case cases[] = {
      {"", "EOF while parsing a value at line 1 column 0"},
      {"{\"a\":1,}", "trailing comma at line 1 column 8"},
      {"{\"a\" 1}", "expected `:` at line 1 column 6"},
      {"[1 2]", "expected `,` or `]` at line 1 column 4"},
      {"{\"a\":1 \"b\":2}", "expected `,` or `}` at line 1 column 8"},
      {"{1:2}", "key must be a string at line 1 column 2"},
      {"[1]x", "trailing characters at line 1 column 4"},
      {"01", "invalid number at line 1 column 2"},
      {"\"a\x01\"", "control character (\\u0000-\\u001F) found while parsing a string at line 1 column 3"},
      {"\"\\x\"", "invalid escape at line 1 column 3"},
      {"\"\\ud800\"", "unexpected end of hex escape at line 1 column 7"},
      {"\"\xff\"", "invalid unicode code point at line 1 column 2"},
      {"[\n  tru]", "expected ident at line 2 column 6"},
      {"[1,", "EOF while parsing a list at line 1 column 3"},
      {"{\"a\":", "EOF while parsing a value at line 1 column 5"},
  };
  for (const auto& c : cases) EXPECT_EQ(read_error<json::Value>(c.input), c.error) << c.input;
  EXPECT_EQ(read_error<json::Value>(std::string(200, '[') + std::string(200, ']')),
            "recursion limit exceeded at line 1 column 129");
}

TEST(JsonRecords, WriteRulesAndRoundTrip) {
  sample::Rec r;
  r.seq = 5;
  r.ratio = 0.1;
  r.single = 0.1f;
  r.inner = sample::Inner{"x", std::nullopt};
  // Defaulted-but-always members are written; empty, false and absent ones are not.
  EXPECT_EQ(json::to_string(r), R"({"seq":5,"small":7,"ratio":0.1,"single":0.1,"inner":{"name":"x"},"colour":"red"})");
  r.tags = {"a"};
  r.flag = true;
  r.status = -3;
  r.inner->account = "acc";
  r.colour = sample::Colour::DarkBlue;
  const std::string text = json::to_string(r);
  EXPECT_EQ(text,
            R"({"seq":5,"small":7,"ratio":0.1,"single":0.1,"inner":{"name":"x","account":"acc"},"tags":["a"],"flag":true,"colour":"dark-blue","status":-3})");
  auto back = json::from_string<sample::Rec>(text);
  ASSERT_TRUE(back) << back.error().text();
  EXPECT_EQ(*back, r);
  EXPECT_EQ(json::to_string(sample::Nulls{}), R"({"a":null,"b":""})");
}

TEST(JsonRecords, ReadingRules) {
  struct Case {
    const char* input;
    const char* expected;  // the text written back, or the error
  };
  const Case cases[] = {
      // any order, unknown skipped, defaults taken
      {R"({"colour":"green","zzz":[1,{"q":2}],"seq":1})", R"({"seq":1,"small":7,"colour":"green"})"},
      // null is absent for optionals
      {R"({"seq":1,"inner":null,"status":null})", R"({"seq":1,"small":7,"colour":"red"})"},
      {R"({"seq":1,"inner":{"name":"n","account":null}})", R"({"seq":1,"small":7,"inner":{"name":"n"},"colour":"red"})"},
      // errors
      {R"({"small":1})", "error: missing field `seq` at line 1 column 11"},
      {R"({"seq":1,"seq":2})", "error: duplicate field `seq` at line 1 column 14"},
      {R"({"seq":null})", "error: invalid type: null, expected u64 at line 1 column 11"},
      {R"({"seq":1,"tags":"a"})", "error: invalid type: string \"a\", expected a sequence at line 1 column 19"},
      {R"({"seq":1,"tags":[1]})", "error: invalid type: integer `1`, expected a string at line 1 column 18"},
      {R"({"seq":1,"inner":{}})", "error: missing field `name` at line 1 column 19"},
      {R"({"seq":1,"inner":5})", "error: invalid type: integer `5`, expected struct Inner at line 1 column 18"},
      {R"("x")", "error: invalid type: string \"x\", expected struct Rec at line 1 column 3"},
      // array form: members by position, trailing defaulted and optional members may be left off
      {R"([3])", R"({"seq":3,"small":7,"colour":"red"})"},
      {R"([3,1,0.5,0.25,["n"]])", R"({"seq":3,"small":1,"ratio":0.5,"single":0.25,"inner":{"name":"n"},"colour":"red"})"},
      {R"([])", "error: invalid length 0, expected struct Rec with 9 elements at line 1 column 2"},
      {R"([1,7,0,0,null,[],false,"red",null,5])", "error: trailing characters at line 1 column 35"},
      // enumerations
      {R"({"seq":1,"colour":{"green":null}})", R"({"seq":1,"small":7,"colour":"green"})"},
      {R"({"seq":1,"colour":"Green"})",
       "error: unknown variant `Green`, expected one of `red`, `dark-blue`, `green` at line 1 column 25"},
      {R"({"seq":1,"colour":{"green":1}})", "error: invalid type: integer `1`, expected unit variant at line 1 column 28"},
      {R"({"seq":1,"colour":2})", "error: invalid type: integer `2`, expected variant identifier at line 1 column 19"},
  };
  for (const auto& c : cases) EXPECT_EQ(round<sample::Rec>(c.input), c.expected) << c.input;
}

TEST(JsonRecords, GenericValuePath) {
  // Requests are parsed to a value first: duplicates collapse to the last, errors carry no position.
  EXPECT_EQ(read_value_error<sample::Rec>(R"({"seq":1,"seq":"x"})"), "invalid type: string \"x\", expected u64");
  EXPECT_EQ(read_value_error<sample::Rec>(R"({"small":1})"), "missing field `seq`");
  EXPECT_EQ(read_value_error<sample::Rec>(R"([1,7,0,0,null,[],false,"red",null,5])"),
            "invalid length 10, expected fewer elements in array");
  auto v = json::parse(R"({"seq":1,"seq":2})");
  ASSERT_TRUE(v);
  EXPECT_EQ(json::from_value<sample::Rec>(*v)->seq, 2u);
}

TEST(JsonRecords, RefusedUnknownMembersAndFlattenedRecords) {
  EXPECT_EQ(read_error<sample::Strict>(R"({"a":"x","b":1})"), "unknown field `b`, expected `a` at line 1 column 12");
  sample::Derived d{{"id1", true}, "dev"};
  EXPECT_EQ(json::to_string(d), R"({"id":"id1","hidden":true,"device":"dev"})");
  EXPECT_EQ(round<sample::Derived>(R"({"device":"d","id":"i"})"), R"({"id":"i","device":"d"})");
  EXPECT_EQ(read_error<sample::Derived>(R"({"device":"d"})"), "missing field `id` at line 1 column 14");
  EXPECT_EQ(read_error<sample::Derived>(R"({"id":"a","device":"d","id":"b"})"),
            "duplicate field `id` at line 1 column 27");
}

TEST(JsonUnions, TagFirstOnWriteAndAnywhereOnRead) {
  using sample::Change;
  EXPECT_EQ(json::to_string(Change{sample::Removed{"L"}}), R"({"type":"removed","id":"L"})");
  EXPECT_EQ(json::to_string(Change{sample::Removed{"L", true}}), R"({"type":"removed","id":"L","here_only":true})");
  EXPECT_EQ(json::to_string(Change{sample::Ping{}}), R"({"type":"ping"})");
  struct Case {
    const char* input;
    const char* expected;
  };
  const Case cases[] = {
      {R"({"id":"L","type":"removed"})", R"({"type":"removed","id":"L"})"},
      {R"({"type":1,"id":"L","extra":[]})", R"({"type":"removed","id":"L"})"},
      {R"(["upserted",{"name":"n"},3])", R"({"type":"upserted","inner":{"name":"n"},"exit_status":3})"},
      {R"([0,{"name":"n"}])", R"({"type":"upserted","inner":{"name":"n"}})"},
      {R"({"type":"upserted","inner":{"name":"n"},"exit_status":null})", R"({"type":"upserted","inner":{"name":"n"}})"},
      {R"({"type":"ping","x":1})", R"({"type":"ping"})"},
      {R"({"type":3})", "error: invalid value: integer `3`, expected variant index 0 <= i < 3 at line 1 column 9"},
      {R"({"type":"Removed","id":"L"})",
       "error: unknown variant `Removed`, expected one of `upserted`, `removed`, `ping` at line 1 column 17"},
      {R"({"id":"L"})", "error: missing field `type` at line 1 column 10"},
      {R"({"type":"removed","type":"removed","id":"L"})", "error: duplicate field `type` at line 1 column 44"},
      {R"({"type":true})", "error: invalid type: boolean `true`, expected variant identifier at line 1 column 12"},
      {R"([])", "error: missing field `type` at line 1 column 2"},
      {R"(["removed"])",
       "error: invalid length 0, expected struct variant Change::Removed with 2 elements at line 1 column 11"},
      {R"("removed")", "error: invalid type: string \"removed\", expected internally tagged enum Change at line 1 column 9"},
      // Errors inside a union's members are placed at the union's end.
      {R"({"type":"upserted","inner":{"name":1}})", "error: invalid type: integer `1`, expected a string at line 1 column 38"},
      {R"({"type":"removed"})", "error: missing field `id` at line 1 column 18"},
  };
  for (const auto& c : cases) EXPECT_EQ(round<Change>(c.input), c.expected) << c.input;
}

TEST(JsonGeneric, ValuesKeepNumbersAndSortMembers) {
  sample::Rec r;
  r.seq = 2;
  r.ratio = 0.1;
  r.inner = sample::Inner{"x", "a"};
  json::Value v = json::to_value(r);
  std::string out;
  json::write_value(out, v);
  EXPECT_EQ(out, R"({"colour":"red","inner":{"account":"a","name":"x"},"ratio":0.1,"seq":2,"small":7})");
  // Raw JSON passes through unchanged, numbers included.
  auto raw = json::from_string<json::RawJson>(R"( {"b":1.50,"a":[true,null,"\u00e9"],"b":-0} )");
  ASSERT_TRUE(raw);
  EXPECT_EQ(raw->text, "{\"b\":1.50,\"a\":[true,null,\"\xc3\xa9\"],\"b\":-0}");
}

TEST(JsonSchema, RecordsEnumsAndUnions) {
  std::string out;
  json::write_value(out, json::schema<sample::Inner>());
  EXPECT_EQ(out,
            R"({"$schema":"http://json-schema.org/draft-07/schema#","title":"Inner","description":"Who.","type":"object","required":["name"],"properties":{"name":{"type":"string"},"account":{"type":["string","null"]}}})");
  out.clear();
  json::write_value(out, json::schema<sample::Rec>());
  EXPECT_NE(out.find(R"("required":["seq"])"), std::string::npos) << out;
  EXPECT_NE(out.find(R"("small":{"type":"integer","format":"uint8","minimum":0.0,"default":7})"), std::string::npos)
      << out;
  EXPECT_NE(out.find(R"("inner":{"anyOf":[{"$ref":"#/definitions/Inner"},{"type":"null"}],"description":"The inner one."})"),
            std::string::npos)
      << out;
  EXPECT_NE(out.find(R"("Colour":{"oneOf":[{"type":"string","enum":["red","green"]},{"description":"A deep blue.","type":"string","enum":["dark-blue"]}]})"),
            std::string::npos)
      << out;
  out.clear();
  json::write_value(out, json::schema<sample::Change>());
  EXPECT_NE(out.find(R"({"type":"object","required":["type","id"],"properties":{"type":{"type":"string","enum":["removed"]},"id":{"type":"string"},"here_only":{"type":"boolean"}}})"),
            std::string::npos)
      << out;
}

TEST(JsonIndented, TwoSpacesPerLevelAndStringsUntouched) {
  const std::pair<const char*, const char*> table[] = {
      {R"({"a":1,"b":[],"c":{},"d":[1,{"e":"x,:{}[\"]"}]})",
       "{\n  \"a\": 1,\n  \"b\": [],\n  \"c\": {},\n  \"d\": [\n    1,\n    {\n      \"e\": \"x,:{}[\\\"]\"\n    }\n  ]\n}"},
      {R"([])", "[]"},
      {R"("a\\")", R"("a\\")"},
      {R"(1.5)", "1.5"},
  };
  for (const auto& [compact, want] : table) {
    EXPECT_EQ(json::indent(compact), want);
    auto back = json::parse(want);  // the indented text reads to the same value
    ASSERT_TRUE(back);
    EXPECT_EQ(json::to_string(*back), compact);
  }
}
