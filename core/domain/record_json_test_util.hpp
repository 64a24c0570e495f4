#pragma once
// Test helpers for tables of JSON record cases: each case reads a text as one
// record type and compares what it writes back, or the read error.

#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "core/encoding/json.hpp"

namespace tesmir_core::domain::testing {

// The compact text the record is written back as, or "error: <message>".
template <class T>
std::string rewrite(std::string_view text) {
  auto read = encoding::json::from_string<T>(text);
  if (!read) return "error: " + read.error().message;
  return encoding::json::to_string(*read);
}

// The same read from an already parsed value: it must accept and refuse alike.
template <class T>
std::string rewrite_from_value(std::string_view text) {
  auto value = encoding::json::parse(text);
  if (!value) return "error: " + value.error().message;
  auto read = encoding::json::from_value<T>(*value);
  if (!read) return "error: " + read.error().message;
  return encoding::json::to_string(*read);
}

struct JsonCase {
  const char* label;
  std::string (*read)(std::string_view);
  const char* input;
  const char* want;  // the text written back, or "error: ..."; nullptr: the input itself
};

inline void check_cases(const JsonCase* begin, const JsonCase* end) {
  for (const JsonCase* c = begin; c != end; ++c) {
    SCOPED_TRACE(c->label);
    EXPECT_EQ(c->read(c->input), c->want ? c->want : c->input);
  }
}

template <std::size_t N>
void check_cases(const JsonCase (&cases)[N]) {
  check_cases(cases, cases + N);
}

}  // namespace tesmir_core::domain::testing
