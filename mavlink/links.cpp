#include "mavlink/links.hpp"

#include <fmt/format.h>

#include <limits>
#include <thread>

#include <boost/asio/bind_cancellation_slot.hpp>
#include <boost/asio/cancellation_signal.hpp>
#include <boost/asio/co_spawn.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/strand.hpp>
#include <boost/asio/this_coro.hpp>
#include <boost/asio/use_awaitable.hpp>

#include "mavlink/links_async.hpp"

namespace tesmir_mavlink::links {

namespace asio = boost::asio;
using tesmir_core::domain::link_failure::LinkFailureKind;
using tesmir_core::domain::link_failure::LinkOperation;

std::uint64_t wall_us(std::chrono::system_clock::time_point at) {
  using namespace std::chrono;
  const auto since = at.time_since_epoch();
  if (since < system_clock::duration::zero()) return 0;
  const auto whole = duration_cast<seconds>(since);
  const auto rest_us = static_cast<std::uint64_t>(duration_cast<nanoseconds>(since - whole).count()) / 1000;
  const auto secs = static_cast<std::uint64_t>(whole.count());
  constexpr auto max = std::numeric_limits<std::uint64_t>::max();
  if (secs > (max - rest_us) / 1'000'000) return max;
  return secs * 1'000'000 + rest_us;
}

std::uint64_t wall_us() { return wall_us(std::chrono::system_clock::now()); }

TimedEvent stamp(LinkEvent event) { return TimedEvent{std::move(event), wall_us(), std::nullopt}; }

namespace detail {

namespace {

// Takes the next item, or registers `waiter` to be woken; nothing and no
// registration when the queue is closed and empty (`done` true).
template <class T>
std::optional<T> take_or_wait(Queue<T>& q, const std::shared_ptr<ChannelWaiter>& waiter, bool& done) {
  std::vector<std::shared_ptr<Waiter>> woken;
  std::optional<T> got;
  {
    std::lock_guard lock(q.mutex);
    if (!q.items.empty()) {
      got.emplace(std::move(q.items.front()));
      q.items.pop_front();
      woken = q.take_writers();
      done = true;
    } else if (!q.open) {
      done = true;
    } else {
      if (waiter) q.readers.push_back(waiter);
      done = false;
    }
  }
  wake_all(woken);
  return got;
}

template <class T>
asio::awaitable<std::optional<T>> receive_async(std::shared_ptr<Queue<T>> q) {
  if (!q) co_return std::nullopt;
  // Made only when the queue is found empty.
  std::shared_ptr<ChannelWaiter> waiter;
  for (;;) {
    bool done = false;
    auto got = take_or_wait(*q, waiter, done);
    if (done) co_return got;
    if (!waiter) {
      waiter = std::make_shared<ChannelWaiter>(co_await asio::this_coro::executor);
      continue;
    }
    co_await waiter->channel.async_receive(asio::use_awaitable);
  }
}

template <class T>
std::optional<T> try_take(Queue<T>& q, bool* closed = nullptr) {
  std::vector<std::shared_ptr<Waiter>> woken;
  std::optional<T> got;
  {
    std::lock_guard lock(q.mutex);
    if (!q.items.empty()) {
      got.emplace(std::move(q.items.front()));
      q.items.pop_front();
      woken = q.take_writers();
    } else if (closed) {
      *closed = !q.open;
    }
  }
  wake_all(woken);
  return got;
}

// Enqueues unless the receiver has gone; never waits.
template <class T>
bool push_unbounded(Queue<T>& q, T item) {
  std::vector<std::shared_ptr<Waiter>> woken;
  {
    std::lock_guard lock(q.mutex);
    if (!q.receiver) return false;
    q.items.push_back(std::move(item));
    woken = q.take_readers();
  }
  wake_all(woken);
  return true;
}

template <class T>
void release_receiver(Queue<T>& q) {
  std::vector<std::shared_ptr<Waiter>> woken;
  std::deque<T> dropped;
  {
    std::lock_guard lock(q.mutex);
    q.receiver = false;
    dropped.swap(q.items);
    woken = q.take_writers();
  }
  wake_all(woken);
}

}  // namespace

TaskCancel spawn(asio::io_context& io, asio::awaitable<void> task) {
  auto strand = asio::make_strand(io);
  struct Control {
    asio::cancellation_signal signal;
    bool done = false;  // touched only on the strand
  };
  auto control = std::make_shared<Control>();
  asio::co_spawn(strand, std::move(task),
                 asio::bind_cancellation_slot(control->signal.slot(),
                                              [control](std::exception_ptr) { control->done = true; }));
  return TaskCancel{[control, strand]() {
    asio::post(strand, [control]() {
      if (!control->done) control->signal.emit(asio::cancellation_type::all);
    });
  }};
}

IoError io_error(const boost::system::error_code& error) {
  if (error.category() == boost::system::system_category()) return IoError::os(error.value());
  // Errors of Asio's own categories (name resolution, end of file, ...): keep
  // their words and their nearest standard category where they have one.
  const auto condition = error.default_error_condition();
  std::errc nearest = std::errc::io_error;
  if (condition.category() == boost::system::generic_category()) nearest = static_cast<std::errc>(condition.value());
  return IoError::made(nearest, error.message());
}

}  // namespace detail

// ---------------------------------------------------------------------------
// Events

asio::awaitable<std::expected<void, TimedEvent>> Events::send_timed(TimedEvent event) const {
  if (!side_) co_return std::unexpected(std::move(event));
  auto& q = *side_->queue;
  // Made only when the queue is found full: most sends never wait.
  std::shared_ptr<detail::ChannelWaiter> waiter;
  for (;;) {
    std::vector<std::shared_ptr<detail::Waiter>> woken;
    bool pushed = false;
    {
      std::lock_guard lock(q.mutex);
      if (!q.receiver) co_return std::unexpected(std::move(event));
      if (!q.full()) {
        q.items.push_back(std::move(event));
        woken = q.take_readers();
        pushed = true;
      } else if (waiter) {
        q.writers.push_back(waiter);
      }
    }
    if (pushed) {
      detail::wake_all(woken);
      co_return std::expected<void, TimedEvent>{};
    }
    if (!waiter) {
      waiter = std::make_shared<detail::ChannelWaiter>(co_await asio::this_coro::executor);
      continue;
    }
    // A cancelled task ends here and its event is never queued.
    co_await waiter->channel.async_receive(asio::use_awaitable);
  }
}

asio::awaitable<std::expected<void, LinkEvent>> Events::send(LinkEvent event) const {
  // Named first: g++ 12 destroys temporaries inside a co_await expression twice.
  auto timed = stamp(std::move(event));
  auto sent = co_await send_timed(std::move(timed));
  if (!sent) co_return std::unexpected(std::move(sent.error().event));
  co_return std::expected<void, LinkEvent>{};
}

Delivery Events::try_deliver(TimedEvent& event) const {
  if (!side_) return Delivery::Closed;
  auto& q = *side_->queue;
  std::vector<std::shared_ptr<detail::Waiter>> woken;
  {
    std::lock_guard lock(q.mutex);
    if (!q.receiver) return Delivery::Closed;
    if (q.full()) return Delivery::Full;
    q.items.push_back(std::move(event));
    woken = q.take_readers();
  }
  detail::wake_all(woken);
  return Delivery::Sent;
}

bool Events::deliver(TimedEvent event, const std::atomic<bool>* stop, std::chrono::milliseconds retry) const {
  for (;;) {
    if (stop && stop->load()) return false;
    switch (try_deliver(event)) {
      case Delivery::Sent: return true;
      case Delivery::Closed: return false;
      case Delivery::Full: std::this_thread::sleep_for(retry); break;
    }
  }
}

bool Events::has_room() const {
  if (!side_) return false;
  auto& q = *side_->queue;
  std::lock_guard lock(q.mutex);
  return q.receiver && !q.full();
}

EventQueue EventQueue::make(std::size_t bound) {
  auto q = std::make_shared<detail::Queue<TimedEvent>>(bound);
  return EventQueue{Events(std::make_shared<detail::SendingSide<TimedEvent>>(q)), EventReceiver(q)};
}

EventReceiver& EventReceiver::operator=(EventReceiver&& other) noexcept {
  if (this != &other) {
    release();
    queue_ = std::move(other.queue_);
  }
  return *this;
}

EventReceiver::~EventReceiver() { release(); }

void EventReceiver::release() {
  if (queue_) detail::release_receiver(*queue_);
  queue_.reset();
}

asio::awaitable<std::optional<TimedEvent>> EventReceiver::receive() { return detail::receive_async(queue_); }

std::optional<TimedEvent> EventReceiver::try_receive() {
  if (!queue_) return std::nullopt;
  return detail::try_take(*queue_);
}

std::optional<TimedEvent> EventReceiver::wait_for(std::chrono::milliseconds limit) {
  if (!queue_) return std::nullopt;
  auto& q = *queue_;
  std::optional<TimedEvent> got;
  std::vector<std::shared_ptr<detail::Waiter>> woken;
  {
    std::unique_lock lock(q.mutex);
    q.changed.wait_for(lock, limit, [&] { return !q.items.empty() || !q.open; });
    if (q.items.empty()) return std::nullopt;
    got.emplace(std::move(q.items.front()));
    q.items.pop_front();
    woken = q.take_writers();
  }
  detail::wake_all(woken);
  return got;
}

bool EventReceiver::wait_closed(std::chrono::milliseconds limit) {
  if (!queue_) return true;
  auto& q = *queue_;
  std::unique_lock lock(q.mutex);
  return q.changed.wait_for(lock, limit, [&] { return q.items.empty() && !q.open; });
}

bool EventReceiver::closed() {
  if (!queue_) return true;
  std::lock_guard lock(queue_->mutex);
  return queue_->items.empty() && !queue_->open;
}

std::size_t EventReceiver::size() {
  if (!queue_) return 0;
  std::lock_guard lock(queue_->mutex);
  return queue_->items.size();
}

// ---------------------------------------------------------------------------
// Outgoing frames

OutgoingQueue OutgoingQueue::make() {
  auto q = std::make_shared<detail::Queue<Outgoing>>(0);
  return OutgoingQueue{OutgoingSender(std::make_shared<detail::SendingSide<Outgoing>>(q)), OutgoingReceiver(q)};
}

bool OutgoingSender::send(Outgoing frame) const {
  if (!side_) return false;
  return detail::push_unbounded(*side_->queue, std::move(frame));
}

OutgoingReceiver& OutgoingReceiver::operator=(OutgoingReceiver&& other) noexcept {
  if (this != &other) {
    release();
    queue_ = std::move(other.queue_);
  }
  return *this;
}

OutgoingReceiver::~OutgoingReceiver() { release(); }

void OutgoingReceiver::release() {
  if (queue_) detail::release_receiver(*queue_);
  queue_.reset();
}

asio::awaitable<std::optional<Outgoing>> OutgoingReceiver::receive() { return detail::receive_async(queue_); }

std::variant<Outgoing, OutgoingReceiver::Empty, OutgoingReceiver::Closed> OutgoingReceiver::try_receive() {
  if (!queue_) return Closed{};
  bool closed = false;
  if (auto frame = detail::try_take(*queue_, &closed)) return std::move(*frame);
  if (closed) return Closed{};
  return Empty{};
}

bool OutgoingReceiver::discard_waiting() {
  if (!queue_) return false;
  std::deque<Outgoing> dropped;
  std::lock_guard lock(queue_->mutex);
  dropped.swap(queue_->items);
  return queue_->open;
}

// ---------------------------------------------------------------------------
// Handles

LinkHandle::LinkHandle(OutgoingSender outgoing_side, std::shared_ptr<std::atomic<bool>> stop_flag,
                       std::optional<TaskCancel> task_cancel, std::optional<Watch<TransportDiagnostics>> watch,
                       bool is_stream)
    : outgoing(std::move(outgoing_side)),
      stop(std::move(stop_flag)),
      task(std::move(task_cancel)),
      diagnostics(std::move(watch)),
      stream(is_stream) {}

LinkHandle::LinkHandle(LinkHandle&& other) noexcept
    : outgoing(std::exchange(other.outgoing, {})),
      stop(std::exchange(other.stop, {})),
      task(std::exchange(other.task, std::nullopt)),
      diagnostics(std::exchange(other.diagnostics, std::nullopt)),
      stream(other.stream) {}

LinkHandle& LinkHandle::operator=(LinkHandle&& other) noexcept {
  if (this != &other) {
    release();
    outgoing = std::exchange(other.outgoing, {});
    stop = std::exchange(other.stop, {});
    task = std::exchange(other.task, std::nullopt);
    diagnostics = std::exchange(other.diagnostics, std::nullopt);
    stream = other.stream;
  }
  return *this;
}

LinkHandle::~LinkHandle() { release(); }

void LinkHandle::release() {
  if (stop) stop->store(true);
  if (task && task->cancel) task->cancel();
  task.reset();
  stop.reset();
  outgoing = {};
}

// ---------------------------------------------------------------------------
// Failure reports

LinkFailure io_failure(const IoError& error) {
  const auto category = error.category();
  auto kind = LinkFailureKind::Other;
  if (category == std::errc::no_such_file_or_directory)
    kind = LinkFailureKind::DeviceMissing;
  else if (category == std::errc::permission_denied)
    kind = LinkFailureKind::AccessDenied;
  return LinkFailure{kind, LinkOperation::Device, error.os_code(), error.text()};
}

void report_down(const Events& events, std::optional<std::string>& last, std::string text,
                 std::optional<LinkFailure> failure, const std::atomic<bool>& stop, std::chrono::milliseconds retry) {
  if (last && *last == text) return;
  auto event = stamp(Down{text, std::move(failure)});
  for (;;) {
    if (stop.load()) return;
    switch (events.try_deliver(event)) {
      case Delivery::Closed: return;
      case Delivery::Full: std::this_thread::sleep_for(retry); break;
      case Delivery::Sent: last = std::move(text); return;
    }
  }
}

}  // namespace tesmir_mavlink::links
