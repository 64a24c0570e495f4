#include "core/domain/transport.hpp"

#include <fmt/format.h>

#include <iterator>
#include <utility>

namespace tesmir_core::domain::transport {

void remember_send(TransportDiagnostics& diagnostics, SocketSend send) {
  auto& sends = diagnostics.sends;
  sends.push_back(std::move(send));
  if (sends.size() > kMaxSends)
    sends.erase(sends.begin(), sends.begin() + static_cast<std::ptrdiff_t>(sends.size() - kMaxSends));
}

std::string fingerprint(std::span<const std::uint8_t> bytes) {
  std::uint64_t hash = 0xcbf29ce484222325ull;
  for (std::uint8_t b : bytes) {
    hash ^= b;
    hash *= 0x100000001b3ull;
  }
  return fmt::format("fnv1a64:{:016x}", hash);
}

std::optional<std::uint32_t> message_id(std::span<const std::uint8_t> bytes) {
  if (bytes.size() >= 10 && bytes[0] == 0xFD)
    return static_cast<std::uint32_t>(bytes[7]) | static_cast<std::uint32_t>(bytes[8]) << 8 |
           static_cast<std::uint32_t>(bytes[9]) << 16;
  if (bytes.size() >= 6 && bytes[0] == 0xFE) return bytes[5];
  return std::nullopt;
}

std::string_view kind_name(const std::error_condition& category) {
  using E = std::errc;
  struct Entry {
    E errc;
    std::string_view name;
  };
  static constexpr Entry names[] = {
      {E::permission_denied, "PermissionDenied"},
      {E::operation_not_permitted, "PermissionDenied"},
      {E::no_such_file_or_directory, "NotFound"},
      {E::connection_refused, "ConnectionRefused"},
      {E::connection_reset, "ConnectionReset"},
      {E::connection_aborted, "ConnectionAborted"},
      {E::host_unreachable, "HostUnreachable"},
      {E::network_unreachable, "NetworkUnreachable"},
      {E::network_down, "NetworkDown"},
      {E::not_connected, "NotConnected"},
      {E::address_in_use, "AddrInUse"},
      {E::address_not_available, "AddrNotAvailable"},
      {E::broken_pipe, "BrokenPipe"},
      {E::file_exists, "AlreadyExists"},
      {E::operation_would_block, "WouldBlock"},
      {E::resource_unavailable_try_again, "WouldBlock"},
      {E::timed_out, "TimedOut"},
      {E::interrupted, "Interrupted"},
      {E::invalid_argument, "InvalidInput"},
      {E::not_a_directory, "NotADirectory"},
      {E::is_a_directory, "IsADirectory"},
      {E::directory_not_empty, "DirectoryNotEmpty"},
      {E::read_only_file_system, "ReadOnlyFilesystem"},
      {E::too_many_symbolic_link_levels, "FilesystemLoop"},
      {E::no_space_on_device, "StorageFull"},
      {E::invalid_seek, "NotSeekable"},
      {E::file_too_large, "FileTooLarge"},
      {E::device_or_resource_busy, "ResourceBusy"},
      {E::text_file_busy, "ExecutableFileBusy"},
      {E::resource_deadlock_would_occur, "Deadlock"},
      {E::cross_device_link, "CrossesDevices"},
      {E::too_many_links, "TooManyLinks"},
      {E::filename_too_long, "InvalidFilename"},
      {E::argument_list_too_long, "ArgumentListTooLong"},
      {E::function_not_supported, "Unsupported"},
      {E::not_supported, "Unsupported"},
      {E::not_enough_memory, "OutOfMemory"},
  };
  for (const auto& entry : names)
    if (category == entry.errc) return entry.name;
  // An error number the platform has no standard category for, or an error
  // that a library made in a category of its own.
  if (category.category() == std::system_category() || category.category() == std::generic_category())
    return "Uncategorized";
  return "Other";
}

}  // namespace tesmir_core::domain::transport
