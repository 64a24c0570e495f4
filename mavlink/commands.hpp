#pragma once
// Operator commands as the MAVLink command a vehicle is sent: a MAV_CMD
// number with the seven parameters of COMMAND_LONG, or, where the command
// carries a place, a COMMAND_INT with its frame and fixed-point position.
// The encoding is pure: it depends only on the command, the vehicle's mode
// family, the modes the vehicle reported and the operator's force flag, and
// answers every command it will not send with one short fixed sentence.

#include <array>
#include <cstdint>
#include <expected>
#include <optional>
#include <span>
#include <string>
#include <variant>

#include "core/domain/command.hpp"
#include "core/domain/modes.hpp"

namespace tesmir_mavlink::commands {

// Sent as COMMAND_LONG: param1..param7.
struct Long {
  std::array<float, 7> params{};
  bool operator==(const Long&) const = default;
};

// Sent as COMMAND_INT: a MAV_FRAME, latitude and longitude in degrees × 10^7,
// the height in metres, then param1..param4.
struct Int {
  std::uint8_t frame = 0;
  std::int32_t x = 0;
  std::int32_t y = 0;
  float z = 0;
  std::array<float, 4> params{};
  bool operator==(const Int&) const = default;
};

struct EncodedCommand {
  std::uint16_t command = 0;
  std::variant<Long, Int> form;
  bool operator==(const EncodedCommand&) const = default;
};

// An encoding, or the sentence that tells the operator why nothing is sent.
using Encoded = std::expected<EncodedCommand, std::string>;

// Degrees as the 10^7 fixed point of COMMAND_INT and MISSION_ITEM_INT: rounded
// half away from zero, saturated to 32 bits, NaN as 0.
std::int32_t degrees_e7(double degrees);

// The COMMAND_LONG form of a command; the three place kinds are refused here
// because they only go as COMMAND_INT. The gimbal encoder's answer is passed
// on whole, COMMAND_INT included.
Encoded encode_long(const tesmir_core::domain::command::Command& command,
                    std::optional<tesmir_core::domain::modes::Family> family,
                    std::span<const tesmir_core::domain::modes::AvailableMode> listed, bool force);

// The command to send for an operator command. `family` is absent for a
// vehicle of no known family; `listed` is the vehicle's own list of modes.
Encoded encode_listed(const tesmir_core::domain::command::Command& command,
                      std::optional<tesmir_core::domain::modes::Family> family,
                      std::span<const tesmir_core::domain::modes::AvailableMode> listed, bool force);

}  // namespace tesmir_mavlink::commands
