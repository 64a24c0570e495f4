#pragma once
// The daemon's network addresses: the answer of `network/status`.

#include <optional>
#include <string>
#include <vector>

#include "core/encoding/json.hpp"

namespace tesmir_contracts::dto::network {

namespace json = tesmir_core::encoding::json;

// One address of the computer.
struct NetworkAddress {
  std::string address;
  std::string interface;  // the network interface it belongs to
  std::optional<std::string> label;
  bool usual = false;
  bool operator==(const NetworkAddress&) const = default;
};

constexpr auto json_describe(const NetworkAddress*) {
  using json::member;
  return json::record<NetworkAddress>("NetworkAddress", member("address", &NetworkAddress::address),
                                      member("interface", &NetworkAddress::interface),
                                      member("label", &NetworkAddress::label),
                                      member("usual", &NetworkAddress::usual));
}

struct NetworkStatus {
  std::vector<NetworkAddress> addresses;
  std::optional<std::string> url;
  std::vector<std::string> urls;
  std::optional<std::string> problem;
  std::vector<std::string> connected;
  bool operator==(const NetworkStatus&) const = default;
};

constexpr auto json_describe(const NetworkStatus*) {
  using json::member;
  return json::record<NetworkStatus>("NetworkStatus", member("addresses", &NetworkStatus::addresses),
                                     member("url", &NetworkStatus::url),
                                     member("urls", &NetworkStatus::urls, json::optional_default),
                                     member("problem", &NetworkStatus::problem),
                                     member("connected", &NetworkStatus::connected, json::optional_default));
}

}  // namespace tesmir_contracts::dto::network
