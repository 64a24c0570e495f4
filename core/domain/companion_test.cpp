#include "core/domain/companion.hpp"

#include <gtest/gtest.h>

#include "core/domain/record_json_test_util.hpp"

namespace {

using namespace tesmir_core::domain::companion;
using tesmir_core::domain::testing::JsonCase;
using tesmir_core::domain::testing::rewrite;
using tesmir_core::domain::testing::rewrite_from_value;

TEST(CompanionRecords, ReadAndWrite) {
  const JsonCase cases[] = {
      {"network with nothing optional", rewrite<CompanionNetwork>,
       R"({"wifi":[],"connectivity":"none","checksEnabled":false,"checkUri":""})",
       R"({"wifi":[],"connectivity":"none","checksEnabled":false,"checksAvailable":false,"checkUri":"",)"
       R"("connections":[],"defaultDevices":[],"routesKnown":false,"sampledAtUs":0})"},
      {"connection without device", rewrite<NetworkConnection>,
       R"({"id":"n","name":"lte","kind":"gsm","ipv4":"none","ipv6":"none"})",
       R"({"id":"n","name":"lte","kind":"gsm","device":null,"ipv4":"none","ipv6":"none"})"},
      {"network without checkUri", rewrite_from_value<CompanionNetwork>,
       R"({"wifi":[],"connectivity":"none","checksEnabled":false})", "error: missing field `checkUri`"},
      {"component id beyond 8 bits", rewrite_from_value<CompanionComputer>,
       R"({"id":"cc1","name":"Pi","host":"h","componentId":256})", "error: invalid value: integer `256`, expected u8"},
      {"negative check time", rewrite_from_value<CompanionCheck>, R"({"state":"reached","atUs":-1})",
       "error: invalid value: integer `-1`, expected u64"},
      {"unknown problem", rewrite_from_value<CompanionCheck>,
       R"({"state":"failed","atUs":1,"problemKind":"timeout"})",
       "error: unknown variant `timeout`, expected one of `sign-in`, `password`, `password-off`, `key`, "
       "`given-key`, `host-key`, `unreachable`, `other`"},
      {"gateway policy", rewrite<VehicleConnectivity>, R"({"video":"telemetry-only"})", nullptr},
      {"gateway without policy", rewrite_from_value<VehicleConnectivity>, R"({})", "error: missing field `video`"},
  };
  tesmir_core::domain::testing::check_cases(cases);
}

std::string address_error(std::string_view host, std::optional<std::string_view> user) {
  auto r = check_address(host, user);
  return r ? "" : r.error();
}

TEST(CompanionAddress, HostThenUser) {
  struct Case {
    const char* host;
    std::optional<std::string_view> user;
    std::string error;
  };
  const Case cases[] = {
      {"10.0.0.7", std::nullopt, ""},
      {"pi_cam-2.local", std::nullopt, ""},
      {"[fe80::1%en0]", std::nullopt, ""},
      {"10.0.0.7", "pi.user_1", ""},
      {"[fe80::1%en0]", "pi.user_1", ""},
      {"", std::nullopt, "\"\" is not a host name: letters, digits, dots and dashes, or an address"},
      {"-oProxyCommand=x", std::nullopt,
       "\"-oProxyCommand=x\" is not a host name: letters, digits, dots and dashes, or an address"},
      {"pi local", std::nullopt, "\"pi local\" is not a host name: letters, digits, dots and dashes, or an address"},
      {"pi\xC3\xA9", std::nullopt, "\"pi\xC3\xA9\" is not a host name: letters, digits, dots and dashes, or an address"},
      {"pi@host", std::nullopt, "\"pi@host\" is not a host name: letters, digits, dots and dashes, or an address"},
      // the host is judged first
      {"bad host", "bad:user", "\"bad host\" is not a host name: letters, digits, dots and dashes, or an address"},
      {"pi.local", "", "\"\" is not a user name"},
      {"pi.local", "pi:x", "\"pi:x\" is not a user name"},
      {"pi.local", "-l", "\"-l\" is not a user name"},
      {"pi.local", "pi user", "\"pi user\" is not a user name"},
  };
  for (const auto& c : cases) EXPECT_EQ(address_error(c.host, c.user), c.error) << c.host;
}

CompanionComputer computer(const char* id, std::uint8_t component, std::optional<std::uint8_t> reports) {
  CompanionComputer c;
  c.id = id;
  c.componentId = component;
  if (reports) {
    c.check = CompanionCheck{};
    c.check->reportsAs = reports;
  }
  return c;
}

std::vector<int> ids_of(const std::vector<CompanionComputer>& computers) {
  std::vector<int> out;
  for (const auto& c : computers) out.push_back(c.componentId);
  return out;
}

TEST(CompanionReportedId, TakesTheReportedIdAndMovesTheOther) {
  std::vector<CompanionComputer> two = {computer("a", 191, 192), computer("b", 192, std::nullopt)};
  take_reported_id(two, "a");
  EXPECT_EQ(ids_of(two), (std::vector<int>{192, 191}));

  std::vector<CompanionComputer> both = {computer("a", 191, 192), computer("b", 192, 192)};
  take_reported_id(both, "a");
  EXPECT_EQ(ids_of(both), (std::vector<int>{192, 192}));

  std::vector<CompanionComputer> four = {computer("a", 191, 193), computer("b", 192, std::nullopt),
                                         computer("c", 193, std::nullopt), computer("d", 194, std::nullopt)};
  take_reported_id(four, "a");
  EXPECT_EQ(ids_of(four), (std::vector<int>{193, 192, 191, 194}));
}

TEST(CompanionReportedId, LeavesTheListAloneWhenThereIsNothingToTake) {
  std::vector<CompanionComputer> list = {computer("a", 191, std::nullopt), computer("b", 192, 191)};
  const auto before = list;
  take_reported_id(list, "a");  // no check
  take_reported_id(list, "x");  // no such computer
  EXPECT_EQ(list, before);
  list[0].check = CompanionCheck{};  // a check without a report
  const auto checked = list;
  take_reported_id(list, "a");
  EXPECT_EQ(list, checked);
  std::vector<CompanionComputer> same = {computer("a", 193, 193), computer("b", 193, std::nullopt)};
  take_reported_id(same, "a");  // already holds it
  EXPECT_EQ(ids_of(same), (std::vector<int>{193, 193}));
}

TEST(CompanionReportedId, KeepsTheClashWhenAllFourAreHeld) {
  // Five computers cannot happen in a vehicle's list, but an odd reported id
  // can leave no free one: the clashing computer keeps its id.
  std::vector<CompanionComputer> list = {computer("a", 191, 200), computer("b", 200, std::nullopt),
                                         computer("c", 192, std::nullopt), computer("d", 193, std::nullopt),
                                         computer("e", 194, std::nullopt)};
  take_reported_id(list, "a");
  EXPECT_EQ(ids_of(list), (std::vector<int>{200, 191, 192, 193, 194}));
}

CompanionNetwork gateway() {
  CompanionNetwork n;
  n.checksEnabled = true;
  n.checksAvailable = true;
  n.routesKnown = true;
  n.preference = NetworkPreference{"home", "lte"};
  n.connections = {NetworkConnection{"home", "Home", "802-11-wireless", "wlan0", "full", "none"},
                   NetworkConnection{"lte", "LTE", "gsm", "wwan0", "limited", "none"}};
  n.defaultDevices = {"wlan0"};
  return n;
}

TEST(CompanionTransport, FromRoutesAndConnectivity) {
  struct Case {
    const char* label;
    void (*change)(CompanionNetwork&);
    InternetTransport want;
  };
  const Case cases[] = {
      {"routes through Wi-Fi", [](CompanionNetwork&) {}, InternetTransport::Wifi},
      {"cellular wins once a default route uses it",
       [](CompanionNetwork& n) {
         n.defaultDevices = {"wlan0", "wwan0"};
         n.connections[1].ipv6 = "full";
       },
       InternetTransport::Cellular},
      {"cellular without full connectivity",
       [](CompanionNetwork& n) { n.defaultDevices = {"wwan0"}; },
       InternetTransport::Unknown},
      {"a third device", [](CompanionNetwork& n) { n.defaultDevices = {"wlan0", "tun0"}; }, InternetTransport::Unknown},
      {"routes not known", [](CompanionNetwork& n) { n.routesKnown = false; }, InternetTransport::Unknown},
      {"no preference", [](CompanionNetwork& n) { n.preference.reset(); }, InternetTransport::Unknown},
      {"checks off", [](CompanionNetwork& n) { n.checksEnabled = false; }, InternetTransport::Unknown},
      {"checks unavailable", [](CompanionNetwork& n) { n.checksAvailable = false; }, InternetTransport::Unknown},
      {"no default route", [](CompanionNetwork& n) { n.defaultDevices.clear(); }, InternetTransport::Unknown},
      {"Wi-Fi without full connectivity", [](CompanionNetwork& n) { n.connections[0].ipv4 = "portal"; },
       InternetTransport::Unknown},
      {"Wi-Fi only by IPv6", [](CompanionNetwork& n) {
         n.connections[0].ipv4 = "none";
         n.connections[0].ipv6 = "full";
       },
       InternetTransport::Wifi},
      {"preferred cellular connection not active",
       [](CompanionNetwork& n) {
         n.connections[1].device.reset();
         n.defaultDevices = {"wwan0"};
       },
       InternetTransport::Unknown},
      {"no Wi-Fi connection, cellular full",
       [](CompanionNetwork& n) {
         n.connections.erase(n.connections.begin());
         n.connections[0].ipv4 = "full";
         n.defaultDevices = {"wwan0"};
       },
       InternetTransport::Cellular},
      {"preference names no connection",
       [](CompanionNetwork& n) { n.preference->cellularId = "other"; },
       InternetTransport::Wifi},
      {"the wifi id of the preference plays no part",
       [](CompanionNetwork& n) { n.preference->wifiId = "elsewhere"; },
       InternetTransport::Wifi},
  };
  for (const auto& c : cases) {
    CompanionNetwork n = gateway();
    c.change(n);
    EXPECT_EQ(n.transport(), c.want) << c.label;
  }
}

}  // namespace
