#pragma once
// From the wire forms of a plugin's declarations to the plugin records. Free
// JSON that a record holds (a command's parameter schema, a button's
// parameters) is kept as compact text with the members of every object in
// ascending order of their names.

#include <string>

#include "core/domain/plugin.hpp"
#include "core/encoding/json.hpp"

namespace tesmir_contracts::convert::plugin {

namespace json = tesmir_core::encoding::json;

// Compact JSON text of a value, every object's members sorted by name; a
// string value becomes its quoted JSON text.
std::string sorted_text(json::Value value);

// The record widget from a wire widget written as a JSON value: a "params"
// that is not a string becomes its sorted text, then the value is read as a
// record widget. A value that does not read (a gauge whose range was not a
// finite number, say) becomes an empty text widget, so a panel keeps its
// place for every widget it declared.
tesmir_core::domain::plugin::Widget widget_from_value(json::Value wire);

}  // namespace tesmir_contracts::convert::plugin
