#pragma once
// The ground side of the MAVLink gimbal manager protocol (v2): operator
// gimbal actions as gimbal-manager commands, the rate frames that steer a
// gimbal while a stick is held, and the registry of the gimbal managers heard.

#include "mavlink/address.hpp"
#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

#include "core/domain/gimbal.hpp"
#include "mavlink/commands.hpp"
#include "mavlink/frame_build.hpp"

namespace tesmir_mavlink::gimbal {

// MAV_CMD_DO_GIMBAL_MANAGER_CONFIGURE or _PITCHYAW as COMMAND_LONG, or
// MAV_CMD_DO_SET_ROI_LOCATION as COMMAND_INT, for gimbal device `device` (0:
// every gimbal of the manager); or the sentence refusing the action. Follow and
// hold-north leave both angles NaN for the session to fill in from the
// gimbal's present attitude.
commands::Encoded encode(const tesmir_core::domain::gimbal::GimbalAction& action, std::uint8_t device);

// GIMBAL_MANAGER_SET_PITCHYAW turning gimbal device `device` of the manager
// at (target_system, target_component) at the given rates (rad/s), with no
// angle commanded; flags 16 (yaw lock) when the gimbal holds its yaw to north.
frame_build::Bytes rates_frame(const frame_build::Header& header, std::uint8_t target_system,
                               std::uint8_t target_component, std::uint8_t device, float pitch_rate,
                               float yaw_rate, bool yaw_locked);
// The same request in the form PX4 autopilots take: GIMBAL_MANAGER_SET_ATTITUDE
// with no attitude, the rates about y and z, roll and pitch locked (12) and
// yaw locked (16) when it is.
frame_build::Bytes px4_rates_frame(const frame_build::Header& header, std::uint8_t target_system,
                                   std::uint8_t target_component, std::uint8_t device, float pitch_rate,
                                   float yaw_rate, bool yaw_locked);

// ---------------------------------------------------------------------------
// The gimbal registry: the ground side of the gimbal manager protocol.

// A component heard on a link: (link id, peer, system id, component id),
// ordered by link, peer (bytewise), system, component.
using Address = ComponentAddress;

// What a component's HEARTBEAT says it is.
enum class SourceKind : std::uint8_t { Vehicle, Gimbal, Component };

struct AskState {
  std::uint64_t asked_at_us = 0;
  std::uint8_t attempts = 0;
  bool operator==(const AskState&) const = default;
};

// Who controls a gimbal, as its manager reports it.
struct Controllers {
  std::uint8_t primary_system = 0;
  std::uint8_t primary_component = 0;
  std::uint8_t secondary_system = 0;
  std::uint8_t secondary_component = 0;
  bool operator==(const Controllers&) const = default;
};

// The latest GIMBAL_DEVICE_ATTITUDE_STATUS of a gimbal.
struct Attitude {
  std::array<float, 4> quaternion{};  // w, x, y, z
  std::uint16_t device_flags = 0;     // GIMBAL_DEVICE_FLAGS
  bool operator==(const Attitude&) const = default;
};

// What GIMBAL_MANAGER_INFORMATION announces of one gimbal.
struct Information {
  std::array<float, 6> limits{};  // rad: roll, pitch, yaw, each min then max
  std::uint32_t capability_flags = 0;
  std::uint8_t device_id = 0;
  bool operator==(const Information&) const = default;
};

// One gimbal, known by the device id its manager gives it.
struct Managed {
  std::array<float, 6> limits{};
  std::uint32_t capability_flags = 0;
  std::optional<Controllers> controllers;
  std::uint64_t status_at_us = 0;
  std::optional<Attitude> latest_attitude;
  std::uint32_t attitude_count = 0;  // in the current rate window
  std::uint64_t rate_window_from_us = 0;
  std::optional<float> attitude_rate_hz;  // over the last finished window
  std::uint32_t manager_failures = 0;
  std::uint32_t device_failures = 0;
  bool operator==(const Managed&) const = default;
};

// One component heard by HEARTBEAT that may manage gimbals.
struct Source {
  SourceKind kind = SourceKind::Component;
  std::uint64_t silence_from_us = 0;  // the latest HEARTBEAT, or the resume of its link
  std::uint64_t heartbeat_at_us = 0;
  std::uint64_t heard_since_us = 0;  // first heard, heard again, or its link resumed
  std::uint64_t information_at_us = 0;
  std::uint64_t refresh_at_us = 0;
  std::map<std::uint8_t, Managed> gimbals;
  AskState information_ask;
  AskState status_ask;
  AskState rate_ask;
  bool information_received = false;
  bool stale = false;
  bool device_silent = false;
  bool lost = false;
  bool refreshed = false;
  bool watched = false;
  bool operator==(const Source&) const = default;
};

// What the registry asks the session to send to a source.
struct AskInformation {
  bool operator==(const AskInformation&) const = default;
};
struct AskInterval {
  std::uint32_t message_id = 0;
  std::uint32_t interval_us = 0;
  bool operator==(const AskInterval&) const = default;
};
using Request = std::variant<AskInformation, AskInterval>;

// One gimbal as the session reports it, beside its manager's address.
struct Listed {
  std::uint8_t device_id = 0;
  std::optional<std::uint8_t> device_component;
  std::optional<std::uint64_t> device_silent_since_us;
  bool present = true;
  std::array<std::optional<float>, 6> limits{};  // degrees
  std::uint32_t capability_flags = 0;
  std::uint32_t failure_flags = 0;
  std::optional<Controllers> controllers;
  bool retracted = false;
  bool neutral = false;
  std::optional<bool> yaw_locked;
  bool operator==(const Listed&) const = default;
};

// Where a gimbal points.
struct Pointing {
  float pitch_deg = 0;
  float yaw_deg = 0;
  bool yaw_from_north = false;  // else from the vehicle's nose
  bool operator==(const Pointing&) const = default;
};

// What the registry needs to know of the session's vehicles when it asks.
struct VehicleFacts {
  const std::set<std::string>& paused_links;
  // The vehicle at (link, peer, system) is known and heard within the stale limit.
  std::function<bool(const std::string&, const std::string&, std::uint8_t)> heard;
  // The gimbals of the vehicle at (link, peer, system) are watched.
  std::function<bool(const std::string&, const std::string&, std::uint8_t)> watched;
};

// The gimbals heard in a session.
class Gimbals {
 public:
  void heartbeat(const Address& address, SourceKind kind, std::uint64_t now);
  void information(const Address& address, const Information& information, std::uint64_t now);
  void status(const Address& address, const Controllers& controllers, std::uint8_t device, std::uint64_t now);
  void attitude(const Address& address, const Attitude& attitude, std::uint8_t device);
  void failures(const Address& address, std::uint8_t device, std::uint32_t flags);
  // Marks stale, lost and silent device components; paused links are left alone.
  void silent(std::uint64_t now, std::uint64_t stale_us, std::uint64_t offline_us,
              const std::set<std::string>& paused_links);
  // The information and message-rate requests due now, sources in address order.
  std::vector<std::pair<Address, Request>> requests(std::uint64_t now, const VehicleFacts& facts);
  // Every gimbal, sources in address order and each source's in device-id order.
  std::vector<std::pair<Address, Listed>> listed() const;
  std::optional<Pointing> pointing(const Address& address, std::uint8_t device) const;
  // Whether a gimbal holds its yaw to north; none when it has not said.
  std::optional<bool> yaw_locked(const Address& address, std::uint8_t device) const;
  // A paused link runs again: its time away counts as neither silence nor a slow stream.
  void resumed(const std::string& link, std::uint64_t now);
  // Forgets the sources of a removed link.
  void forget(const std::string& link) {
    forget([&](const Address& a) { return a.link == link; });
  }
  // Forgets the sources whose address matches.
  template <class Pred>
    requires std::is_invocable_r_v<bool, Pred&, const Address&>
  void forget(Pred&& pred) {
    if (std::erase_if(sources, [&](const auto& entry) { return pred(entry.first); }) > 0) changed = true;
  }

  // Some source is still heard, so time alone may change what is listed.
  bool any_live() const;

  std::map<Address, Source> sources;
  bool changed = false;  // something `listed` reports changed; the session clears it
  bool operator==(const Gimbals&) const = default;

 private:
  const Managed* find(const Address& address, std::uint8_t device) const;
  Managed* find(const Address& address, std::uint8_t device);
  void store_attitude(Managed& gimbal, const Attitude& attitude);
};

}  // namespace tesmir_mavlink::gimbal
