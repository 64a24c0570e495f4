// libFuzzer target: what a vehicle answers over MAVLink FTP. The input is read
// as a packed parameter file and a directory listing, and fed as a run of FTP
// replies to clients reading a file and the parameter file, with the clock
// moving on so that re-sends and time-outs run too. Nothing may crash or hang,
// and a client's file never grows past what the vehicle sent.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>

#include "mavlink/files.hpp"
#include "mavlink/transfers.hpp"

using namespace tesmir_mavlink;

namespace {

void require(bool ok) {
  if (!ok) std::abort();
}

void feed(files::FtpClient& client, std::span<const std::uint8_t> input, std::size_t& received) {
  std::uint64_t now = 1'000'000;
  for (std::size_t at = 0; at < input.size();) {
    // The first byte of each piece says how long the piece is.
    const std::size_t n = std::min<std::size_t>(input.size() - at - 1, 1 + input[at] % 251);
    const auto piece = input.subspan(at + 1, n);
    at += 1 + n;
    now += 1 + (piece.empty() ? 0 : piece[0]) * 20'000;
    files::Output out;
    if (auto reply = files::reply_from_payload(piece)) out = client.answer(*reply, now, now);
    out.extend(client.tick(now, files::Timing{}));
    for (const auto& event : out.events)
      if (const auto* data = std::get_if<files::Data>(&event.kind)) received += data->bytes.size();
    for (const auto& request : out.requests) require(files::request_payload(request).size() == 251);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::span<const std::uint8_t> input(data, size);

  (void)transfers::parse_param_pck(input);
  (void)files::parse_listing(input);

  std::size_t received = 0;
  files::FtpClient reader;
  (void)reader.file("fuzz", "/camera.xml", 0);
  feed(reader, input, received);
  require(received <= size);

  files::FtpClient parameters;
  (void)parameters.parameters(0);
  feed(parameters, input, received);
  (void)parameters.interrupted("gone");
  return 0;
}
