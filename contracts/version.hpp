#pragma once

#include <string_view>

namespace tesmir_contracts::version {

// The program's own version, sent as `daemonVersion` and shown by the command line.
inline constexpr std::string_view DAEMON_VERSION = "0.20.0";
// The request protocol this daemon talks.
inline constexpr unsigned PROTOCOL_VERSION = 1;
// The oldest client version the daemon admits.
inline constexpr std::string_view MIN_CLIENT_VERSION = "0.1.0";

}  // namespace tesmir_contracts::version
