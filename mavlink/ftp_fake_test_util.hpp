#pragma once
// Test helper: a vehicle's MAVLink FTP server, answering requests the way an
// autopilot does, so that the client's exchanges run end to end.

#include <algorithm>
#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "mavlink/files.hpp"
#include "mavlink/transfers.hpp"

namespace tesmir_mavlink::testing {

class FakeFtpVehicle {
 public:
  using Bytes = std::vector<std::uint8_t>;

  std::map<std::string, Bytes> files;
  std::map<std::string, std::vector<std::string>> folders;  // path -> listing records
  std::vector<transfers::Param> parameters;                  // served as "@PARAM/param.pck"
  std::size_t burst_packets = 4;  // replies per burst before burst_complete
  std::size_t list_page = 2;      // records per listing page
  std::uint32_t crc = 0xA1B2C3D4;
  std::vector<files::FtpRequest> seen;

  std::vector<files::Reply> handle(const files::FtpRequest& r) {
    seen.push_back(r);
    namespace op = files::opcode;
    const std::string path(r.data.begin(), r.data.end());
    switch (r.opcode) {
      case op::ResetSessions:
        sessions_.clear();
        return {ack(r)};
      case op::OpenFileRO: {
        const std::string name = path.substr(0, path.find('?'));
        if (name == "@PARAM/param.pck") {
          apply_upload();
          std::vector<transfers::PackedParam> packed;
          for (const auto& p : parameters) packed.push_back({p, std::nullopt});
          files[name] = transfers::encode_param_pck(packed);
        }
        if (!files.contains(name)) return {nak(r, files::error::FileNotFound)};
        const std::uint8_t id = ++next_session_;
        sessions_[id] = name;
        const auto size = static_cast<std::uint32_t>(files[name].size());
        return {ack(r, {static_cast<std::uint8_t>(size), static_cast<std::uint8_t>(size >> 8),
                        static_cast<std::uint8_t>(size >> 16), static_cast<std::uint8_t>(size >> 24)},
                    id)};
      }
      case op::CreateFile:
      case op::OpenFileWO: {
        if (r.opcode == op::CreateFile) files[path] = {};
        else if (!files.contains(path)) return {nak(r, files::error::FileNotFound)};
        const std::uint8_t id = ++next_session_;
        sessions_[id] = path;
        return {ack(r, {}, id)};
      }
      case op::WriteFile: {
        if (!sessions_.contains(r.session)) return {nak(r, 4)};
        auto& file = files[sessions_[r.session]];
        if (file.size() < r.offset + r.data.size()) file.resize(r.offset + r.data.size());
        std::copy(r.data.begin(), r.data.end(), file.begin() + r.offset);
        return {ack(r, {}, r.session)};
      }
      case op::ReadFile:
      case op::BurstReadFile: {
        if (!sessions_.contains(r.session)) return {nak(r, 4)};
        const auto& file = files[sessions_[r.session]];
        std::vector<files::Reply> replies;
        std::uint32_t at = r.offset;
        const std::size_t most = r.opcode == op::ReadFile ? 1 : burst_packets;
        for (std::size_t i = 0; i < most; ++i) {
          if (at >= file.size()) {
            auto end = nak(r, files::error::Eof);
            end.seq = static_cast<std::uint16_t>(r.seq + 1 + i);
            end.offset = at;
            replies.push_back(end);
            break;
          }
          const std::size_t n = std::min<std::size_t>(239, file.size() - at);
          auto reply = ack(r, Bytes(file.begin() + at, file.begin() + at + n), r.session);
          reply.seq = static_cast<std::uint16_t>(r.seq + 1 + i);
          reply.offset = at;
          at += static_cast<std::uint32_t>(n);
          replies.push_back(reply);
        }
        if (r.opcode == op::BurstReadFile && !replies.empty() && replies.back().opcode == op::Ack)
          replies.back().burst_complete = true;
        return replies;
      }
      case op::TerminateSession:
        sessions_.erase(r.session);
        return {ack(r, {}, r.session)};
      case op::ListDirectory: {
        if (!folders.contains(path)) return {nak(r, files::error::FileNotFound)};
        const auto& records = folders[path];
        if (r.offset >= records.size()) return {nak(r, files::error::Eof)};
        Bytes data;
        for (std::size_t i = r.offset; i < std::min(records.size(), r.offset + list_page); ++i) {
          data.insert(data.end(), records[i].begin(), records[i].end());
          data.push_back(0);
        }
        return {ack(r, data)};
      }
      case op::RemoveFile:
        if (files.erase(path) == 0) return {nak(r, files::error::FileNotFound)};
        return {ack(r)};
      case op::CalcFileCRC32:
        return {ack(r, {static_cast<std::uint8_t>(crc), static_cast<std::uint8_t>(crc >> 8),
                        static_cast<std::uint8_t>(crc >> 16), static_cast<std::uint8_t>(crc >> 24)})};
      default:
        return {ack(r)};
    }
  }

 private:
  static files::Reply ack(const files::FtpRequest& r, Bytes data = {}, std::uint8_t session = 0) {
    files::Reply reply;
    reply.size = static_cast<std::uint8_t>(data.size());
    reply.data = std::move(data);
    reply.offset = r.offset;
    reply.seq = static_cast<std::uint16_t>(r.seq + 1);
    reply.session = session;
    reply.opcode = files::opcode::Ack;
    reply.req_opcode = r.opcode;
    return reply;
  }
  static files::Reply nak(const files::FtpRequest& r, std::uint8_t code) {
    auto reply = ack(r, {code}, r.session);
    reply.opcode = files::opcode::Nak;
    return reply;
  }
  // An uploaded parameter file sets the parameters the vehicle has.
  void apply_upload() {
    auto found = files.find("@PARAM/param.pck");
    if (found == files.end() || found->second.size() < 2 || found->second[0] != 0x1B) return;
    if (auto read = transfers::parse_param_pck(found->second)) {
      for (const auto& [param, fallback] : *read)
        for (auto& p : parameters)
          if (p.name == param.name) p.value = param.value;
    }
    files.erase(found);
  }

  std::map<std::uint8_t, std::string> sessions_;
  std::uint8_t next_session_ = 40;
};

// Runs the client against the fake until no request is left, answering each
// request at `now`; gives every event in order.
inline std::vector<files::Event> pump(files::FtpClient& client, FakeFtpVehicle& vehicle, files::Output output,
                                      std::uint64_t now, std::size_t most = 100000) {
  std::vector<files::Event> events = std::move(output.events);
  std::vector<files::FtpRequest> queue = std::move(output.requests);
  for (std::size_t i = 0; i < queue.size() && i < most; ++i) {
    for (const auto& reply : vehicle.handle(queue[i])) {
      auto more = client.answer(reply, now, now);
      queue.insert(queue.end(), more.requests.begin(), more.requests.end());
      events.insert(events.end(), more.events.begin(), more.events.end());
    }
  }
  return events;
}

}  // namespace tesmir_mavlink::testing
