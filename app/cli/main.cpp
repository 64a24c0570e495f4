#include "contracts/version.hpp"

#include <fmt/core.h>

int main() {
  fmt::print("tesmir {}\n", tesmir_contracts::version::DAEMON_VERSION);
  return 0;
}
