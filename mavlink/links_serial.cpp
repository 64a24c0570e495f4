// Serial links: a thread per link that opens the device, writes queued
// frames, reads bytes and reopens the device after any failure; the listing
// of this computer's serial ports from sysfs; following a USB device to the
// path it has now.

#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <fmt/format.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstring>
#include <fstream>
#include <thread>

#include "mavlink/links.hpp"

namespace tesmir_mavlink::links {

namespace detail {
int set_line_speed(int fd, std::uint32_t baud);
}

namespace fs = std::filesystem;
using tesmir_core::domain::link_failure::LinkFailureKind;
using tesmir_core::domain::link_failure::LinkOperation;

// ---------------------------------------------------------------------------
// The port

SerialPort& SerialPort::operator=(SerialPort&& other) noexcept {
  if (this != &other) {
    if (fd_ >= 0) ::close(fd_);
    fd_ = std::exchange(other.fd_, -1);
  }
  return *this;
}

SerialPort::~SerialPort() {
  if (fd_ >= 0) ::close(fd_);
}

namespace {

int remaining_ms(std::chrono::steady_clock::time_point deadline) {
  const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
  return left.count() > 0 ? static_cast<int>(left.count()) : 0;
}

IoError timed_out() { return IoError::made(std::errc::timed_out, "Operation timed out"); }

}  // namespace

std::expected<std::optional<std::size_t>, IoError> SerialPort::read(std::uint8_t* data, std::size_t size,
                                                                    std::chrono::milliseconds limit) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  for (;;) {
    pollfd p{fd_, POLLIN, 0};
    const int ready = ::poll(&p, 1, remaining_ms(deadline));
    if (ready < 0) {
      if (errno == EINTR) continue;
      return std::unexpected(IoError::os(errno));
    }
    if (ready == 0) return std::optional<std::size_t>{};
    const auto n = ::read(fd_, data, size);
    if (n >= 0) return std::optional<std::size_t>{static_cast<std::size_t>(n)};
    if (errno == EINTR) continue;
    if (errno == EAGAIN || errno == EWOULDBLOCK) {
      if (remaining_ms(deadline) == 0) return std::optional<std::size_t>{};
      continue;
    }
    return std::unexpected(IoError::os(errno));
  }
}

std::expected<void, IoError> SerialPort::write_all(const std::uint8_t* data, std::size_t size,
                                                   std::chrono::milliseconds limit) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  while (size > 0) {
    const auto n = ::write(fd_, data, size);
    if (n > 0) {
      data += n;
      size -= static_cast<std::size_t>(n);
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK) return std::unexpected(IoError::os(errno));
    pollfd p{fd_, POLLOUT, 0};
    const int ready = ::poll(&p, 1, remaining_ms(deadline));
    if (ready < 0 && errno != EINTR) return std::unexpected(IoError::os(errno));
    if (ready == 0) return std::unexpected(timed_out());
  }
  return {};
}

namespace {

SerialError serial_error(int number) {
  using K = SerialError::Kind;
  K kind = K::Unknown;
  switch (number) {
    case ENOENT: kind = K::NotFound; break;
    case EACCES:
    case EPERM: kind = K::PermissionDenied; break;
    case EBUSY: kind = K::Busy; break;
    case EINVAL: kind = K::InvalidInput; break;
    default: kind = K::Io; break;
  }
  return SerialError{kind, std::strerror(number), number};
}

// The speeds the terminal interface names; any other goes through termios2.
std::optional<speed_t> standard_speed(std::uint32_t baud) {
  struct Entry {
    std::uint32_t baud;
    speed_t code;
  };
  static constexpr Entry table[] = {
      {50, B50},           {75, B75},           {110, B110},         {134, B134},         {150, B150},
      {200, B200},         {300, B300},         {600, B600},         {1200, B1200},       {1800, B1800},
      {2400, B2400},       {4800, B4800},       {9600, B9600},       {19200, B19200},     {38400, B38400},
      {57600, B57600},     {115200, B115200},   {230400, B230400},   {460800, B460800},   {500000, B500000},
      {576000, B576000},   {921600, B921600},   {1000000, B1000000}, {1152000, B1152000}, {1500000, B1500000},
      {2000000, B2000000}, {2500000, B2500000}, {3000000, B3000000}, {3500000, B3500000}, {4000000, B4000000},
  };
  for (const auto& entry : table)
    if (entry.baud == baud) return entry.code;
  return std::nullopt;
}

std::expected<SerialPort, SerialError> open_once(const std::string& path, std::uint32_t baud) {
  const int fd = ::open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return std::unexpected(serial_error(errno));
  SerialPort port(fd);
  // Exclusive: the terminal refuses other openers, and the lock keeps out
  // anyone who asks for it (root included, whom the first does not stop).
  if (::ioctl(fd, TIOCEXCL) != 0) return std::unexpected(serial_error(errno));
  if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    const int number = errno;
    return std::unexpected(serial_error(number == EWOULDBLOCK ? EBUSY : number));
  }
  termios t{};
  if (::tcgetattr(fd, &t) != 0) return std::unexpected(serial_error(errno));
  ::cfmakeraw(&t);
  t.c_cflag &= ~static_cast<tcflag_t>(CSIZE | PARENB | CSTOPB | CRTSCTS);
  t.c_cflag |= CS8 | CREAD | CLOCAL;
  t.c_iflag &= ~static_cast<tcflag_t>(IXON | IXOFF | IXANY);
  t.c_cc[VMIN] = 0;
  t.c_cc[VTIME] = 0;
  const auto standard = baud != 0 ? standard_speed(baud) : std::nullopt;
  if (standard && (::cfsetispeed(&t, *standard) != 0 || ::cfsetospeed(&t, *standard) != 0))
    return std::unexpected(serial_error(errno));
  if (::tcsetattr(fd, TCSANOW, &t) != 0) return std::unexpected(serial_error(errno));
  if (baud != 0 && !standard)
    if (const int number = detail::set_line_speed(fd, baud); number != 0) return std::unexpected(serial_error(number));
  // Opening without a speed leaves whatever the device holds.
  if (baud != 0) ::tcflush(fd, TCIOFLUSH);
  return port;
}

}  // namespace

std::expected<SerialPort, SerialError> open_serial(const std::string& path, std::uint32_t baud) {
  auto opened = open_once(path, baud);
  // Some devices are no terminals to the speed setting; they open without one.
  if (!opened && opened.error().os_code == ENOTTY) return open_once(path, 0);
  return opened;
}

LinkFailure open_failure(const SerialError& error) {
  using K = SerialError::Kind;
  auto kind = LinkFailureKind::Other;
  switch (error.kind) {
    case K::NotFound: kind = LinkFailureKind::DeviceMissing; break;
    case K::PermissionDenied: kind = LinkFailureKind::AccessDenied; break;
    case K::Busy: kind = LinkFailureKind::DeviceBusy; break;
    default: break;
  }
  return LinkFailure{kind, LinkOperation::Device, std::nullopt, error.description};
}

// ---------------------------------------------------------------------------
// Listing

namespace {

std::optional<std::string> read_line(const fs::path& file) {
  std::ifstream in(file);
  if (!in) return std::nullopt;
  std::string line;
  std::getline(in, line);
  while (!line.empty() && (line.back() == '\n' || line.back() == '\r' || line.back() == ' ')) line.pop_back();
  if (line.empty()) return std::nullopt;
  return line;
}

std::optional<std::uint16_t> read_hex16(const fs::path& file) {
  auto text = read_line(file);
  if (!text) return std::nullopt;
  std::uint16_t value = 0;
  const auto* end = text->data() + text->size();
  auto [ptr, ec] = std::from_chars(text->data(), end, value, 16);
  if (ec != std::errc{} || ptr != end) return std::nullopt;
  return value;
}

bool within(const fs::path& dir, const fs::path& root) {
  auto d = dir.begin();
  for (auto r = root.begin(); r != root.end(); ++r, ++d)
    if (d == dir.end() || *d != *r) return false;
  return true;
}

// The USB device above a tty's device folder: the first folder up the tree
// that names a vendor and a product.
std::optional<fs::path> usb_device(fs::path dir, const fs::path& root) {
  std::error_code ec;
  while (within(dir, root) && dir != root) {
    if (fs::exists(dir / "idVendor", ec) && fs::exists(dir / "idProduct", ec)) return dir;
    if (!dir.has_parent_path() || dir.parent_path() == dir) break;
    dir = dir.parent_path();
  }
  return std::nullopt;
}

}  // namespace

std::vector<SerialPortInfo> serial_ports(const fs::path& sys) {
  std::vector<SerialPortInfo> ports;
  std::error_code ec;
  const auto root = fs::canonical(sys, ec);
  if (ec) return ports;
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(root / "class" / "tty", ec)) names.push_back(entry.path().filename());
  if (ec) return ports;
  std::sort(names.begin(), names.end());
  for (const auto& name : names) {
    const auto entry = root / "class" / "tty" / name;
    SerialPortInfo info{"/dev/" + name, std::nullopt, std::nullopt};
    if (info.device.size() >= 9 && info.device.starts_with("/dev/tty.")) continue;
    // Bluetooth serial ports are virtual devices of their own.
    if (name.starts_with("rfcomm")) {
      info.description = "Bluetooth";
      ports.push_back(std::move(info));
      continue;
    }
    // Terminals without hardware behind them (consoles, pseudo-terminals)
    // have no device; serial-core ports that probed nothing have type 0.
    std::error_code link_error;
    const auto device = fs::canonical(entry / "device", link_error);
    if (link_error) continue;
    if (read_line(entry / "type") == "0") continue;
    if (auto usb = usb_device(device, root)) {
      auto vendor = read_hex16(*usb / "idVendor");
      auto product = read_hex16(*usb / "idProduct");
      if (vendor && product) {
        info.usb = UsbId{*vendor, *product, read_line(*usb / "serial")};
        auto manufacturer = read_line(*usb / "manufacturer");
        auto model = read_line(*usb / "product");
        if (manufacturer && model)
          info.description = *manufacturer + " " + *model;
        else if (manufacturer)
          info.description = manufacturer;
        else if (model)
          info.description = model;
      }
    }
    ports.push_back(std::move(info));
  }
  return ports;
}

std::vector<SerialPortInfo> serial_ports() { return serial_ports("/sys"); }

std::string resolve(std::string_view port, const std::optional<UsbId>& usb, const std::vector<SerialPortInfo>& ports) {
  if (!usb) return std::string(port);
  for (const auto& p : ports) {
    if (!p.usb || p.usb->vendorId != usb->vendorId || p.usb->productId != usb->productId) continue;
    if (usb->serialNumber && p.usb->serialNumber != usb->serialNumber) continue;
    return p.device;
  }
  return std::string(port);
}

std::string resolve(std::string_view port, const std::optional<UsbId>& usb) {
  if (!usb) return std::string(port);
  return resolve(port, usb, serial_ports());
}

// ---------------------------------------------------------------------------
// The link's thread

namespace {

constexpr std::size_t kReadSize = 4096;

struct SerialLink {
  std::string port;
  std::uint32_t baud = 0;
  std::optional<UsbId> usb;
  OutgoingReceiver outgoing;
  Events events;
  std::shared_ptr<std::atomic<bool>> stop;
  SerialTiming timing;
};

// Runs one connection on an open port. False when the thread must end (stop
// set, or the data plane gone); otherwise the Down text and failure are set.
bool connected(SerialLink& link, SerialPort& port, const std::string& path, std::string& text,
               std::optional<LinkFailure>& failure) {
  const auto& stop = *link.stop;
  std::optional<TimedEvent> pending = stamp(Up{});
  std::vector<std::uint8_t> buffer(kReadSize);
  if (stop.load()) return false;
  for (;;) {
    // Frames go out first, so output waits at most one read time-out.
    for (;;) {
      auto next = link.outgoing.try_receive();
      auto* frame = std::get_if<Outgoing>(&next);
      if (!frame) break;
      if (auto written = port.write_all(frame->bytes.data(), frame->bytes.size(), link.timing.io_limit); !written) {
        failure = io_failure(written.error());
        text = failure->device_words(path);
        return true;
      }
    }
    if (pending) {
      switch (link.events.try_deliver(*pending)) {
        case Delivery::Closed: return false;
        case Delivery::Full:
          // Nothing is read while an event waits: the device's own buffer
          // holds the bytes.
          std::this_thread::sleep_for(link.timing.full_retry);
          if (stop.load()) return false;
          continue;
        case Delivery::Sent: pending.reset(); break;
      }
    }
    auto got = port.read(buffer.data(), buffer.size(), link.timing.io_limit);
    if (!got) {
      failure = io_failure(got.error());
      text = failure->device_words(path);
      return true;
    }
    if (!*got) {
      if (stop.load()) return false;
      continue;
    }
    if (**got == 0) {
      failure.reset();
      text = fmt::format("{}: the device went away", path);
      return true;
    }
    pending = stamp(Received{path, Bytes(buffer.begin(), buffer.begin() + static_cast<std::ptrdiff_t>(**got))});
    if (stop.load()) return false;
  }
}

void run(SerialLink link) {
  const auto& stop = *link.stop;
  std::optional<std::string> last;
  for (;;) {
    if (stop.load()) return;
    const auto path = resolve(link.port, link.usb);
    auto opened = open_serial(path, link.baud);
    if (!opened) {
      auto failure = open_failure(opened.error());
      report_down(link.events, last, failure.device_words(path), failure, stop, link.timing.full_retry);
    } else {
      last.reset();
      std::string text;
      std::optional<LinkFailure> failure;
      if (!connected(link, *opened, path, text, failure)) return;
      report_down(link.events, last, std::move(text), std::move(failure), stop, link.timing.full_retry);
    }
    // Nothing is written late: frames queued while the port is closed go.
    link.outgoing.discard_waiting();
    std::this_thread::sleep_for(link.timing.reopen_pause);
  }
}

}  // namespace

LinkHandle serial(std::string port, std::uint32_t baud, std::optional<UsbId> usb, Events events, SerialTiming timing) {
  auto [sender, receiver] = OutgoingQueue::make();
  auto stop = std::make_shared<std::atomic<bool>>(false);
  const auto name = fmt::format("serial {}", port);
  try {
    std::thread thread(
        [link = SerialLink{std::move(port), baud, std::move(usb), std::move(receiver), std::move(events), stop,
                           timing},
         name]() mutable {
          // The system keeps 15 bytes of a thread's name.
          ::pthread_setname_np(::pthread_self(), name.substr(0, 15).c_str());
          run(std::move(link));
        });
    thread.detach();
  } catch (const std::system_error&) {
    // No thread: the link stays silent.
  }
  return LinkHandle(std::move(sender), std::move(stop), std::nullopt, std::nullopt, true);
}

LinkHandle serial(std::string port, std::uint32_t baud, std::optional<UsbId> usb, Events events) {
  return serial(std::move(port), baud, std::move(usb), std::move(events), SerialTiming{});
}

}  // namespace tesmir_mavlink::links
