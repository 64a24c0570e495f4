#pragma once
// The companion computers on a vehicle, as its vehicle record stores them:
// how each is reached, what it does for the vehicle and what its last check
// over SSH found.

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/domain/companion_cameras.hpp"
#include "core/encoding/json.hpp"

namespace tesmir_core::domain::companion {

namespace json = tesmir_core::encoding::json;

// Internet video for the vehicle's cameras while its gateway is on cellular.
enum class CellularVideoPolicy : std::uint8_t { Allow, LowData, TelemetryOnly };
constexpr auto json_describe(const CellularVideoPolicy*) {
  using W = json::Word<CellularVideoPolicy>;
  return json::enumeration<CellularVideoPolicy>(
      "CellularVideoPolicy", {W{CellularVideoPolicy::Allow, "allow"}, W{CellularVideoPolicy::LowData, "low-data"},
                              W{CellularVideoPolicy::TelemetryOnly, "telemetry-only"}});
}

// Present on the computer that is the vehicle's internet gateway.
struct VehicleConnectivity {
  CellularVideoPolicy video = CellularVideoPolicy::Allow;
  bool operator==(const VehicleConnectivity&) const = default;
};
constexpr auto json_describe(const VehicleConnectivity*) {
  return json::record<VehicleConnectivity>("VehicleConnectivity",
                                           json::member("video", &VehicleConnectivity::video));
}

enum class CompanionRole : std::uint8_t { Forward, Report };
constexpr auto json_describe(const CompanionRole*) {
  using W = json::Word<CompanionRole>;
  return json::enumeration<CompanionRole>("CompanionRole",
                                          {W{CompanionRole::Forward, "forward"}, W{CompanionRole::Report, "report"}});
}

enum class CheckState : std::uint8_t { Checking, Reached, Failed };
constexpr auto json_describe(const CheckState*) {
  using W = json::Word<CheckState>;
  return json::enumeration<CheckState>(
      "CheckState", {W{CheckState::Checking, "checking"}, W{CheckState::Reached, "reached"},
                     W{CheckState::Failed, "failed"}});
}

enum class CheckProblem : std::uint8_t { SignIn, Password, PasswordOff, Key, GivenKey, HostKey, Unreachable, Other };
constexpr auto json_describe(const CheckProblem*) {
  using W = json::Word<CheckProblem>;
  return json::enumeration<CheckProblem>(
      "CheckProblem", {W{CheckProblem::SignIn, "sign-in"}, W{CheckProblem::Password, "password"},
                       W{CheckProblem::PasswordOff, "password-off"}, W{CheckProblem::Key, "key"},
                       W{CheckProblem::GivenKey, "given-key"}, W{CheckProblem::HostKey, "host-key"},
                       W{CheckProblem::Unreachable, "unreachable"}, W{CheckProblem::Other, "other"}});
}

// The computer's clock as a check read it.
struct CompanionClock {
  std::int64_t offsetMs = 0;
  std::uint64_t withinMs = 0;
  std::optional<bool> synchronised;
  std::optional<bool> ntp;
  std::optional<std::string> service;
  bool operator==(const CompanionClock&) const = default;
};
constexpr auto json_describe(const CompanionClock*) {
  using json::member;
  using C = CompanionClock;
  return json::record<C>("CompanionClock", member("offsetMs", &C::offsetMs), member("withinMs", &C::withinMs),
                         member("synchronised", &C::synchronised), member("ntp", &C::ntp),
                         member("service", &C::service));
}

// One saved Wi-Fi network, without its credentials.
struct WifiNetwork {
  std::string id;
  std::string ssid;
  bool active = false;
  bool managed = false;
  bool operator==(const WifiNetwork&) const = default;
};
constexpr auto json_describe(const WifiNetwork*) {
  using json::member;
  return json::record<WifiNetwork>("WifiNetwork", member("id", &WifiNetwork::id), member("ssid", &WifiNetwork::ssid),
                                   member("active", &WifiNetwork::active), member("managed", &WifiNetwork::managed));
}

// One saved connection and its current device.
struct NetworkConnection {
  std::string id;
  std::string name;
  std::string kind;
  std::optional<std::string> device;  // written as null when not active
  std::string ipv4;
  std::string ipv6;
  bool operator==(const NetworkConnection&) const = default;
};
constexpr auto json_describe(const NetworkConnection*) {
  using json::member;
  using N = NetworkConnection;
  return json::record<N>("NetworkConnection", member("id", &N::id), member("name", &N::name),
                         member("kind", &N::kind), member("device", &N::device, json::write_null),
                         member("ipv4", &N::ipv4), member("ipv6", &N::ipv6));
}

// The connections the route preference put first (Wi-Fi) and second (cellular).
struct NetworkPreference {
  std::string wifiId;
  std::string cellularId;
  bool operator==(const NetworkPreference&) const = default;
};
constexpr auto json_describe(const NetworkPreference*) {
  using json::member;
  return json::record<NetworkPreference>("NetworkPreference", member("wifiId", &NetworkPreference::wifiId),
                                         member("cellularId", &NetworkPreference::cellularId));
}

// How the gateway computer reaches the internet now.
enum class InternetTransport : std::uint8_t { Wifi, Cellular, Unknown };

// The computer's network as its network manager reported it.
struct CompanionNetwork {
  std::vector<WifiNetwork> wifi;
  std::string connectivity;
  bool checksEnabled = false;
  bool checksAvailable = false;
  std::string checkUri;
  std::vector<NetworkConnection> connections;
  std::optional<NetworkPreference> preference;
  std::vector<std::string> defaultDevices;
  bool routesKnown = false;
  std::uint64_t sampledAtUs = 0;
  bool operator==(const CompanionNetwork&) const = default;

  // Cellular as soon as a default route uses the preferred cellular
  // connection and it has full connectivity; Wi-Fi when every default route
  // goes through the Wi-Fi device and it has; unknown whenever the routes, the
  // checks or the devices leave any doubt.
  InternetTransport transport() const;
};
constexpr auto json_describe(const CompanionNetwork*) {
  using json::member;
  using N = CompanionNetwork;
  return json::record<N>("CompanionNetwork", member("wifi", &N::wifi), member("connectivity", &N::connectivity),
                         member("checksEnabled", &N::checksEnabled),
                         member("checksAvailable", &N::checksAvailable, json::defaulted),
                         member("checkUri", &N::checkUri), member("connections", &N::connections, json::defaulted),
                         member("preference", &N::preference),
                         member("defaultDevices", &N::defaultDevices, json::defaulted),
                         member("routesKnown", &N::routesKnown, json::defaulted),
                         member("sampledAtUs", &N::sampledAtUs, json::defaulted));
}

// The outcome of the last check of a computer.
struct CompanionCheck {
  CheckState state = CheckState::Checking;
  std::uint64_t atUs = 0;
  std::optional<std::string> os;
  std::optional<std::string> arch;
  std::optional<std::string> tesmir;
  std::optional<std::string> hostKey;
  std::optional<std::string> problem;
  std::optional<CheckProblem> problemKind;
  std::optional<std::string> detail;
  std::optional<CompanionClock> clock;
  std::optional<std::uint8_t> reportsAs;
  std::optional<CompanionNetwork> network;
  std::optional<companion_cameras::CompanionCameras> cameras;
  bool operator==(const CompanionCheck&) const = default;
};
constexpr auto json_describe(const CompanionCheck*) {
  using json::member;
  using C = CompanionCheck;
  return json::record<C>("CompanionCheck", member("state", &C::state), member("atUs", &C::atUs),
                         member("os", &C::os), member("arch", &C::arch), member("tesmir", &C::tesmir),
                         member("hostKey", &C::hostKey), member("problem", &C::problem),
                         member("problemKind", &C::problemKind), member("detail", &C::detail),
                         member("clock", &C::clock), member("reportsAs", &C::reportsAs),
                         member("network", &C::network), member("cameras", &C::cameras));
}

// One computer on a vehicle.
struct CompanionComputer {
  std::optional<VehicleConnectivity> connectivity;  // present: the vehicle's internet gateway
  std::string id;
  std::string name;
  std::string host;
  std::optional<std::string> user;
  std::optional<std::uint16_t> port;
  std::vector<std::string> otherHosts;
  std::optional<std::string> through;  // id of the computer SSH goes through
  CompanionRole role = CompanionRole::Report;
  std::uint8_t componentId = 0;
  bool key = false;  // a private key is kept for it in the credential store
  std::optional<CompanionCheck> check;
  bool operator==(const CompanionComputer&) const = default;
};
constexpr auto json_describe(const CompanionComputer*) {
  using json::member;
  using C = CompanionComputer;
  return json::record<C>("CompanionComputer", member("connectivity", &C::connectivity), member("id", &C::id),
                         member("name", &C::name), member("host", &C::host), member("user", &C::user),
                         member("port", &C::port), member("otherHosts", &C::otherHosts, json::optional_default),
                         member("through", &C::through), member("role", &C::role, json::defaulted),
                         member("componentId", &C::componentId), member("key", &C::key, json::optional_default),
                         member("check", &C::check));
}

// Nothing when what a person typed for a new computer can be handed to SSH,
// else the message for the first that cannot: the host, then the user.
std::expected<void, std::string> check_address(std::string_view host, std::optional<std::string_view> user);

// After a check's result was stored on the computer `id`: the computer takes
// the onboard-computer id its check reports, and another computer holding
// that id moves to the lowest free one, unless its own check reports it too.
void take_reported_id(std::vector<CompanionComputer>& computers, std::string_view id);

}  // namespace tesmir_core::domain::companion
