#include "mavlink/session.hpp"

namespace tesmir_mavlink::session {

Effects Session::camera_file_event(const camera_file::Key&, const files::Event&, std::uint64_t) { return {}; }

std::optional<Effect> Session::camera_told(const camera_params::Told&) { return std::nullopt; }

}  // namespace tesmir_mavlink::session
