#include <gtest/gtest.h>

#include "mavlink/camera.hpp"

namespace tesmir_mavlink::camera {
namespace {

constexpr std::uint64_t kSecond = 1'000'000;
constexpr std::uint64_t kTick = 100'000;

ComponentAddress at(std::uint8_t component, std::string link = "udp-1", std::uint8_t system = 1) {
  return {std::move(link), "10.0.0.2:14550", system, component};
}

Information info(std::string vendor, std::string model, std::uint32_t flags = 0, std::uint8_t device = 0,
                 std::uint8_t lens = 0) {
  Information i;
  i.vendor = std::move(vendor);
  i.model = std::move(model);
  i.firmware_version = 7;
  i.flags = flags;
  i.camera_device_id = device;
  i.lens_id = lens;
  return i;
}

const Cameras::Fresh kAlways = [](const ComponentAddress&) { return true; };

Request message(std::uint32_t id) { return Request{Request::Message{id}}; }
Request command(std::uint16_t id) { return Request{Request::Command{id}}; }

std::vector<std::uint8_t> devices(const Cameras& cameras, const ComponentAddress& address) {
  std::vector<std::uint8_t> all;
  for (const auto& l : cameras.listed())
    if (l.address == address) all.push_back(l.device);
  return all;
}

// Every request made on 100 ms ticks from `from` up to `to` (seconds), with
// the time it was made.
std::vector<std::pair<std::uint64_t, Request>> run(Cameras& cameras, std::uint64_t from, std::uint64_t to,
                                                   const Cameras::Fresh& fresh = kAlways) {
  std::vector<std::pair<std::uint64_t, Request>> made;
  for (std::uint64_t now = from * kSecond; now <= to * kSecond; now += kTick)
    for (auto& [address, request] : cameras.requests(now, fresh)) made.emplace_back(now, request);
  return made;
}

// ---------------------------------------------------------------------------
// Registering and listing.

TEST(CameraRegistry, CameraComponentIsListedAtOnceAndAutopilotOnlyOnceItDescribesACamera) {
  Cameras cameras;
  cameras.heartbeat(at(1), true, 0);
  EXPECT_FALSE(cameras.list_changed);
  EXPECT_TRUE(cameras.listed().empty());

  cameras.heartbeat(at(100), false, 0);
  cameras.heard(at(100));
  EXPECT_TRUE(cameras.list_changed);
  ASSERT_EQ(cameras.listed().size(), 1u);
  EXPECT_EQ(cameras.listed()[0], (Listed{at(100), 0, true, std::nullopt, {}}));
  EXPECT_TRUE(cameras.any_live());

  cameras.information(at(1), info("Acme", "Eye", 0, 2));
  const auto all = cameras.listed();
  ASSERT_EQ(all.size(), 2u);
  EXPECT_EQ(all[0].address, at(1));
  EXPECT_EQ(all[0].device, 2);
  EXPECT_EQ(all[0].information, info("Acme", "Eye", 0, 2));
  EXPECT_EQ(all[1].address, at(100));
}

TEST(CameraRegistry, InformationFromAComponentNeverHeardIsDropped) {
  Cameras cameras;
  cameras.information(at(100), info("Acme", "Eye"));
  EXPECT_TRUE(cameras.sources.empty());
  EXPECT_FALSE(cameras.list_changed);
}

struct DeviceCase {
  std::uint8_t camera_device_id;
  std::uint8_t lens_id;
  std::uint8_t device;
};

class RelayedDevice : public ::testing::TestWithParam<DeviceCase> {};

TEST_P(RelayedDevice, AutopilotCameraTakesItsDeviceIdOrOneFromItsLens) {
  Cameras cameras;
  cameras.heartbeat(at(1), true, 0);
  cameras.information(at(1), info("Acme", "Eye", 0, GetParam().camera_device_id, GetParam().lens_id));
  EXPECT_EQ(devices(cameras, at(1)), std::vector<std::uint8_t>{GetParam().device});
}

INSTANTIATE_TEST_SUITE_P(CameraRegistry, RelayedDevice,
                         ::testing::Values(DeviceCase{3, 0, 3}, DeviceCase{0, 2, 3}, DeviceCase{0, 200, 6},
                                           DeviceCase{9, 0, 1}, DeviceCase{6, 0, 6}, DeviceCase{0, 5, 6}));

TEST(CameraRegistry, CameraComponentInformationIsAlwaysDeviceZero) {
  Cameras cameras;
  cameras.heartbeat(at(100), false, 0);
  cameras.information(at(100), info("Acme", "Eye", 0, 4, 3));
  EXPECT_EQ(devices(cameras, at(100)), std::vector<std::uint8_t>{0});
}

TEST(CameraRegistry, SameInformationTwiceChangesTheListOnce) {
  Cameras cameras;
  cameras.heartbeat(at(100), false, 0);
  cameras.list_changed = false;
  cameras.information(at(100), info("Acme", "Eye"));
  EXPECT_TRUE(cameras.list_changed);
  cameras.list_changed = false;
  cameras.information(at(100), info("Acme", "Eye"));
  EXPECT_FALSE(cameras.list_changed);
  auto other = info("Acme", "Eye");
  other.focal_length = 4.5f;
  cameras.information(at(100), other);
  EXPECT_TRUE(cameras.list_changed);
}

TEST(CameraRegistry, CameraRepeatedByItsAutopilotIsListedOnceWhicheverSpeaksFirst) {
  for (const bool camera_first : {true, false}) {
    SCOPED_TRACE(camera_first ? "camera first" : "autopilot first");
    Cameras cameras;
    cameras.heartbeat(at(1), true, 0);
    cameras.heartbeat(at(100), false, 0);
    // An autopilot of another vehicle keeps its copy.
    cameras.heartbeat(at(1, "udp-1", 2), true, 0);
    cameras.information(at(1, "udp-1", 2), info("Acme", "Eye"));
    if (camera_first) {
      cameras.information(at(100), info("Acme", "Eye"));
      cameras.information(at(1), info("Acme", "Eye"));
    } else {
      cameras.information(at(1), info("Acme", "Eye"));
      cameras.information(at(100), info("Acme", "Eye"));
    }
    EXPECT_TRUE(devices(cameras, at(1)).empty());
    EXPECT_EQ(devices(cameras, at(100)), std::vector<std::uint8_t>{0});
    EXPECT_EQ(devices(cameras, at(1, "udp-1", 2)), std::vector<std::uint8_t>{1});
    // The autopilot answered: it is not asked again.
    EXPECT_TRUE(cameras.sources.at(at(1)).information_ask.answered);
  }
}

TEST(CameraRegistry, AutopilotCameraIsNoRepeatWhenItNamesADeviceOrDiffers) {
  struct Case {
    const char* name;
    Information relayed;
  };
  auto firmware = info("Acme", "Eye");
  firmware.firmware_version = 8;
  const Case cases[] = {{"names a device", info("Acme", "Eye", 0, 2)},
                        {"other model", info("Acme", "Ear")},
                        {"other firmware", firmware}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Cameras cameras;
    cameras.heartbeat(at(1), true, 0);
    cameras.heartbeat(at(100), false, 0);
    cameras.information(at(100), info("Acme", "Eye"));
    cameras.information(at(1), c.relayed);
    EXPECT_EQ(devices(cameras, at(1)).size(), 1u);
  }
}

TEST(CameraRegistry, CamerasWithoutVendorOrModelAreNeverTakenForEachOther) {
  Cameras cameras;
  cameras.heartbeat(at(1), true, 0);
  cameras.heartbeat(at(100), false, 0);
  cameras.information(at(100), info("", ""));
  cameras.information(at(1), info("", ""));
  EXPECT_EQ(devices(cameras, at(1)), std::vector<std::uint8_t>{1});
  cameras.information(at(100), info("", ""));
  EXPECT_EQ(devices(cameras, at(1)), std::vector<std::uint8_t>{1});
}

TEST(CameraRegistry, CameraOfResolvesTheCameraAMessageMeans) {
  Source camera;
  ASSERT_NE(Cameras::camera_of(camera, 5), nullptr);
  EXPECT_TRUE(camera.cameras.contains(0));  // created, whatever the device id

  Source autopilot;
  autopilot.relays = true;
  EXPECT_EQ(Cameras::camera_of(autopilot, 2), nullptr);
  EXPECT_EQ(Cameras::camera_of(autopilot, 0), nullptr);
  EXPECT_TRUE(autopilot.cameras.empty());
  autopilot.cameras[3] = Camera{};
  EXPECT_EQ(Cameras::camera_of(autopilot, 3), &autopilot.cameras[3]);
  EXPECT_EQ(Cameras::camera_of(autopilot, 0), &autopilot.cameras[3]);  // its only camera
  EXPECT_EQ(Cameras::camera_of(autopilot, 2), nullptr);
  autopilot.cameras[4] = Camera{};
  EXPECT_EQ(Cameras::camera_of(autopilot, 0), nullptr);
}

TEST(CameraRegistry, CommandToAnAutopilotsOnlyCameraWithoutDeviceIdGoesToAllItsCameras) {
  Cameras cameras;
  cameras.heartbeat(at(1), true, 0);
  EXPECT_EQ(cameras.addressed(at(1), 1), 1);  // no information yet
  cameras.sources.at(at(1)).cameras[1] = Camera{};
  EXPECT_EQ(cameras.addressed(at(1), 1), 1);
  cameras.information(at(1), info("Acme", "Eye"));
  EXPECT_EQ(cameras.addressed(at(1), 1), 0);
  EXPECT_EQ(cameras.addressed(at(1), 2), 2);
  EXPECT_EQ(cameras.addressed(at(9), 4), 4);  // unknown component

  Cameras named;
  named.heartbeat(at(1), true, 0);
  named.information(at(1), info("Acme", "Eye", 0, 1));
  EXPECT_EQ(named.addressed(at(1), 1), 1);
}

// ---------------------------------------------------------------------------
// Discovery requests.

TEST(CameraRegistry, UnansweredComponentIsAskedThreeTimesEachWayThenLeftAlone) {
  Cameras cameras;
  cameras.heartbeat(at(1), true, 0);
  const auto made = run(cameras, 0, 30);
  const std::vector<std::pair<std::uint64_t, Request>> expected = {
      {0, message(259)},
      {3 * kSecond, message(259)},
      {6 * kSecond, message(259)},
      {9 * kSecond, command(521)},
      {12 * kSecond, command(521)},
      {15 * kSecond, command(521)},
  };
  EXPECT_EQ(made, expected);
}

TEST(CameraRegistry, CameraComponentIsAskedForItsStreamsAtOnceThenForItsInformation) {
  Cameras cameras;
  cameras.heartbeat(at(100), false, 0);
  cameras.heard(at(100));
  const auto first = cameras.requests(0, kAlways);
  const Due<Request> expected = {{at(100), message(269)}, {at(100), message(259)}};
  EXPECT_EQ(first, expected);

  // Three stream asks in all, 3 s apart, when the camera says nothing of streams.
  std::size_t streams = 1;
  for (const auto& [when, request] : run(cameras, 0, 30))
    if (request == message(269)) ++streams;
  EXPECT_EQ(streams, 3u);
}

TEST(CameraRegistry, StreamAsksGoOnWithTheCommandOnceTheCameraSaysItHasStreams) {
  Cameras cameras;
  cameras.heartbeat(at(100), false, 0);
  cameras.heard(at(100));
  run(cameras, 0, 7);  // three stream asks at 0, 3 and 6 s
  cameras.information(at(100), info("Acme", "Eye", 256));
  ASSERT_TRUE(cameras.sources.at(at(100)).stream_ask);
  EXPECT_EQ(cameras.sources.at(at(100)).stream_ask->attempts, 3);
  const auto made = run(cameras, 7, 40);
  const std::vector<std::pair<std::uint64_t, Request>> expected = {
      {9 * kSecond, command(2504)},
      {12 * kSecond, command(2504)},
      {15 * kSecond, command(2504)},
  };
  EXPECT_EQ(made, expected);
}

TEST(CameraRegistry, RelayedCameraWithStreamsIsAskedSixTimes) {
  Cameras cameras;
  cameras.heartbeat(at(1), true, 0);
  cameras.requests(0, kAlways);  // information asked
  cameras.information(at(1), info("Acme", "Eye", 256, 1));
  std::vector<std::pair<std::uint64_t, Request>> streams;
  for (const auto& m : run(cameras, 1, 40))
    if (m.second != message(259) && m.second != command(521)) streams.push_back(m);
  const std::vector<std::pair<std::uint64_t, Request>> expected = {
      {1 * kSecond, message(269)},   {4 * kSecond, message(269)},   {7 * kSecond, message(269)},
      {10 * kSecond, command(2504)}, {13 * kSecond, command(2504)}, {16 * kSecond, command(2504)},
  };
  EXPECT_EQ(streams, expected);
}

TEST(CameraRegistry, StreamStatusIsAskedOnceWhenACameraHasAStream) {
  Cameras cameras;
  cameras.heartbeat(at(1), true, 0);
  cameras.information(at(1), info("Acme", "Eye", 0, 1));
  cameras.requests(0, kAlways);
  cameras.sources.at(at(1)).cameras.at(1).streams[1] = Stream{};
  EXPECT_EQ(cameras.requests(kTick, kAlways), (Due<Request>{{at(1), message(270)}}));
  EXPECT_TRUE(cameras.requests(2 * kTick, kAlways).empty());
}

TEST(CameraRegistry, RequestsWaitWhileTheAddressIsNotFreshAndResumeWithTheSameCounts) {
  Cameras cameras;
  cameras.heartbeat(at(1), true, 0);
  cameras.requests(0, kAlways);
  bool fresh = false;
  const Cameras::Fresh test = [&](const ComponentAddress&) { return fresh; };
  EXPECT_TRUE(run(cameras, 1, 20, test).empty());
  fresh = true;
  const auto made = run(cameras, 21, 40, test);
  ASSERT_FALSE(made.empty());
  EXPECT_EQ(made.front(), (std::pair{21 * kSecond, message(259)}));
  EXPECT_EQ(made.size(), 5u);  // six in all
}

TEST(CameraRegistry, ComponentOfAVehicleTheSessionDoesNotKeepIsListedButNeverAsked) {
  Cameras cameras;
  cameras.heartbeat(at(100, "udp-1", 7), false, 0);
  cameras.heard(at(100, "udp-1", 7));
  const Cameras::Fresh no_vehicle = [](const ComponentAddress& a) { return a.system != 7; };
  EXPECT_TRUE(run(cameras, 0, 30, no_vehicle).empty());
  EXPECT_EQ(cameras.listed().size(), 1u);
}

// ---------------------------------------------------------------------------
// Silence, resuming, forgetting.

TEST(CameraRegistry, ComponentGoesSilentAfterTheOfflineLimitUnlessItsLinkIsPaused) {
  Cameras cameras;
  cameras.heartbeat(at(100), false, 0);
  cameras.heartbeat(at(100, "udp-2"), false, 0);
  cameras.list_changed = false;
  const std::set<std::string> paused{"udp-2"};
  cameras.silent(15 * kSecond, 15 * kSecond, paused);
  EXPECT_FALSE(cameras.list_changed);
  cameras.silent(15 * kSecond + kTick, 15 * kSecond, paused);
  EXPECT_TRUE(cameras.list_changed);
  EXPECT_TRUE(cameras.sources.at(at(100)).silent);
  EXPECT_FALSE(cameras.sources.at(at(100, "udp-2")).silent);
  EXPECT_FALSE(cameras.listed()[0].present);
  EXPECT_TRUE(cameras.any_live());

  // Resumed at 40 s: a full offline limit from then.
  cameras.resumed("udp-2", 40 * kSecond);
  cameras.silent(55 * kSecond, 15 * kSecond, {});
  EXPECT_FALSE(cameras.sources.at(at(100, "udp-2")).silent);
  cameras.silent(55 * kSecond + kTick, 15 * kSecond, {});
  EXPECT_TRUE(cameras.sources.at(at(100, "udp-2")).silent);
  EXPECT_FALSE(cameras.any_live());

  // Nothing of the second phase goes to a silent component.
  EXPECT_TRUE(cameras.requests(60 * kSecond, kAlways).empty());
}

TEST(CameraRegistry, SilentCameraHeardAgainKeepsItsDevicesAndIsAskedAfresh) {
  Cameras cameras;
  cameras.heartbeat(at(1), true, 0);
  cameras.information(at(1), info("Acme", "Eye", 256, 2));
  cameras.sources.at(at(1)).cameras.at(2).streams[1] = Stream{};
  run(cameras, 0, 10);
  cameras.silent(30 * kSecond, 15 * kSecond, {});
  cameras.list_changed = false;

  cameras.heartbeat(at(1), true, 31 * kSecond);
  EXPECT_TRUE(cameras.list_changed);
  const Source& source = cameras.sources.at(at(1));
  EXPECT_FALSE(source.silent);
  EXPECT_FALSE(source.stream_ask);
  EXPECT_FALSE(source.status_asked);
  EXPECT_EQ(source.information_ask, Ask{});
  const auto all = cameras.listed();
  ASSERT_EQ(all.size(), 1u);
  EXPECT_EQ(all[0], (Listed{at(1), 2, true, std::nullopt, {}}));
  EXPECT_EQ(cameras.requests(31 * kSecond, kAlways), (Due<Request>{{at(1), message(259)}}));
}

TEST(CameraRegistry, ComponentThatChangesKindLosesItsCamerasAndStartsOver) {
  Cameras cameras;
  cameras.heartbeat(at(100), false, 0);
  cameras.heard(at(100));
  cameras.information(at(100), info("Acme", "Eye"));
  run(cameras, 0, 10);
  cameras.heartbeat(at(100), true, 11 * kSecond);
  EXPECT_TRUE(cameras.sources.at(at(100)).cameras.empty());
  EXPECT_TRUE(cameras.sources.at(at(100)).relays);
  EXPECT_EQ(cameras.asks.at(at(100)), Ask{});
  EXPECT_TRUE(cameras.listed().empty());
}

TEST(CameraRegistry, ForgetRemovesWhatMatchesAndNothingElse) {
  Cameras cameras;
  cameras.heartbeat(at(100, "udp-1", 1), false, 0);
  cameras.heard(at(100, "udp-1", 1));
  cameras.heartbeat(at(1, "udp-1", 2), true, 0);
  cameras.heartbeat(at(100, "udp-2", 1), false, 0);
  cameras.heard(at(100, "udp-2", 1));
  cameras.list_changed = false;

  // A released vehicle: its vehicle address only.
  cameras.forget([](const ComponentAddress& a) {
    const auto& link = a.link;
    const auto system = a.system;
    return link == "udp-1" && system == 1;
  });
  EXPECT_TRUE(cameras.list_changed);
  EXPECT_EQ(cameras.sources.size(), 2u);
  EXPECT_FALSE(cameras.asks.contains(at(100, "udp-1", 1)));
  EXPECT_TRUE(cameras.asks.contains(at(100, "udp-2", 1)));

  // A removed link.
  cameras.list_changed = false;
  cameras.forget([](const ComponentAddress& a) {
    const auto& link = a.link;
    return link == "udp-2";
  });
  EXPECT_TRUE(cameras.list_changed);
  EXPECT_TRUE(cameras.asks.empty());
  EXPECT_EQ(cameras.sources.size(), 1u);

  // Removing only asks changes nothing listed.
  cameras.list_changed = false;
  cameras.asks[at(100, "udp-9")] = Ask{};
  cameras.forget([](const ComponentAddress& a) {
    const auto& link = a.link;
    return link == "udp-9";
  });
  EXPECT_FALSE(cameras.list_changed);
}

// ---------------------------------------------------------------------------
// Status polling.

Send send_message(std::uint32_t id, float param2 = 0) { return Send{Send::Message{id, param2}}; }
Send send_command(std::uint16_t id, float p1, float p2) { return Send{Send::Command{id, p1, p2}}; }

TEST(CameraRegistry, ControllableCameraIsPolledForSettingsCardAndCaptureInThatOrder) {
  Cameras cameras;
  cameras.heartbeat(at(100), false, 0);
  cameras.information(at(100), info("Acme", "Eye", 2));
  const Due<Send> expected = {{at(100), send_message(260)},
                              {at(100), send_message(261)},
                              {at(100), send_message(262)}};
  EXPECT_EQ(cameras.control_requests(0, 3 * kSecond, kAlways), expected);
  EXPECT_TRUE(cameras.control_requests(kTick, 3 * kSecond, kAlways).empty());
}

TEST(CameraRegistry, CameraWithOnlyVideoStreamsIsNeverPolled) {
  Cameras cameras;
  cameras.heartbeat(at(100), false, 0);
  cameras.information(at(100), info("Acme", "Eye", 256));
  for (std::uint64_t now = 0; now < 20 * kSecond; now += kTick)
    EXPECT_TRUE(cameras.control_requests(now, 3 * kSecond, kAlways).empty());
}

TEST(CameraRegistry, UnansweredPollGoesOutSixTimesThenTheOlderCommand) {
  Cameras cameras;
  cameras.heartbeat(at(100), false, 0);
  cameras.information(at(100), info("Acme", "Eye", 64));
  std::vector<std::pair<std::uint64_t, Send>> storage;
  for (std::uint64_t now = 0; now <= 30 * kSecond; now += kTick)
    for (const auto& [address, send] : cameras.control_requests(now, 3 * kSecond, kAlways))
      if (send == send_message(261) || send == send_command(525, 0, 1)) storage.emplace_back(now, send);
  const std::vector<std::pair<std::uint64_t, Send>> expected = {
      {0, send_message(261)},
      {3 * kSecond, send_message(261)},
      {6 * kSecond, send_message(261)},
      {9 * kSecond, send_command(525, 0, 1)},
      {12 * kSecond, send_command(525, 0, 1)},
      {15 * kSecond, send_command(525, 0, 1)},
  };
  EXPECT_EQ(storage, expected);
}

TEST(CameraRegistry, LegacyCameraGetsTheOlderCommandFirstAndCaptureStreamIsAskedThrice) {
  Cameras cameras;
  cameras.heartbeat(at(100), false, 0);
  cameras.information(at(100), info("Acme", "Eye", 1));
  cameras.control_requests(0, 3 * kSecond, kAlways);
  Schedule& schedule = cameras.sources.at(at(100)).schedule;
  // A late answer settled it and marked it; later armed again.
  schedule.settings.legacy = true;
  schedule.settings.arm(kSecond);
  schedule.storage.due_us.reset();
  schedule.capture.due_us.reset();
  schedule.capture_interval.arm(kSecond);
  const Due<Send> expected = {{at(100), send_command(522, 1, 0)},
                              {at(100), Send{Send::Interval{262, 1'000'000}}}};
  EXPECT_EQ(cameras.control_requests(kSecond, 3 * kSecond, kAlways), expected);

  std::size_t intervals = 1;
  for (std::uint64_t now = kSecond + kTick; now <= 30 * kSecond; now += kTick)
    for (const auto& [address, send] : cameras.control_requests(now, 3 * kSecond, kAlways))
      if (std::holds_alternative<Send::Interval>(send.kind)) ++intervals;
  EXPECT_EQ(intervals, 3u);
}

// ---------------------------------------------------------------------------
// Tracking and thermal watching.

using camera_tracking::Every;
using camera_tracking::Once;
using camera_tracking::Stop;
using Watch = camera_tracking::Ask;

TEST(CameraRegistry, TrackingCameraIsAskedForItsTrackingStateAtMostThreeTimes) {
  Cameras cameras;
  cameras.heartbeat(at(100), false, 0);
  cameras.information(at(100), info("Acme", "Eye", 512));
  std::vector<std::uint64_t> times;
  for (std::uint64_t now = 0; now <= 20 * kSecond; now += kTick)
    for (const auto& [address, ask] : cameras.watch_requests(now, kAlways)) {
      EXPECT_EQ(ask, Watch{Once{275}});
      times.push_back(now);
    }
  EXPECT_EQ(times, (std::vector<std::uint64_t>{0, 3 * kSecond, 6 * kSecond}));
}

TEST(CameraRegistry, TrackingStreamFollowsTheEngagedFlag) {
  for (const bool geo : {false, true}) {
    SCOPED_TRACE(geo ? "with geo status" : "image status only");
    Cameras cameras;
    cameras.heartbeat(at(100), false, 0);
    cameras.information(at(100), info("Acme", "Eye", geo ? 1024 | 2048 : 1024));
    cameras.watch_requests(0, kAlways);  // the tracking state ask
    Schedule& schedule = cameras.sources.at(at(100)).schedule;
    schedule.tracking_ask.due_us.reset();

    schedule.tracking_engaged = true;
    Due<Watch> start = {{at(100), Watch{Every{275, 200'000}}}};
    if (geo) start.push_back({at(100), Watch{Every{276, 1'000'000}}});
    EXPECT_EQ(cameras.watch_requests(kSecond, kAlways), start);
    // Statuses keep coming: nothing is resent.
    schedule.tracking_stream.heard_at_us = 3 * kSecond;
    EXPECT_TRUE(cameras.watch_requests(5 * kSecond, kAlways).empty());
    // Quiet for 3 s: asked again, three times in all.
    EXPECT_EQ(cameras.watch_requests(6 * kSecond, kAlways), start);
    EXPECT_EQ(cameras.watch_requests(9 * kSecond, kAlways), start);
    EXPECT_TRUE(cameras.watch_requests(12 * kSecond, kAlways).empty());

    schedule.tracking_engaged = false;
    Due<Watch> stop = {{at(100), Watch{Stop{275}}}};
    if (geo) stop.push_back({at(100), Watch{Stop{276}}});
    EXPECT_EQ(cameras.watch_requests(13 * kSecond, kAlways), stop);
    EXPECT_TRUE(cameras.watch_requests(14 * kSecond, kAlways).empty());
    EXPECT_EQ(schedule.tracking_stream.attempts, 0);
  }
}

TEST(CameraRegistry, ThermalRangeStreamsWhileAStreamSaysItIsEnabled) {
  Cameras cameras;
  cameras.heartbeat(at(100), false, 0);
  cameras.information(at(100), info("Acme", "Eye", 256));
  EXPECT_TRUE(cameras.watch_requests(0, kAlways).empty());
  Stream stream;
  stream.flags = 4;
  cameras.sources.at(at(100)).cameras.at(0).streams[1] = stream;
  EXPECT_EQ(cameras.watch_requests(kSecond, kAlways), (Due<Watch>{{at(100), Watch{Every{277, 1'000'000}}}}));
  cameras.sources.at(at(100)).cameras.at(0).streams[1].flags = 1;
  EXPECT_EQ(cameras.watch_requests(2 * kSecond, kAlways), (Due<Watch>{{at(100), Watch{Stop{277}}}}));
  EXPECT_TRUE(cameras.watch_requests(3 * kSecond, kAlways).empty());
}

TEST(CameraRegistry, StreamStatusRecheckIsAskedWhenArmed) {
  Cameras cameras;
  cameras.heartbeat(at(100), false, 0);
  cameras.sources.at(at(100)).schedule.status_recheck.arm(kSecond);
  EXPECT_TRUE(cameras.watch_requests(kSecond - 1, kAlways).empty());
  EXPECT_EQ(cameras.watch_requests(kSecond, kAlways), (Due<Watch>{{at(100), Watch{Once{270}}}}));
}

TEST(CameraRegistry, NothingIsPolledOrWatchedWhileNotFreshOrSilent) {
  Cameras cameras;
  cameras.heartbeat(at(100), false, 0);
  cameras.information(at(100), info("Acme", "Eye", 2 | 512));
  const Cameras::Fresh stale = [](const ComponentAddress&) { return false; };
  EXPECT_TRUE(cameras.control_requests(0, 3 * kSecond, stale).empty());
  EXPECT_TRUE(cameras.watch_requests(0, stale).empty());
  cameras.silent(20 * kSecond, 15 * kSecond, {});
  EXPECT_TRUE(cameras.control_requests(20 * kSecond, 3 * kSecond, kAlways).empty());
  EXPECT_TRUE(cameras.watch_requests(20 * kSecond, kAlways).empty());
}

}  // namespace
}  // namespace tesmir_mavlink::camera
