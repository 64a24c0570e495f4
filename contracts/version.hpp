#pragma once

#include <cstdint>
#include <optional>
#include <string_view>
#include <tuple>

#include "core/encoding/json.hpp"

namespace tesmir_contracts::version {

namespace json = tesmir_core::encoding::json;

// The program's own version, sent as `daemonVersion` and shown by the command line.
inline constexpr std::string_view DAEMON_VERSION = "0.20.0";
// The request protocol this daemon talks.
inline constexpr unsigned PROTOCOL_VERSION = 1;
// The oldest client version the daemon admits.
inline constexpr std::string_view MIN_CLIENT_VERSION = "0.1.0";

// What a release may be used for. This daemon always says `Flight`; the word
// stays on the wire because an older interface held real vehicles on the
// ground unless it read "flight".
enum class ReleaseStage : std::uint8_t { GroundTesting, Flight };

constexpr auto json_describe(const ReleaseStage*) {
  using W = json::Word<ReleaseStage>;
  return json::enumeration<ReleaseStage>(
             "ReleaseStage",
             {W{ReleaseStage::GroundTesting, "ground-testing",
                "Only an older Tesmir says this: it flew simulated vehicles and armed\n"
                "a real one only for a ground test."},
              W{ReleaseStage::Flight, "flight", "Nothing is held back."}})
      .describe(
          "What a release may be used for, on the wire in `initialize` and\n"
          "`daemon/about`. Tesmir now flies real vehicles and always says `flight`;\n"
          "the field stays because an older interface held real vehicles on the\n"
          "ground unless it read `flight`.");
}

// A version as (major, minor, patch); tuples compare major first.
using Semver = std::tuple<std::uint64_t, std::uint64_t, std::uint64_t>;

// Reads a major.minor.patch version: everything from the first "-" or "+" on is
// ignored (pre-release and build parts); the rest must be exactly three
// non-empty runs of decimal digits separated by ".", each fitting 64 bits
// (leading zeros allowed). Anything else gives nothing.
std::optional<Semver> parse(std::string_view text);

}  // namespace tesmir_contracts::version
