#pragma once
// Video records: the durable record of a camera stream (VideoSource) with the
// values it nests, the recordings and photos made from sources, and the pure
// helpers that split, restore and hide the logins in stream addresses and
// derive the names and ids of UDP sources.
//
// Every record here is written into the journal, the state checkpoint and the
// account sync in its compact JSON form; member order and omission rules are
// part of the account sync's digest and must not change.

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/domain/vehicle.hpp"
#include "core/encoding/json.hpp"

namespace tesmir_core::domain::video {

namespace json = encoding::json;

// ---------------------------------------------------------------------------
// Stream addresses.

// An address of a camera stream (RTSP, WHEP, a file or definition address)
// that may carry a login. It holds the text as given, so that the stream can
// be opened with it, but it is written to JSON only in its redacted form
// (`redact`): no password or credential value ever reaches the journal, the
// checkpoint, the account sync or a client through a record that holds it.
struct StreamAddress : std::string {
  using std::string::string;
  StreamAddress() = default;
  StreamAddress(std::string s) : std::string(std::move(s)) {}
  StreamAddress(std::string_view s) : std::string(s) {}
};

// The text under which an address is written: the address itself when it
// carries no login, otherwise its redacted form.
std::string stored_address(std::string_view address);

}  // namespace tesmir_core::domain::video

template <>
struct tesmir_core::encoding::json::Codec<tesmir_core::domain::video::StreamAddress> {
  static void write(std::string& out, const tesmir_core::domain::video::StreamAddress& v) {
    write_string(out, tesmir_core::domain::video::stored_address(v));
  }
  static bool read(Reader& r, std::uint32_t n, tesmir_core::domain::video::StreamAddress& v) {
    return Codec<std::string>::read(r, n, v);
  }
  static Value schema(SchemaGen&) { return Object{{"type", "string"}}; }
};

namespace tesmir_core::domain::video {

// ---------------------------------------------------------------------------
// Login helpers.

// An address split from its login.
struct Login {
  // The scheme, "://", the host part and the rest, without the
  // user-information part and with credential parameter values removed.
  std::string address;
  // Everything after the login as written, without the scheme and "://".
  std::string after;
  // The user name as written; absent without a user-information part.
  std::optional<std::string> user;
  // A user-information part or a credential parameter value was removed.
  bool had_login = false;
  // The login does not split cleanly: an '@' is left in `address`, or the
  // host part holds one of '&', '+', ',', ';', '='.
  bool unclear = false;
  bool operator==(const Login&) const = default;
};

// What a parameter name names, when it names a credential.
enum class KeyKind : std::uint8_t { User, Password, Secret };

std::optional<KeyKind> login_key(std::string_view name);

// Rewrites the parameter-like segments of an address part: `f` is given each
// segment and appends its replacement (or the segment itself) to the output;
// separators are copied.
using SegmentFn = std::function<void(std::string_view segment, std::string& out)>;
std::string map_segments(std::string_view text, const SegmentFn& f);

// RFC 3986 percent-encoding of every byte that is not unreserved.
std::string percent_encode(std::string_view text);

Login split_login(std::string_view address);
// Puts a login back where the stored address left room for it.
std::string with_login(std::string_view address, std::string_view user, const std::optional<std::string>& password);
// The form in which an address is shown and logged: never with a password.
std::string redact(std::string_view address);
// Addresses that differ only in password or scheme are the same.
bool same_address(std::string_view a, std::string_view b);
// Whether a stored address lost a secret that a user name and password cannot restore.
bool needs_its_address(std::string_view address);
// For an address whose login does not split cleanly: whether its '@' belongs to the path.
bool unclear_at_is_in_its_path(std::string_view address);

// The host of an address, without user, port or IPv6 brackets (a part of the argument).
std::string_view url_host(std::string_view address);
// The host of a "host:port" sender, without port or brackets (a part of the argument).
std::string_view sender_host(std::string_view sender);
// WHEP (an HTTP or HTTPS address) rather than RTSP.
bool is_whep(std::string_view address);

// The name shown for a UDP source.
std::string udp_name(std::string_view id, std::uint16_t port, std::string_view sender);
// The id of a source on a local UDP port told apart by its sender's port.
std::string split_source_id(std::uint16_t port, std::string_view sender);

// ---------------------------------------------------------------------------
// Enumerations.

enum class CaptureStandard : std::uint8_t { Auto, Pal, Ntsc };
constexpr auto json_describe(const CaptureStandard*) {
  using W = json::Word<CaptureStandard>;
  return json::enumeration<CaptureStandard>(
      "CaptureStandard",
      {W{CaptureStandard::Auto, "auto"}, W{CaptureStandard::Pal, "pal"}, W{CaptureStandard::Ntsc, "ntsc"}});
}

enum class VideoContainer : std::uint8_t { Ts, RtpTs, Rtp, RtpH264, RtpH265 };
constexpr auto json_describe(const VideoContainer*) {
  using W = json::Word<VideoContainer>;
  return json::enumeration<VideoContainer>(
      "VideoContainer", {W{VideoContainer::Ts, "ts"}, W{VideoContainer::RtpTs, "rtp-ts"},
                         W{VideoContainer::Rtp, "rtp"}, W{VideoContainer::RtpH264, "rtp-h264"},
                         W{VideoContainer::RtpH265, "rtp-h265"}});
}

enum class VideoState : std::uint8_t { Receiving, Stopped, Unsupported };
constexpr auto json_describe(const VideoState*) {
  using W = json::Word<VideoState>;
  return json::enumeration<VideoState>("VideoState", {W{VideoState::Receiving, "receiving"},
                                                      W{VideoState::Stopped, "stopped"},
                                                      W{VideoState::Unsupported, "unsupported"}});
}

// Where a camera says when it captured a picture.
enum class CameraClock : std::uint8_t { SenderReports, Klv };
constexpr auto json_describe(const CameraClock*) {
  using W = json::Word<CameraClock>;
  return json::enumeration<CameraClock>("CameraClock",
                                        {W{CameraClock::SenderReports, "sender-reports"}, W{CameraClock::Klv, "klv"}});
}

// The ways of matching a camera's clock to this computer's, in the order tried.
enum class ClockWay : std::uint8_t { Companion, Rtsp, Assumed };
constexpr auto json_describe(const ClockWay*) {
  using W = json::Word<ClockWay>;
  return json::enumeration<ClockWay>(
      "ClockWay", {W{ClockWay::Companion, "companion"}, W{ClockWay::Rtsp, "rtsp"}, W{ClockWay::Assumed, "assumed"}});
}

enum class ClockGap : std::uint8_t { NotServed, NoReports, NoAnswers, OneWay, DatedByPictures, OtherClock };
constexpr auto json_describe(const ClockGap*) {
  using W = json::Word<ClockGap>;
  return json::enumeration<ClockGap>(
      "ClockGap", {W{ClockGap::NotServed, "not-served"}, W{ClockGap::NoReports, "no-reports"},
                   W{ClockGap::NoAnswers, "no-answers"}, W{ClockGap::OneWay, "one-way"},
                   W{ClockGap::DatedByPictures, "dated-by-pictures"}, W{ClockGap::OtherClock, "other-clock"}});
}

enum class RecordingState : std::uint8_t { Recording, Done, Recovered, Failed };
constexpr auto json_describe(const RecordingState*) {
  using W = json::Word<RecordingState>;
  return json::enumeration<RecordingState>(
      "RecordingState", {W{RecordingState::Recording, "recording"}, W{RecordingState::Done, "done"},
                         W{RecordingState::Recovered, "recovered"}, W{RecordingState::Failed, "failed"}});
}

enum class RecordingTrigger : std::uint8_t { ByHand, Armed, Always };
constexpr auto json_describe(const RecordingTrigger*) {
  using W = json::Word<RecordingTrigger>;
  return json::enumeration<RecordingTrigger>("RecordingTrigger", {W{RecordingTrigger::ByHand, "by-hand"},
                                                                  W{RecordingTrigger::Armed, "armed"},
                                                                  W{RecordingTrigger::Always, "always"}});
}

enum class RecordPolicy : std::uint8_t { ByHand, WhileArmed, Always };
constexpr auto json_describe(const RecordPolicy*) {
  using W = json::Word<RecordPolicy>;
  return json::enumeration<RecordPolicy>(
      "RecordPolicy",
      {W{RecordPolicy::ByHand, "by-hand"}, W{RecordPolicy::WhileArmed, "while-armed"}, W{RecordPolicy::Always, "always"}});
}

enum class Reencoder : std::uint8_t { Automatic, Hardware, Software };
constexpr auto json_describe(const Reencoder*) {
  using W = json::Word<Reencoder>;
  return json::enumeration<Reencoder>("Reencoder", {W{Reencoder::Automatic, "automatic"},
                                                    W{Reencoder::Hardware, "hardware"},
                                                    W{Reencoder::Software, "software"}});
}

enum class AlignedBy : std::uint8_t { Klv, Metadata, VehicleClock, Hand };
constexpr auto json_describe(const AlignedBy*) {
  using W = json::Word<AlignedBy>;
  return json::enumeration<AlignedBy>("AlignedBy", {W{AlignedBy::Klv, "klv"}, W{AlignedBy::Metadata, "metadata"},
                                                    W{AlignedBy::VehicleClock, "vehicle-clock"},
                                                    W{AlignedBy::Hand, "hand"}});
}

// ---------------------------------------------------------------------------
// Inputs.

// A sound input chosen with a local camera.
struct SoundInput {
  std::string deviceId;
  std::string name;
  bool operator==(const SoundInput&) const = default;
};
constexpr auto json_describe(const SoundInput*) {
  using json::member;
  return json::record<SoundInput>("SoundInput", member("deviceId", &SoundInput::deviceId),
                                  member("name", &SoundInput::name));
}

// A camera attached to the computer running the daemon, with its settings.
struct CaptureInput {
  std::string deviceId;
  std::string name;
  bool enabled = false;
  CaptureStandard standard = CaptureStandard::Auto;
  std::optional<std::uint32_t> width;
  std::optional<std::uint32_t> height;
  std::optional<double> frameRate;
  bool deinterlace = false;
  bool recordSound = false;
  std::optional<SoundInput> soundInput;
  bool noSound = false;
  bool operator==(const CaptureInput&) const = default;
};
constexpr auto json_describe(const CaptureInput*) {
  using json::member;
  using C = CaptureInput;
  return json::record<C>("CaptureInput", member("deviceId", &C::deviceId), member("name", &C::name),
                         member("enabled", &C::enabled, json::defaulted),
                         member("standard", &C::standard, json::defaulted), member("width", &C::width),
                         member("height", &C::height), member("frameRate", &C::frameRate),
                         member("deinterlace", &C::deinterlace, json::defaulted),
                         member("recordSound", &C::recordSound, json::optional_default),
                         member("soundInput", &C::soundInput),
                         member("noSound", &C::noSound, json::optional_default));
}

// Prerecorded footage played as a camera.
struct VideoFileInput {
  std::string path;
  std::string name;
  bool repeat = false;
  std::optional<std::string> demoId;
  bool operator==(const VideoFileInput&) const = default;
};
constexpr auto json_describe(const VideoFileInput*) {
  using json::member;
  using F = VideoFileInput;
  return json::record<F>("VideoFileInput", member("path", &F::path), member("name", &F::name),
                         member("repeat", &F::repeat), member("demoId", &F::demoId));
}

// A camera's sound, known once its stream is known.
struct VideoAudio {
  std::string name;
  bool recorded = false;
  bool operator==(const VideoAudio&) const = default;
};
constexpr auto json_describe(const VideoAudio*) {
  using json::member;
  return json::record<VideoAudio>("VideoAudio", member("name", &VideoAudio::name),
                                  member("recorded", &VideoAudio::recorded));
}

// ---------------------------------------------------------------------------
// Tracks, clock matches and counters. Equality is member by member, so a
// frame rate or other double that is NaN never equals anything.

// One video track of an RTSP camera, as its SDP describes it.
struct VideoTrack {
  std::uint32_t number = 0;
  std::string codec;
  std::optional<std::uint32_t> width;
  std::optional<std::uint32_t> height;
  std::optional<double> frameRate;
  bool playing = false;
  bool operator==(const VideoTrack&) const = default;
};
constexpr auto json_describe(const VideoTrack*) {
  using json::member;
  using T = VideoTrack;
  return json::record<T>("VideoTrack", member("number", &T::number), member("codec", &T::codec),
                         member("width", &T::width), member("height", &T::height),
                         member("frameRate", &T::frameRate), member("playing", &T::playing, json::optional_default));
}

// One way of matching a camera's clock to this computer's, and what it found.
struct ClockMatch {
  ClockWay way = ClockWay::Companion;
  std::optional<std::uint8_t> computerId;
  std::optional<std::int64_t> offsetUs;
  std::optional<std::uint64_t> withinUs;
  bool used = false;
  std::optional<ClockGap> gap;
  bool operator==(const ClockMatch&) const = default;
};
constexpr auto json_describe(const ClockMatch*) {
  using json::member;
  using M = ClockMatch;
  return json::record<M>("ClockMatch", member("way", &M::way), member("computerId", &M::computerId),
                         member("offsetUs", &M::offsetUs), member("withinUs", &M::withinUs),
                         member("used", &M::used, json::defaulted), member("gap", &M::gap));
}

// The counters and clock measurements of one source's stream. Every member may
// be missing on reading.
struct VideoCounters {
  std::uint64_t bitrateBps = 0;
  std::uint64_t datagrams = 0;
  std::uint64_t pictures = 0;
  std::uint64_t keyframes = 0;
  std::uint64_t recoveryPoints = 0;
  std::uint64_t lost = 0;
  std::uint64_t damaged = 0;
  std::uint64_t pesLengthMismatches = 0;
  std::int64_t pesLengthMaxExcess = 0;
  std::uint64_t nalsDropped = 0;
  std::uint64_t klv = 0;
  std::uint64_t klvBad = 0;
  std::optional<std::uint64_t> holdUs;
  std::optional<std::uint64_t> jitterUs;
  std::optional<CameraClock> cameraClock;
  std::optional<std::uint64_t> cameraDelayUs;
  std::optional<std::int64_t> cameraDelaySignedUs;
  std::vector<ClockMatch> cameraClockMatches;
  bool operator==(const VideoCounters&) const = default;
};
constexpr auto json_describe(const VideoCounters*) {
  using json::member;
  using C = VideoCounters;
  constexpr auto d = json::defaulted;
  return json::record<C>(
      "VideoCounters", member("bitrateBps", &C::bitrateBps, d), member("datagrams", &C::datagrams, d),
      member("pictures", &C::pictures, d), member("keyframes", &C::keyframes, d),
      member("recoveryPoints", &C::recoveryPoints, d), member("lost", &C::lost, d), member("damaged", &C::damaged, d),
      member("pesLengthMismatches", &C::pesLengthMismatches, d),
      member("pesLengthMaxExcess", &C::pesLengthMaxExcess, d), member("nalsDropped", &C::nalsDropped, d),
      member("klv", &C::klv, d), member("klvBad", &C::klvBad, d), member("holdUs", &C::holdUs),
      member("jitterUs", &C::jitterUs), member("cameraClock", &C::cameraClock),
      member("cameraDelayUs", &C::cameraDelayUs), member("cameraDelaySignedUs", &C::cameraDelaySignedUs),
      member("cameraClockMatches", &C::cameraClockMatches, json::optional_default));
}

// ---------------------------------------------------------------------------
// Addressing: which of a camera's addresses plays, and why.

enum class AddressReason : std::uint8_t {
  Preferred,
  NoPictures,
  ConnectionFailed,
  FollowedVehicle,
  ReturnedWithVehicle,
  Stalled,
  AheadOfVehicle,
};
constexpr auto json_describe(const AddressReason*) {
  using R = AddressReason;
  using W = json::Word<R>;
  return json::enumeration<R>(
      "AddressReason",
      {W{R::Preferred, "preferred"}, W{R::NoPictures, "no-pictures"}, W{R::ConnectionFailed, "connection-failed"},
       W{R::FollowedVehicle, "followed-vehicle"}, W{R::ReturnedWithVehicle, "returned-with-vehicle"},
       W{R::Stalled, "stalled"}, W{R::AheadOfVehicle, "ahead-of-vehicle"}});
}

// An address a camera keeps set up, without playing, on another heard connection.
struct AddressStandby {
  std::optional<std::string> linkId;
  bool ready = false;
  bool operator==(const AddressStandby&) const = default;
};
constexpr auto json_describe(const AddressStandby*) {
  using json::member;
  return json::record<AddressStandby>("AddressStandby", member("linkId", &AddressStandby::linkId),
                                      member("ready", &AddressStandby::ready));
}

// When each step of a camera's move to another address happened.
struct AddressMove {
  std::optional<std::uint64_t> lastPictureUs;
  std::uint64_t decidedUs = 0;
  std::uint64_t playSentUs = 0;
  std::uint64_t firstPictureUs = 0;
  std::uint64_t firstKeyframeUs = 0;
  bool preOpened = false;
  bool operator==(const AddressMove&) const = default;
};
constexpr auto json_describe(const AddressMove*) {
  using json::member;
  using M = AddressMove;
  return json::record<M>("AddressMove", member("lastPictureUs", &M::lastPictureUs), member("decidedUs", &M::decidedUs),
                         member("playSentUs", &M::playSentUs), member("firstPictureUs", &M::firstPictureUs),
                         member("firstKeyframeUs", &M::firstKeyframeUs), member("preOpened", &M::preOpened));
}

// A connection higher in a vehicle's order, heard again, that a hold keeps the vehicle off.
struct AddressAhead {
  std::string linkId;
  std::string vehicleLinkId;
  std::vector<vehicle::RouteHold> holds;
  bool operator==(const AddressAhead&) const = default;
};
constexpr auto json_describe(const AddressAhead*) {
  using json::member;
  using A = AddressAhead;
  return json::record<A>("AddressAhead", member("linkId", &A::linkId), member("vehicleLinkId", &A::vehicleLinkId),
                         member("holds", &A::holds));
}

// Why a camera is on its active address, since when, and when it next checks an earlier one.
struct AddressChoice {
  AddressReason reason = AddressReason::Preferred;
  std::uint64_t sinceUs = 0;
  std::optional<std::string> linkId;
  std::optional<std::uint64_t> nextCheckUs;
  std::optional<AddressStandby> standby;
  std::optional<AddressMove> moved;
  std::optional<AddressAhead> ahead;
  bool operator==(const AddressChoice&) const = default;
};
constexpr auto json_describe(const AddressChoice*) {
  using json::member;
  using C = AddressChoice;
  return json::record<C>("AddressChoice", member("reason", &C::reason), member("sinceUs", &C::sinceUs),
                         member("linkId", &C::linkId), member("nextCheckUs", &C::nextCheckUs),
                         member("standby", &C::standby), member("moved", &C::moved), member("ahead", &C::ahead));
}

// Direct local addresses and an optional smaller stream of the same camera.
struct CameraInternet {
  std::vector<StreamAddress> localUrls;
  std::optional<StreamAddress> lowDataUrl;
  bool operator==(const CameraInternet&) const = default;
};
constexpr auto json_describe(const CameraInternet*) {
  using json::member;
  return json::record<CameraInternet>("CameraInternet", member("localUrls", &CameraInternet::localUrls),
                                      member("lowDataUrl", &CameraInternet::lowDataUrl));
}

// ---------------------------------------------------------------------------
// The video source.

// The durable record of one camera stream arriving at the system. Records
// written by earlier versions stay readable: only ten members are required.
struct VideoSource {
  bool recordingRequested = false;
  std::optional<std::string> reencoding;
  std::string id;
  std::string name;
  bool namedByHand = false;
  std::uint16_t port = 0;
  std::string sender;
  VideoContainer container = VideoContainer::Ts;
  std::optional<std::string> codec;
  std::optional<std::uint32_t> width;
  std::optional<std::uint32_t> height;
  std::optional<double> frameRate;
  VideoState state = VideoState::Receiving;
  std::optional<std::string> stateDetail;
  std::optional<std::string> vehicleId;
  bool assignedByHand = false;
  bool vehicleCamera = false;
  bool vehicleCameraByHand = false;
  std::optional<std::string> servedBy;
  bool recordAlone = false;
  bool klv = false;
  std::optional<StreamAddress> url;
  std::vector<StreamAddress> fallbackUrls;
  std::optional<CameraInternet> internet;
  std::optional<StreamAddress> activeUrl;
  std::optional<AddressChoice> activeChoice;
  bool addedByHand = false;
  bool fromAccount = false;
  std::optional<CaptureInput> capture;
  std::optional<VideoFileInput> file;
  std::vector<VideoTrack> tracks;
  std::optional<VideoAudio> audio;
  VideoCounters counters;
  std::uint64_t firstSeenUs = 0;
  std::uint64_t changedAtUs = 0;
  std::uint64_t version = 0;
  bool operator==(const VideoSource&) const = default;
};
constexpr auto json_describe(const VideoSource*) {
  using json::member;
  using V = VideoSource;
  constexpr auto o = json::optional_default;
  return json::record<V>(
      "VideoSource", member("recordingRequested", &V::recordingRequested, o), member("reencoding", &V::reencoding),
      member("id", &V::id), member("name", &V::name), member("namedByHand", &V::namedByHand, o),
      member("port", &V::port), member("sender", &V::sender), member("container", &V::container),
      member("codec", &V::codec), member("width", &V::width), member("height", &V::height),
      member("frameRate", &V::frameRate), member("state", &V::state), member("stateDetail", &V::stateDetail),
      member("vehicleId", &V::vehicleId), member("assignedByHand", &V::assignedByHand, o),
      member("vehicleCamera", &V::vehicleCamera, o), member("vehicleCameraByHand", &V::vehicleCameraByHand, o),
      member("servedBy", &V::servedBy), member("recordAlone", &V::recordAlone, o), member("klv", &V::klv, o),
      member("url", &V::url), member("fallbackUrls", &V::fallbackUrls, o), member("internet", &V::internet),
      member("activeUrl", &V::activeUrl), member("activeChoice", &V::activeChoice),
      member("addedByHand", &V::addedByHand, o), member("fromAccount", &V::fromAccount, o),
      member("capture", &V::capture), member("file", &V::file), member("tracks", &V::tracks, o),
      member("audio", &V::audio), member("counters", &V::counters), member("firstSeenUs", &V::firstSeenUs),
      member("changedAtUs", &V::changedAtUs), member("version", &V::version));
}

// ---------------------------------------------------------------------------
// Recordings and photos.

// Where a recording lies when it travels inside a flight file.
struct PackedVideo {
  std::string path;
  std::string entry;
  std::string playable;
  bool operator==(const PackedVideo&) const = default;
};
constexpr auto json_describe(const PackedVideo*) {
  using json::member;
  return json::record<PackedVideo>("PackedVideo", member("path", &PackedVideo::path),
                                   member("entry", &PackedVideo::entry), member("playable", &PackedVideo::playable));
}

// How an added video's start was put on the flight's clock.
struct VideoAlignment {
  AlignedBy by = AlignedBy::Klv;
  std::uint64_t ownStartUs = 0;  // the start that the file's own clock gave it
  bool operator==(const VideoAlignment&) const = default;
};
constexpr auto json_describe(const VideoAlignment*) {
  using json::member;
  return json::record<VideoAlignment>("VideoAlignment", member("by", &VideoAlignment::by),
                                      member("ownStartUs", &VideoAlignment::ownStartUs));
}

// One recording of a video source. A flight file's manifest embeds it with
// `json::flatten`, its members standing inline in the manifest entry.
struct VideoRecording {
  std::string id;
  std::string sourceId;
  std::optional<std::string> vehicleId;
  std::uint64_t startedAtUs = 0;
  std::optional<std::uint64_t> endedAtUs;
  std::uint64_t durationUs = 0;
  std::uint64_t bytes = 0;
  std::optional<std::string> codec;
  std::optional<std::uint32_t> width;
  std::optional<std::uint32_t> height;
  RecordingState state = RecordingState::Recording;
  std::optional<std::string> detail;
  RecordingTrigger trigger = RecordingTrigger::ByHand;
  std::optional<CaptureInput> capture;
  std::optional<VideoFileInput> file;
  std::optional<std::string> cameraReceiptId;
  bool sound = false;
  std::optional<std::string> fileName;
  std::optional<std::string> flightId;
  std::optional<VideoAlignment> alignment;
  std::optional<PackedVideo> packed;
  std::uint64_t version = 0;
  bool operator==(const VideoRecording&) const = default;
};
constexpr auto json_describe(const VideoRecording*) {
  using json::member;
  using R = VideoRecording;
  return json::record<R>(
      "VideoRecording", member("id", &R::id), member("sourceId", &R::sourceId), member("vehicleId", &R::vehicleId),
      member("startedAtUs", &R::startedAtUs), member("endedAtUs", &R::endedAtUs),
      member("durationUs", &R::durationUs), member("bytes", &R::bytes), member("codec", &R::codec),
      member("width", &R::width), member("height", &R::height), member("state", &R::state),
      member("detail", &R::detail), member("trigger", &R::trigger), member("capture", &R::capture),
      member("file", &R::file), member("cameraReceiptId", &R::cameraReceiptId),
      member("sound", &R::sound, json::optional_default), member("fileName", &R::fileName),
      member("flightId", &R::flightId), member("alignment", &R::alignment), member("packed", &R::packed),
      member("version", &R::version));
}

// One photo taken from a video source.
struct VideoPhoto {
  std::string id;
  std::string sourceId;
  std::optional<std::string> vehicleId;
  std::uint64_t takenAtUs = 0;
  std::string fileName;
  std::uint64_t bytes = 0;
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  std::optional<double> latitudeDeg;
  std::optional<double> longitudeDeg;
  std::optional<double> altitudeM;
  std::optional<double> headingDeg;
  std::optional<std::string> cameraReceiptId;
  std::uint64_t version = 0;
  bool operator==(const VideoPhoto&) const = default;
};
constexpr auto json_describe(const VideoPhoto*) {
  using json::member;
  using P = VideoPhoto;
  return json::record<P>("VideoPhoto", member("id", &P::id), member("sourceId", &P::sourceId),
                         member("vehicleId", &P::vehicleId), member("takenAtUs", &P::takenAtUs),
                         member("fileName", &P::fileName), member("bytes", &P::bytes), member("width", &P::width),
                         member("height", &P::height), member("latitudeDeg", &P::latitudeDeg),
                         member("longitudeDeg", &P::longitudeDeg), member("altitudeM", &P::altitudeM),
                         member("headingDeg", &P::headingDeg), member("cameraReceiptId", &P::cameraReceiptId),
                         member("version", &P::version));
}

// ---------------------------------------------------------------------------
// Reports of observed streams.

// What a video input reports about one stream; only the members that name its
// source are held here.
struct VideoReport {
  std::optional<std::string> id;  // absent: the id that `source_id` derives
  std::uint16_t port = 0;         // the local UDP port it arrived on
  std::string sender;             // "host:port" of the sender

  // The report's own id, or "udp-{port}-{sender host}".
  std::string source_id() const;
  bool operator==(const VideoReport&) const = default;
};

}  // namespace tesmir_core::domain::video
