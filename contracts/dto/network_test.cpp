#include "contracts/dto/network.hpp"

#include <gtest/gtest.h>

namespace json = tesmir_core::encoding::json;
using namespace tesmir_contracts::dto::network;

TEST(NetworkStatus, AlwaysCarriesAddressesAndLeavesOutWhatIsEmpty) {
  EXPECT_EQ(json::to_string(NetworkStatus{}), R"({"addresses":[]})");
  NetworkStatus s;
  s.addresses = {{"192.168.1.20", "wlan0", "Wi-Fi", true}, {"10.0.0.2", "eth0", std::nullopt, false}};
  s.url = "http://192.168.1.20:7878";
  s.urls = {"http://192.168.1.20:7878", "http://10.0.0.2:7878"};
  s.connected = {"phone"};
  EXPECT_EQ(json::to_string(s),
            R"({"addresses":[{"address":"192.168.1.20","interface":"wlan0","label":"Wi-Fi","usual":true},)"
            R"({"address":"10.0.0.2","interface":"eth0","usual":false}],"url":"http://192.168.1.20:7878",)"
            R"("urls":["http://192.168.1.20:7878","http://10.0.0.2:7878"],"connected":["phone"]})");
}
