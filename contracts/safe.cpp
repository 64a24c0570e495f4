#include "contracts/safe.hpp"

namespace tesmir_contracts::safe {

namespace {

json::Value bounded(json::Value type, std::int64_t minimum) {
  // Bounds are integer values so that they are written without a decimal point.
  return json::Object{{"type", std::move(type)}, {"minimum", minimum}, {"maximum", MAX_SAFE_INTEGER}};
}

json::Value or_null(const char* type) { return json::Array{json::Value(type), json::Value("null")}; }

}  // namespace

json::Value integer() { return bounded("integer", 0); }
json::Value signed_integer() { return bounded("integer", -MAX_SAFE_INTEGER); }
json::Value optional_integer() { return bounded(or_null("integer"), 0); }
json::Value optional_signed_integer() { return bounded(or_null("integer"), -MAX_SAFE_INTEGER); }
json::Value optional_commit() {
  return json::Object{{"type", or_null("string")}, {"pattern", "^[0-9a-f]{7,40}$"}};
}

json::Value integer(json::SchemaGen&) { return integer(); }
json::Value signed_integer(json::SchemaGen&) { return signed_integer(); }
json::Value optional_integer(json::SchemaGen&) { return optional_integer(); }
json::Value optional_signed_integer(json::SchemaGen&) { return optional_signed_integer(); }
json::Value optional_commit(json::SchemaGen&) { return optional_commit(); }

}  // namespace tesmir_contracts::safe
