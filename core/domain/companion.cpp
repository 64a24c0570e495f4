#include "core/domain/companion.hpp"

#include <algorithm>
#include <array>

namespace tesmir_core::domain::companion {

namespace {

// Host names, IPv4 addresses and bracketed IPv6 addresses with a zone; never
// an option for SSH, never white space or anything outside ASCII.
bool acceptable(std::string_view text) {
  if (text.empty() || text.front() == '-') return false;
  return std::all_of(text.begin(), text.end(), [](char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' || c == '_' ||
           c == '-' || c == ':' || c == '[' || c == ']' || c == '%';
  });
}

bool full(const NetworkConnection& c) { return c.ipv4 == "full" || c.ipv6 == "full"; }

}  // namespace

std::expected<void, std::string> check_address(std::string_view host, std::optional<std::string_view> user) {
  if (!acceptable(host))
    return std::unexpected("\"" + std::string(host) + "\" is not a host name: letters, digits, dots and dashes, or an address");
  if (user && (!acceptable(*user) || user->find(':') != std::string_view::npos))
    return std::unexpected("\"" + std::string(*user) + "\" is not a user name");
  return {};
}

void take_reported_id(std::vector<CompanionComputer>& computers, std::string_view id) {
  auto it = std::find_if(computers.begin(), computers.end(), [&](const auto& c) { return c.id == id; });
  if (it == computers.end() || !it->check || !it->check->reportsAs) return;
  const std::uint8_t reported = *it->check->reportsAs;
  if (it->componentId == reported) return;
  it->componentId = reported;
  constexpr std::array<std::uint8_t, 4> kOnboard = {191, 192, 193, 194};
  for (auto& other : computers) {
    if (&other == &*it || other.componentId != reported) continue;
    if (other.check && other.check->reportsAs == reported) continue;  // both report it: both keep it
    for (std::uint8_t candidate : kOnboard) {
      const bool held = std::any_of(computers.begin(), computers.end(),
                                    [&](const auto& c) { return c.componentId == candidate; });
      if (!held) {
        other.componentId = candidate;
        break;
      }
    }
  }
}

InternetTransport CompanionNetwork::transport() const {
  if (!routesKnown || !checksEnabled || !checksAvailable || defaultDevices.empty() || !preference ||
      connections.empty())
    return InternetTransport::Unknown;

  const std::string* wifi_device = nullptr;
  for (const auto& c : connections) {
    if (c.kind == "802-11-wireless" && c.device) {
      wifi_device = &*c.device;
      break;
    }
  }
  const std::string* cellular_device = nullptr;
  for (const auto& c : connections) {
    if (c.id == preference->cellularId) {
      if (c.device) cellular_device = &*c.device;
      break;
    }
  }
  if (!wifi_device && !cellular_device) return InternetTransport::Unknown;

  bool through_cellular = false;
  for (const auto& d : defaultDevices) {
    const bool is_wifi = wifi_device && d == *wifi_device;
    const bool is_cellular = cellular_device && d == *cellular_device;
    if (!is_wifi && !is_cellular) return InternetTransport::Unknown;  // a tunnel, a second port
    through_cellular = through_cellular || is_cellular;
  }

  if (through_cellular) {
    const bool up = std::any_of(connections.begin(), connections.end(),
                                [&](const auto& c) { return c.id == preference->cellularId && full(c); });
    return up ? InternetTransport::Cellular : InternetTransport::Unknown;
  }
  const bool up = std::any_of(connections.begin(), connections.end(),
                              [&](const auto& c) { return c.device == *wifi_device && full(c); });
  return up ? InternetTransport::Wifi : InternetTransport::Unknown;
}

}  // namespace tesmir_core::domain::companion
