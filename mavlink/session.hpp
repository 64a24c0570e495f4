#pragma once
// The MAVLink session: every vehicle heard on every link, with everything the
// ground station is exchanging with them. A pure state machine: it owns no
// thread, timer, socket or clock. Every operation takes the current time in
// microseconds and returns the effects it made (frames to send, reports for
// the engine), in the order it made them.

#include "mavlink/address.hpp"
#include <array>
#include <chrono>
#include <cstdint>
#include <expected>
#include <limits>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

#include "core/domain/link.hpp"
#include "core/domain/telemetry.hpp"
#include "core/domain/vehicle.hpp"
#include "mavlink/camera.hpp"
#include "mavlink/camera_file.hpp"
#include "mavlink/camera_params.hpp"
#include "mavlink/files.hpp"
#include "mavlink/frame_build.hpp"
#include "mavlink/gimbal.hpp"
#include "mavlink/link_health.hpp"
#include "mavlink/named.hpp"
#include "mavlink/producers.hpp"
#include "mavlink/px4_events.hpp"
#include "mavlink/px4_metadata.hpp"
#include "mavlink/rc_input.hpp"
#include "mavlink/router.hpp"
#include "mavlink/terrain.hpp"
#include "mavlink/transfers.hpp"
#include "mavlink/tuning.hpp"

namespace tesmir_mavlink::session {

using Bytes = std::vector<std::uint8_t>;
using tesmir_core::domain::telemetry::PositionEstimate;
using tesmir_core::domain::telemetry::TelemetryItem;
using tesmir_core::domain::vehicle::Presence;
using tesmir_core::domain::vehicle::RouteHold;
using tesmir_core::domain::vehicle::VehicleConnections;

// ---------------------------------------------------------------------------
// Configuration and addresses.

struct SessionConfig {
  std::uint64_t stale_after_us = 3'000'000;
  std::uint64_t offline_after_us = 15'000'000;  // never below stale_after_us (see `make_config`)
  std::uint64_t peer_forget_after_us = 300'000'000;
  std::uint64_t identity_ask_every_us = 3'000'000;
  std::uint64_t command_retry_after_us = 1'500'000;
  std::uint64_t stream_check_every_us = 2'000'000;
  std::uint64_t parameter_quiet_us = 1'000'000;
  std::uint64_t exchange_timeout_us = 1'500'000;
  std::uint8_t parameter_rounds = 5;
  std::uint8_t exchange_attempts = 3;
  std::uint8_t identity_asks = 5;
  std::uint8_t command_attempts = 3;
  std::uint8_t own_system_id = 255;
  // Not among the daemon's options: how long a vehicle's streams may settle
  // after the watch starts before any is asked again.
  std::uint64_t stream_settle_us = 2'000'000;
  bool operator==(const SessionConfig&) const = default;
};

// The configuration from the daemon's presence options (milliseconds): the
// offline limit is never below the stale one.
SessionConfig make_config(std::uint64_t presence_stale_ms, std::uint64_t presence_offline_ms);

// Where a vehicle is heard: link id, peer (the transport's text for the remote
// end) and system id. Ordered by link, then peer, then system, texts bytewise.
using Address = VehicleAddress;

// A vehicle address with a component id.
using tesmir_mavlink::ComponentAddress;

// ---------------------------------------------------------------------------
// Commands, mode checks, streams.

// How a command ended.
struct Accepted {
  bool operator==(const Accepted&) const = default;
};
struct Refused {
  std::string text;  // the vehicle's reason
  bool operator==(const Refused&) const = default;
};
struct NoAnswer {
  bool operator==(const NoAnswer&) const = default;
};
struct NotSent {
  std::string text;
  bool operator==(const NotSent&) const = default;
};
struct Withdrawn {
  std::string text;  // the ground station's reason
  bool operator==(const Withdrawn&) const = default;
};
struct CommandOutcome : std::variant<Accepted, Refused, NoAnswer, NotSent, Withdrawn> {
  using Variant = std::variant<Accepted, Refused, NoAnswer, NotSent, Withdrawn>;
  using Variant::Variant;
  bool operator==(const CommandOutcome&) const = default;
};

// How a command goes on the wire.
enum class FrameKind : std::uint8_t { Long, Int };

// A step sent once the first step of a command is accepted (the heading
// after a go-to).
struct FollowUp {
  std::uint16_t command = 0;
  std::array<float, 7> params{};
  FrameKind kind = FrameKind::Long;
  bool operator==(const FollowUp&) const = default;
};

// A command awaiting its COMMAND_ACK.
struct PendingCommand {
  std::string id;
  std::uint16_t command = 0;
  Address to;
  std::uint8_t sends = 0;        // sends of the current step
  std::uint8_t first_sends = 0;  // sends of the first step, once the follow-up runs
  std::optional<FollowUp> follow_up;
  bool in_follow_up = false;  // the first step was accepted and the follow-up runs
  std::array<float, 7> params{};
  FrameKind kind = FrameKind::Long;
  std::uint64_t last_sent_us = 0;
  bool operator==(const PendingCommand&) const = default;
};

// A PX4 mode change that was acknowledged and is being confirmed by heartbeats.
struct ModeCheck {
  std::string command;
  Address to;
  std::uint64_t started_us = 0;
  std::uint32_t target_mode = 0;
  std::uint32_t start_mode = 0;
  bool heard = false;
  std::uint8_t tries = 0;
  bool operator==(const ModeCheck&) const = default;
};

// One message stream asked of a vehicle.
struct Stream {
  std::optional<std::uint64_t> last_heard_us;
  std::uint64_t next_ask_us = 0;
  bool given_up = false;
  std::uint8_t asks = 0;
  bool operator==(const Stream&) const = default;
};

// A parameter write waiting for the vehicle's echo.
struct PendingTransfer {
  std::string request;
  transfers::Param param;
  std::uint64_t sent_us = 0;
  std::uint8_t attempts = 0;
  bool operator==(const PendingTransfer&) const = default;
};

// A flight mode the vehicle announced.
struct AvailableMode {
  std::string name;
  std::uint32_t number = 0;
  bool operator==(const AvailableMode&) const = default;
};

// ---------------------------------------------------------------------------
// Vehicles.

// What the session reports about a vehicle.
struct Observation {
  std::string vehicle;
  std::vector<std::string> aliases;  // earlier ids of the same vehicle
  std::string link;
  std::string peer;
  std::uint8_t system = 0;
  std::uint64_t heard_at_us = 0;  // last heartbeat
  Presence presence = Presence::Offline;
  std::optional<VehicleConnections> connections;
  bool operator==(const Observation&) const = default;
};

// The operator's manual control of a vehicle.
struct ManualState {
  bool in_force = false;
  std::vector<std::uint8_t> overridden;  // RC channels overridden, 1-based
  bool operator==(const ManualState&) const = default;
};

// One record per address.
struct Vehicle {
  Observation observation;
  std::optional<std::string> uid;  // the autopilot's hardware id, once known
  std::uint8_t component = 1;      // the autopilot component (its FTP client talks to it)
  std::string autopilot;           // MAV_AUTOPILOT name: "Px4", "Ardupilotmega", ...
  std::string vehicle_type;        // MAV_TYPE name
  std::vector<AvailableMode> modes;
  std::uint32_t custom_mode = 0;
  std::optional<std::string> mode_name;
  bool armed = false;

  std::uint64_t stream_watch_us = 0;
  std::map<std::uint32_t, Stream> streams;

  files::FtpClient ftp;
  px4_metadata::Metadata metadata;
  Bytes metadata_buffer;
  std::optional<px4_events::Events> px4_events;
  std::optional<px4_events::Report> px4_report;
  rc_input::RcInput rc;
  tuning::Feed tuning;

  std::optional<transfers::ParamDownload> param_download;
  std::map<std::string, float> params;  // values known by name
  std::uint32_t param_count = 0;
  std::vector<PendingTransfer> param_writes;      // filled by the session's parameter set
  std::vector<PendingTransfer> param_writes_own;  // the session's own writes (the other list)
  bool param_batching = false;
  std::vector<std::pair<std::string, transfers::Param>> param_batch;

  std::optional<transfers::MissionDownload> mission_download;
  std::optional<transfers::MissionUpload> mission_upload;
  std::optional<std::uint32_t> mission_identity;  // last reported

  std::optional<std::uint64_t> boot_us;
  bool boot_reported = false;
  std::uint32_t time_boot_ms = 0;

  producers::Produced produced;  // gathered, not yet sent
  ManualState manual;

  // PX4 when the autopilot name is "px4" in any letter case.
  bool px4() const;
};

// ---------------------------------------------------------------------------
// Effects.

struct VehicleObserved {
  std::unique_ptr<Observation> observation;
  VehicleObserved() = default;
  explicit VehicleObserved(Observation o) : observation(std::make_unique<Observation>(std::move(o))) {}
  VehicleObserved(const VehicleObserved& o)
      : observation(o.observation ? std::make_unique<Observation>(*o.observation) : nullptr) {}
  VehicleObserved& operator=(const VehicleObserved& o) {
    observation = o.observation ? std::make_unique<Observation>(*o.observation) : nullptr;
    return *this;
  }
  VehicleObserved(VehicleObserved&&) = default;
  VehicleObserved& operator=(VehicleObserved&&) = default;
  bool operator==(const VehicleObserved& o) const {
    return observation == o.observation || (observation && o.observation && *observation == *o.observation);
  }
};

struct TerrainSent {
  std::string vehicle;
  std::int32_t lat = 0;
  std::int32_t lon = 0;
  std::uint16_t grid_spacing = 0;
  std::uint64_t mask = 0;  // one bit per grid block sent
  bool operator==(const TerrainSent&) const = default;
};

struct TerrainAnswered {
  float terrain_height = 0;
  float current_height = 0;
  bool usable = false;
  bool operator==(const TerrainAnswered&) const = default;
};
struct TerrainUnanswered {
  bool operator==(const TerrainUnanswered&) const = default;
};
struct TerrainChecked {
  std::string vehicle;
  std::int32_t lat = 0;
  std::int32_t lon = 0;
  std::variant<TerrainAnswered, TerrainUnanswered> outcome;
  bool operator==(const TerrainChecked&) const = default;
};

struct CommandResult {
  std::string command;  // the order's receipt id
  CommandOutcome outcome;
  std::uint8_t attempts = 0;
  bool operator==(const CommandResult&) const = default;
};

struct DownloadedParams {
  std::vector<transfers::Param> params;
  std::map<std::string, float> values;
  bool operator==(const DownloadedParams&) const = default;
};
struct ParametersDownloaded {
  std::string vehicle;
  std::expected<DownloadedParams, std::string> result;
  bool operator==(const ParametersDownloaded&) const = default;
};

struct FileReported {
  std::string vehicle;
  files::Event event;
  bool operator==(const FileReported&) const = default;
};

struct ParamWriteOk {
  std::string vehicle;
  float value = 0;
  std::uint8_t type = 0;
  bool operator==(const ParamWriteOk&) const = default;
};
// kind 0 or 1 with a text; kind 2 (no answer) without one.
struct ParamWriteFailed {
  std::uint8_t kind = 0;
  std::optional<std::string> text;
  bool operator==(const ParamWriteFailed&) const = default;
};
struct ParameterWritten {
  std::variant<ParamWriteOk, ParamWriteFailed> outcome;
  std::string name;
  std::uint8_t attempts = 0;
  std::string vehicle;
  bool operator==(const ParameterWritten&) const = default;
};

struct MissionDownloaded {
  std::string vehicle;
  std::expected<std::monostate, std::string> result;  // the items travel with the mission exchange
  bool operator==(const MissionDownloaded&) const = default;
};
struct MissionPartDownloaded {
  std::string vehicle;
  std::uint32_t part = 0;  // 1 fence, 2 rally
  std::expected<std::monostate, std::string> result;
  bool operator==(const MissionPartDownloaded&) const = default;
};
struct MissionUploaded {
  std::string vehicle;
  std::expected<std::monostate, std::string> result;
  bool operator==(const MissionUploaded&) const = default;
};

struct TransferProgress {
  std::string vehicle;
  bool total_known = false;
  std::uint32_t total = 0;
  std::uint32_t done = 0;
  std::uint8_t direction = 0;  // 1 download, 2 upload
  std::uint8_t attempt = 0;
  std::optional<transfers::MissionPart> part;
  bool operator==(const TransferProgress&) const = default;
};

struct Send {
  std::string link;
  std::string peer;
  Bytes frame;
  bool operator==(const Send&) const = default;
};

struct ArmingChecksSaid {
  std::string vehicle;
  px4_events::ArmingChecks checks;
  bool operator==(const ArmingChecksSaid&) const = default;
};

struct CommandProgress {
  std::string command;
  std::uint8_t percent = 0;
  bool valid = false;
  bool operator==(const CommandProgress&) const = default;
};

struct CameraDefinitionRead {
  std::string vehicle;
  std::uint8_t component = 0;
  std::expected<Bytes, std::string> file;
  bool operator==(const CameraDefinitionRead&) const = default;
};

struct CameraSettingsSaid {
  std::string vehicle;
  std::uint8_t component = 0;
  std::vector<camera_params::Setting> values;
  std::optional<std::string> error;  // why the exchange ended as it did, or a note on it
  bool ended = false;                // a listing or a round of reads is over
  bool operator==(const CameraSettingsSaid&) const = default;
};

using EffectVariant =
    std::variant<VehicleObserved, TerrainSent, TerrainChecked, CommandResult, ParametersDownloaded, FileReported,
                 ParameterWritten, MissionDownloaded, MissionPartDownloaded, MissionUploaded, TransferProgress, Send,
                 ArmingChecksSaid, CommandProgress, CameraDefinitionRead, CameraSettingsSaid>;
struct Effect : EffectVariant {
  using Variant = EffectVariant;
  using Variant::Variant;
  bool operator==(const Effect&) const = default;
};
using Effects = std::vector<Effect>;

// ---------------------------------------------------------------------------
// The session.

// Per-(link, peer) key.
struct PeerKey {
  std::string link;
  std::string peer;
  auto operator<=>(const PeerKey&) const = default;
  bool operator==(const PeerKey&) const = default;
};

// Keys of what was last reported about a camera or gimbal: (vehicle id, system id, component id).
struct ReportKey {
  std::string vehicle;
  std::uint8_t system = 0;
  std::uint8_t component = 0;
  auto operator<=>(const ReportKey&) const = default;
  bool operator==(const ReportKey&) const = default;
};

// A gimbal told to stop: (vehicle id, manager component, device).
struct GimbalKey {
  std::string vehicle;
  std::uint8_t manager = 0;
  std::uint8_t device = 0;
  auto operator<=>(const GimbalKey&) const = default;
  bool operator==(const GimbalKey&) const = default;
};

// A terrain check sent to a vehicle and not answered yet.
struct TerrainCheck {
  std::int32_t lat = 0;
  std::int32_t lon = 0;
  std::uint64_t sent_us = 0;
  bool operator==(const TerrainCheck&) const = default;
};

// What the session keeps to choose each vehicle's routes.
struct LinkSettings {
  bool writable = true;
  std::uint64_t created_us = 0;
  bool operator==(const LinkSettings&) const = default;
};

struct RouteState {
  std::vector<std::string> connection_order;
  std::map<std::string, LinkSettings> link_settings;
  std::set<std::string> unranked_links;
  std::set<std::string> unusable_links;
  std::set<std::string> send_failed_links;
  std::set<PeerKey> failed_peers;
  std::set<std::string> paused_links;
  std::map<Address, tesmir_core::domain::telemetry::LinkHealth> link_health;
  std::map<Address, link_health::Uplink> uplink;
  std::map<Address, std::uint64_t> usable_since;
  std::map<std::string, Address> current_routes;
  std::map<std::string, Address> telemetry_routes;
  std::map<std::string, Address> chosen_routes;
  std::map<std::string, std::string> route_reasons;
  std::map<std::string, std::uint64_t> route_epochs;
  std::map<std::string, std::uint64_t> telemetry_switched_at;
  std::map<std::string, Observation> observed;
  std::set<std::string> simulator_links;
};

// The time-stamps of the last camera, camera-control and gimbal reports.
struct Remembered {
  std::map<ReportKey, std::uint64_t> cameras;
  std::map<ReportKey, std::uint64_t> camera_controls;
  std::map<ReportKey, std::uint64_t> gimbals;
};

class Session {
 public:
  explicit Session(SessionConfig config);

  const SessionConfig& config() const { return config_; }

  // Advances the one sequence counter of the session and gives the new value.
  std::uint8_t next_sequence() { return ++sequence_; }
  std::uint8_t sequence() const { return sequence_; }
  // The header of a frame the ground station builds, with the next sequence number.
  frame_build::Header next_header() { return {config_.own_system_id, frame_build::kGroundComponent, next_sequence()}; }

  // ---- Lookups.
  // The record whose id, or one of whose earlier ids, is `id` (the first in address order).
  const Vehicle* vehicle_named(std::string_view id) const;
  Vehicle* vehicle_named(std::string_view id);
  // The command route in use of the vehicle named by `id` (or an earlier id).
  std::optional<Address> find(std::string_view id) const;
  // The current route of every vehicle, in vehicle order.
  std::vector<router::VehicleRoute> routes() const;
  std::optional<Address> companion_address(const Address& address, std::uint8_t component) const;

  // ---- Route state and tests.
  bool reachable(const Address& address, std::uint64_t now) const;
  bool send_failed(const Address& address) const;
  bool one_way(const Address& address) const;
  bool usable(const Address& address, std::uint64_t now) const;
  bool commandable(const Address& address, std::uint64_t now) const;
  bool link_writable(const std::string& link) const;
  struct Priority {
    std::size_t position = 0;
    std::uint64_t created = 0;
    std::string link;
    auto operator<=>(const Priority&) const = default;
  };
  Priority priority(const std::string& link) const;
  std::uint32_t rank(const std::string& link) const;
  // The rank of every ranked link at once (a link missing from it ranks 1).
  std::map<std::string, std::uint32_t> ranks() const;
  std::vector<RouteHold> holds(const Address& address) const;
  std::vector<router::VehicleRoute> all_routes() const;
  std::vector<PeerKey> redundant_sources(const std::string& link, const std::string& peer,
                                         std::uint8_t system) const;
  // The record of one of a vehicle's addresses as reported to the engine, given
  // the vehicle's command and telemetry routes.
  tesmir_core::domain::vehicle::VehicleRoute route_record(const Address& address, std::uint64_t now,
                                                          const std::optional<Address>& command,
                                                          const std::optional<Address>& telemetry) const;
  // What the route tests say of one address at one time, with its record.
  struct RouteFacts {
    const Vehicle* record = nullptr;
    bool reachable = false;
    bool usable = false;
    bool writable = false;  // sends go through and the link may write
    bool commandable = false;
  };
  RouteFacts route_facts(const Address& address, std::uint64_t now) const;
  tesmir_core::domain::vehicle::VehicleRoute route_record(const Address& address, const RouteFacts& facts,
                                                          std::uint32_t priority,
                                                          const std::optional<Address>& command,
                                                          const std::optional<Address>& telemetry) const;

  // ---- Route choice and link events.
  Effects reconcile(Effects effects, std::uint64_t now);
  Effects use_route(std::string_view vehicle, const std::string& link, std::uint64_t now);
  void set_connection_order(std::vector<std::string> order);
  void configure_link(const tesmir_core::domain::link::Link& link);
  Effects transport_lost(const std::string& link, std::uint64_t now);
  void transport_peer_send_health(const std::string& link, const std::set<std::string>& failing_peers);
  Effects interrupt_route(const Address& address);
  // The effects of the events an FTP client gives when its route is given up.
  static Effects interrupted_file_events(const std::string& vehicle, std::vector<files::Event> events);
  std::optional<Address> command_address(std::string_view vehicle) const;
  std::optional<std::string> vehicle_at(const std::string& link, const std::string& peer, std::uint8_t system) const;
  std::optional<std::string> vehicle_of(const std::string& link, const std::string& peer, std::uint8_t system,
                                        std::uint8_t component) const;

  // ---- Frames for the data plane.
  std::vector<std::pair<const Address*, const Vehicle*>> addresses() const;

  // ---- Link removal and timed work.
  std::vector<std::string> remove_link(const std::string& link);
  bool needs_tick() const;

  // ---- Mode checks and command clean-up.
  // Steps of the session's operations that end pending work early; each
  // appends its reports to `effects` and sends nothing.
  // An accepted command. A PX4 vehicle may acknowledge a mode change and stay
  // in its old mode, so an accepted DO_SET_MODE sent as COMMAND_LONG without a
  // follow-up is confirmed by the vehicle's heartbeats first. True when the
  // command was taken on here (reported or being checked); false when it is no
  // such command and the caller reports it accepted itself.
  bool check_px4_mode(const PendingCommand& command, std::uint64_t now, Effects& effects);
  // A heartbeat of the vehicle at `address` showing `custom_mode`.
  void modes_heard(const Address& address, std::uint32_t custom_mode, Effects& effects);
  // A STATUSTEXT of the vehicle at `address`, arrived at `now`.
  void status_text(const Address& address, std::string_view text, std::uint64_t now, Effects& effects);
  // Reports the mode checks 3 s old or older.
  void expire_mode_checks(std::uint64_t now, Effects& effects);
  // A new motor or actuator test goes to `address`: the older ones are withdrawn.
  void replace_motor_test(const Address& address, Effects& effects);
  // A command that supersedes a heading goes to `address`: pending headings are dropped.
  void cancel_heading(const Address& address, Effects& effects);
  // Reports the terrain checks unanswered for more than 5 s.
  void unanswered_checks(std::uint64_t now, Effects& effects);

  // ---- Message streams.
  // A message stream asked of vehicles: its message id, the interval asked
  // for and whether it is asked again when it falls silent.
  struct StreamEntry {
    std::uint32_t message = 0;
    std::uint64_t interval_us = 0;
    bool kept_alive = false;
    bool operator==(const StreamEntry&) const = default;
  };
  // The streams asked of every vehicle, in asking order; PX4 vehicles get the
  // PX4 ones after them. The magnetometer-calibration pair is asked only when
  // a calibration starts.
  static std::span<const StreamEntry> common_streams();
  static std::span<const StreamEntry> px4_streams();
  static std::span<const StreamEntry> mag_cal_stream_entries();
  // A vehicle's streams in asking order, and its stream map with every state empty.
  static std::vector<StreamEntry> stream_list(bool px4);
  static std::map<std::uint32_t, Stream> make_streams(bool px4);
  // The first requests to the vehicle at `address`: SET_MESSAGE_INTERVAL for
  // each of its streams, every frame with the same sequence number (the next
  // one, or the one given), sent to the address.
  Effects first_asks(const Address& address);
  Effects first_asks(const Address& address, std::uint8_t sequence) const;
  // The magnetometer-calibration streams, each frame with its own sequence number.
  Effects mag_cal_streams(const Address& address);
  // Whether a silent stream is to be asked again at `now`; counts the ask, or
  // gives the stream up after three.
  static bool reask_due(Stream& stream, std::uint64_t interval_us, std::uint64_t watch_us, std::uint64_t now);
  // Asks again for the silent kept-alive streams of online vehicles on links
  // that are not paused, once their streams had time to settle.
  void keep_streams(std::uint64_t now, Effects& effects);
  // Forgets the (link, peer) pairs not heard for longer than the peer-forget time.
  void forget_silent_peers(std::uint64_t now);

  // ---- Addressed frames for the data plane.
  // One frame to a vehicle address, from the own system id and component 190,
  // with the next sequence number (taken even when the message turns out spoilt,
  // in which case nothing is sent). The message is given as it is, or made from
  // the address after the sequence number is taken.
  Effects send_address(const Address& address, const frame_build::Payload& message);
  template <class Make>
    requires std::is_invocable_r_v<frame_build::Payload, Make&, const Address&>
  Effects send_address(const Address& address, Make&& make) {
    const frame_build::Header header = next_header();
    return addressed(address, header, make(address));
  }
  // A plugin's message by name to a vehicle (its id or an earlier one) on its
  // command route, from `own_system` and component 190. Nothing, and no
  // sequence number used, when the vehicle has no route or the message cannot
  // be encoded.
  Effects send_to(std::string_view vehicle, const named::NamedMessage& message, std::uint8_t own_system);
  // The messages the data plane sends through `send_address`: the ground
  // station's heartbeat; a TIMESYNC request to the autopilot at an address or
  // to one of its companion computers; the answer to a computer's TIMESYNC
  // request, to the asker's own ids.
  static frame_build::Payload ground_heartbeat();
  static frame_build::Payload timesync_to_vehicle(const Address& address, std::int64_t ts1);
  static frame_build::Payload timesync_to_computer(const Address& address, std::uint8_t component, std::int64_t ts1);
  static frame_build::Payload timesync_answer(std::int64_t tc1, std::int64_t ts1, std::uint8_t system,
                                              std::uint8_t component);
  // The wall clock as a TIMESYNC `tc1`: nanoseconds since the Unix epoch, 0
  // before it, the largest signed 64-bit value when it does not fit.
  template <class Rep, class Period>
  static std::int64_t wall_clock_ns(std::chrono::duration<Rep, Period> since_epoch) {
    using namespace std::chrono;
    constexpr std::int64_t most = std::numeric_limits<std::int64_t>::max();
    if (since_epoch <= duration<Rep, Period>::zero()) return 0;
    const auto whole = floor<seconds>(since_epoch);
    if (whole.count() > most / 1'000'000'000) return most;
    const std::int64_t base = static_cast<std::int64_t>(whole.count()) * 1'000'000'000;
    const std::int64_t rest = duration_cast<nanoseconds>(since_epoch - whole).count();
    return rest > most - base ? most : base + rest;
  }
  // The send effect of one frame to an address; none when the message is spoilt.
  static Effects addressed(const Address& address, const frame_build::Header& header,
                           const frame_build::Payload& message);

  // ---- Camera settings and definition files.
  // Reads a camera's settings: every one when `names` is absent, else those named.
  Effects camera_settings(std::string_view vehicle, std::uint8_t component,
                          const std::optional<std::vector<std::string>>& names, std::uint64_t now);
  // Fetches a camera's definition file from `serving` (the camera itself when absent).
  Effects camera_definition(std::string_view vehicle, std::uint8_t component, std::optional<std::uint8_t> serving,
                            std::string_view path, std::uint64_t now);
  // The frame of one extended-parameter request, as a send.
  Effect camera_param_send(const camera_params::Camera& camera, const camera_params::Request& request);
  // A dedicated definition read's FTP output: its frames, then its events.
  Effects camera_file_output(const camera_file::Key& key, files::Output output, std::uint64_t now);
  Effects camera_file_event(const camera_file::Key& key, const files::Event& event, std::uint64_t now);
  Effects camera_file_stopped(const camera_file::Key& key, std::uint8_t camera, std::string reason, std::uint64_t now);
  Effects camera_definition_said(const camera_file::Key& key, std::uint8_t camera,
                                 std::expected<Bytes, std::string> result);
  // A command refused before anything was sent.
  static Effect withdrawn(std::string command, std::string reason);
  // The report a settings exchange's tell becomes, if any.
  std::optional<Effect> camera_told(const camera_params::Told& told);

  // ---- Camera registry requests.
  // The camera requests due now, one COMMAND_LONG send each: the registry's
  // discovery requests, then its status polls, then its tracking asks. Only
  // to cameras whose link is not paused and whose vehicle was heard within
  // the stale limit.
  Effects ask_cameras(std::uint64_t now);
  // One discovery request as its frame to the camera's component.
  Effect read_cameras(const camera::ComponentAddress& camera, const camera::Request& request);
  // One status poll or capture-status stream request as its frame.
  Effect ask_cameras(const camera::ComponentAddress& camera, const camera::Send& request);
  // One tracking, stream-status or thermal-range ask as its frame.
  Effect watch_cameras(const camera::ComponentAddress& camera, const camera_tracking::Ask& request);
  // Drops the camera-control states reported for cameras no longer among `known`.
  void keep_camera_states(const std::set<ReportKey>& known);

  // ---- MAVLink FTP output and transfer steps.
  Effects ftp_output(const Address& address, files::Output output, std::uint64_t now);
  // Cancels the FTP operation of `purpose` on the vehicle named `vehicle`.
  Effects cancel_file(std::string_view vehicle, std::string_view purpose, std::uint64_t now);
  // Writes every (request id, parameter) of a batch by PARAM_SET, in order.
  Effects flush_batch(const Address& address, std::vector<std::pair<std::string, transfers::Param>> batch,
                      std::uint64_t now);
  // One step of the vehicle's mission upload.
  Effects upload_step(const Address& address, transfers::Step<std::monostate> step, std::uint64_t now);
  // Records a pending parameter write (one per name) and sends PARAM_SET.
  Effects write_by_message(const Address& address, const std::string& request, transfers::Param param,
                           std::uint64_t now);
  // Batches the write when the vehicle takes parameter files, else writes it by message.
  Effects set_parameter(std::string_view vehicle, const std::string& request, transfers::Param param,
                        std::uint64_t now);
  // One send effect per message, framed for the vehicle at `address`.
  Effects outgoing(const Address& address, const std::vector<transfers::Out>& messages);
  // The next step of the PX4 metadata download, told whether a file just ended.
  Effects metadata_next(const Address& address, bool file_ended, std::uint64_t now);
  // The tick's step for gathered parameter writes: a batch of more than 7 on
  // a vehicle that takes parameter files goes as one file, any other by message.
  Effects batch_step(std::uint64_t now);

  // ---- Gimbal control.
  // Turns a vehicle's gimbal at the given rates (rad/s); a rate supersedes a stop.
  Effects gimbal_rates(std::string_view vehicle, std::uint8_t manager, std::uint8_t device, float pitch_rate,
                       float yaw_rate);
  // Stops a gimbal now (or as soon as it can be reached), and twice more on the next ticks.
  Effects gimbal_stop(std::string_view vehicle, std::uint8_t manager, std::uint8_t device);
  // The tick's repetition of the stops remembered in `gimbal_stops`.
  Effects repeat_gimbal_stops(std::uint64_t now);
  // Watches a vehicle's gimbals, under the id last given for it, or stops watching them.
  void watch_gimbals(std::string_view vehicle, bool watch);
  // One gimbal rate frame to the manager at (address, manager), in the form its autopilot takes.
  Effect gimbal_rates_to(const Address& address, std::uint8_t manager, std::uint8_t device, float pitch_rate,
                         float yaw_rate);
  // The gimbal registry's requests due now, as frames.
  Effects ask_gimbals(std::uint64_t now);
  // One request of the gimbal registry as a COMMAND_LONG to the gimbal's manager.
  Effect ask_gimbal(const gimbal::Address& address, const gimbal::Request& request);

  // ---- Terrain answers.
  // Queues the groups that answer a vehicle's terrain request and sends what is due.
  Effects terrain_data(std::string_view vehicle, const std::vector<terrain::Group>& groups,
                       const terrain::Request& request, std::uint64_t now);
  // Sends the terrain groups due now, then one report per grid block sent.
  Effects send_terrain(std::uint64_t now);


  // ---- State, public so that the session's operations in several files and
  // the tests can reach it; the session is one record.
  SessionConfig config_;
  std::uint8_t sequence_ = 0;
  std::map<Address, Vehicle> vehicles;
  std::vector<PendingCommand> pending;
  std::vector<ModeCheck> mode_checks;
  Effects queued;
  bool replay = false;
  RouteState route;

  camera::Cameras cameras;
  camera_params::Params camera_params;
  camera_file::Reads camera_files;
  gimbal::Gimbals gimbals;
  Remembered remembered;
  std::set<std::string> gimbal_watch;
  std::map<GimbalKey, std::uint8_t> gimbal_stops;

  std::map<PeerKey, std::uint64_t> last_heard;
  std::map<Address, std::uint64_t> ingest_stamps;
  std::map<Address, std::pair<std::string, std::uint64_t>> refusal_texts;  // PX4 "not available" texts
  std::map<std::string, std::vector<TerrainCheck>> terrain_checks;
  terrain::Outbox terrain_outbox;

  std::vector<std::unique_ptr<producers::Producer>> producers;
};

}  // namespace tesmir_mavlink::session
