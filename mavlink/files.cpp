#include "mavlink/files.hpp"

namespace tesmir_mavlink::files {

bool FtpClient::has_work() const { return false; }
bool FtpClient::downloads_parameters() const { return false; }
Output FtpClient::interrupted(std::string_view) { return {}; }
Output FtpClient::file(std::string_view, std::string_view, std::uint64_t) { return {}; }
Output FtpClient::cancel(std::string_view, std::uint64_t) { return {}; }
Output FtpClient::start_next(std::uint64_t) { return {}; }
void FtpClient::write_batch(std::vector<std::pair<std::string, Param>>) {}

}  // namespace tesmir_mavlink::files
