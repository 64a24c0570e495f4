#pragma once
// What every MAVLink transport (serial, TCP client, TCP server, UDP) exchanges
// with the data plane: time-stamped link events on one bounded queue per link,
// frames to write on one unbounded queue per link, and the handle whose release
// stops the transport. The transports move raw bytes and never decode MAVLink.

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <expected>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include <boost/asio/awaitable.hpp>

#include "core/domain/link.hpp"
#include "core/domain/link_failure.hpp"
#include "core/domain/transport.hpp"

namespace boost::asio {
class io_context;
}

namespace tesmir_mavlink::links {

using tesmir_core::domain::link::UsbId;
using tesmir_core::domain::link_failure::IoError;
using tesmir_core::domain::link_failure::LinkFailure;
using tesmir_core::domain::transport::TransportDiagnostics;

using Bytes = std::vector<std::uint8_t>;

// ---------------------------------------------------------------------------
// Events

// The transport is ready: the port is open, the connection is made, the
// listener accepts.
struct Up {
  bool operator==(const Up&) const = default;
};

// The transport failed or ended. `message` is a whole sentence for the
// operator; `failure` the classified cause when there is one.
struct Down {
  std::string message;
  std::optional<LinkFailure> failure;
  bool operator==(const Down&) const = default;
};

// Bytes exactly as read from one peer, in arrival order.
struct Received {
  std::string peer;
  Bytes bytes;
  bool operator==(const Received&) const = default;
};

// One peer of a transport with several peers left; whatever is kept per peer
// can go.
struct PeerGone {
  std::string peer;
  bool operator==(const PeerGone&) const = default;
};

struct LinkEvent : std::variant<Up, Down, Received, PeerGone> {
  using Variant = std::variant<Up, Down, Received, PeerGone>;
  using Variant::Variant;
  bool operator==(const LinkEvent&) const = default;
};

// What travels on the event queue.
struct TimedEvent {
  LinkEvent event;
  std::uint64_t at_us = 0;  // wall clock when the transport built the event
  std::optional<std::uint64_t> generation;  // the socket that produced it (UDP only)
  bool operator==(const TimedEvent&) const = default;
};

// The wall clock in microseconds since the Unix epoch, saturating; 0 before
// the epoch.
std::uint64_t wall_us(std::chrono::system_clock::time_point at);
std::uint64_t wall_us();

// Stamps an event with the wall clock now and no generation.
TimedEvent stamp(LinkEvent event);

// One frame to write. `to` empty: the transport's own destination, or every
// peer of a TCP server; set: only that peer.
struct Outgoing {
  Bytes bytes;
  std::optional<std::string> to;
  bool operator==(const Outgoing&) const = default;
};

// ---------------------------------------------------------------------------
// Queues

namespace detail {

// Something waiting for a queue to change; woken from any thread.
struct Waiter {
  virtual ~Waiter() = default;
  virtual void wake() = 0;
};

// A multi-producer, single-consumer queue, bounded or not. The sending side
// is shared by every clone of a sender; when the last goes the queue is
// closed. When the receiver goes, sends fail and nothing more is kept.
template <class T>
struct Queue {
  explicit Queue(std::size_t bound) : capacity(bound) {}

  std::mutex mutex;
  std::condition_variable changed;  // for threads waiting on the receiving side
  std::deque<T> items;
  std::size_t capacity;  // 0: no bound
  bool open = true;      // false once every sender has gone
  bool receiver = true;  // false once the receiver has gone
  std::vector<std::shared_ptr<Waiter>> readers;  // waiting for an item or the close
  std::vector<std::shared_ptr<Waiter>> writers;  // waiting for room

  bool full() const { return capacity != 0 && items.size() >= capacity; }

  // Called with the mutex held; the waiters are woken after it is released.
  std::vector<std::shared_ptr<Waiter>> take_readers() {
    changed.notify_all();
    return std::exchange(readers, {});
  }
  std::vector<std::shared_ptr<Waiter>> take_writers() { return std::exchange(writers, {}); }
};

inline void wake_all(const std::vector<std::shared_ptr<Waiter>>& waiters) {
  for (const auto& w : waiters) w->wake();
}

// Held in common by every clone of one sending side.
template <class T>
struct SendingSide {
  explicit SendingSide(std::shared_ptr<Queue<T>> q) : queue(std::move(q)) {}
  SendingSide(const SendingSide&) = delete;
  SendingSide& operator=(const SendingSide&) = delete;
  ~SendingSide() {
    std::vector<std::shared_ptr<Waiter>> woken;
    {
      std::lock_guard lock(queue->mutex);
      queue->open = false;
      woken = queue->take_readers();
    }
    wake_all(woken);
  }
  std::shared_ptr<Queue<T>> queue;
};

}  // namespace detail

// What a thread's attempt to deliver an event came to.
enum class Delivery { Sent, Full, Closed };

// The sending side of one link's event queue; clones share it, and the
// receiver sees the queue closed when the last clone is released.
class Events {
 public:
  Events() = default;

  // Stamps the event now, waits without limit for room and enqueues it. The
  // undelivered event comes back when the receiver has been released. Must be
  // awaited on a strand or a single-threaded context.
  boost::asio::awaitable<std::expected<void, LinkEvent>> send(LinkEvent event) const;
  // The same for an event already stamped (the UDP link sets a generation).
  boost::asio::awaitable<std::expected<void, TimedEvent>> send_timed(TimedEvent event) const;

  // From a thread: one attempt, never waiting inside the queue. On Sent the
  // event has been moved into the queue; otherwise it is left with the caller.
  Delivery try_deliver(TimedEvent& event) const;
  // From a thread: retries every `retry` while the queue is full, gives up at
  // once when it is closed or when `stop` is set. True when delivered.
  bool deliver(TimedEvent event, const std::atomic<bool>* stop = nullptr,
               std::chrono::milliseconds retry = std::chrono::milliseconds(5)) const;

  bool valid() const { return side_ != nullptr; }
  // True when an event would be queued now without waiting.
  bool has_room() const;

 private:
  friend struct EventQueue;
  explicit Events(std::shared_ptr<detail::SendingSide<TimedEvent>> side) : side_(std::move(side)) {}
  std::shared_ptr<detail::SendingSide<TimedEvent>> side_;
};

// The receiving side of a link's event queue (the data plane's).
class EventReceiver {
 public:
  EventReceiver() = default;
  EventReceiver(EventReceiver&&) noexcept = default;
  EventReceiver& operator=(EventReceiver&& other) noexcept;
  EventReceiver(const EventReceiver&) = delete;
  EventReceiver& operator=(const EventReceiver&) = delete;
  ~EventReceiver();

  // The next event; nothing once the queue is closed and empty. Must be
  // awaited on a strand or a single-threaded context.
  boost::asio::awaitable<std::optional<TimedEvent>> receive();
  // The next event if one is waiting.
  std::optional<TimedEvent> try_receive();
  // Waits on this thread for the next event, at most `limit`; nothing on
  // time-out or when the queue is closed and empty.
  std::optional<TimedEvent> wait_for(std::chrono::milliseconds limit);
  // Waits on this thread, at most `limit`, until every sender has gone and
  // nothing is left; true when that happened.
  bool wait_closed(std::chrono::milliseconds limit);
  bool closed();
  std::size_t size();

 private:
  friend struct EventQueue;
  explicit EventReceiver(std::shared_ptr<detail::Queue<TimedEvent>> q) : queue_(std::move(q)) {}
  void release();
  std::shared_ptr<detail::Queue<TimedEvent>> queue_;
};

// The bound of every link's event queue.
inline constexpr std::size_t kEventQueueBound = 64;

struct EventQueue {
  Events events;
  EventReceiver receiver;
  // A new queue; the data plane makes one per link at its opening.
  static EventQueue make(std::size_t bound = kEventQueueBound);
};

// The receiving side of a link's outgoing queue, read by its one transport.
class OutgoingReceiver {
 public:
  OutgoingReceiver() = default;
  OutgoingReceiver(OutgoingReceiver&&) noexcept = default;
  OutgoingReceiver& operator=(OutgoingReceiver&& other) noexcept;
  OutgoingReceiver(const OutgoingReceiver&) = delete;
  OutgoingReceiver& operator=(const OutgoingReceiver&) = delete;
  ~OutgoingReceiver();

  // The next frame; nothing once the queue is closed and empty. Must be
  // awaited on a strand or a single-threaded context.
  boost::asio::awaitable<std::optional<Outgoing>> receive();
  // What a look at the queue found.
  struct Empty {};
  struct Closed {};
  std::variant<Outgoing, Empty, Closed> try_receive();
  // Takes and discards every waiting frame; false when the queue is closed.
  bool discard_waiting();

 private:
  friend struct OutgoingQueue;
  explicit OutgoingReceiver(std::shared_ptr<detail::Queue<Outgoing>> q) : queue_(std::move(q)) {}
  void release();
  std::shared_ptr<detail::Queue<Outgoing>> queue_;
};

// A sending side of an outgoing queue.
class OutgoingSender {
 public:
  OutgoingSender() = default;
  // Enqueues without waiting; false when the receiver has gone.
  bool send(Outgoing frame) const;

 private:
  friend struct OutgoingQueue;
  explicit OutgoingSender(std::shared_ptr<detail::SendingSide<Outgoing>> side) : side_(std::move(side)) {}
  std::shared_ptr<detail::SendingSide<Outgoing>> side_;
};

struct OutgoingQueue {
  OutgoingSender sender;
  OutgoingReceiver receiver;
  static OutgoingQueue make();
};

// A value that one side sets and others read at any time (the diagnostics of
// a UDP transport).
template <class T>
class Watch {
 public:
  Watch() : state_(std::make_shared<State>()) {}
  explicit Watch(T value) : state_(std::make_shared<State>()) { state_->value = std::move(value); }
  void set(T value) const {
    std::lock_guard lock(state_->mutex);
    state_->value = std::move(value);
    ++state_->version;
  }
  T get() const {
    std::lock_guard lock(state_->mutex);
    return state_->value;
  }
  std::uint64_t version() const {
    std::lock_guard lock(state_->mutex);
    return state_->version;
  }

 private:
  struct State {
    std::mutex mutex;
    T value{};
    std::uint64_t version = 0;
  };
  std::shared_ptr<State> state_;
};

// Stops an asynchronous transport task at its next suspension point. Calling
// it more than once is harmless.
struct TaskCancel {
  std::function<void()> cancel;
};

// A copy of a handle's outgoing side for a task other than the handle's
// owner; keeps the outgoing queue open while it exists.
class Sender {
 public:
  // True when the frame was enqueued, false when the transport has ended.
  bool send(Outgoing frame) const { return outgoing_.send(std::move(frame)); }

 private:
  friend class LinkHandle;
  explicit Sender(OutgoingSender outgoing) : outgoing_(std::move(outgoing)) {}
  OutgoingSender outgoing_;
};

// What opening a link gives the data plane. Releasing it is the only way to
// stop the link: it sets `stop` and cancels the task.
class LinkHandle {
 public:
  LinkHandle(OutgoingSender outgoing, std::shared_ptr<std::atomic<bool>> stop, std::optional<TaskCancel> task,
             std::optional<Watch<TransportDiagnostics>> diagnostics, bool stream);
  LinkHandle(LinkHandle&& other) noexcept;
  LinkHandle& operator=(LinkHandle&& other) noexcept;
  LinkHandle(const LinkHandle&) = delete;
  LinkHandle& operator=(const LinkHandle&) = delete;
  ~LinkHandle();

  // Enqueues a frame without waiting; dropped silently once the transport
  // has ended.
  void send(Outgoing frame) const { outgoing.send(std::move(frame)); }
  Sender sender() const { return Sender(outgoing); }

  OutgoingSender outgoing;
  std::shared_ptr<std::atomic<bool>> stop;
  std::optional<TaskCancel> task;
  std::optional<Watch<TransportDiagnostics>> diagnostics;
  bool stream = true;  // bytes arrive as a stream, reassembled per peer

 private:
  void release();
};

// ---------------------------------------------------------------------------
// Failure reports

// Classifies an I/O error of a serial device: operation device; not found is
// device-missing, permission denied access-denied, anything else other.
LinkFailure io_failure(const IoError& error);

// Reports a Down event from a transport thread, once per distinct text: a
// text equal to `last` is dropped; otherwise the event waits (`retry` at a
// time) for room unless `stop` is set, and `last` becomes `text` once queued.
void report_down(const Events& events, std::optional<std::string>& last, std::string text,
                 std::optional<LinkFailure> failure, const std::atomic<bool>& stop,
                 std::chrono::milliseconds retry = std::chrono::milliseconds(5));

// ---------------------------------------------------------------------------
// Serial links

struct SerialPortInfo {
  std::string device;
  std::optional<std::string> description;
  std::optional<UsbId> usb;
  bool operator==(const SerialPortInfo&) const = default;
};

// The serial ports of this computer, read from sysfs under `sys` (normally
// "/sys"). Never fails: what cannot be read is left out.
std::vector<SerialPortInfo> serial_ports(const std::filesystem::path& sys);
std::vector<SerialPortInfo> serial_ports();

// The device path to open: with a USB identity, the first listed port of the
// same vendor and product (and serial number when one is configured);
// otherwise, or when none matches, the configured port text.
std::string resolve(std::string_view port, const std::optional<UsbId>& usb, const std::vector<SerialPortInfo>& ports);
std::string resolve(std::string_view port, const std::optional<UsbId>& usb);

// What went wrong opening a serial device.
struct SerialError {
  enum class Kind { NotFound, PermissionDenied, Busy, Io, InvalidInput, Unknown };
  Kind kind = Kind::Unknown;
  std::string description;
  std::optional<int> os_code;
  bool operator==(const SerialError&) const = default;
};

// An open serial device: 8 data bits, no parity, one stop bit, no flow
// control, held exclusively.
class SerialPort {
 public:
  SerialPort() = default;
  explicit SerialPort(int fd) : fd_(fd) {}
  SerialPort(SerialPort&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
  SerialPort& operator=(SerialPort&& other) noexcept;
  SerialPort(const SerialPort&) = delete;
  SerialPort& operator=(const SerialPort&) = delete;
  ~SerialPort();

  int fd() const { return fd_; }

  // Reads up to `size` bytes, waiting at most `limit`. 0 bytes: end of file;
  // nothing: the time ran out.
  std::expected<std::optional<std::size_t>, IoError> read(std::uint8_t* data, std::size_t size,
                                                          std::chrono::milliseconds limit);
  // Writes every byte within `limit` (running out of time is an error).
  std::expected<void, IoError> write_all(const std::uint8_t* data, std::size_t size, std::chrono::milliseconds limit);

 private:
  int fd_ = -1;
};

// Opens a serial device at `baud` (0: without setting a speed). A device that
// refuses the speed as not being a terminal is opened once more without one.
std::expected<SerialPort, SerialError> open_serial(const std::string& path, std::uint32_t baud);

// The link failure of a failed open (operation device, no OS code).
LinkFailure open_failure(const SerialError& error);

// How long a serial link waits; fixed in production, short in tests.
struct SerialTiming {
  std::chrono::milliseconds reopen_pause{1000};
  std::chrono::milliseconds io_limit{50};
  std::chrono::milliseconds full_retry{5};
};

// Starts a serial link on a detached thread named "serial {port}".
LinkHandle serial(std::string port, std::uint32_t baud, std::optional<UsbId> usb, Events events);
LinkHandle serial(std::string port, std::uint32_t baud, std::optional<UsbId> usb, Events events, SerialTiming timing);

// ---------------------------------------------------------------------------
// TCP links (the connection halves are in links_tcp.hpp)

// The pauses of a TCP client after failures, indexed by attempts capped at 3.
struct TcpClientTiming {
  std::chrono::milliseconds pauses[4] = {std::chrono::milliseconds(1000), std::chrono::milliseconds(2000),
                                         std::chrono::milliseconds(5000), std::chrono::milliseconds(10000)};
  std::chrono::milliseconds pause(std::uint64_t attempts) const { return pauses[attempts < 3 ? attempts : 3]; }
};

// A TCP client link to host:port that reconnects after failures, running on
// `io` (which must outlive the task).
LinkHandle tcp_client(boost::asio::io_context& io, std::string host, std::uint16_t port, Events events);
LinkHandle tcp_client(boost::asio::io_context& io, std::string host, std::uint16_t port, Events events,
                      TcpClientTiming timing);

// How long a TCP server waits after a failed accept.
struct TcpServerTiming {
  std::chrono::milliseconds accept_pause{500};
};

// A TCP server link listening on address:port (an address literal); the
// binding error is returned and nothing starts.
std::expected<LinkHandle, IoError> tcp_server(boost::asio::io_context& io, std::string_view address,
                                              std::uint16_t port, Events events);
std::expected<LinkHandle, IoError> tcp_server(boost::asio::io_context& io, std::string_view address,
                                              std::uint16_t port, Events events, TcpServerTiming timing);

}  // namespace tesmir_mavlink::links
