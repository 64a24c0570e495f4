#pragma once
// Configured links: the transport each one opens (or the simulated vehicle it
// runs), its policy, topology and status, and the state of a simulated
// vehicle's take-off, pause, scenery contact and injected faults.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "core/domain/link_failure.hpp"
#include "core/encoding/json.hpp"

namespace tesmir_core::domain::link {

namespace json = encoding::json;

// ---------------------------------------------------------------------------
// Simulated vehicles: what they are and carry, their faults, take-off and
// scenery contact.

enum class SimVehicle : std::uint8_t { Plane, Multicopter, Vtol, Rover, Boat, Submarine, Airship, Jet };

constexpr auto json_describe(const SimVehicle*) {
  using V = SimVehicle;
  using W = json::Word<V>;
  return json::enumeration<V>("SimVehicle", {W{V::Plane, "plane"}, W{V::Multicopter, "multicopter"},
                                             W{V::Vtol, "vtol"}, W{V::Rover, "rover"}, W{V::Boat, "boat"},
                                             W{V::Submarine, "submarine"}, W{V::Airship, "airship"},
                                             W{V::Jet, "jet"}});
}

enum class SimAutopilot : std::uint8_t { Ardupilot, Px4 };

constexpr auto json_describe(const SimAutopilot*) {
  using W = json::Word<SimAutopilot>;
  return json::enumeration<SimAutopilot>("SimAutopilot",
                                         {W{SimAutopilot::Ardupilot, "ardupilot"}, W{SimAutopilot::Px4, "px4"}});
}

// A gimbal (with its camera) that the ArduPilot simulator plays itself.
enum class ArdupilotGimbal : std::uint8_t { Viewpro, AvtCm62 };

constexpr auto json_describe(const ArdupilotGimbal*) {
  using W = json::Word<ArdupilotGimbal>;
  return json::enumeration<ArdupilotGimbal>(
      "ArdupilotGimbal", {W{ArdupilotGimbal::Viewpro, "viewpro"}, W{ArdupilotGimbal::AvtCm62, "avt-cm62"}});
}

// What kind of camera and gimbal a simulation's payload is.
enum class PayloadProfile : std::uint8_t { StreamOnly, PhotoVideo, Integrated, ThermalTracking };

constexpr auto json_describe(const PayloadProfile*) {
  using P = PayloadProfile;
  using W = json::Word<P>;
  return json::enumeration<P>("PayloadProfile",
                              {W{P::StreamOnly, "stream-only"}, W{P::PhotoVideo, "photo-video"},
                               W{P::Integrated, "integrated"}, W{P::ThermalTracking, "thermal-tracking"}});
}

// Declaration order is the order in which a link keeps its faults.
enum class SimFaultKind : std::uint8_t {
  CameraSilent,
  GimbalSilent,
  CardFull,
  CommandRefused,
  CommandInProgress,
  GimbalError,
  AutopilotHolds,
};

constexpr auto json_describe(const SimFaultKind*) {
  using F = SimFaultKind;
  using W = json::Word<F>;
  return json::enumeration<F>(
      "SimFaultKind", {W{F::CameraSilent, "camera-silent"}, W{F::GimbalSilent, "gimbal-silent"},
                       W{F::CardFull, "card-full"}, W{F::CommandRefused, "command-refused"},
                       W{F::CommandInProgress, "command-in-progress"}, W{F::GimbalError, "gimbal-error"},
                       W{F::AutopilotHolds, "autopilot-holds"}});
}

// One fault switched on in a simulated vehicle's camera or gimbal.
struct SimFault {
  SimFaultKind kind = SimFaultKind::CameraSilent;
  // The MAV_CMD number a command-refused or command-in-progress fault is about.
  std::optional<std::uint16_t> command;
  bool operator==(const SimFault&) const = default;
};

constexpr auto json_describe(const SimFault*) {
  using json::member;
  return json::record<SimFault>("SimFault", member("kind", &SimFault::kind), member("command", &SimFault::command));
}

enum class LaunchStage : std::uint8_t { Restoring, Climbing, Flying, Failed };

constexpr auto json_describe(const LaunchStage*) {
  using S = LaunchStage;
  using W = json::Word<S>;
  return json::enumeration<S>("LaunchStage", {W{S::Restoring, "restoring"}, W{S::Climbing, "climbing"},
                                              W{S::Flying, "flying"}, W{S::Failed, "failed"}});
}

// The take-off that a simulation start runs for a vehicle started in the air.
struct Launch {
  LaunchStage stage = LaunchStage::Restoring;
  std::optional<std::string> detail;  // why it failed
  bool operator==(const Launch&) const = default;
};

constexpr auto json_describe(const Launch*) {
  using json::member;
  return json::record<Launch>("Launch", member("stage", &Launch::stage), member("detail", &Launch::detail));
}

// Where a simulated vehicle touched the 3D scenery, in degrees times 10^7.
struct SceneryHit {
  std::int32_t latitudeE7 = 0;
  std::int32_t longitudeE7 = 0;
  bool operator==(const SceneryHit&) const = default;
};

constexpr auto json_describe(const SceneryHit*) {
  using json::member;
  return json::record<SceneryHit>("SceneryHit", member("latitudeE7", &SceneryHit::latitudeE7),
                                  member("longitudeE7", &SceneryHit::longitudeE7));
}

// ---------------------------------------------------------------------------
// Link kinds: the transport a link opens, or the simulated vehicle it runs.

// The identity of a USB serial adapter, by which a replugged or re-enumerated
// device is found again whatever its path.
struct UsbId {
  std::uint16_t vendorId = 0;
  std::uint16_t productId = 0;
  std::optional<std::string> serialNumber;
  bool operator==(const UsbId&) const = default;
};

constexpr auto json_describe(const UsbId*) {
  using json::member;
  return json::record<UsbId>("UsbId", member("vendorId", &UsbId::vendorId), member("productId", &UsbId::productId),
                             member("serialNumber", &UsbId::serialNumber));
}

// Listens on a UDP port at the local address `host`; every sender is a peer.
struct UdpListen {
  std::string host;
  std::uint16_t port = 0;
  bool operator==(const UdpListen&) const = default;
};

// A serial device; with `usb` it is found by that identity rather than its path.
struct Serial {
  std::string device;
  std::uint32_t baud = 0;
  std::optional<UsbId> usb;
  bool operator==(const Serial&) const = default;
};

// Connects to a TCP server and reconnects with back-off.
struct TcpClient {
  std::string host;
  std::uint16_t port = 0;
  bool operator==(const TcpClient&) const = default;
};

// Listens for TCP connections at the local address `host`; every connection is a peer.
struct TcpServer {
  std::string host;
  std::uint16_t port = 0;
  bool operator==(const TcpServer&) const = default;
};

// Sends to a UDP server and hears the vehicles behind it.
struct UdpClient {
  std::string host;
  std::uint16_t port = 0;
  bool operator==(const UdpClient&) const = default;
};

// Sends vehicle traffic to another program over UDP.
struct UdpForward {
  std::string host;
  std::uint16_t port = 0;
  bool operator==(const UdpForward&) const = default;
};

// An air-traffic receiver stick on this computer; carries traffic, never MAVLink.
struct UsbReceiver {
  bool operator==(const UsbReceiver&) const = default;
};

// A simulated vehicle that this daemon runs, starting at a place.
struct Simulator {
  SimVehicle vehicle = SimVehicle::Plane;
  SimAutopilot autopilot = SimAutopilot::Ardupilot;
  double latitudeDeg = 0;
  double longitudeDeg = 0;
  double altitudeM = 0;  // ground level at the start place, above mean sea level
  double headingDeg = 0;
  std::optional<std::string> frame;
  std::optional<std::uint8_t> speedup;  // times real time, 1 to 10; absent is 1
  std::optional<double> inAirM;         // start flying this high above the ground
  std::optional<std::string> snapshotId;
  std::optional<std::string> binary;  // the user's own simulator build
  bool allowNetwork = false;
  bool wipe = false;
  bool withMission = false;
  bool traffic = false;
  bool camera = false;
  bool gimbal = false;
  std::optional<ArdupilotGimbal> ardupilotGimbal;
  std::optional<PayloadProfile> payloadProfile;
  std::optional<std::uint8_t> instance;  // decides ports and system id; the daemon assigns it
  bool operator==(const Simulator&) const = default;
};

template <class Address>
constexpr auto describe_address(std::string_view name) {
  using json::member;
  return json::record<Address>(name, member("host", &Address::host), member("port", &Address::port));
}
constexpr auto json_describe(const UdpListen*) { return describe_address<UdpListen>("UdpListen"); }
constexpr auto json_describe(const TcpClient*) { return describe_address<TcpClient>("TcpClient"); }
constexpr auto json_describe(const TcpServer*) { return describe_address<TcpServer>("TcpServer"); }
constexpr auto json_describe(const UdpClient*) { return describe_address<UdpClient>("UdpClient"); }
constexpr auto json_describe(const UdpForward*) { return describe_address<UdpForward>("UdpForward"); }

constexpr auto json_describe(const Serial*) {
  using json::member;
  return json::record<Serial>("Serial", member("device", &Serial::device), member("baud", &Serial::baud),
                              member("usb", &Serial::usb));
}

constexpr auto json_describe(const UsbReceiver*) { return json::record<UsbReceiver>("UsbReceiver"); }

constexpr auto json_describe(const Simulator*) {
  using json::member;
  using S = Simulator;
  constexpr auto opt = json::optional_default;
  return json::record<S>(
      "Simulator", member("vehicle", &S::vehicle), member("autopilot", &S::autopilot, opt),
      member("latitudeDeg", &S::latitudeDeg), member("longitudeDeg", &S::longitudeDeg),
      member("altitudeM", &S::altitudeM), member("headingDeg", &S::headingDeg), member("frame", &S::frame),
      member("speedup", &S::speedup), member("inAirM", &S::inAirM), member("snapshotId", &S::snapshotId),
      member("binary", &S::binary), member("allowNetwork", &S::allowNetwork, opt), member("wipe", &S::wipe, opt),
      member("withMission", &S::withMission, opt), member("traffic", &S::traffic, opt),
      member("camera", &S::camera, opt), member("gimbal", &S::gimbal, opt),
      member("ardupilotGimbal", &S::ardupilotGimbal), member("payloadProfile", &S::payloadProfile),
      member("instance", &S::instance));
}

// What a link is: the transport the data plane opens for it, or the simulated
// vehicle it runs. Written as one object with the variant's word in `type`.
struct LinkKind
    : std::variant<UdpListen, Serial, TcpClient, TcpServer, UdpClient, UdpForward, UsbReceiver, Simulator> {
  using Variant =
      std::variant<UdpListen, Serial, TcpClient, TcpServer, UdpClient, UdpForward, UsbReceiver, Simulator>;
  using Variant::Variant;
  bool operator==(const LinkKind&) const = default;
};

constexpr auto json_describe(const LinkKind*) {
  return json::tagged<LinkKind>("LinkKind", "type",
                                {"udp-listen", "serial", "tcp-client", "tcp-server", "udp-client", "udp-forward",
                                 "usb-receiver", "simulator"});
}

// ---------------------------------------------------------------------------
// The link record.

// Whether what arrives from the far side may reach the vehicles.
enum class LinkPolicy : std::uint8_t { Read, ReadWrite };

constexpr auto json_describe(const LinkPolicy*) {
  using W = json::Word<LinkPolicy>;
  return json::enumeration<LinkPolicy>("LinkPolicy",
                                       {W{LinkPolicy::Read, "read"}, W{LinkPolicy::ReadWrite, "read-write"}});
}

// How the components heard on a link group into vehicles.
enum class Topology : std::uint8_t { Auto, Single, Multi };

constexpr auto json_describe(const Topology*) {
  using W = json::Word<Topology>;
  return json::enumeration<Topology>(
      "Topology", {W{Topology::Auto, "auto"}, W{Topology::Single, "single"}, W{Topology::Multi, "multi"}});
}

enum class LinkStatus : std::uint8_t {
  Configured,
  Up,
  Down,
  PortInUse,
  DisabledByLoopDetection,
  Disabled,
  Stopped,
};

constexpr auto json_describe(const LinkStatus*) {
  using S = LinkStatus;
  using W = json::Word<S>;
  return json::enumeration<S>(
      "LinkStatus", {W{S::Configured, "configured"}, W{S::Up, "up"}, W{S::Down, "down"},
                     W{S::PortInUse, "port-in-use"}, W{S::DisabledByLoopDetection, "disabled-by-loop-detection"},
                     W{S::Disabled, "disabled"}, W{S::Stopped, "stopped"}});
}

// What a link's bytes are: MAVLink, or air-traffic reports from a ground receiver.
enum class LinkCarries : std::uint8_t { Mavlink, Sbs, Gdl90 };

constexpr auto json_describe(const LinkCarries*) {
  using W = json::Word<LinkCarries>;
  return json::enumeration<LinkCarries>(
      "LinkCarries", {W{LinkCarries::Mavlink, "mavlink"}, W{LinkCarries::Sbs, "sbs"}, W{LinkCarries::Gdl90, "gdl90"}});
}

// One connection that the daemon keeps configured.
struct Link {
  std::string id;
  std::string name;
  LinkKind kind;
  LinkPolicy policy = LinkPolicy::Read;
  Topology topology = Topology::Auto;
  LinkStatus status = LinkStatus::Configured;
  std::optional<std::string> statusDetail;  // why it is down, in plain words
  std::optional<link_failure::LinkFailure> statusError;
  std::vector<std::string> vehicleFilter;  // a forward's vehicles; empty carries all
  std::optional<std::string> fromLink;     // the simulated vehicle's link a forward serves
  bool keepAlive = false;
  LinkCarries carries = LinkCarries::Mavlink;
  std::optional<Launch> launch;
  bool paused = false;
  std::optional<SceneryHit> sceneryHit;
  std::vector<SimFault> faults;  // ordered by kind
  std::uint64_t createdAtUs = 0;
  std::uint64_t version = 0;
  bool operator==(const Link&) const = default;
};

constexpr auto json_describe(const Link*) {
  using json::member;
  constexpr auto opt = json::optional_default;
  return json::record<Link>(
      "Link", member("id", &Link::id), member("name", &Link::name), member("kind", &Link::kind),
      member("policy", &Link::policy), member("topology", &Link::topology), member("status", &Link::status),
      member("statusDetail", &Link::statusDetail), member("statusError", &Link::statusError),
      member("vehicleFilter", &Link::vehicleFilter, opt), member("fromLink", &Link::fromLink),
      member("keepAlive", &Link::keepAlive, json::defaulted), member("carries", &Link::carries, opt),
      member("launch", &Link::launch), member("paused", &Link::paused, opt),
      member("sceneryHit", &Link::sceneryHit), member("faults", &Link::faults, opt),
      member("createdAtUs", &Link::createdAtUs), member("version", &Link::version));
}

}  // namespace tesmir_core::domain::link
