#include "mavlink/probe.hpp"

#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
#include <termios.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <thread>

#include "mavlink/decode.hpp"
#include "mavlink/frame_test_util.hpp"
#include "mavlink/framing.hpp"

namespace tesmir_mavlink::probe {
namespace {

using namespace std::chrono_literals;

std::vector<std::uint8_t> heartbeat(std::uint8_t type, std::uint8_t autopilot, std::uint8_t component = 1,
                                    std::uint8_t base_mode = 0, std::uint8_t system = 1) {
  testing::PayloadBuilder p(0);
  p.set<std::uint8_t>("type", type).set<std::uint8_t>("autopilot", autopilot).set<std::uint8_t>("base_mode", base_mode);
  p.set<std::uint8_t>("mavlink_version", 3);
  return testing::frame(p, {.system = system, .component = component});
}

std::vector<std::uint8_t> autopilot_version(std::uint64_t uid) {
  testing::PayloadBuilder p(148);
  p.set<std::uint64_t>("uid", uid).set<std::uint8_t>("uid2", 9, 17);
  return testing::frame(p, {.system = 1, .component = 1});
}

std::vector<std::span<const std::uint8_t>> frames_of(const std::vector<std::vector<std::uint8_t>>& fs) {
  return {fs.begin(), fs.end()};
}

TEST(HeartbeatIn, OnlyVehicles) {
  const auto gcs = heartbeat(6, 8, 190);
  const auto invalid = heartbeat(2, 8);
  const auto generic_camera = heartbeat(0, 3, 100);
  const auto gimbal = heartbeat(26, 3, 154);
  auto corrupt = heartbeat(2, 3);
  corrupt[12] ^= 0xFF;
  const std::vector<std::vector<std::uint8_t>> none = {gcs, invalid, generic_camera, gimbal, corrupt};
  EXPECT_EQ(heartbeat_in(frames_of(none)), std::nullopt);

  auto with = none;
  with.push_back(heartbeat(2, 3, 1, 128 | 1, 7));
  with.push_back(heartbeat(1, 12));
  EXPECT_EQ(heartbeat_in(frames_of(with)), (Heard{std::nullopt, "Quadrotor", "Ardupilotmega", true, 7, 1}));
  EXPECT_EQ(heartbeat_in(frames_of({heartbeat(0, 12, 1, 64)})), (Heard{std::nullopt, "Generic", "Px4", false, 1, 1}));
}

TEST(Refused, ByDescriptionOrKind) {
  using K = links::SerialError::Kind;
  const std::string hint = "Allow Tesmir to use it in the system's privacy settings";
  struct Case {
    links::SerialError error;
    Probed expected;
  };
  const Case cases[] = {
      {{K::Busy, "Device or resource busy", 16}, Busy{}},
      {{K::Io, "Port In Use", std::nullopt}, Busy{}},
      {{K::Unknown, "Exclusive access held", std::nullopt}, Busy{}},
      {{K::PermissionDenied, "Permission denied", 13}, Denied{hint}},
      {{K::PermissionDenied, "Operation not permitted", 1}, Denied{hint}},
      {{K::Io, "Access Denied", std::nullopt}, Denied{hint}},
      {{K::NotFound, "No such file or directory", 2}, Failed{"No such file or directory"}},
  };
  for (const auto& c : cases) EXPECT_EQ(refused(c.error), c.expected) << c.error.description;
}

// A vehicle behind a pseudo-terminal: the probe opens the terminal's device
// path as a serial port while this thread plays the autopilot on the other
// side, reading what the probe writes and answering in kind.
class FakeVehicle {
 public:
  struct Behaviour {
    std::optional<speed_t> streams_at{};      // sends heartbeats while the line runs at this speed (any when absent)
    bool waits_for_ground = false;            // silent until a ground-station heartbeat arrives
    bool answers_version = true;              // answers the AUTOPILOT_VERSION request
    bool splits_heartbeat = false;            // writes each heartbeat in two halves
    bool silent = false;                      // never says anything
  };

  explicit FakeVehicle(Behaviour b) : behaviour_(b) {
    master_ = ::posix_openpt(O_RDWR | O_NOCTTY | O_NONBLOCK);
    if (master_ < 0 || ::grantpt(master_) != 0 || ::unlockpt(master_) != 0) throw std::runtime_error("no pty");
    path_ = ::ptsname(master_);
    thread_ = std::thread([this] { run(); });
  }
  ~FakeVehicle() {
    stop_ = true;
    thread_.join();
    ::close(master_);
  }
  const std::string& path() const { return path_; }
  int ground_heartbeats() const { return ground_; }
  int version_requests() const { return requests_; }

 private:
  void send(const std::vector<std::uint8_t>& bytes) {
    if (behaviour_.splits_heartbeat) {
      const auto half = bytes.size() / 2;
      (void)!::write(master_, bytes.data(), half);
      ::tcdrain(master_);
      std::this_thread::sleep_for(2ms);  // lets the halves arrive in two reads
      (void)!::write(master_, bytes.data() + half, bytes.size() - half);
    } else {
      (void)!::write(master_, bytes.data(), bytes.size());
    }
  }

  bool speed_matches() {
    if (!behaviour_.streams_at) return true;
    termios t{};
    return ::tcgetattr(master_, &t) == 0 && ::cfgetospeed(&t) == *behaviour_.streams_at;
  }

  void run() {
    framing::Reassembler reassembler;
    std::uint8_t buffer[512];
    auto next_beat = std::chrono::steady_clock::now();
    bool nudged = false;
    while (!stop_) {
      pollfd p{master_, POLLIN, 0};
      const int ready = ::poll(&p, 1, 5);
      if (ready > 0 && (p.revents & POLLIN)) {
        const auto n = ::read(master_, buffer, sizeof buffer);
        if (n > 0)
          for (const auto& f : reassembler.push(std::span<const std::uint8_t>(buffer, static_cast<std::size_t>(n)),
                                                decode::check))
            hear(f, nudged);
      } else if (ready > 0) {
        std::this_thread::sleep_for(1ms);  // the probe has closed its side for now
      }
      const auto now = std::chrono::steady_clock::now();
      if (now < next_beat) continue;
      next_beat = now + 20ms;
      if (behaviour_.silent || (behaviour_.waits_for_ground && !nudged)) continue;
      if (speed_matches())
        send(heartbeat(2, 3, 1, 128));
      else
        send({0xFD, 0x09, 0xFE, 0x33, 0x00, 0xFD, 0x01});  // line noise at a wrong rate
    }
  }

  void hear(const std::vector<std::uint8_t>& frame, bool& nudged) {
    const auto d = decode::decode(frame);
    if (!d) return;
    if (const auto* hb = std::get_if<decode::Heartbeat>(&d->message); hb && hb->vehicle_type == "Gcs") {
      ++ground_;
      nudged = true;
    }
    if (const auto* c = std::get_if<decode::CommandLong>(&d->message);
        c && c->command == 512 && c->param[0] == 148.0f && c->target_system == 1 && d->sender == decode::Pair{255, 190}) {
      ++requests_;
      if (behaviour_.answers_version) {
        const auto answer = autopilot_version(0xABCDEF);
        (void)!::write(master_, answer.data(), answer.size());
      }
    }
  }

  Behaviour behaviour_;
  int master_ = -1;
  std::string path_;
  std::atomic<bool> stop_{false};
  std::atomic<int> ground_{0};
  std::atomic<int> requests_{0};
  std::thread thread_;
};

constexpr auto listen_for = 250ms;
constexpr auto reply = 400ms;

Probed run(const FakeVehicle& v, bool scan) { return probe(v.path(), scan, listen_for, listen_for, reply, 255); }

Version expected_version() {
  Version v{0xABCDEF, {}};
  v.uid2[17] = 9;
  return v;
}

TEST(Probe, ScanningFindsTheThirdRate) {
  FakeVehicle v({.streams_at = B921600});
  const auto start = std::chrono::steady_clock::now();
  const auto r = run(v, true);
  ASSERT_TRUE(std::holds_alternative<Found>(r));
  const auto& found = std::get<Found>(r);
  EXPECT_EQ(found.baud, 921600u);
  EXPECT_EQ(found.heard, (Heard{expected_version(), "Quadrotor", "Ardupilotmega", true, 1, 1}));
  EXPECT_GE(std::chrono::steady_clock::now() - start, 2 * listen_for);  // two rates heard nothing first
  EXPECT_EQ(v.ground_heartbeats(), 0);
}

TEST(Probe, SingleRateNudgesAQuietAutopilot) {
  FakeVehicle v({.waits_for_ground = true});
  const auto r = run(v, false);
  ASSERT_TRUE(std::holds_alternative<Found>(r));
  EXPECT_EQ(std::get<Found>(r).baud, 115200u);
  EXPECT_EQ(v.ground_heartbeats(), 1);
  EXPECT_EQ(v.version_requests(), 1);
}

TEST(Probe, SplitHeartbeatAndNoVersion) {
  FakeVehicle v({.answers_version = false, .splits_heartbeat = true});
  const auto r = run(v, false);
  ASSERT_TRUE(std::holds_alternative<Found>(r));
  EXPECT_EQ(std::get<Found>(r).heard.version, std::nullopt);
  EXPECT_EQ(v.version_requests(), 1);
}

TEST(Probe, NothingHeard) {
  FakeVehicle v({.silent = true});
  EXPECT_EQ(run(v, true), Probed{Silent{}});
  EXPECT_EQ(v.ground_heartbeats(), 0);
  EXPECT_EQ(run(v, false), Probed{Unanswered{}});
  EXPECT_EQ(v.ground_heartbeats(), 1);
}

TEST(Probe, PortsThatDoNotOpen) {
  FakeVehicle v({});
  auto held = links::open_serial(v.path(), 57600);
  ASSERT_TRUE(held) << held.error().description;
  const auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(run(v, true), Probed{Busy{}});
  EXPECT_LT(std::chrono::steady_clock::now() - start, listen_for);  // no rate was tried
  EXPECT_EQ(probe("/dev/tesmir-no-such-port", true, listen_for, listen_for, reply, 255),
            Probed{Failed{"No such file or directory"}});
}

}  // namespace
}  // namespace tesmir_mavlink::probe
