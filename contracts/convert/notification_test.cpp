#include <gtest/gtest.h>

#include "contracts/dto/notification.hpp"
#include "core/domain/notification.hpp"

namespace {

namespace rec = tesmir_core::domain::notification;
namespace wire = tesmir_contracts::dto::notification;
namespace json = tesmir_core::encoding::json;

rec::Notification record(const char* text) {
  auto r = json::from_string<rec::Notification>(text);
  EXPECT_TRUE(r.has_value()) << (r ? "" : r.error().text());
  return r ? *r : rec::Notification{};
}

TEST(NotificationFromRecord, CopiesEveryMember) {
  const char* text =
      R"({"id":"no0123456789abcdef","severity":"alarm","kind":"transient","state":"acknowledged",)"
      R"("subject":{"type":"link","id":"l1"},"title":"Link lost","body":"No heartbeat","actions":[)"
      R"({"label":"Enable","action":{"type":"enable-link","linkId":"l1"}}],"condition":"link-lost:l1",)"
      R"("report":"link","createdAtUs":12,"version":4})";
  EXPECT_EQ(json::to_string(wire::Notification::from(record(text))), text);
}

TEST(NotificationFromRecord, BareSystemNotice) {
  const char* text =
      R"({"id":"n","severity":"info","kind":"persistent","state":"active","subject":{"type":"system"},)"
      R"("title":"Hello","createdAtUs":0,"version":1})";
  EXPECT_EQ(json::to_string(wire::Notification::from(record(text))), text);
}

TEST(NotificationFromRecord, TakeBackHasNoWireForm) {
  const char* head =
      R"({"id":"n","severity":"warning","kind":"persistent","state":"active","subject":{"type":"vehicle","id":"v"},)"
      R"("title":"t",)";
  const char* tail = R"("createdAtUs":0,"version":1})";
  auto notice = record((std::string(head) +
                        R"("actions":[{"label":"Open","action":{"type":"open-url","url":"https://a"}},)"
                        R"({"label":"Take","action":{"type":"take-back","vehicleId":"v"}},)"
                        R"({"label":"End","action":{"type":"end-flight","flightId":"f"}}],)" + tail)
                           .c_str());
  EXPECT_EQ(json::to_string(wire::Notification::from(notice)),
            std::string(head) +
                R"("actions":[{"label":"Open","action":{"type":"open-url","url":"https://a"}},)"
                R"({"label":"End","action":{"type":"end-flight","flightId":"f"}}],)" + tail);

  auto only = record((std::string(head) + R"("actions":[{"label":"Take","action":{"type":"take-back","vehicleId":"v"}}],)" +
                      tail)
                         .c_str());
  EXPECT_EQ(json::to_string(wire::Notification::from(only)), std::string(head) + tail);
}

TEST(NotificationFromRecord, ActionsKeepTheirMembers) {
  struct Case {
    const char* record;
    const char* wire;  // nullptr: the same text
  };
  const Case cases[] = {
      {R"({"type":"enable-link","linkId":"l"})", nullptr},
      {R"({"type":"resolve-approval","approvalId":"a","allow":true,"remember":"always"})", nullptr},
      {R"({"type":"resolve-approval","approvalId":"a","allow":false,"remember":"connection"})", nullptr},
      {R"({"type":"open-video","sourceId":"s"})", nullptr},
      {R"({"type":"open-controllers","controllerId":"c"})", R"({"type":"open-controller","controllerId":"c"})"},
      {R"({"type":"keep-flight","flightId":"f","always":true})", nullptr},
      {R"({"type":"keep-flight","flightId":"f"})", nullptr},
      {R"({"type":"open-messages","vehicleId":"v","messageId":9})", nullptr},
      {R"({"type":"connect-serial","device":"d","usb":null})", R"({"type":"connect-serial","device":"d"})"},
      {R"({"type":"connect-serial","device":"d","usb":{"vendorId":1,"productId":2,"serialNumber":"x"}})", nullptr},
      {R"({"type":"answer-pairing","code":"c","allow":true,"access":"fly"})", nullptr},
      {R"({"type":"answer-pairing","code":"c","allow":false,"access":"watch"})", nullptr},
      {R"({"type":"answer-pairing","code":"c","allow":false})", nullptr},
      {R"({"type":"restart-simulation","linkId":"l"})", nullptr},
      {R"({"type":"resume-simulation","linkId":"l"})", nullptr},
      {R"({"type":"use-terrain-dataset","vehicleId":"v","dataset":"alos"})", nullptr},
      {R"({"type":"use-terrain-dataset","vehicleId":"v","dataset":"copernicus"})", nullptr},
      {R"({"type":"open-setup","vehicleId":"v","row":"firmware"})", nullptr},
      {R"({"type":"open-setup","vehicleId":"v","row":"airspeed"})", nullptr},
      {R"({"type":"open-setup","vehicleId":"v","row":"restart"})", nullptr},
      {R"({"type":"put-terrain-areas","vehicleId":"v"})", nullptr},
      {R"({"type":"use-connection","vehicleId":"v","linkId":"l"})", nullptr},
  };
  for (const auto& c : cases) {
    auto action = json::from_string<rec::Action>(c.record);
    ASSERT_TRUE(action.has_value()) << c.record;
    rec::Notification notice;
    notice.subject = rec::Subject::System{};
    notice.actions.push_back({"Go", *action});
    auto out = wire::Notification::from(notice);
    ASSERT_EQ(out.actions.size(), 1u) << c.record;
    EXPECT_EQ(out.actions[0].label, "Go");
    EXPECT_EQ(json::to_string(out.actions[0].action), c.wire ? c.wire : c.record);
  }
}

}  // namespace
