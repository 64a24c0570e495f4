#include "core/domain/link_failure.hpp"

#include <fmt/format.h>

#include <cerrno>

namespace tesmir_core::domain::link_failure {

namespace {

using K = LinkFailureKind;
using O = LinkOperation;

// Windows Sockets error numbers. No error on this system carries them; they
// are classified all the same so the rules match on every platform.
constexpr std::int32_t kWsaEacces = 10013;
constexpr std::int32_t kWsaEaddrinuse = 10048;
constexpr std::int32_t kWsaEaddrnotavail = 10049;
constexpr std::int32_t kWsaEnetdown = 10050;
constexpr std::int32_t kWsaEnetunreach = 10051;
constexpr std::int32_t kWsaEconnaborted = 10053;
constexpr std::int32_t kWsaEconnreset = 10054;
constexpr std::int32_t kWsaEtimedout = 10060;
constexpr std::int32_t kWsaEconnrefused = 10061;
constexpr std::int32_t kWsaEhostdown = 10064;
constexpr std::int32_t kWsaEhostunreach = 10065;
constexpr std::int32_t kWsaHostNotFound = 11001;
constexpr std::int32_t kWsaTryAgain = 11002;
constexpr std::int32_t kWsaNoData = 11004;

std::optional<K> mapped(const std::error_condition& c) {
  using E = std::errc;
  if (c == E::permission_denied || c == E::operation_not_permitted) return K::AccessDenied;
  if (c == E::connection_refused) return K::Refused;
  if (c == E::connection_reset) return K::Reset;
  if (c == E::host_unreachable) return K::HostUnreachable;
  if (c == E::network_unreachable || c == E::network_down) return K::NetworkUnreachable;
  if (c == E::connection_aborted) return K::Aborted;
  if (c == E::address_in_use) return K::AddressInUse;
  if (c == E::address_not_available) return K::AddressNotAvailable;
  if (c == E::timed_out) return K::NoAnswer;
  return std::nullopt;
}

K by_number(std::int32_t n) {
  switch (n) {
    case kWsaEacces: return K::AccessDenied;
    case kWsaEaddrinuse: return K::AddressInUse;
    case kWsaEaddrnotavail: return K::AddressNotAvailable;
    case kWsaEnetdown:
    case kWsaEnetunreach: return K::NetworkUnreachable;
    case kWsaEconnaborted: return K::Aborted;
    case kWsaEconnreset: return K::Reset;
    case kWsaEtimedout: return K::NoAnswer;
    case kWsaEconnrefused: return K::Refused;
    case kWsaEhostdown:
    case kWsaEhostunreach: return K::HostUnreachable;
    case kWsaHostNotFound:
    case kWsaTryAgain:
    case kWsaNoData: return K::NameNotFound;
    // A host that is down has no category of its own; it is unreachable all the same.
    case EHOSTDOWN: return K::HostUnreachable;
    default: return K::Other;
  }
}

}  // namespace

std::string_view name(LinkFailureKind kind) {
  switch (kind) {
    case K::NoAnswer: return "NoAnswer";
    case K::Refused: return "Refused";
    case K::Reset: return "Reset";
    case K::Aborted: return "Aborted";
    case K::HostUnreachable: return "HostUnreachable";
    case K::NetworkUnreachable: return "NetworkUnreachable";
    case K::AddressNotAvailable: return "AddressNotAvailable";
    case K::AddressInUse: return "AddressInUse";
    case K::NameNotFound: return "NameNotFound";
    case K::DeviceMissing: return "DeviceMissing";
    case K::DeviceUnavailable: return "DeviceUnavailable";
    case K::DeviceBusy: return "DeviceBusy";
    case K::AccessDenied: return "AccessDenied";
    case K::Other: return "Other";
  }
  return "Other";
}

std::string_view name(LinkOperation operation) {
  switch (operation) {
    case O::Connect: return "Connect";
    case O::Connected: return "Connected";
    case O::Lookup: return "Lookup";
    case O::Bind: return "Bind";
    case O::Socket: return "Socket";
    case O::Datagram: return "Datagram";
    case O::Device: return "Device";
  }
  return "Connect";
}

std::optional<std::int32_t> IoError::os_code() const {
  if (!is_os()) return std::nullopt;
  return code.value();
}

std::string IoError::text() const {
  if (is_os()) return fmt::format("{} (os error {})", code.message(), code.value());
  if (!message.empty()) return message;
  return code.message();
}

LinkFailureKind of(std::error_condition category, std::optional<std::int32_t> os_code) {
  if (auto kind = mapped(category)) return *kind;
  if (!os_code) return K::Other;
  return by_number(*os_code);
}

std::string endpoint(std::string_view host, std::uint16_t port) {
  if (host.find(':') != std::string_view::npos && !host.starts_with('['))
    return fmt::format("[{}]:{}", host, port);
  return fmt::format("{}:{}", host, port);
}

LinkFailure LinkFailure::from_io(LinkOperation operation, const IoError& error) {
  const auto code = error.os_code();
  return LinkFailure{of(error.category(), code), operation, code, error.text()};
}

std::string LinkFailure::words(std::string_view host, std::uint16_t port) const {
  const std::string at = endpoint(host, port);
  if (kind == K::AccessDenied) {
    if (operation == O::Bind)
      return fmt::format(
          "This computer didn't let Tesmir listen on {}. Check that a firewall or security software isn't blocking "
          "it, or use another port.",
          at);
    return fmt::format(
        "This computer didn't let Tesmir open a connection to {}. Check that a firewall or security software isn't "
        "blocking it.",
        at);
  }
  // The sentences that most operations share; the special cases come first.
  auto shared = [&]() -> std::string {
    switch (kind) {
      case K::Refused: return fmt::format("{} refused the connection. Nothing is listening there.", at);
      case K::Reset: return fmt::format("{} closed the connection.", at);
      case K::Aborted: return fmt::format("This computer dropped the connection to {}.", at);
      case K::HostUnreachable:
        return fmt::format("{} can't be reached from this computer. Check that both are on the same network.", at);
      case K::NetworkUnreachable:
        return fmt::format("This computer has no network that reaches {}. Check its network connection.", at);
      case K::AddressNotAvailable: return fmt::format("{} can't be used from this computer. Check the address.", at);
      case K::NameNotFound:
        return fmt::format("Tesmir couldn't find {} (port {}). Check the name, or use its IP address.", host, port);
      default: return message;
    }
  };
  if (operation == O::Connected) {
    if (kind == K::NoAnswer) return fmt::format("{} stopped answering.", at);
    return shared();
  }
  if (operation == O::Socket) return fmt::format("Tesmir couldn't open a network socket on this computer for {}.", at);
  if (kind == K::NoAnswer)
    return fmt::format(
        "Nothing answered at {}. Check that the device is on and on a network this computer can reach.", at);
  if (operation == O::Datagram) {
    if (kind == K::Refused || kind == K::Reset) return fmt::format("Nothing is listening at {}.", at);
    return shared();
  }
  if (operation == O::Bind) {
    switch (kind) {
      case K::AddressNotAvailable: return fmt::format("{} can't be used on this computer. Check the address.", at);
      case K::AddressInUse: return fmt::format("Port {} is already in use on this computer.", port);
      case K::NameNotFound:
      case K::DeviceMissing:
      case K::DeviceUnavailable:
      case K::DeviceBusy:
      case K::Other: return fmt::format("Tesmir couldn't listen on {}.", at);
      default: break;
    }
  }
  return shared();
}

std::string LinkFailure::device_words(std::string_view device) const {
  switch (kind) {
    case K::DeviceMissing: return fmt::format("{} isn't connected. Check the cable and that the device is on.", device);
    case K::DeviceUnavailable:
      return fmt::format(
          "Tesmir can't open {}. It may be unplugged or in use by another program, or this account may not be "
          "allowed to open it.",
          device);
    case K::DeviceBusy:
      return fmt::format(
          "Tesmir can't open {}. Another program or account may be holding it, or this account may not be allowed "
          "to use it.",
          device);
    case K::AccessDenied:
      return fmt::format("Tesmir isn't allowed to open {}. Check that this account may use serial ports.", device);
    default: return fmt::format("{}: {}", device, message);
  }
}

std::string LinkFailure::summary() const {
  if (osCode) return fmt::format("{} during {}, OS error {}", name(kind), name(operation), *osCode);
  return fmt::format("{} during {}", name(kind), name(operation));
}

}  // namespace tesmir_core::domain::link_failure
