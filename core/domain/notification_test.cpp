#include "core/domain/notification.hpp"

#include <gtest/gtest.h>

#include "core/domain/record_json_test_util.hpp"

namespace {

using namespace tesmir_core::domain::notification;
using tesmir_core::domain::testing::JsonCase;
using tesmir_core::domain::testing::rewrite;
using tesmir_core::domain::testing::rewrite_from_value;
namespace json = tesmir_core::encoding::json;

constexpr const char* kBare =
    R"({"id":"no0123456789abcdef","severity":"warning","kind":"persistent","state":"active",)"
    R"("subject":{"type":"vehicle","id":"v1"},"title":"Battery low","createdAtUs":5,"version":1})";

TEST(NotificationRecord, ReadAndWrite) {
  const JsonCase cases[] = {
      {"bare notice", rewrite<Notification>, kBare, nullptr},
      {"absent members given as null or empty",
       rewrite<Notification>,
       R"({"id":"no0123456789abcdef","severity":"warning","kind":"persistent","state":"active",)"
       R"("subject":{"type":"vehicle","id":"v1"},"title":"Battery low","body":null,"actions":[],"condition":null,)"
       R"("report":null,"createdAtUs":5,"version":1,"unknown":{"a":1}})",
       kBare},
      {"every member",
       rewrite<Notification>,
       R"({"id":"n","severity":"alarm","kind":"transient","state":"resolved","subject":{"type":"system"},)"
       R"("title":"Hit","body":"It touched the scenery","actions":[{"label":"Restart","action":)"
       R"({"type":"restart-simulation","linkId":"l1"}}],"condition":"scenery-hit:v1","report":"scenery-hit",)"
       R"("createdAtUs":1,"version":3})",
       nullptr},
      {"system subject with an id",
       rewrite<Subject>,
       R"({"id":"x","type":"system"})",
       R"({"type":"system"})"},
      {"video source subject", rewrite<Subject>, R"({"type":"video-source","id":"udp-5600-10.0.0.2"})", nullptr},
      {"subject without type", rewrite_from_value<Subject>, R"({"id":"v1"})", "error: missing field `type`"},
      {"subject of an unknown type",
       rewrite_from_value<Subject>,
       R"({"type":"camera","id":"c"})",
       "error: unknown variant `camera`, expected one of `vehicle`, `link`, `client`, `video-source`, `system`"},
      {"link subject without id", rewrite_from_value<Subject>, R"({"type":"link"})", "error: missing field `id`"},
      {"missing title",
       rewrite_from_value<Notification>,
       R"({"id":"n","severity":"info","kind":"persistent","state":"active","subject":{"type":"system"},)"
       R"("createdAtUs":1,"version":1})",
       "error: missing field `title`"},
      {"unknown severity",
       rewrite_from_value<Notification>,
       R"({"id":"n","severity":"critical","kind":"persistent","state":"active","subject":{"type":"system"},)"
       R"("title":"t","createdAtUs":1,"version":1})",
       "error: unknown variant `critical`, expected one of `info`, `warning`, `alarm`"},
      {"duplicate member",
       rewrite<Notification>,
       R"({"id":"n","id":"m","severity":"info","kind":"persistent","state":"active","subject":{"type":"system"},)"
       R"("title":"t","createdAtUs":1,"version":1})",
       "error: duplicate field `id`"},
  };
  tesmir_core::domain::testing::check_cases(cases);
}

TEST(NotificationRecord, ActionsReadAndWrite) {
  const JsonCase cases[] = {
      {"enable link", rewrite<Action>, R"({"type":"enable-link","linkId":"l1"})", nullptr},
      {"resolve approval",
       rewrite<Action>,
       R"({"type":"resolve-approval","approvalId":"a1","allow":true,"remember":"connection"})",
       nullptr},
      {"open controllers", rewrite<Action>, R"({"type":"open-controllers","controllerId":"pad"})", nullptr},
      {"keep flight once", rewrite<Action>, R"({"type":"keep-flight","flightId":"f1","always":false})",
       R"({"type":"keep-flight","flightId":"f1"})"},
      {"keep flight always", rewrite<Action>, R"({"type":"keep-flight","flightId":"f1","always":true})", nullptr},
      {"open messages", rewrite<Action>, R"({"type":"open-messages","vehicleId":"v","messageId":18446744073709551615})",
       nullptr},
      {"connect serial without usb", rewrite<Action>, R"({"type":"connect-serial","device":"/dev/ttyACM0"})",
       R"({"type":"connect-serial","device":"/dev/ttyACM0","usb":null})"},
      {"connect serial with null usb", rewrite<Action>, R"({"type":"connect-serial","device":"d","usb":null})",
       nullptr},
      {"connect serial with usb",
       rewrite<Action>,
       R"({"type":"connect-serial","device":"d","usb":{"vendorId":4660,"productId":22136,"serialNumber":"A1"}})",
       nullptr},
      {"answer pairing without access", rewrite<Action>, R"({"type":"answer-pairing","code":"1234","allow":false})",
       nullptr},
      {"answer pairing with access",
       rewrite<Action>,
       R"({"type":"answer-pairing","code":"1234","allow":true,"access":"fly"})",
       nullptr},
      {"take back", rewrite<Action>, R"({"vehicleId":"v1","type":"take-back"})",
       R"({"type":"take-back","vehicleId":"v1"})"},
      {"use terrain dataset", rewrite<Action>, R"({"type":"use-terrain-dataset","vehicleId":"v","dataset":"copernicus"})",
       nullptr},
      {"open setup", rewrite<Action>, R"({"type":"open-setup","vehicleId":"v","row":"escs"})", nullptr},
      {"use connection", rewrite<Action>, R"({"type":"use-connection","vehicleId":"v","linkId":"l"})", nullptr},
      {"unknown access word",
       rewrite_from_value<Action>,
       R"({"type":"answer-pairing","code":"1","allow":true,"access":"drive"})",
       "error: unknown variant `drive`, expected `watch` or `fly`"},
      {"unknown setup row",
       rewrite_from_value<Action>,
       R"({"type":"open-setup","vehicleId":"v","row":"gps"})",
       "error: unknown variant `gps`, expected one of `firmware`, `accelerometer`, `compass`, `radio`, `airspeed`, "
       "`motors`, `escs`, `restart`"},
      {"action without type", rewrite_from_value<Action>, R"({"linkId":"l1"})", "error: missing field `type`"},
      {"resolve approval without remember",
       rewrite_from_value<Action>,
       R"({"type":"resolve-approval","approvalId":"a1","allow":true})",
       "error: missing field `remember`"},
  };
  tesmir_core::domain::testing::check_cases(cases);
}

Action serial(std::optional<std::string> number) {
  return Action::ConnectSerial{"/dev/ttyUSB0", tesmir_core::domain::link::UsbId{0x0403, 0x6001, std::move(number)}};
}

TEST(NotificationRecord, ActionListsCompareInOrder) {
  const NotificationAction open{"Open", Action::OpenUrl{"https://example.com"}};
  const NotificationAction end{"End", Action::EndFlight{"f1"}};
  using List = std::vector<NotificationAction>;
  EXPECT_EQ((List{open, end}), (List{open, end}));
  EXPECT_NE((List{open, end}), (List{end, open}));
  EXPECT_NE((List{open}), (List{open, end}));
  EXPECT_NE((List{open}), (List{NotificationAction{"open", open.action}}));

  EXPECT_EQ(serial("A"), serial("A"));
  EXPECT_NE(serial("A"), serial("B"));
  EXPECT_NE(serial("A"), serial(std::nullopt));
  EXPECT_EQ(serial(std::nullopt), serial(std::nullopt));
  EXPECT_NE((Action{Action::KeepFlight{"f", false}}), (Action{Action::KeepFlight{"f", true}}));
}

TEST(NotificationRecord, SeveritiesAreOrdered) {
  EXPECT_LT(Severity::Info, Severity::Warning);
  EXPECT_LT(Severity::Warning, Severity::Alarm);
}

TEST(NotificationRecord, ReadErrorsNameTheRecords) {
  auto notice = json::from_string<Notification>("[]");
  ASSERT_FALSE(notice);
  EXPECT_EQ(notice.error().message, "invalid length 0, expected struct Notification with 12 elements");
  auto button = json::from_string<NotificationAction>(R"(["Open"])");
  ASSERT_FALSE(button);
  EXPECT_EQ(button.error().message, "invalid length 1, expected struct NotificationAction with 2 elements");
  auto subject = json::from_string<Subject>("5");
  ASSERT_FALSE(subject);
  EXPECT_EQ(subject.error().message, "invalid type: integer `5`, expected internally tagged enum Subject");
}

}  // namespace
