#pragma once
// Setup wire types.

#include "core/encoding/json.hpp"

namespace tesmir_contracts::dto::setup {

namespace json = tesmir_core::encoding::json;

// A row of the Setup tab.
enum class SetupRow { Firmware, Accelerometer, Compass, Radio, Airspeed, Motors, Escs, Restart };

constexpr auto json_describe(const SetupRow*) {
  using W = json::Word<SetupRow>;
  return json::enumeration<SetupRow>(
             "SetupRow",
             {W{SetupRow::Firmware, "firmware"}, W{SetupRow::Accelerometer, "accelerometer"},
              W{SetupRow::Compass, "compass"}, W{SetupRow::Radio, "radio"}, W{SetupRow::Airspeed, "airspeed"},
              W{SetupRow::Motors, "motors"},
              W{SetupRow::Escs, "escs",
                "The ESCs' throttle range: copters with PWM or `OneShot` ESCs\n(`MOT_PWM_TYPE` 0 to 3)."},
              W{SetupRow::Restart, "restart",
                "Restarting the vehicle: always at the foot of the tab, its state in\n"
                "`SetupStateResult.restart`. Not one of `rows`; messages and checks\n"
                "that need a restart point at it."}})
      .describe("A row of the Setup tab, one per thing a vehicle is set up for.");
}

}  // namespace tesmir_contracts::dto::setup
