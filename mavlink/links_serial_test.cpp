#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <fstream>
#include <random>

#include "mavlink/links.hpp"

namespace tesmir_mavlink::links {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using tesmir_core::domain::link_failure::LinkFailureKind;
using tesmir_core::domain::link_failure::LinkOperation;

class TempDir {
 public:
  TempDir() {
    std::random_device rd;
    path_ = fs::temp_directory_path() / ("tesmir-serial-" + std::to_string(rd()) + std::to_string(::getpid()));
    fs::create_directories(path_);
  }
  ~TempDir() {
    std::error_code ec;
    fs::remove_all(path_, ec);
  }
  const fs::path& path() const { return path_; }

 private:
  fs::path path_;
};

void write_file(const fs::path& file, std::string_view text) {
  fs::create_directories(file.parent_path());
  std::ofstream(file) << text << "\n";
}

// ---------------------------------------------------------------------------
// Listing from a made-up sysfs tree

struct FakeSys {
  fs::path root;

  // A tty whose device folder is `device` (relative to sys/devices).
  void tty(const std::string& name, const std::optional<std::string>& device) {
    const auto cls = root / "class" / "tty";
    fs::create_directories(cls);
    if (!device) {  // a virtual terminal: no device link
      fs::create_directories(root / "devices" / "virtual" / "tty" / name);
      fs::create_directory_symlink(fs::path("../../devices/virtual/tty") / name, cls / name);
      return;
    }
    const auto own = fs::path(*device) / "tty" / name;
    fs::create_directories(root / "devices" / own);
    fs::create_directory_symlink(fs::path("../../devices") / own, cls / name);
    fs::create_directory_symlink(fs::path("../.."), root / "devices" / own / "device");
  }
  void usb(const std::string& device, std::string_view vendor, std::string_view product,
           std::optional<std::string_view> serial, std::optional<std::string_view> manufacturer,
           std::optional<std::string_view> name) {
    const auto dir = root / "devices" / device;
    write_file(dir / "idVendor", vendor);
    write_file(dir / "idProduct", product);
    if (serial) write_file(dir / "serial", *serial);
    if (manufacturer) write_file(dir / "manufacturer", *manufacturer);
    if (name) write_file(dir / "product", *name);
  }
};

TEST(SerialPorts, ListsHardwarePortsWithUsbIdentities) {
  TempDir tmp;
  FakeSys sys{tmp.path() / "sys"};
  const std::string hub = "pci0000:00/0000:00:14.0/usb1";
  sys.usb(hub + "/1-2", "0403", "6001", "A10KZP", "FTDI", "FT232R USB UART");
  sys.tty("ttyUSB0", hub + "/1-2/1-2:1.0/ttyUSB0");
  sys.usb(hub + "/1-3", "1209", "5741", std::nullopt, std::nullopt, std::nullopt);
  sys.tty("ttyACM0", hub + "/1-3/1-3:1.0");
  sys.usb(hub + "/1-4", "2dae", "1016", "3B0030", std::nullopt, "CubeOrange");
  sys.tty("ttyACM1", hub + "/1-4/1-4:1.0");
  sys.usb(hub + "/1-5", "26ac", "0011", std::nullopt, "3D Robotics", std::nullopt);
  sys.tty("ttyACM2", hub + "/1-5/1-5:1.0");
  sys.tty("ttyS0", "platform/serial8250");
  write_file(sys.root / "class" / "tty" / "ttyS0" / "type", "0");  // no hardware probed
  sys.tty("ttyS1", "pnp/00:05");
  write_file(sys.root / "class" / "tty" / "ttyS1" / "type", "4");
  sys.tty("tty0", std::nullopt);
  sys.tty("rfcomm0", std::nullopt);
  sys.tty("tty.usbserial-1", hub + "/1-6/1-6:1.0");  // a call-in twin name is left out
  sys.tty("cu.usbserial-1", hub + "/1-6/1-6:1.0");

  const std::vector<SerialPortInfo> expected = {
      {"/dev/cu.usbserial-1", std::nullopt, std::nullopt},
      {"/dev/rfcomm0", "Bluetooth", std::nullopt},
      {"/dev/ttyACM0", std::nullopt, UsbId{0x1209, 0x5741, std::nullopt}},
      {"/dev/ttyACM1", "CubeOrange", UsbId{0x2dae, 0x1016, "3B0030"}},
      {"/dev/ttyACM2", "3D Robotics", UsbId{0x26ac, 0x0011, std::nullopt}},
      {"/dev/ttyS1", std::nullopt, std::nullopt},
      {"/dev/ttyUSB0", "FTDI FT232R USB UART", UsbId{0x0403, 0x6001, "A10KZP"}},
  };
  EXPECT_EQ(serial_ports(sys.root), expected);
}

TEST(SerialPorts, NothingToListIsAnEmptyList) {
  TempDir tmp;
  EXPECT_TRUE(serial_ports(tmp.path() / "missing").empty());
  fs::create_directories(tmp.path() / "class");
  EXPECT_TRUE(serial_ports(tmp.path()).empty());
}

TEST(Resolve, FollowsTheUsbIdentity) {
  const std::vector<SerialPortInfo> ports = {
      {"/dev/ttyS1", std::nullopt, std::nullopt},
      {"/dev/ttyACM3", "a", UsbId{0x2dae, 0x1016, "OTHER"}},
      {"/dev/ttyACM4", "b", UsbId{0x2dae, 0x1016, "3B0030"}},
      {"/dev/ttyACM5", "c", UsbId{0x2dae, 0x1016, std::nullopt}},
  };
  struct Case {
    std::optional<UsbId> usb;
    std::string expected;
  };
  const Case cases[] = {
      {std::nullopt, "/dev/old"},
      {UsbId{0x2dae, 0x1016, "3B0030"}, "/dev/ttyACM4"},  // not the other serial number
      {UsbId{0x2dae, 0x1016, std::nullopt}, "/dev/ttyACM3"},  // any serial number: the first
      {UsbId{0x2dae, 0x1016, "GONE"}, "/dev/old"},
      {UsbId{0x2dae, 0x1017, std::nullopt}, "/dev/old"},
      {UsbId{0x2dad, 0x1016, std::nullopt}, "/dev/old"},
  };
  for (const auto& c : cases) EXPECT_EQ(resolve("/dev/old", c.usb, ports), c.expected);
  EXPECT_EQ(resolve("/dev/old", UsbId{1, 2, std::nullopt}, {}), "/dev/old");
}

// ---------------------------------------------------------------------------
// Opening, on pseudo-terminals

struct Pty {
  int master = -1;
  std::string path;
  Pty() {
    int slave = -1;
    char name[256] = {};
    if (::openpty(&master, &slave, name, nullptr, nullptr) != 0) throw std::runtime_error("openpty");
    ::close(slave);
    path = name;
    ::fcntl(master, F_SETFL, ::fcntl(master, F_GETFL) | O_NONBLOCK);
  }
  Pty(const Pty&) = delete;
  Pty& operator=(const Pty&) = delete;
  ~Pty() { close(); }
  void close() {
    if (master >= 0) ::close(master);
    master = -1;
  }
  void write(const Bytes& bytes) const { ASSERT_EQ(::write(master, bytes.data(), bytes.size()), ssize_t(bytes.size())); }
  // Reads exactly n bytes, waiting at most `limit` in all.
  Bytes read(std::size_t n, std::chrono::milliseconds limit = 2s) const {
    Bytes got;
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (got.size() < n && std::chrono::steady_clock::now() < deadline) {
      pollfd p{master, POLLIN, 0};
      if (::poll(&p, 1, 20) <= 0) continue;
      std::uint8_t buffer[256];
      const auto r = ::read(master, buffer, std::min(sizeof buffer, n - got.size()));
      if (r > 0) got.insert(got.end(), buffer, buffer + r);
    }
    return got;
  }
  // Whatever arrives within `limit`.
  Bytes drain(std::chrono::milliseconds limit) const {
    Bytes got;
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < deadline) {
      pollfd p{master, POLLIN, 0};
      if (::poll(&p, 1, 10) <= 0) continue;
      std::uint8_t buffer[256];
      const auto r = ::read(master, buffer, sizeof buffer);
      if (r > 0) got.insert(got.end(), buffer, buffer + r);
    }
    return got;
  }
};

TEST(OpenSerial, RawEightNoneOneAtTheProbeSpeedsAndWithoutSpeed) {
  Pty pty;
  for (std::uint32_t baud : {57600u, 115200u, 921600u, 460800u, 250000u, 0u}) {
    auto port = open_serial(pty.path, baud);
    ASSERT_TRUE(port) << baud << " " << port.error().description;
    termios t{};
    ASSERT_EQ(::tcgetattr(port->fd(), &t), 0);
    EXPECT_EQ(t.c_cflag & CSIZE, tcflag_t(CS8));
    EXPECT_EQ(t.c_cflag & (PARENB | CSTOPB | CRTSCTS), 0u);
    EXPECT_EQ(t.c_iflag & (IXON | IXOFF), 0u);
    EXPECT_EQ(t.c_lflag & (ICANON | ECHO), 0u);
    if (baud == 115200) {
      EXPECT_EQ(::cfgetospeed(&t), speed_t(B115200));
    }
  }
}

TEST(OpenSerial, IsExclusive) {
  Pty pty;
  auto first = open_serial(pty.path, 57600);
  ASSERT_TRUE(first);
  auto second = open_serial(pty.path, 57600);
  ASSERT_FALSE(second);
  EXPECT_EQ(second.error().kind, SerialError::Kind::Busy);
  const auto failure = open_failure(second.error());
  EXPECT_EQ(failure.kind, LinkFailureKind::DeviceBusy);
  EXPECT_EQ(failure.device_words(pty.path),
            "Tesmir can't open " + pty.path +
                ". Another program or account may be holding it, or this account may not be allowed to use it.");
  first = std::unexpected(SerialError{});
  EXPECT_TRUE(open_serial(pty.path, 57600));  // free again once closed
}

TEST(OpenSerial, FailuresAreClassified) {
  auto missing = open_serial("/dev/tesmir-no-such-device", 57600);
  ASSERT_FALSE(missing);
  EXPECT_EQ(missing.error().kind, SerialError::Kind::NotFound);
  const auto failure = open_failure(missing.error());
  EXPECT_EQ(failure, (LinkFailure{LinkFailureKind::DeviceMissing, LinkOperation::Device, std::nullopt,
                                  "No such file or directory"}));
  EXPECT_EQ(failure.device_words("/dev/tesmir-no-such-device"),
            "/dev/tesmir-no-such-device isn't connected. Check the cable and that the device is on.");

  // Not a terminal at all: tried once more without a speed, and refused again.
  auto not_tty = open_serial("/dev/null", 57600);
  ASSERT_FALSE(not_tty);
  EXPECT_EQ(not_tty.error().os_code, ENOTTY);
  EXPECT_EQ(open_failure(not_tty.error()).kind, LinkFailureKind::Other);
  EXPECT_EQ(open_failure(not_tty.error()).device_words("/dev/null"), "/dev/null: Inappropriate ioctl for device");
}

// ---------------------------------------------------------------------------
// The link's thread

constexpr SerialTiming kFast{std::chrono::milliseconds(20), std::chrono::milliseconds(10),
                             std::chrono::milliseconds(1)};

// Collects the Received bytes of events until `n` bytes came, failing on
// any other event.
Bytes receive_bytes(EventReceiver& receiver, std::size_t n, const std::string& peer) {
  Bytes got;
  while (got.size() < n) {
    auto e = receiver.wait_for(2s);
    if (!e) break;
    auto* r = std::get_if<Received>(&e->event);
    if (!r) {
      ADD_FAILURE() << "unexpected event " << e->event.index();
      break;
    }
    EXPECT_EQ(r->peer, peer);
    EXPECT_FALSE(r->bytes.empty());
    got.insert(got.end(), r->bytes.begin(), r->bytes.end());
  }
  return got;
}

TEST(SerialLink, CarriesBytesBothWaysAndSurvivesUnplugging) {
  TempDir tmp;
  const auto link_path = (tmp.path() / "autopilot").string();
  auto pty = std::make_unique<Pty>();
  fs::create_symlink(pty->path, link_path);
  auto [events, receiver] = EventQueue::make();
  auto handle = serial(link_path, 115200, std::nullopt, std::move(events), kFast);
  EXPECT_TRUE(handle.stream);
  EXPECT_FALSE(handle.task);

  auto up = receiver.wait_for(2s);
  ASSERT_TRUE(up);
  EXPECT_EQ(up->event, LinkEvent(Up{}));
  pty->write({0xfd, 1, 2, 3});
  EXPECT_EQ(receive_bytes(receiver, 4, link_path), (Bytes{0xfd, 1, 2, 3}));
  handle.send(Outgoing{{9, 8, 7}, "ignored"});
  EXPECT_EQ(pty->read(3), (Bytes{9, 8, 7}));

  // Unplugged: one Down for the loss, one for the absence, then silence.
  fs::remove(link_path);
  pty->close();
  auto lost = receiver.wait_for(2s);
  ASSERT_TRUE(lost);
  const auto& lost_down = std::get<Down>(lost->event);
  const std::string missing_text = link_path + " isn't connected. Check the cable and that the device is on.";
  EXPECT_NE(lost_down.message, missing_text);
  EXPECT_TRUE(lost_down.message.starts_with(link_path + ": ")) << lost_down.message;
  auto absent = receiver.wait_for(2s);
  ASSERT_TRUE(absent);
  EXPECT_EQ(std::get<Down>(absent->event).message, missing_text);
  EXPECT_EQ(std::get<Down>(absent->event).failure->kind, LinkFailureKind::DeviceMissing);
  handle.send(Outgoing{{0xee}, std::nullopt});  // queued while closed: never written
  EXPECT_FALSE(receiver.wait_for(150ms));      // several retries, nothing more reported

  // Plugged back in: up again without anyone asking.
  pty = std::make_unique<Pty>();
  fs::create_symlink(pty->path, link_path);
  auto again = receiver.wait_for(2s);
  ASSERT_TRUE(again);
  EXPECT_EQ(again->event, LinkEvent(Up{}));
  handle.send(Outgoing{{0x42}, std::nullopt});
  EXPECT_EQ(pty->read(1), Bytes{0x42});
  pty->write({5});
  EXPECT_EQ(receive_bytes(receiver, 1, link_path), Bytes{5});

  // A second loss is reported again, since the link was up meanwhile.
  fs::remove(link_path);
  pty->close();
  ASSERT_TRUE(receiver.wait_for(2s));
  auto absent_again = receiver.wait_for(2s);
  ASSERT_TRUE(absent_again);
  EXPECT_EQ(std::get<Down>(absent_again->event).message, missing_text);

  // Released: the thread ends and lets go of the events.
  { auto gone = std::move(handle); }
  EXPECT_TRUE(receiver.wait_closed(2s));
}

TEST(SerialLink, ReportsAMissingDeviceOnceAndStopsWhenReleased) {
  TempDir tmp;
  const auto path = (tmp.path() / "nothing").string();
  auto [events, receiver] = EventQueue::make();
  auto handle = std::make_optional(serial(path, 57600, std::nullopt, std::move(events), kFast));
  auto down = receiver.wait_for(2s);
  ASSERT_TRUE(down);
  EXPECT_EQ(std::get<Down>(down->event).failure,
            (LinkFailure{LinkFailureKind::DeviceMissing, LinkOperation::Device, std::nullopt,
                         "No such file or directory"}));
  EXPECT_FALSE(receiver.wait_for(100ms));
  handle.reset();
  EXPECT_TRUE(receiver.wait_closed(2s));
}

TEST(SerialLink, AStalledReceiverStopsReadingButNotWriting) {
  Pty pty;
  auto [events, receiver] = EventQueue::make(2);
  auto handle = serial(pty.path, 57600, std::nullopt, std::move(events), kFast);
  // Fill the queue with Up and one Received; the next bytes cannot be delivered.
  for (int i = 0; i < 200 && receiver.size() < 1; ++i) std::this_thread::sleep_for(10ms);
  pty.write({1});
  for (int i = 0; i < 200 && receiver.size() < 2; ++i) std::this_thread::sleep_for(10ms);
  ASSERT_EQ(receiver.size(), 2u);
  pty.write({2, 2, 2});
  handle.send(Outgoing{{0x77, 0x78}, std::nullopt});
  EXPECT_EQ(pty.read(2), (Bytes{0x77, 0x78}));
  // Nothing was lost: every byte arrives once the receiver reads again.
  EXPECT_EQ(receiver.try_receive()->event, LinkEvent(Up{}));
  EXPECT_EQ(receive_bytes(receiver, 4, pty.path), (Bytes{1, 2, 2, 2}));
}

}  // namespace
}  // namespace tesmir_mavlink::links
