// The session's camera-settings and camera-definition exchanges: which frames
// they send where, and which reports they give back.

#include <algorithm>
#include <array>
#include <cstring>

#include "mavlink/session.hpp"

namespace tesmir_mavlink::session {

namespace {

constexpr std::string_view kNoAddress = "This vehicle has no address in this session.";
constexpr std::string_view kReadRunning = "Another definition file is being read from the same component.";

constexpr std::uint32_t kFileTransferProtocol = 110;
constexpr std::uint32_t kParamExtRequestRead = 320;
constexpr std::uint32_t kParamExtRequestList = 321;
constexpr std::uint32_t kParamExtSet = 323;

// The most data bytes one FTP payload carries after its 12-byte header.

std::string_view bytes_text(const std::uint8_t* data, std::size_t size) {
  return {reinterpret_cast<const char*>(data), size};
}

Address vehicle_address(const camera_file::Key& key) { return {key.link, key.peer, key.system}; }

}  // namespace

Effect Session::withdrawn(std::string command, std::string reason) {
  return CommandResult{std::move(command), Withdrawn{std::move(reason)}, 0};
}

Effects Session::camera_settings(std::string_view vehicle, std::uint8_t component,
                                 const std::optional<std::vector<std::string>>& names, std::uint64_t now) {
  const auto address = command_address(vehicle);
  if (!address)
    return {CameraSettingsSaid{std::string(vehicle), component, {}, std::string(kNoAddress), true}};
  const camera_params::Camera camera{address->link, address->peer, address->system, component};
  const auto requests = names ? camera_params.read(camera, *names, now) : camera_params.list(camera, now);
  Effects effects;
  effects.reserve(requests.size());
  for (const auto& out : requests) effects.push_back(camera_param_send(out.camera, out.request));
  return effects;
}

Effect Session::camera_param_send(const camera_params::Camera& camera, const camera_params::Request& request) {
  const auto header = next_header();
  frame_build::Payload payload = std::visit(
      [&](const auto& r) {
        using T = std::decay_t<decltype(r)>;
        if constexpr (std::is_same_v<T, camera_params::request::List>) {
          return frame_build::Payload(kParamExtRequestList);
        } else if constexpr (std::is_same_v<T, camera_params::request::Read>) {
          frame_build::Payload p(kParamExtRequestRead);
          p.text("param_id", r.name).set("param_index", std::int16_t{-1});
          return p;
        } else if constexpr (std::is_same_v<T, camera_params::request::ReadIndex>) {
          frame_build::Payload p(kParamExtRequestRead);
          p.set("param_index", static_cast<std::int16_t>(std::min<std::uint16_t>(r.index, 32767)));
          return p;
        } else {
          const auto field = r.value.field();
          frame_build::Payload p(kParamExtSet);
          p.text("param_id", r.name)
              .text("param_value", bytes_text(field.data(), field.size()))
              .set("param_type", r.value.type());
          return p;
        }
      },
      static_cast<const camera_params::Request::Variant&>(request));
  payload.set("target_system", camera.system).set("target_component", camera.component);
  return Send{camera.link, camera.peer, frame_build::frame(header, payload)};
}

Effects Session::camera_definition(std::string_view vehicle, std::uint8_t component,
                                   std::optional<std::uint8_t> serving, std::string_view path, std::uint64_t now) {
  auto refused = [&](std::string_view text) {
    return Effects{CameraDefinitionRead{std::string(vehicle), component, std::unexpected(std::string(text))}};
  };
  const auto address = command_address(vehicle);
  if (!address) return refused(kNoAddress);
  auto kept = vehicles.find(*address);
  if (kept == vehicles.end()) return refused(kNoAddress);
  const camera_file::Key key{address->link, address->peer, address->system, serving.value_or(component)};
  if (camera_files.find(key)) return refused(kReadRunning);
  if (key.component != kept->second.component) {
    auto output = camera_files.start(key, component, path, now);
    return camera_file_output(key, std::move(output), now);
  }
  // The autopilot serves the file: its own FTP client reads it, after the
  // work it already has.
  camera_files.start_shared(key, component, now);
  auto output = kept->second.ftp.file(camera_file::kPurpose, path, now);
  return ftp_output(*address, std::move(output), now);
}

Effects Session::camera_file_output(const camera_file::Key& key, files::Output output, std::uint64_t now) {
  Effects effects;
  effects.reserve(output.requests.size());
  for (const auto& request : output.requests) {
    const auto header = next_header();
    const auto payload = files::request_payload(request);
    frame_build::Payload p(kFileTransferProtocol);
    p.set("target_network", std::uint8_t{0})
        .set("target_system", key.system)
        .set("target_component", key.component)
        .text("payload", bytes_text(payload.data(), payload.size()));
    effects.push_back(Send{key.link, key.peer, frame_build::frame(header, p)});
  }
  for (const auto& event : output.events) {
    auto more = camera_file_event(key, event, now);
    std::move(more.begin(), more.end(), std::back_inserter(effects));
  }
  return effects;
}

Effects Session::camera_file_event(const camera_file::Key& key, const files::Event& event, std::uint64_t now) {
  const camera_file::Read* read = camera_files.find(key);
  if (!read) return {};
  const std::uint8_t camera = read->camera;
  auto outcome = camera_files.event(key, event);
  return std::visit(
      [&](auto& said) -> Effects {
        using T = std::decay_t<decltype(said)>;
        if constexpr (std::is_same_v<T, camera_file::Pending>) {
          return {};
        } else if constexpr (std::is_same_v<T, camera_file::TooLarge>) {
          return camera_file_stopped(key, camera, std::move(said.text), now);
        } else if constexpr (std::is_same_v<T, camera_file::File>) {
          return camera_definition_said(key, camera, std::move(said.bytes));
        } else {
          return camera_definition_said(key, camera, std::unexpected(std::move(said.text)));
        }
      },
      static_cast<camera_file::ReadOutcome::Variant&>(outcome));
}

Effects Session::camera_file_stopped(const camera_file::Key& key, std::uint8_t camera, std::string reason,
                                     std::uint64_t now) {
  const camera_file::Read* read = camera_files.find(key);
  if (!read) return {};
  const bool dedicated = read->client.has_value();
  auto output = camera_files.stop(key, now);
  Effects effects;
  if (dedicated) {
    effects = camera_file_output(key, std::move(output), now);
  } else if (auto kept = vehicles.find(vehicle_address(key)); kept != vehicles.end()) {
    auto cancelled = kept->second.ftp.cancel(camera_file::kPurpose, now);
    effects = ftp_output(kept->first, std::move(cancelled), now);
  }
  auto said = camera_definition_said(key, camera, std::unexpected(std::move(reason)));
  std::move(said.begin(), said.end(), std::back_inserter(effects));
  return effects;
}

Effects Session::camera_definition_said(const camera_file::Key& key, std::uint8_t camera,
                                        std::expected<Bytes, std::string> result) {
  auto kept = vehicles.find(vehicle_address(key));
  if (kept == vehicles.end()) return {};
  return {CameraDefinitionRead{kept->second.observation.vehicle, camera, std::move(result)}};
}

std::optional<Effect> Session::camera_told(const camera_params::Told& told) {
  return std::visit(
      [&](const auto& t) -> std::optional<Effect> {
        using T = std::decay_t<decltype(t)>;
        if constexpr (std::is_same_v<T, camera_params::told::Settings>) {
          auto kept = vehicles.find(Address{t.camera.link, t.camera.peer, t.camera.system});
          if (kept == vehicles.end()) return std::nullopt;
          CameraSettingsSaid said{kept->second.observation.vehicle, t.camera.component, t.values, std::nullopt,
                                  t.report.has_value()};
          if (t.report) said.error = t.report->text;
          return said;
        } else if constexpr (std::is_same_v<T, camera_params::told::Set>) {
          CommandOutcome outcome = std::visit(
              [](const auto& o) -> CommandOutcome {
                using O = std::decay_t<decltype(o)>;
                if constexpr (std::is_same_v<O, camera_params::Accepted>)
                  return Accepted{};
                else if constexpr (std::is_same_v<O, camera_params::NoAnswer>)
                  return NoAnswer{};
                else
                  return Refused{o.text};
              },
              t.outcome);
          return CommandResult{t.command, std::move(outcome), t.sends};
        } else {
          // The camera works on it: progress without a figure.
          return CommandProgress{t.command, 0, false};
        }
      },
      static_cast<const camera_params::Told::Variant&>(told));
}

}  // namespace tesmir_mavlink::session
