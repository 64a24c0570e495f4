#include "contracts/errors.hpp"

#include <gtest/gtest.h>

#include <string>

namespace {

namespace json = tesmir_core::encoding::json;
using tesmir_contracts::errors::ApiError;
using tesmir_contracts::errors::ErrorData;
using tesmir_contracts::errors::ErrorKind;

constexpr const char* kAllKinds =
    "one of `parse-error`, `invalid-request`, `method-not-found`, `invalid-params`, `internal`, "
    "`not-initialized`, `already-initialized`, `update-required`, `capability-denied`, `not-found`, "
    "`version-conflict`, `invalid-value`, `busy`, `port-in-use`, `confirmation-required`";

TEST(ApiError, EveryKindTakesItsFixedCodeAndDataHoldsTheKindAlone) {
  struct Case {
    ErrorKind kind;
    int code;
    const char* word;
  };
  const Case cases[] = {
      {ErrorKind::ParseError, -32700, "parse-error"},
      {ErrorKind::InvalidRequest, -32600, "invalid-request"},
      {ErrorKind::MethodNotFound, -32601, "method-not-found"},
      {ErrorKind::InvalidParams, -32602, "invalid-params"},
      {ErrorKind::Internal, -32603, "internal"},
      {ErrorKind::NotInitialized, -32000, "not-initialized"},
      {ErrorKind::AlreadyInitialized, -32001, "already-initialized"},
      {ErrorKind::UpdateRequired, -32002, "update-required"},
      {ErrorKind::CapabilityDenied, -32003, "capability-denied"},
      {ErrorKind::NotFound, -32004, "not-found"},
      {ErrorKind::VersionConflict, -32005, "version-conflict"},
      {ErrorKind::InvalidValue, -32006, "invalid-value"},
      {ErrorKind::Busy, -32007, "busy"},
      {ErrorKind::PortInUse, -32008, "port-in-use"},
      {ErrorKind::ConfirmationRequired, -32009, "confirmation-required"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.word);
    const ApiError e(c.kind, "Some sentence.");
    EXPECT_EQ(e.code, c.code);
    EXPECT_EQ(e.message, "Some sentence.");
    ErrorData alone;
    alone.kind = c.kind;
    EXPECT_EQ(e.data, alone);
    EXPECT_EQ(json::to_string(e),
              "{\"code\":" + std::to_string(c.code) + ",\"message\":\"Some sentence.\",\"data\":{\"kind\":\"" + c.word +
                  "\"}}");
  }
}

TEST(ApiError, WritesOptionalMembersAfterKindOnlyWhenPresent) {
  ApiError conflict(ErrorKind::VersionConflict, "changed");
  conflict.data.currentVersion = 7;
  EXPECT_EQ(json::to_string(conflict),
            R"({"code":-32005,"message":"changed","data":{"kind":"version-conflict","currentVersion":7}})");

  // Zero is a value: only absence leaves the member out.
  conflict.data.currentVersion = 0;
  EXPECT_EQ(json::to_string(conflict.data), R"({"kind":"version-conflict","currentVersion":0})");

  ApiError update(ErrorKind::UpdateRequired, "old");
  update.data.minClientVersion = "0.1.0";
  EXPECT_EQ(json::to_string(update),
            R"({"code":-32002,"message":"old","data":{"kind":"update-required","minClientVersion":"0.1.0"}})");

  ErrorData all{.kind = ErrorKind::InvalidValue,
                .minClientVersion = "0.1.0",
                .currentVersion = 3,
                .suggestedHost = "0.0.0.0",
                .conflictingLinkId = "li1"};
  EXPECT_EQ(json::to_string(all),
            R"({"kind":"invalid-value","minClientVersion":"0.1.0","currentVersion":3,)"
            R"("suggestedHost":"0.0.0.0","conflictingLinkId":"li1"})");
}

TEST(ApiError, GenericValueOrdersMembersByName) {
  ApiError e(ErrorKind::InvalidValue, "clash");
  e.data.conflictingLinkId = "li2";
  std::string text;
  json::write_value(text, json::to_value(e));
  EXPECT_EQ(text, R"({"code":-32006,"data":{"conflictingLinkId":"li2","kind":"invalid-value"},"message":"clash"})");
}

TEST(ApiError, RoundTripsEveryKindAndEveryCombinationOfOptionalMembers) {
  for (int k = 0; k < 15; ++k) {
    for (int mask = 0; mask < 16; ++mask) {
      ApiError e(static_cast<ErrorKind>(k), "m");
      if (mask & 1) e.data.minClientVersion = "0.1.0";
      if (mask & 2) e.data.currentVersion = 9007199254740991ULL;
      if (mask & 4) e.data.suggestedHost = "0.0.0.0";
      if (mask & 8) e.data.conflictingLinkId = "li";
      auto back = json::from_string<ApiError>(json::to_string(e));
      ASSERT_TRUE(back) << back.error().text();
      EXPECT_EQ(*back, e) << k << " " << mask;
    }
  }
}

TEST(ApiError, ReadsMembersInAnyOrderSkippingUnknownOnesAndNullOptionals) {
  auto e = json::from_string<ApiError>(
      R"({"data":{"extra":[1,2],"suggestedHost":null,"kind":"busy","currentVersion":null},"other":true,)"
      R"("message":"in use","code":-32007})");
  ASSERT_TRUE(e) << e.error().text();
  EXPECT_EQ(*e, ApiError(ErrorKind::Busy, "in use"));
}

TEST(ApiError, ReadsTheArrayForms) {
  auto e = json::from_string<ApiError>(R"([-32005,"changed",["version-conflict",null,4]])");
  ASSERT_TRUE(e) << e.error().text();
  ApiError want(ErrorKind::VersionConflict, "changed");
  want.data.currentVersion = 4;
  EXPECT_EQ(*e, want);
}

TEST(ApiError, ReadingFailuresNameTheMember) {
  struct Case {
    const char* text;
    const char* error;
  };
  const Case cases[] = {
      {R"({"code":-32004,"message":"x"})", "missing field `data`"},
      {R"({"code":-32004,"data":{"kind":"not-found"}})", "missing field `message`"},
      {R"({"message":"x","data":{"kind":"not-found"}})", "missing field `code`"},
      {R"({"code":-32004,"message":"x","data":{"currentVersion":3}})", "missing field `kind`"},
      {R"({"code":-32004,"code":-32004,"message":"x","data":{"kind":"not-found"}})", "duplicate field `code`"},
      {R"({"code":-32004,"message":"x","data":{"kind":"not-found","kind":"busy"}})", "duplicate field `kind`"},
      {R"({"code":2147483648,"message":"x","data":{"kind":"not-found"}})",
       "invalid value: integer `2147483648`, expected i32"},
      {R"({"code":-1.5,"message":"x","data":{"kind":"not-found"}})",
       "invalid type: floating point `-1.5`, expected i32"},
      {R"({"code":-32004,"message":"x","data":{"kind":"not-found","minClientVersion":1}})",
       "invalid type: integer `1`, expected a string"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    auto from_text = json::from_string<ApiError>(c.text);
    ASSERT_FALSE(from_text);
    EXPECT_EQ(from_text.error().message, c.error);
  }
}

TEST(ApiError, KindIsReadExactlyAndUnknownWordsListAllFifteen) {
  for (const char* word : {"Busy", "BUSY", "not_found", "timeout"}) {
    SCOPED_TRACE(word);
    const std::string text = std::string(R"({"code":-32007,"message":"x","data":{"kind":")") + word + "\"}}";
    auto e = json::from_string<ApiError>(text);
    ASSERT_FALSE(e);
    EXPECT_EQ(e.error().message, std::string("unknown variant `") + word + "`, expected " + kAllKinds);
  }
  auto ok = json::from_string<ErrorKind>(R"({"busy":null})");
  ASSERT_TRUE(ok);
  EXPECT_EQ(*ok, ErrorKind::Busy);
  // A kind carries no value of its own.
  auto bad = json::from_string<ErrorKind>(R"({"busy":1})");
  ASSERT_FALSE(bad);
  EXPECT_EQ(bad.error().message, "invalid type: integer `1`, expected unit variant");
}

}  // namespace
