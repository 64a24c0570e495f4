#pragma once
// Running the node-mavlink peer scripts of testdata/peer, and reading what
// they print.

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace tesmir_mavlink::test {

inline const std::string kNodeModules = std::string(TESMIR_SOURCE_DIR) + "/build/npm-peers/node_modules";

// Node and node-mavlink are installed (by scripts/setup.sh).
inline bool peer_available() {
  return std::system("command -v node >/dev/null 2>&1") == 0 &&
         std::filesystem::exists(kNodeModules + "/node-mavlink/package.json");
}

// The shell command that runs a peer script of mavlink/testdata/peer.
inline std::string peer_command(std::string_view script) {
  return "NODE_PATH='" + kNodeModules + "' node '" + std::string(TESMIR_SOURCE_DIR) + "/mavlink/testdata/peer/" +
         std::string(script) + "'";
}

inline std::vector<std::uint8_t> from_hex(const std::string& hex) {
  std::vector<std::uint8_t> out;
  for (std::size_t i = 0; i + 1 < hex.size(); i += 2)
    out.push_back(static_cast<std::uint8_t>(std::stoul(hex.substr(i, 2), nullptr, 16)));
  return out;
}

// node-mavlink names fields in lower camel case.
inline std::string camel(std::string_view snake) {
  std::string out;
  bool up = false;
  for (char c : snake) {
    if (c == '_') {
      up = true;
      continue;
    }
    out.push_back(up && c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c);
    up = false;
  }
  return out;
}

}  // namespace tesmir_mavlink::test
