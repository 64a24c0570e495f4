#pragma once
// The asynchronous side of the link queues and tasks: waking a coroutine that
// waits on a link queue, and starting a transport task that the link's handle
// can cancel. Only the transports' own sources include it.

#include <functional>
#include <memory>

#include <boost/asio/any_io_executor.hpp>
#include <boost/asio/awaitable.hpp>
#include <boost/asio/experimental/concurrent_channel.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/system/error_code.hpp>

#include "core/domain/link_failure.hpp"
#include "mavlink/links.hpp"

namespace tesmir_mavlink::links::detail {

// Wakes one waiting coroutine from any thread. A wake before the wait is kept,
// so none is lost.
struct ChannelWaiter final : Waiter {
  explicit ChannelWaiter(const boost::asio::any_io_executor& executor) : channel(executor, 1) {}
  void wake() override { channel.try_send(boost::system::error_code{}); }
  boost::asio::experimental::concurrent_channel<void(boost::system::error_code)> channel;
};

// Starts a transport task on its own strand of `io`; the result cancels it.
TaskCancel spawn(boost::asio::io_context& io, boost::asio::awaitable<void> task);

// An Asio error as the link records see it: an operating-system error number
// stays one; anything else keeps its own words, in the nearest standard
// category.
tesmir_core::domain::link_failure::IoError io_error(const boost::system::error_code& error);

}  // namespace tesmir_mavlink::links::detail
