#pragma once
// What a MAVLink camera says about itself and its video streams, as the
// decoder hands it on: texts cut at their zero byte, values that MAVLink
// marks as unknown left absent. And the session's registry of the cameras it
// heard.

#include "mavlink/address.hpp"
#include <algorithm>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <tuple>
#include <utility>
#include <variant>
#include <vector>

#include "mavlink/camera_tracking.hpp"

namespace tesmir_mavlink::camera {

// CAMERA_INFORMATION.
struct Information {
  std::string vendor;
  std::string model;
  std::string definition_uri;
  std::uint32_t firmware_version = 0;
  std::optional<float> focal_length;                     // mm; only when > 0 and finite
  std::optional<std::pair<float, float>> sensor_size;    // mm, horizontal and vertical
  std::optional<std::pair<std::uint16_t, std::uint16_t>> resolution;  // pixels
  std::uint8_t lens_id = 0;
  std::uint32_t flags = 0;
  std::uint16_t cam_definition_version = 0;
  std::uint8_t gimbal_device_id = 0;
  std::uint8_t camera_device_id = 0;
  bool operator==(const Information&) const = default;
};

// VIDEO_STREAM_INFORMATION. `flags` comes from the raw payload, so bits the
// dialect does not define survive.
struct Stream {
  std::uint8_t stream_id = 0;
  std::uint8_t type = 0;
  std::uint16_t flags = 0;
  float framerate = 0;
  std::uint16_t resolution_h = 0;
  std::uint16_t resolution_v = 0;
  std::uint32_t bitrate = 0;
  std::uint16_t rotation = 0;
  std::uint16_t hfov = 0;
  std::uint8_t encoding = 0;
  std::uint8_t camera_device_id = 0;
  std::string name;
  std::string uri;
  bool operator==(const Stream&) const = default;
};

// ---------------------------------------------------------------------------
// The camera registry: which components of a vehicle speak the camera
// protocol, what they said of themselves, and what is still to be asked.

// A MAVLink component: link id, peer, system id, component id. Ordered by
// link, then peer (texts bytewise), then system, then component.
using tesmir_mavlink::ComponentAddress;

// One request that is repeated until answered.
struct Ask {
  std::uint64_t asked_at_us = 0;  // latest request, 0 before any
  std::uint8_t attempts = 0;
  bool answered = false;
  bool operator==(const Ask&) const = default;
};

// One timed status request of a component.
struct Retry {
  std::optional<std::uint64_t> due_us;  // absent while nothing is due
  std::uint64_t asked_at_us = 0;
  bool legacy = false;  // answered only after the older request command: use it from the start
  std::uint8_t attempts = 0;  // since last armed or settled
  // Due from `now_us` (or from an earlier due time already set), counted afresh.
  void arm(std::uint64_t now_us) {
    due_us = due_us ? std::min(*due_us, now_us) : now_us;
    attempts = 0;
  }
  bool operator==(const Retry&) const = default;
};

// One message stream kept going with interval requests.
struct StreamTimer {
  std::uint64_t asked_at_us = 0;
  std::uint64_t heard_at_us = 0;  // the streamed message last arrived (set by the session)
  std::uint8_t attempts = 0;
  bool active = false;  // asked for and not stopped since
  bool operator==(const StreamTimer&) const = default;
};

// The per-component timing of status requests and message streams.
struct Schedule {
  Retry settings;          // CAMERA_SETTINGS
  Retry storage;           // STORAGE_INFORMATION
  Retry capture;           // CAMERA_CAPTURE_STATUS
  Retry capture_interval;  // CAMERA_CAPTURE_STATUS at 1 Hz
  bool control_started = false;
  bool interval_started = false;
  Retry tracking_ask;    // CAMERA_TRACKING_IMAGE_STATUS once
  Retry status_recheck;  // VIDEO_STREAM_STATUS once
  StreamTimer tracking_stream;
  StreamTimer thermal_stream;
  bool tracking_capable = false;
  bool tracking_engaged = false;
  bool operator==(const Schedule&) const = default;
};

// One camera: device 0 of a camera component, or device 1 to 6 of an autopilot.
struct Camera {
  std::optional<Information> information;
  std::map<std::uint8_t, Stream> streams;  // by stream id
  bool operator==(const Camera&) const = default;
};

// One component that may carry cameras: a camera component, or an autopilot
// that speaks for cameras attached to it (it relays them).
struct Source {
  Schedule schedule;
  Ask information_ask;
  std::optional<Ask> stream_ask;  // once a camera says it has video streams
  std::uint64_t heard_at_us = 0;  // silence is measured from here; never moves back
  std::map<std::uint8_t, Camera> cameras;  // by device id
  bool relays = false;
  bool silent = false;  // not heard within the offline limit
  bool status_asked = false;  // VIDEO_STREAM_STATUS was asked for
  bool operator==(const Source&) const = default;
};

// A photo a camera described that the session has not taken yet.
struct Image {
  struct Place {
    double latitude_deg = 0;
    double longitude_deg = 0;
    double altitude_amsl_m = 0;
    double altitude_above_ground_m = 0;
    bool operator==(const Place&) const = default;
  };
  std::optional<Place> place;
  std::string file_url;
  std::uint64_t time_utc_us = 0;  // 0 when the camera does not know
  std::uint64_t received_at_us = 0;
  std::uint32_t index = 0;
  std::int8_t result = 0;  // 1 success, 0 failure
  bool operator==(const Image&) const = default;
};

// One camera as the registry lists it.
struct Listed {
  ComponentAddress address;
  std::uint8_t device = 0;
  bool present = false;  // its source is not silent
  std::optional<Information> information;
  std::vector<Stream> streams;  // by stream id
  bool operator==(const Listed&) const = default;
};

// A discovery request for one component: have it send a message once, or the
// protocol's older request command.
struct Request {
  struct Message {
    std::uint32_t message_id = 0;
    bool operator==(const Message&) const = default;
  };
  struct Command {
    std::uint16_t command = 0;
    bool operator==(const Command&) const = default;
  };
  std::variant<Message, Command> kind;
  bool operator==(const Request&) const = default;
};

// A status request or stream for one component: REQUEST_MESSAGE with its
// second parameter, an older request command with two parameters, or a
// message interval.
struct Send {
  struct Message {
    std::uint32_t message_id = 0;
    float param2 = 0;
    bool operator==(const Message&) const = default;
  };
  struct Command {
    std::uint16_t command = 0;
    float param1 = 0;
    float param2 = 0;
    bool operator==(const Command&) const = default;
  };
  struct Interval {
    std::uint32_t message_id = 0;
    std::uint32_t interval_us = 0;
    bool operator==(const Interval&) const = default;
  };
  std::variant<Message, Command, Interval> kind;
  bool operator==(const Send&) const = default;
};

template <class R>
using Due = std::vector<std::pair<ComponentAddress, R>>;

// The cameras heard in a session and what is still to be asked of them. The
// session is its only caller; it does no input or output of its own.
class Cameras {
 public:
  // Whether requests may go to a component now: its link is not paused and
  // its vehicle was heard lately. The session gives it.
  using Fresh = std::function<bool(const ComponentAddress&)>;

  std::vector<std::tuple<ComponentAddress, std::uint8_t, Image>> pending_images;
  std::map<ComponentAddress, Ask> asks;  // camera components: the first asks for their streams
  std::map<ComponentAddress, Source> sources;
  bool list_changed = false;   // what `listed` gives has changed
  bool state_changed = false;  // a camera's control state has changed

  // A HEARTBEAT of an autopilot (`relays`) or of a camera component.
  void heartbeat(const ComponentAddress& address, bool relays, std::uint64_t now_us);
  // A camera component was heard: its streams are to be asked for.
  void heard(const ComponentAddress& address);
  // A CAMERA_INFORMATION from the component.
  void information(const ComponentAddress& address, const Information& information);
  // Drops the autopilots' cameras that repeat the camera component at `address`.
  void fold_relayed(const ComponentAddress& address);
  // The camera of `source` that a message naming `device` means, if any.
  static Camera* camera_of(Source& source, std::uint8_t device);
  // The target camera id to put into a command for that camera.
  std::uint8_t addressed(const ComponentAddress& address, std::uint8_t device) const;
  // Every camera, in address order and then device order.
  std::vector<Listed> listed() const;

  // The discovery requests due: the first stream asks of camera components,
  // then per source its information, stream information and stream status.
  Due<Request> requests(std::uint64_t now_us, const Fresh& fresh);
  // The status polls and capture-status streams due for controllable cameras.
  // `stale_limit_us` bounds the re-requests of missed photos, which need the
  // per-camera photo bookkeeping and are not made yet.
  Due<Send> control_requests(std::uint64_t now_us, std::uint64_t stale_limit_us, const Fresh& fresh);
  // The tracking, stream-status and thermal-range asks due.
  Due<camera_tracking::Ask> watch_requests(std::uint64_t now_us, const Fresh& fresh);

  // Forgets the cameras and pending asks whose component address `matches`
  // accepts.
  template <class Pred>
  void forget(Pred&& matches) {
    auto hit = [&](const ComponentAddress& a) {
      return static_cast<bool>(matches(a));
    };
    std::erase_if(asks, [&](const auto& entry) { return hit(entry.first); });
    const auto before = sources.size();
    std::erase_if(sources, [&](const auto& entry) { return hit(entry.first); });
    if (sources.size() != before) list_changed = true;
  }
  // Marks the components not heard for more than `limit_us` silent, except
  // on paused links.
  void silent(std::uint64_t now_us, std::uint64_t limit_us, const std::set<std::string>& paused_links);
  // A paused link resumed: its components' silence counts from now.
  void resumed(const std::string& link, std::uint64_t now_us);
  // Some camera has not been reported silent.
  bool any_live() const;
};

}  // namespace tesmir_mavlink::camera
