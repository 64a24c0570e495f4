#include "contracts/dto/notification.hpp"

#include <gtest/gtest.h>

namespace json = tesmir_core::encoding::json;
using namespace tesmir_contracts::dto::notification;
using tesmir_contracts::dto::client::Remember;
using tesmir_contracts::dto::link::UsbId;
using tesmir_contracts::dto::pairing::NetworkAccess;
using tesmir_contracts::dto::setup::SetupRow;
using tesmir_contracts::dto::terrain::TerrainDataset;

namespace {

Notification plain(Subject subject) {
  Notification n;
  n.id = "no1";
  n.severity = Severity::Warning;
  n.kind = NotificationKind::Transient;
  n.state = NotificationState::Acknowledged;
  n.subject = std::move(subject);
  n.title = "Link lost";
  n.createdAtUs = 1700000000000000;
  n.version = 3;
  return n;
}

}  // namespace

TEST(Notification, WithoutOptionalMembersCarriesExactlyTheRequiredOnes) {
  EXPECT_EQ(json::to_string(plain(SystemSubject{})),
            R"({"id":"no1","severity":"warning","kind":"transient","state":"acknowledged",)"
            R"("subject":{"type":"system"},"title":"Link lost","createdAtUs":1700000000000000,"version":3})");
}

TEST(Notification, WritesEveryMemberInOrder) {
  Notification n = plain(VideoSourceSubject{"vs1"});
  n.severity = Severity::Alarm;
  n.kind = NotificationKind::Persistent;
  n.state = NotificationState::Resolved;
  n.body = "b";
  n.actions = {{"Open", OpenUrl{"https://x"}}, {"End", EndFlight{"fl1"}}};
  n.condition = "c";
  n.report = "r";
  EXPECT_EQ(json::to_string(n),
            R"({"id":"no1","severity":"alarm","kind":"persistent","state":"resolved",)"
            R"("subject":{"type":"video-source","id":"vs1"},"title":"Link lost","body":"b","actions":[)"
            R"({"label":"Open","action":{"type":"open-url","url":"https://x"}},)"
            R"({"label":"End","action":{"type":"end-flight","flightId":"fl1"}}],)"
            R"("condition":"c","report":"r","createdAtUs":1700000000000000,"version":3})");
}

TEST(Notification, SubjectsCarryTheirIds) {
  const std::pair<Subject, const char*> cases[] = {
      {VehicleSubject{"v1"}, R"({"type":"vehicle","id":"v1"})"},
      {LinkSubject{"li1"}, R"({"type":"link","id":"li1"})"},
      {ClientSubject{"cl1"}, R"({"type":"client","id":"cl1"})"},
      {VideoSourceSubject{"vs1"}, R"({"type":"video-source","id":"vs1"})"},
      {SystemSubject{}, R"({"type":"system"})"},
  };
  for (const auto& [subject, text] : cases) EXPECT_EQ(json::to_string(subject), text);
}

TEST(Notification, ActionsAreWrittenWithTheirWordsAndMembers) {
  const std::pair<Action, const char*> cases[] = {
      {EnableLink{"li1"}, R"({"type":"enable-link","linkId":"li1"})"},
      {ResolveApproval{"ap1", true, Remember::Connection},
       R"({"type":"resolve-approval","approvalId":"ap1","allow":true,"remember":"connection"})"},
      {OpenUrl{"https://x"}, R"({"type":"open-url","url":"https://x"})"},
      {OpenVideo{"vs1"}, R"({"type":"open-video","sourceId":"vs1"})"},
      {OpenController{"gc1"}, R"({"type":"open-controller","controllerId":"gc1"})"},
      {EndFlight{"fl1"}, R"({"type":"end-flight","flightId":"fl1"})"},
      {KeepFlight{"fl1", false}, R"({"type":"keep-flight","flightId":"fl1"})"},
      {KeepFlight{"fl1", true}, R"({"type":"keep-flight","flightId":"fl1","always":true})"},
      {OpenMessages{"v1", 18446744073709551615u},
       R"({"type":"open-messages","vehicleId":"v1","messageId":18446744073709551615})"},
      {ConnectSerial{"/dev/ttyACM0", std::nullopt}, R"({"type":"connect-serial","device":"/dev/ttyACM0"})"},
      {ConnectSerial{"/dev/ttyUSB0", UsbId{0x1209, 0x5741, "A1"}},
       R"({"type":"connect-serial","device":"/dev/ttyUSB0","usb":{"vendorId":4617,"productId":22337,"serialNumber":"A1"}})"},
      {AnswerPairing{"123456", true, std::nullopt}, R"({"type":"answer-pairing","code":"123456","allow":true})"},
      {AnswerPairing{"123456", true, NetworkAccess::Fly},
       R"({"type":"answer-pairing","code":"123456","allow":true,"access":"fly"})"},
      {RestartSimulation{"li2"}, R"({"type":"restart-simulation","linkId":"li2"})"},
      {ResumeSimulation{"li2"}, R"({"type":"resume-simulation","linkId":"li2"})"},
      {UseTerrainDataset{"v1", TerrainDataset::Copernicus},
       R"({"type":"use-terrain-dataset","vehicleId":"v1","dataset":"copernicus"})"},
      {OpenSetup{"v1", SetupRow::Escs}, R"({"type":"open-setup","vehicleId":"v1","row":"escs"})"},
      {PutTerrainAreas{"v1"}, R"({"type":"put-terrain-areas","vehicleId":"v1"})"},
      {UseConnection{"v1", "li3"}, R"({"type":"use-connection","vehicleId":"v1","linkId":"li3"})"},
  };
  for (const auto& [action, text] : cases) EXPECT_EQ(json::to_string(action), text);
}

TEST(Notification, SeverityIsReadOnlyFromItsWords) {
  EXPECT_EQ(json::from_value<Severity>(json::Value("alarm")), Severity::Alarm);
  EXPECT_EQ(json::from_value<Severity>(json::Value("info")), Severity::Info);
  auto bad = json::from_value<Severity>(json::Value("error"));
  ASSERT_FALSE(bad);
  EXPECT_EQ(bad.error().text(), "unknown variant `error`, expected one of `info`, `warning`, `alarm`");
}
