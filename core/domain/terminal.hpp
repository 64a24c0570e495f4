#pragma once
// Companion-computer terminals and command runs.

#include <string>
#include <string_view>

namespace tesmir_core::domain::terminal {

// The visible form of a shell command for the person who must allow it: a tab
// shows as ⇥, a line feed as ⏎ before the line feed, and every control, format,
// blank-looking or private-use character as ⟨U+XXXX⟩, so nothing in the command
// can hide from the operator. Bytes that are not UTF-8 are shown as ⟨U+FFFD⟩.
std::string shown(std::string_view command);

}  // namespace tesmir_core::domain::terminal
