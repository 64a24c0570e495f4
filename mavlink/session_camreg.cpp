#include <algorithm>

#include "mavlink/session.hpp"

namespace tesmir_mavlink::session {

namespace {

constexpr std::uint16_t kRequestMessage = 512;       // MAV_CMD_REQUEST_MESSAGE
constexpr std::uint16_t kSetMessageInterval = 511;   // MAV_CMD_SET_MESSAGE_INTERVAL
constexpr std::uint16_t kRequestCameraInformation = 521;

// A COMMAND_LONG to the camera's component on the camera's link and peer,
// confirmation 0 and parameters 3 to 7 zero.
Effect command_to(Session& session, const camera::ComponentAddress& camera, std::uint16_t command, float param1,
                  float param2) {
  const auto payload = frame_build::command_long(camera.system, camera.component, command, {param1, param2});
  return Send{camera.link, camera.peer, frame_build::frame(session.next_header(), payload)};
}

}  // namespace

Effect Session::read_cameras(const camera::ComponentAddress& camera, const camera::Request& request) {
  using Request = camera::Request;
  if (const auto* message = std::get_if<Request::Message>(&request.kind))
    return command_to(*this, camera, kRequestMessage, static_cast<float>(message->message_id), 0);
  const auto command = std::get<Request::Command>(request.kind).command;
  // The older information request takes 1 (send it); the streams one 0 (all streams).
  return command_to(*this, camera, command, command == kRequestCameraInformation ? 1.0f : 0.0f, 0);
}

Effect Session::ask_cameras(const camera::ComponentAddress& camera, const camera::Send& request) {
  using Send = camera::Send;
  return std::visit(
      [&](const auto& r) {
        using R = std::decay_t<decltype(r)>;
        if constexpr (std::is_same_v<R, Send::Message>)
          return command_to(*this, camera, kRequestMessage, static_cast<float>(r.message_id), r.param2);
        else if constexpr (std::is_same_v<R, Send::Command>)
          return command_to(*this, camera, r.command, r.param1, r.param2);
        else
          return command_to(*this, camera, kSetMessageInterval, static_cast<float>(r.message_id),
                            static_cast<float>(r.interval_us));
      },
      request.kind);
}

Effect Session::watch_cameras(const camera::ComponentAddress& camera, const camera_tracking::Ask& request) {
  using namespace camera_tracking;
  return std::visit(
      [&](const auto& r) {
        using R = std::decay_t<decltype(r)>;
        if constexpr (std::is_same_v<R, Once>)
          return command_to(*this, camera, kRequestMessage, static_cast<float>(r.message_id), 0);
        else if constexpr (std::is_same_v<R, Every>)
          return command_to(*this, camera, kSetMessageInterval, static_cast<float>(r.message_id),
                            static_cast<float>(r.interval_us));
        else
          return command_to(*this, camera, kSetMessageInterval, static_cast<float>(r.message_id), -1.0f);
      },
      request);
}

Effects Session::ask_cameras(std::uint64_t now) {
  const camera::Cameras::Fresh fresh = [this, now](const camera::ComponentAddress& at) {
    if (route.paused_links.contains(at.link)) return false;
    const auto it = vehicles.find(Address{at.link, at.peer, at.system});
    if (it == vehicles.end()) return false;
    const auto heard = it->second.observation.heard_at_us;
    return (now > heard ? now - heard : 0) <= config_.stale_after_us;
  };
  const auto requests = cameras.requests(now, fresh);
  const auto polls = cameras.control_requests(now, config_.stale_after_us, fresh);
  const auto watches = cameras.watch_requests(now, fresh);

  Effects effects;
  effects.reserve(requests.size() + polls.size() + watches.size());
  for (const auto& [at, request] : requests) effects.push_back(read_cameras(at, request));
  for (const auto& [at, request] : polls) effects.push_back(ask_cameras(at, request));
  for (const auto& [at, request] : watches) effects.push_back(watch_cameras(at, request));
  return effects;
}

void Session::keep_camera_states(const std::set<ReportKey>& known) {
  std::erase_if(remembered.camera_controls, [&](const auto& entry) { return !known.contains(entry.first); });
}

}  // namespace tesmir_mavlink::session
