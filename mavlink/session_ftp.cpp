// MAVLink FTP output of the session and the transfer steps that end in the
// same reports: parameter writes by message or batched as a file, file
// cancellation, PX4 metadata and mission upload steps.

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

#include <fmt/format.h>

#include "mavlink/session.hpp"

namespace tesmir_mavlink::session {
namespace {

constexpr std::string_view kMetadataPurpose = "tesmir:px4-metadata";
constexpr std::string_view kCameraPurpose = "tesmir:camera-definition";
// The PX4 metadata files are collected whole; beyond this they are refused.
constexpr std::size_t kMetadataLimit = 16'777'216;
// A batch of more than this many parameter writes goes as one file.
constexpr std::size_t kBatchByMessageMost = 7;

std::uint32_t clamp32(std::uint64_t v) {
  return static_cast<std::uint32_t>(std::min<std::uint64_t>(v, std::numeric_limits<std::uint32_t>::max()));
}

std::uint8_t mission_type(std::uint8_t t) { return (t <= 2 || t == 255) ? t : 0; }

// PX4 reads integer parameters from the bits of the float field: the value,
// clamped to its type's range, as little-endian integer bytes.
float bytewise(float value, std::uint8_t type) {
  const auto fill = [](auto integer) {
    std::uint8_t raw[4] = {0, 0, 0, 0};
    std::memcpy(raw, &integer, sizeof(integer));
    float f = 0;
    std::memcpy(&f, raw, 4);
    return f;
  };
  const auto clamped = [value](double lo, double hi) {
    if (std::isnan(value)) return 0.0;
    return std::clamp(static_cast<double>(value), lo, hi);
  };
  switch (type) {
    case 1: return fill(static_cast<std::uint8_t>(clamped(0, 255)));
    case 2: return fill(static_cast<std::int8_t>(clamped(-128, 127)));
    case 3: return fill(static_cast<std::uint16_t>(clamped(0, 65535)));
    case 4: return fill(static_cast<std::int16_t>(clamped(-32768, 32767)));
    case 5: return fill(static_cast<std::uint32_t>(clamped(0, 4294967295.0)));
    case 6: return fill(static_cast<std::int32_t>(clamped(-2147483648.0, 2147483647.0)));
    default: return value;
  }
}

ParameterWritten write_failed(const std::string& vehicle, const std::string& name, std::string text) {
  return {ParamWriteFailed{0, std::move(text)}, name, 0, vehicle};
}

}  // namespace

Effects Session::outgoing(const Address& address, const std::vector<transfers::Out>& messages) {
  Effects effects;
  const auto found = vehicles.find(address);
  if (found == vehicles.end()) return effects;
  const std::uint8_t component = found->second.component;
  const bool px4 = found->second.px4();
  effects.reserve(messages.size());
  for (const auto& message : messages) {
    const frame_build::Payload payload = std::visit(
        [&](const auto& m) {
          using T = std::decay_t<decltype(m)>;
          namespace out = transfers::out;
          std::uint32_t id = 0;
          if constexpr (std::is_same_v<T, out::ParamRequestList>) id = 21;
          else if constexpr (std::is_same_v<T, out::ParamRequestRead>) id = 20;
          else if constexpr (std::is_same_v<T, out::ParamSet>) id = 23;
          else if constexpr (std::is_same_v<T, out::MissionRequestList>) id = 43;
          else if constexpr (std::is_same_v<T, out::MissionCount>) id = 44;
          else if constexpr (std::is_same_v<T, out::MissionRequestInt>) id = 51;
          else if constexpr (std::is_same_v<T, out::MissionItemInt>) id = 73;
          else if constexpr (std::is_same_v<T, out::MissionAck>) id = 47;
          else id = 110;
          frame_build::Payload p(id);
          if constexpr (std::is_same_v<T, out::Ftp>) p.set("target_network", std::uint8_t{0});
          p.set("target_system", address.system).set("target_component", component);
          if constexpr (std::is_same_v<T, out::ParamRequestRead>) {
            const auto index = m.index > 32767 ? std::int16_t{-1} : static_cast<std::int16_t>(m.index);
            p.set("param_index", index);
          } else if constexpr (std::is_same_v<T, out::ParamSet>) {
            const std::uint8_t type = (m.param.type >= 1 && m.param.type <= 10) ? m.param.type : 1;
            p.text("param_id", std::string_view(m.param.name).substr(0, 16));
            p.set("param_value", px4 ? bytewise(m.param.value, type) : m.param.value);
            p.set("param_type", type);
          } else if constexpr (std::is_same_v<T, out::MissionRequestList>) {
            p.set("mission_type", mission_type(m.mission_type));
          } else if constexpr (std::is_same_v<T, out::MissionCount>) {
            p.set("count", m.count).set("mission_type", mission_type(m.mission_type));
          } else if constexpr (std::is_same_v<T, out::MissionRequestInt>) {
            p.set("seq", m.seq).set("mission_type", mission_type(m.mission_type));
          } else if constexpr (std::is_same_v<T, out::MissionItemInt>) {
            const auto& i = m.item;
            p.set("seq", i.seq).set("frame", i.frame).set("command", i.command);
            p.set("current", std::uint8_t{i.current}).set("autocontinue", std::uint8_t{i.autocontinue});
            p.set("param1", i.param1).set("param2", i.param2).set("param3", i.param3).set("param4", i.param4);
            p.set("x", i.x).set("y", i.y).set("z", i.z).set("mission_type", mission_type(i.mission_type));
          } else if constexpr (std::is_same_v<T, out::MissionAck>) {
            p.set("type", m.result >= 16 ? std::uint8_t{1} : m.result)
                .set("mission_type", mission_type(m.mission_type));
          } else if constexpr (std::is_same_v<T, out::Ftp>) {
            const auto bytes = files::request_payload(m.request);
            for (std::size_t i = 0; i < bytes.size(); ++i) p.set("payload", bytes[i], i);
          }
          return p;
        },
        static_cast<const transfers::OutVariant&>(message));
    effects.push_back(Send{address.link, address.peer, frame_build::frame(next_header(), payload)});
  }
  return effects;
}

Effects Session::ftp_output(const Address& address, files::Output output, std::uint64_t now) {
  Effects effects;
  if (!vehicles.contains(address)) return effects;
  std::vector<transfers::Out> messages;
  messages.reserve(output.requests.size());
  for (auto& request : output.requests) messages.push_back(transfers::out::Ftp{std::move(request)});
  effects = outgoing(address, messages);
  const auto append = [&effects](Effects more) {
    effects.insert(effects.end(), std::make_move_iterator(more.begin()), std::make_move_iterator(more.end()));
  };

  // A metadata file cancelled for its size may still have events in this
  // output (its last bytes come with its end): they belong to the dropped
  // file, not to the one asked for next.
  bool metadata_cancelled = false;
  for (auto& event : output.events) {
    auto found = vehicles.find(address);
    if (found == vehicles.end()) break;  // a vehicle no longer kept gets nothing more
    Vehicle& v = found->second;
    const std::string vehicle_id = v.observation.vehicle;

    if (auto* downloaded = std::get_if<files::ParamsDownloaded>(&event.kind)) {
      if (!downloaded->result) {
        // The file could not be read: fall back to the parameter protocol.
        v.param_download = transfers::ParamDownload{};
        append(outgoing(address, {transfers::out::ParamRequestList{}}));
        continue;
      }
      auto& params = *downloaded->result;
      v.param_batching = !v.px4();
      std::vector<std::pair<std::string, float>> pairs;
      std::map<std::string, float> values;
      pairs.reserve(params.size());
      for (const auto& p : params) {
        pairs.emplace_back(p.name, p.value);
        values.insert_or_assign(p.name, p.value);
      }
      v.rc.downloaded(pairs);
      effects.push_back(ParametersDownloaded{vehicle_id, DownloadedParams{std::move(params), std::move(values)}});
      continue;
    }

    if (auto* written = std::get_if<files::BatchWritten>(&event.kind)) {
      if (!written->read_back) {
        v.param_batching = false;
        append(flush_batch(address, std::move(written->batch), now));
        continue;
      }
      auto& read_back = *written->read_back;
      std::map<std::string, transfers::Param> by_name;
      std::map<std::string, float> values;
      for (const auto& p : read_back) {
        by_name.insert_or_assign(p.name, p);
        values.insert_or_assign(p.name, p.value);
      }
      std::vector<std::pair<std::string, transfers::Param>> again;
      for (auto& [request, param] : written->batch) {
        const auto held = by_name.find(param.name);
        if (held == by_name.end()) {
          effects.push_back(write_failed(vehicle_id, param.name, fmt::format("the vehicle has no parameter {}", param.name)));
        } else if (held->second.value == param.value) {
          effects.push_back(ParameterWritten{ParamWriteOk{vehicle_id, held->second.value, held->second.type},
                                             param.name, 1, vehicle_id});
        } else {
          again.emplace_back(std::move(request), std::move(param));
        }
      }
      effects.push_back(ParametersDownloaded{vehicle_id, DownloadedParams{std::move(read_back), std::move(values)}});
      for (auto& [request, param] : again) append(write_by_message(address, request, std::move(param), now));
      continue;
    }

    if (event.purpose == kMetadataPurpose) {
      if (metadata_cancelled) continue;
      if (auto* data = std::get_if<files::Data>(&event.kind)) {
        v.metadata_buffer.insert(v.metadata_buffer.end(), data->bytes.begin(), data->bytes.end());
        if (v.metadata_buffer.size() > kMetadataLimit) {
          metadata_cancelled = true;
          auto cancelled = v.ftp.cancel(kMetadataPurpose, now);
          v.metadata_buffer.clear();
          v.metadata.done(std::unexpected(std::string("they are too large")));
          append(ftp_output(address, std::move(cancelled), now));
          append(metadata_next(address, true, now));
          continue;
        }
        append(metadata_next(address, false, now));
      } else if (std::holds_alternative<files::Finished>(event.kind)) {
        v.metadata.done(std::exchange(v.metadata_buffer, {}));
        append(metadata_next(address, true, now));
      } else if (auto* failed = std::get_if<files::Failed>(&event.kind)) {
        v.metadata_buffer.clear();
        v.metadata.done(std::unexpected(failed->timed_out ? std::string("the vehicle did not answer") : failed->text));
        append(metadata_next(address, true, now));
      } else {
        append(metadata_next(address, false, now));
      }
      continue;
    }

    if (event.purpose == kCameraPurpose) {
      append(camera_file_event(camera_file::Key{address.link, address.peer, address.system, v.component}, event, now));
      continue;
    }

    effects.push_back(FileReported{vehicle_id, std::move(event)});
  }
  return effects;
}

Effects Session::metadata_next(const Address& address, bool file_ended, std::uint64_t now) {
  auto found = vehicles.find(address);
  if (found == vehicles.end() || !file_ended) return {};
  Vehicle& v = found->second;
  auto path = v.metadata.take_fetch();
  if (!path) return {};
  v.metadata_buffer.clear();
  auto output = v.ftp.file(kMetadataPurpose, *path, now);
  return ftp_output(address, std::move(output), now);
}

Effects Session::cancel_file(std::string_view vehicle, std::string_view purpose, std::uint64_t now) {
  const auto address = find(vehicle);
  if (!address) return {};
  auto found = vehicles.find(*address);
  if (found == vehicles.end()) return {};
  auto output = found->second.ftp.cancel(purpose, now);
  return ftp_output(*address, std::move(output), now);
}

Effects Session::write_by_message(const Address& address, const std::string& request, transfers::Param param,
                                  std::uint64_t now) {
  auto found = vehicles.find(address);
  if (found == vehicles.end()) return {};
  auto& writes = found->second.param_writes;
  std::erase_if(writes, [&](const PendingTransfer& w) { return w.param.name == param.name; });
  auto [write, messages] = transfers::ParamWrite::start(request, std::move(param), now);
  writes.push_back(PendingTransfer{write.request, write.param, write.at, write.attempts});
  return outgoing(address, messages);
}

Effects Session::flush_batch(const Address& address, std::vector<std::pair<std::string, transfers::Param>> batch,
                             std::uint64_t now) {
  Effects effects;
  for (auto& [request, param] : batch) {
    auto more = write_by_message(address, request, std::move(param), now);
    effects.insert(effects.end(), std::make_move_iterator(more.begin()), std::make_move_iterator(more.end()));
  }
  return effects;
}

Effects Session::set_parameter(std::string_view vehicle, const std::string& request, transfers::Param param,
                               std::uint64_t now) {
  const auto address = find(vehicle);
  auto found = address ? vehicles.find(*address) : vehicles.end();
  if (found == vehicles.end())
    return {write_failed(std::string(vehicle), param.name, "this vehicle has no address in this session")};
  Vehicle& v = found->second;
  if (!v.param_batching) return write_by_message(*address, request, std::move(param), now);
  std::erase_if(v.param_batch, [&](const auto& entry) { return entry.second.name == param.name; });
  v.param_batch.emplace_back(request, std::move(param));
  return {};
}

Effects Session::batch_step(std::uint64_t now) {
  Effects effects;
  const auto append = [&effects](Effects more) {
    effects.insert(effects.end(), std::make_move_iterator(more.begin()), std::make_move_iterator(more.end()));
  };
  for (auto& [address, v] : vehicles) {
    if (v.param_batch.empty()) continue;
    auto batch = std::exchange(v.param_batch, {});
    if (batch.size() > kBatchByMessageMost && v.param_batching) {
      v.ftp.write_batch(std::move(batch));
      append(ftp_output(address, v.ftp.start_next(now), now));
    } else {
      append(flush_batch(address, std::move(batch), now));
    }
  }
  return effects;
}

Effects Session::upload_step(const Address& address, transfers::Step<std::monostate> step, std::uint64_t) {
  auto found = vehicles.find(address);
  if (found == vehicles.end()) return {};
  Effects effects;
  if (auto* send = std::get_if<transfers::step::Send>(&step)) {
    effects = outgoing(address, send->outs);
    found = vehicles.find(address);
    if (found != vehicles.end() && found->second.mission_upload && !send->outs.empty()) {
      const auto& upload = *found->second.mission_upload;
      effects.push_back(TransferProgress{found->second.observation.vehicle, true, clamp32(upload.total),
                                         clamp32(upload.done), 2, 0, upload.part});
    }
    return effects;
  }
  Vehicle& v = found->second;
  if (!v.mission_upload) return effects;
  v.mission_upload.reset();
  std::expected<std::monostate, std::string> result = std::monostate{};
  if (auto* failed = std::get_if<transfers::step::Failed>(&step)) result = std::unexpected(failed->text);
  else if (std::holds_alternative<transfers::step::Silent>(step))
    result = std::unexpected(std::string("the vehicle did not answer"));
  effects.push_back(MissionUploaded{v.observation.vehicle, std::move(result)});
  return effects;
}

}  // namespace tesmir_mavlink::session
