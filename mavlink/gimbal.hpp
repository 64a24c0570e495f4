#pragma once
// Operator gimbal actions as gimbal-manager commands (MAVLink gimbal
// protocol v2).

#include <cstdint>

#include "core/domain/gimbal.hpp"
#include "mavlink/commands.hpp"

namespace tesmir_mavlink::gimbal {

// MAV_CMD_DO_GIMBAL_MANAGER_CONFIGURE or _PITCHYAW as COMMAND_LONG, or
// MAV_CMD_DO_SET_ROI_LOCATION as COMMAND_INT, for gimbal device `device` (0:
// every gimbal of the manager); or the sentence refusing the action. Follow and
// hold-north leave both angles NaN for the session to fill in from the
// gimbal's present attitude.
commands::Encoded encode(const tesmir_core::domain::gimbal::GimbalAction& action, std::uint8_t device);

// The gimbals heard in a session.
class Gimbals {
 public:
  // Some gimbal has not been reported silent and counts as live.
  bool any_live() const { return false; }
  template <class Pred>
  void forget(Pred&&) {}
};

}  // namespace tesmir_mavlink::gimbal
