#include "core/encoding/json.hpp"

#include <gtest/gtest.h>

namespace json = tesmir_core::encoding::json;

namespace sample {

enum class Colour { Red, DarkBlue };
constexpr auto json_describe(const Colour*) {
  using json::Word;
  return json::enumeration<Colour>("Colour", {Word<Colour>{Colour::Red, "red"}, Word<Colour>{Colour::DarkBlue, "dark-blue"}});
}

struct Inner {
  std::string name;
  std::optional<std::string> account;
  bool operator==(const Inner&) const = default;
};
constexpr auto json_describe(const Inner*) {
  return json::record<Inner>("Inner", json::member("name", &Inner::name), json::member("account", &Inner::account));
}

struct Rec {
  std::uint64_t seq = 0;
  std::uint8_t small = 0;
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
                           member("single", &Rec::single, json::optional_default), member("inner", &Rec::inner),
                           member("tags", &Rec::tags, json::optional_default),
                           member("flag", &Rec::flag, json::optional_default),
                           member("colour", &Rec::colour, json::defaulted), member("status", &Rec::status));
}

}  // namespace sample

TEST(JsonCodec, Smoke) {
  sample::Rec r;
  r.seq = 5;
  r.ratio = 0.1;
  r.single = 0.1f;
  r.inner = sample::Inner{"x", std::nullopt};
  EXPECT_EQ(json::to_string(r), R"({"seq":5,"small":0,"ratio":0.1,"single":0.1,"inner":{"name":"x"},"colour":"red"})");
  auto back = json::from_string<sample::Rec>(json::to_string(r));
  ASSERT_TRUE(back) << back.error().text();
  EXPECT_EQ(*back, r);
}
