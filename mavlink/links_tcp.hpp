#pragma once
// The halves of a TCP connection that TCP client and server links share, and
// the client's connection set-up. Includes Asio: only the transports and
// their tests need it.

#include <cstdint>
#include <expected>
#include <string>

#include <boost/asio/awaitable.hpp>
#include <boost/asio/ip/tcp.hpp>

#include "mavlink/links.hpp"

namespace tesmir_mavlink::links {

using TcpSocket = boost::asio::ip::tcp::socket;

// Reads the connection into Received events carrying `peer`, 4,096 bytes at
// most each, waiting for room in the event queue. Ends with a reason text
// (the other side closed, the event receiver closed) or an I/O error.
boost::asio::awaitable<std::expected<std::string, IoError>> read_tcp(TcpSocket& socket, std::string peer,
                                                                     Events events);

// Writes queued frames whole (their `to` is ignored) until the queue closes
// (success) or a write fails; either way the sending direction is shut down.
boost::asio::awaitable<std::expected<void, IoError>> write_tcp(TcpSocket& socket, OutgoingReceiver& outgoing);

// Resolves host and port and connects to the first address that accepts,
// without a time limit of its own. A lookup failure (or no address at all)
// has operation lookup; the last address's error has operation connect.
boost::asio::awaitable<std::expected<TcpSocket, LinkFailure>> connect(std::string host, std::uint16_t port);

// The standard text of a socket address: "a.b.c.d:port" or "[v6]:port".
std::string peer_text(const boost::asio::ip::tcp::endpoint& endpoint);

}  // namespace tesmir_mavlink::links
