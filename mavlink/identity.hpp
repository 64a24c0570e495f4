#pragma once
// Vehicle ids that stay the same across links, sessions and restarts, so that
// a vehicle's records follow it: name-based UUIDs (version 5, SHA-1) over one
// fixed namespace, written as 36 lower-case characters. A real autopilot is
// named by its hardware UID, a vehicle of the own simulator by its simulator
// link and UID, a replay by its name, and a vehicle whose UID is not known yet
// provisionally by where it was heard.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace tesmir_mavlink::identity {

using Uid2 = std::array<std::uint8_t, 18>;

// The id from AUTOPILOT_VERSION's uid and uid2; nothing when both are zero.
std::optional<std::string> vid_from_uid(std::uint64_t uid, const Uid2& uid2);

// The id of a vehicle of the own simulator; nothing when both UIDs are zero.
std::optional<std::string> simulated_vid(std::string_view link, std::uint64_t uid, const Uid2& uid2);

std::string replay_vid(std::string_view name);

std::string provisional_vid(std::string_view link, std::string_view peer, std::uint8_t system);

// The UID as text: uid2's 18 bytes as 36 hexadecimal digits when any is not
// zero, else uid as 16; nothing when both are zero.
std::optional<std::string> uid_text(std::uint64_t uid, const Uid2& uid2);

}  // namespace tesmir_mavlink::identity
