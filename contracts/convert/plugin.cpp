#include "contracts/convert/plugin.hpp"

#include <utility>

namespace tesmir_contracts::convert::plugin {

std::string sorted_text(json::Value value) {
  json::sort_members(value);
  std::string out;
  json::write_value(out, value);
  return out;
}

tesmir_core::domain::plugin::Widget widget_from_value(json::Value wire) {
  using tesmir_core::domain::plugin::Widget;
  if (wire.is_object()) {
    for (auto& [key, v] : wire.as_object())
      if (key == "params" && !v.is_string()) v = json::Value(sorted_text(std::move(v)));
  }
  // Through text, so that a number that is not finite reads as the null it
  // is written as, and fails like any other value of the wrong type.
  std::string text;
  json::write_value(text, wire);
  auto read = json::from_string<Widget>(text);
  if (read) return std::move(*read);
  return Widget::Text{};
}

}  // namespace tesmir_contracts::convert::plugin
