#pragma once
// Values exchanged with a vehicle's parameter, mission and file protocols,
// and the packed parameter file that carries a whole parameter set over
// MAVLink FTP.

#include <cstdint>
#include <expected>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "mavlink/decode.hpp"

namespace tesmir_mavlink::transfers {

// One parameter as the vehicle holds it: MAV_PARAM_TYPE in `type`.
struct Param {
  std::string name;
  float value = 0;
  std::uint8_t type = 0;
  bool operator==(const Param&) const = default;
};

// One MAVLink FTP request to send (the fields of the FTP payload the client sets).
struct FtpRequest {
  std::vector<std::uint8_t> data;  // at most 239 bytes
  std::uint32_t offset = 0;        // file offset, or entry index of a listing
  std::uint16_t seq = 0;
  std::uint8_t session = 0;
  std::uint8_t opcode = 0;
  std::uint8_t size = 0;  // the data length, or the bytes a read asks for
  bool operator==(const FtpRequest&) const = default;
};

// ---- Messages an exchange wants sent; the session frames them.
namespace out {
struct ParamRequestList {
  bool operator==(const ParamRequestList&) const = default;
};
struct ParamRequestRead {
  std::uint16_t index = 0;
  bool operator==(const ParamRequestRead&) const = default;
};
struct ParamSet {
  Param param;
  bool operator==(const ParamSet&) const = default;
};
struct MissionRequestList {
  std::uint8_t mission_type = 0;
  bool operator==(const MissionRequestList&) const = default;
};
struct MissionCount {
  std::uint8_t mission_type = 0;
  std::uint16_t count = 0;
  bool operator==(const MissionCount&) const = default;
};
struct MissionRequestInt {
  std::uint8_t mission_type = 0;
  std::uint16_t seq = 0;
  bool operator==(const MissionRequestInt&) const = default;
};
struct MissionItemInt {
  decode::MissionItemInt item;
  bool operator==(const MissionItemInt&) const = default;
};
struct MissionAck {
  std::uint8_t result = 0;  // MAV_MISSION_RESULT
  std::uint8_t mission_type = 0;
  bool operator==(const MissionAck&) const = default;
};
struct Ftp {
  FtpRequest request;
  bool operator==(const Ftp&) const = default;
};
}  // namespace out

using OutVariant = std::variant<out::ParamRequestList, out::ParamRequestRead, out::ParamSet, out::MissionRequestList,
                                out::MissionCount, out::MissionRequestInt, out::MissionItemInt, out::MissionAck, out::Ftp>;
struct Out : OutVariant {
  using Variant = OutVariant;
  using Variant::Variant;
  bool operator==(const Out&) const = default;
};

// ---- What an exchange asks of the session after an event.
namespace step {
// The exchange goes on; these messages are to be sent (none when empty).
struct Send {
  std::vector<Out> outs;
  bool operator==(const Send&) const = default;
};
// The exchange finished with this result.
template <class T>
struct Done {
  T value;
  bool operator==(const Done&) const = default;
};
// The exchange ended; the text says why.
struct Failed {
  std::string text;
  bool operator==(const Failed&) const = default;
};
// The exchange ended because the vehicle did not answer.
struct Silent {
  bool operator==(const Silent&) const = default;
};
}  // namespace step

template <class T>
using Step = std::variant<step::Send, step::Done<T>, step::Failed, step::Silent>;

// One parameter write by PARAM_SET, confirmed by the echoing PARAM_VALUE.
struct ParamWrite {
  std::string request;
  Param param;
  std::uint64_t at = 0;
  std::uint8_t attempts = 0;
  // The new write and the one message it sends.
  static std::pair<ParamWrite, std::vector<Out>> start(std::string request, Param param, std::uint64_t now) {
    ParamWrite write{std::move(request), param, now, 1};
    return {std::move(write), std::vector<Out>{out::ParamSet{std::move(param)}}};
  }
  bool operator==(const ParamWrite&) const = default;
};

// Which list of the mission protocol a transfer carries (MAV_MISSION_TYPE).
enum class MissionPart : std::uint8_t { Mission = 0, Fence = 1, Rally = 2 };

// A parameter download in progress: what arrived so far.
struct ParamDownload {
  std::vector<Param> received;
  bool operator==(const ParamDownload&) const = default;
};

// A mission download in progress; `part` set when only the fence or the
// rally points are downloaded.
struct MissionDownload {
  std::optional<MissionPart> part;
  bool operator==(const MissionDownload&) const = default;
};

// A mission upload in progress, with its two counts (items the vehicle asked
// for and items there are) and the part it carries.
struct MissionUpload {
  std::uint64_t done = 0;
  std::uint64_t total = 0;
  MissionPart part = MissionPart::Mission;
  bool operator==(const MissionUpload&) const = default;
};

// ---- The packed parameter file ("@PARAM/param.pck").

// A parameter read from a packed file, with its default when the file has one.
using PackedParam = std::pair<Param, std::optional<float>>;

// Reads a packed file, appending its entries to `out`; entries read before a
// failure stay there.
std::expected<void, std::string> read_param_pck(std::span<const std::uint8_t> bytes, std::vector<PackedParam>& out);
// The whole-file form: every entry, or the reason none is given.
std::expected<std::vector<PackedParam>, std::string> parse_param_pck(std::span<const std::uint8_t> bytes);
// The file as a vehicle offers it, with defaults.
std::vector<std::uint8_t> encode_param_pck(std::span<const PackedParam> params);
// The file uploaded to set many parameters at once.
std::vector<std::uint8_t> encode_param_upload(std::span<const Param> params);

namespace ftp {
// The sentence for the data of a MAVLink FTP NAK.
std::string error_text(std::span<const std::uint8_t> data);
}  // namespace ftp

}  // namespace tesmir_mavlink::transfers
