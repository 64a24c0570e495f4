#pragma once
// Why a MAVLink link could not be opened or broke: the classified failure kept
// with the link, and the sentences an operator reads about it.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <utility>

#include "core/encoding/json.hpp"

namespace tesmir_core::domain::link_failure {

// What went wrong. The classification here never yields the three device
// kinds; the serial link decides those from its own errors.
enum class LinkFailureKind : std::uint8_t {
  NoAnswer,
  Refused,
  Reset,
  Aborted,
  HostUnreachable,
  NetworkUnreachable,
  AddressNotAvailable,
  AddressInUse,
  NameNotFound,
  DeviceMissing,
  DeviceUnavailable,
  DeviceBusy,
  AccessDenied,
  Other,
};

constexpr auto json_describe(const LinkFailureKind*) {
  using K = LinkFailureKind;
  using W = encoding::json::Word<K>;
  return encoding::json::enumeration<K>(
      "LinkFailureKind",
      {W{K::NoAnswer, "no-answer"}, W{K::Refused, "refused"}, W{K::Reset, "reset"}, W{K::Aborted, "aborted"},
       W{K::HostUnreachable, "host-unreachable"}, W{K::NetworkUnreachable, "network-unreachable"},
       W{K::AddressNotAvailable, "address-not-available"}, W{K::AddressInUse, "address-in-use"},
       W{K::NameNotFound, "name-not-found"}, W{K::DeviceMissing, "device-missing"},
       W{K::DeviceUnavailable, "device-unavailable"}, W{K::DeviceBusy, "device-busy"},
       W{K::AccessDenied, "access-denied"}, W{K::Other, "other"}});
}

// What the link was doing when it failed.
enum class LinkOperation : std::uint8_t {
  Connect,
  Connected,
  Lookup,
  Bind,
  Socket,
  Datagram,
  Device,
};

constexpr auto json_describe(const LinkOperation*) {
  using O = LinkOperation;
  using W = encoding::json::Word<O>;
  return encoding::json::enumeration<O>(
      "LinkOperation", {W{O::Connect, "connect"}, W{O::Connected, "connected"}, W{O::Lookup, "lookup"},
                        W{O::Bind, "bind"}, W{O::Socket, "socket"}, W{O::Datagram, "datagram"},
                        W{O::Device, "device"}});
}

// The member names that `summary` prints ("Refused", "Connect").
std::string_view name(LinkFailureKind kind);
std::string_view name(LinkOperation operation);

// An input/output error as a link meets it: either an operating-system error
// number (`code` in the system category), or an error that the program or a
// library made with a category (any other error category) and, where it has
// one, its own message.
struct IoError {
  std::error_code code;
  std::string message;  // the maker's own words; empty: the category's description

  // An operating-system error number.
  static IoError os(int number) { return IoError{std::error_code(number, std::system_category()), {}}; }
  // An error of the program's own, with a category and a message.
  static IoError made(std::errc category, std::string message) {
    return IoError{std::make_error_code(category), std::move(message)};
  }

  bool is_os() const { return code.category() == std::system_category(); }
  std::optional<std::int32_t> os_code() const;
  // The error's standard category (a std::errc condition where the platform knows one).
  std::error_condition category() const { return code.default_error_condition(); }
  // The error's text: "<system description> (os error N)" for an operating-system
  // error, otherwise its own message, or the category's description without one.
  std::string text() const;

  bool operator==(const IoError&) const = default;
};

// Classifies an error from its category and, when it came from the operating
// system, its number. Never fails: what it does not know is Other.
LinkFailureKind of(std::error_condition category, std::optional<std::int32_t> os_code);

// "host:port", with an IPv6 address put in brackets once.
std::string endpoint(std::string_view host, std::uint16_t port);

struct LinkFailure {
  LinkFailureKind kind = LinkFailureKind::Other;
  LinkOperation operation = LinkOperation::Connect;
  std::optional<std::int32_t> osCode;
  std::string message;

  static LinkFailure from_io(LinkOperation operation, const IoError& error);

  // The operator's sentence for a failure of a network link to host:port.
  std::string words(std::string_view host, std::uint16_t port) const;
  // The operator's sentence for a failure of a serial device.
  std::string device_words(std::string_view device) const;
  // One technical line for diagnostics: "Refused during Connect, OS error 111".
  std::string summary() const;

  bool operator==(const LinkFailure&) const = default;
};

constexpr auto json_describe(const LinkFailure*) {
  using encoding::json::member;
  return encoding::json::record<LinkFailure>(
      "LinkFailure", member("kind", &LinkFailure::kind),
      member("operation", &LinkFailure::operation, encoding::json::defaulted),
      member("osCode", &LinkFailure::osCode), member("message", &LinkFailure::message));
}

}  // namespace tesmir_core::domain::link_failure
