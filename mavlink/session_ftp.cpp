#include "mavlink/session.hpp"

namespace tesmir_mavlink::session {

Effects Session::ftp_output(const Address&, files::Output, std::uint64_t) { return {}; }

}  // namespace tesmir_mavlink::session
