#include "mavlink/links.hpp"

#include <gtest/gtest.h>

#include <thread>

#include <boost/asio/co_spawn.hpp>
#include <boost/asio/detached.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/use_awaitable.hpp>

#include "mavlink/links_async.hpp"

namespace tesmir_mavlink::links {
namespace {

namespace asio = boost::asio;
using namespace std::chrono_literals;
using tesmir_core::domain::link_failure::LinkFailureKind;
using tesmir_core::domain::link_failure::LinkOperation;

Down down_of(const TimedEvent& e) { return std::get<Down>(e.event); }

TEST(WallClock, MicrosecondsSinceEpochAndBefore) {
  using namespace std::chrono;
  EXPECT_EQ(wall_us(system_clock::time_point(seconds(2) + nanoseconds(3'999))), 2'000'003u);
  EXPECT_EQ(wall_us(system_clock::time_point(-seconds(1))), 0u);
  EXPECT_EQ(wall_us(system_clock::time_point{}), 0u);
}

TEST(EventQueue, ThreadDeliveryFullClosedAndOrder) {
  auto [events, receiver] = EventQueue::make(2);
  auto a = stamp(Received{"p", {1}});
  auto b = stamp(Received{"p", {2}});
  auto c = stamp(Received{"p", {3}});
  EXPECT_EQ(events.try_deliver(a), Delivery::Sent);
  EXPECT_EQ(events.try_deliver(b), Delivery::Sent);
  EXPECT_EQ(events.try_deliver(c), Delivery::Full);
  EXPECT_EQ(std::get<Received>(c.event).bytes, Bytes{3});  // left with the caller
  EXPECT_EQ(std::get<Received>(receiver.try_receive()->event).bytes, Bytes{1});
  EXPECT_EQ(events.try_deliver(c), Delivery::Sent);
  EXPECT_EQ(std::get<Received>(receiver.try_receive()->event).bytes, Bytes{2});
  EXPECT_EQ(std::get<Received>(receiver.try_receive()->event).bytes, Bytes{3});
  EXPECT_FALSE(receiver.try_receive());
  receiver = EventReceiver{};
  auto d = stamp(Up{});
  EXPECT_EQ(events.try_deliver(d), Delivery::Closed);
  EXPECT_FALSE(events.deliver(stamp(Up{})));
}

TEST(EventQueue, ClosedWhenTheLastCloneGoes) {
  auto [events, receiver] = EventQueue::make();
  auto clone = std::make_optional(events);
  events = Events{};
  EXPECT_FALSE(receiver.closed());
  ASSERT_TRUE(clone->deliver(stamp(Up{})));
  clone.reset();
  EXPECT_FALSE(receiver.closed());  // the waiting event is still read
  EXPECT_TRUE(receiver.wait_for(10ms));
  EXPECT_TRUE(receiver.closed());
  EXPECT_FALSE(receiver.wait_for(10ms));
}

TEST(EventQueue, BlockingDeliveryWaitsForRoomOrStop) {
  auto [events, receiver] = EventQueue::make(1);
  ASSERT_TRUE(events.deliver(stamp(Up{})));
  std::atomic<bool> stop = true;
  EXPECT_FALSE(events.deliver(stamp(Up{}), &stop));  // full and stopped: dropped
  stop = false;
  auto first_stamp = stamp(PeerGone{"x"});
  std::thread taker([&, &receiver = receiver] {
    std::this_thread::sleep_for(20ms);
    receiver.try_receive();
  });
  EXPECT_TRUE(events.deliver(first_stamp, &stop, 1ms));
  taker.join();
  auto got = receiver.try_receive();
  ASSERT_TRUE(got);
  // The time is when the event was built, not when it found room.
  EXPECT_EQ(got->at_us, first_stamp.at_us);
}

TEST(ReportDown, OncePerTextUntilCleared) {
  auto [events, receiver] = EventQueue::make();
  std::optional<std::string> last;
  std::atomic<bool> stop = false;
  const auto failure = LinkFailure{LinkFailureKind::DeviceMissing, LinkOperation::Device, std::nullopt, "gone"};
  report_down(events, last, "a", failure, stop);
  report_down(events, last, "a", failure, stop);
  report_down(events, last, "b", std::nullopt, stop);
  last.reset();  // the link came up again
  report_down(events, last, "b", std::nullopt, stop);
  std::vector<Down> got;
  while (auto e = receiver.try_receive()) got.push_back(down_of(*e));
  EXPECT_EQ(got, (std::vector<Down>{Down{"a", failure}, Down{"b", {}}, Down{"b", {}}}));
  EXPECT_EQ(last, "b");
}

TEST(ReportDown, FullQueueStopAndClosedQueue) {
  auto [events, receiver] = EventQueue::make(1);
  std::optional<std::string> last;
  std::atomic<bool> stop = false;
  ASSERT_TRUE(events.deliver(stamp(Up{})));
  stop = true;
  report_down(events, last, "x", std::nullopt, stop);  // full and stopped: dropped
  EXPECT_EQ(last, std::nullopt);
  stop = false;
  std::thread taker([&, &receiver = receiver] {
    std::this_thread::sleep_for(20ms);
    receiver.try_receive();
  });
  report_down(events, last, "x", std::nullopt, stop, 1ms);  // delivered once a slot is free
  taker.join();
  EXPECT_EQ(last, "x");
  EXPECT_EQ(down_of(*receiver.try_receive()).message, "x");
  receiver = EventReceiver{};
  report_down(events, last, "y", std::nullopt, stop);
  EXPECT_EQ(last, "x");  // not delivered: the next "y" is tried again
}

TEST(IoFailure, ClassifiesDeviceErrors) {
  struct Case {
    int number;
    LinkFailureKind kind;
  };
  for (auto [number, kind] : {Case{ENOENT, LinkFailureKind::DeviceMissing},
                              Case{EACCES, LinkFailureKind::AccessDenied}, Case{EIO, LinkFailureKind::Other},
                              Case{EBUSY, LinkFailureKind::Other}}) {
    const auto f = io_failure(IoError::os(number));
    EXPECT_EQ(f.kind, kind) << number;
    EXPECT_EQ(f.operation, LinkOperation::Device);
    EXPECT_EQ(f.osCode, number);
    EXPECT_EQ(f.message, IoError::os(number).text());
  }
  const auto made = io_failure(IoError::made(std::errc::timed_out, "timed out"));
  EXPECT_EQ(made.kind, LinkFailureKind::Other);
  EXPECT_EQ(made.osCode, std::nullopt);
  EXPECT_EQ(made.message, "timed out");
}

TEST(Handles, SendAfterTheTransportEndedAndStop) {
  auto [sender, receiver] = OutgoingQueue::make();
  auto stop = std::make_shared<std::atomic<bool>>(false);
  auto handle = std::make_optional<LinkHandle>(sender, stop, std::nullopt, std::nullopt, true);
  sender = OutgoingSender{};
  handle->send(Outgoing{{1}, std::nullopt});
  auto copy = handle->sender();
  EXPECT_TRUE(copy.send(Outgoing{{2}, "peer"}));
  EXPECT_EQ(std::get<Outgoing>(receiver.try_receive()).bytes, Bytes{1});
  EXPECT_EQ(std::get<Outgoing>(receiver.try_receive()), (Outgoing{{2}, "peer"}));
  EXPECT_TRUE(std::holds_alternative<OutgoingReceiver::Empty>(receiver.try_receive()));

  handle.reset();
  EXPECT_TRUE(stop->load());
  // The Sender copy keeps the queue open.
  EXPECT_TRUE(std::holds_alternative<OutgoingReceiver::Empty>(receiver.try_receive()));
  receiver = OutgoingReceiver{};
  EXPECT_FALSE(copy.send(Outgoing{{3}, std::nullopt}));
}

TEST(Handles, OutgoingQueueClosesWhenHandleAndSendersGo) {
  auto [sender, receiver] = OutgoingQueue::make();
  {
    LinkHandle handle(std::exchange(sender, {}), std::make_shared<std::atomic<bool>>(false), std::nullopt,
                      std::nullopt, false);
    LinkHandle moved = std::move(handle);
    moved.send(Outgoing{{9}, std::nullopt});
  }
  EXPECT_EQ(std::get<Outgoing>(receiver.try_receive()).bytes, Bytes{9});
  EXPECT_TRUE(std::holds_alternative<OutgoingReceiver::Closed>(receiver.try_receive()));
  EXPECT_FALSE(receiver.discard_waiting());
}

// Asynchronous senders wait for room and are cancelled by the handle.
TEST(AsyncEvents, WaitForRoomThenCancelledByTheHandle) {
  asio::io_context io;
  auto [events, receiver] = EventQueue::make(1);
  int sent = 0;
  auto [outgoing, outgoing_receiver] = OutgoingQueue::make();
  auto task = detail::spawn(io, [](Events events, int& sent) -> asio::awaitable<void> {
    for (;;) {
      auto r = co_await events.send(Up{});
      if (!r) co_return;
      ++sent;
    }
  }(events, sent));
  LinkHandle handle(outgoing, std::make_shared<std::atomic<bool>>(false), task, std::nullopt, true);
  events = Events{};
  io.run_for(20ms);
  EXPECT_EQ(sent, 1);  // the second waits for room
  ASSERT_TRUE(receiver.try_receive());
  io.run_for(20ms);
  EXPECT_EQ(sent, 2);
  {
    auto gone = std::move(handle);
  }
  io.run_for(20ms);
  // Cancelled while waiting: nothing more is queued and its Events are released.
  EXPECT_EQ(receiver.size(), 1u);
  receiver.try_receive();
  EXPECT_TRUE(receiver.closed());
}

TEST(AsyncEvents, ReceiverWakesForEventsFromAThreadAndSeesTheClose) {
  asio::io_context io;
  auto [events, receiver] = EventQueue::make();
  std::vector<LinkEvent> got;
  asio::co_spawn(
      io,
      [&, &receiver = receiver]() -> asio::awaitable<void> {
        while (auto e = co_await receiver.receive()) got.push_back(e->event);
      },
      asio::detached);
  std::thread producer([events = std::move(events)] {
    std::this_thread::sleep_for(5ms);
    events.deliver(stamp(Received{"a", {1, 2}}));
    events.deliver(stamp(PeerGone{"a"}));
  });
  io.run_for(2s);  // returns early once the receiving coroutine has seen the close
  producer.join();
  EXPECT_EQ(got, (std::vector<LinkEvent>{Received{"a", {1, 2}}, PeerGone{"a"}}));
}

TEST(AsyncEvents, SendToAReleasedReceiverGivesTheEventBack) {
  asio::io_context io;
  auto [events, receiver] = EventQueue::make(1);
  std::optional<LinkEvent> back;
  ASSERT_TRUE(events.deliver(stamp(Up{})));
  asio::co_spawn(
      io,
      [&, events = events]() -> asio::awaitable<void> {
        LinkEvent gone = PeerGone{"z"};
        auto r = co_await events.send(std::move(gone));
        if (!r) back = r.error();
      },
      asio::detached);
  io.run_for(10ms);
  EXPECT_FALSE(back);  // waiting for room
  receiver = EventReceiver{};
  io.run_for(50ms);
  EXPECT_EQ(back, LinkEvent(PeerGone{"z"}));
}

}  // namespace
}  // namespace tesmir_mavlink::links
