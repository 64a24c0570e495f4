#pragma once
// The assistant's conversations: the conversation (Thread), the folders they
// are filed in (Folder) and the entries of a conversation (Item), with what
// the operator attaches to a message (Attachment, AttachedFile) and the
// ground frame of an attached map picture (MapFrame). The journal carries each
// whole; a conversation is never removed, deleting it sets deletedAtUs.
// Also: the helpers that name a conversation, say which effort words a model
// offers and put a message with its attachments into words for the model.

#include <cstdint>
#include <expected>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "core/domain/operator.hpp"
#include "core/encoding/json.hpp"

namespace tesmir_core::domain::thread {

namespace json = tesmir_core::encoding::json;

// ---------------------------------------------------------------------------
// Map frames: where on the ground an attached picture of the map shows.

enum class MapProjection : std::uint8_t {
  WebMercator,  // the flat map
  Perspective,  // the 3D view through its camera
};
constexpr auto json_describe(const MapProjection*) {
  using W = json::Word<MapProjection>;
  return json::enumeration<MapProjection>(
      "MapProjection", {W{MapProjection::WebMercator, "web-mercator"}, W{MapProjection::Perspective, "perspective"}});
}

// One place in the picture with its position.
struct MapFramePoint {
  double x = 0;  // pixels from the left edge, in the frame's width
  double y = 0;  // pixels from the top edge, in the frame's height
  double latitudeDeg = 0;
  double longitudeDeg = 0;
  bool operator==(const MapFramePoint&) const = default;
};
constexpr auto json_describe(const MapFramePoint*) {
  using json::member;
  using P = MapFramePoint;
  return json::record<P>("MapFramePoint", member("x", &P::x), member("y", &P::y),
                         member("latitudeDeg", &P::latitudeDeg), member("longitudeDeg", &P::longitudeDeg));
}

// Ties pixels of a map picture, as it was shown, to latitudes and longitudes.
struct MapFrame {
  MapProjection projection = MapProjection::WebMercator;
  std::uint32_t width = 0;  // pixels, as shown
  std::uint32_t height = 0;
  double bearingDeg = 0;  // degrees from true north that the top faces
  double pitchDeg = 0;    // degrees leaning away from straight down
  std::vector<MapFramePoint> points;
  bool operator==(const MapFrame&) const = default;

  // Nothing when the frame can be used, else the sentence saying what is wrong.
  std::expected<void, std::string> check() const;
  // The frame in words for the model, for the picture as the model receives
  // it (width × height pixels). Expects a frame that passed the check.
  std::string describe(std::uint32_t width, std::uint32_t height) const;
};
constexpr auto json_describe(const MapFrame*) {
  using json::member;
  using F = MapFrame;
  return json::record<F>("MapFrame", member("projection", &F::projection), member("width", &F::width),
                         member("height", &F::height), member("bearingDeg", &F::bearingDeg),
                         member("pitchDeg", &F::pitchDeg), member("points", &F::points));
}

// ---------------------------------------------------------------------------
// Attachments of an operator's message.

// A file the system keeps under an identifier.
struct AttachedFile {
  std::string id;
  std::uint64_t bytes = 0;
  std::optional<MapFrame> map;  // present for a picture of the system's map
  bool operator==(const AttachedFile&) const = default;
};
constexpr auto json_describe(const AttachedFile*) {
  using json::member;
  return json::record<AttachedFile>("AttachedFile", member("id", &AttachedFile::id),
                                    member("bytes", &AttachedFile::bytes), member("map", &AttachedFile::map));
}

// A value the operator pointed at, a value a plugin showed, or a file.
struct Attachment {
  std::string title;  // for a file: its name
  std::optional<std::string> key;
  std::optional<std::string> value;
  std::optional<std::string> unit;
  std::optional<std::string> plugin;  // the plugin whose words these are
  std::optional<std::string> help;
  std::optional<AttachedFile> file;
  bool operator==(const Attachment&) const = default;
};
constexpr auto json_describe(const Attachment*) {
  using json::member;
  using A = Attachment;
  return json::record<A>("Attachment", member("title", &A::title), member("key", &A::key),
                         member("value", &A::value), member("unit", &A::unit), member("plugin", &A::plugin),
                         member("help", &A::help), member("file", &A::file));
}

// Whether a file name names a picture the model can look at: .png, .jpg,
// .jpeg or .webp, in any ASCII letter case.
bool is_picture(std::string_view name);

// A byte count in words: "1 bytes", "1.5 KB", "1000.0 KB", "1.00 GB".
std::string size(std::uint64_t bytes);

// The one text the model receives for a message and its attachments. The
// words of a plugin or a file stay quoted, apart from the system's own.
std::string for_agent(std::string_view text, std::span<const Attachment> attachments);

// ---------------------------------------------------------------------------
// Conversations.

namespace title_state {
struct Automatic {
  bool operator==(const Automatic&) const = default;
};
// A title has been asked of the assistant in the turn of this item.
struct Requested {
  std::string itemId;
  bool operator==(const Requested&) const = default;
};
struct Fixed {
  bool operator==(const Fixed&) const = default;
};
constexpr auto json_describe(const Requested*) {
  // Named as read errors name it: "struct variant TitleState::Requested".
  return json::record<Requested>("TitleState::Requested", json::member("itemId", &Requested::itemId));
}
using Variant = std::variant<Automatic, Requested, Fixed>;
}  // namespace title_state

// How far a conversation's title is settled. Written as the bare word
// "automatic" or "fixed", or as {"requested":{"itemId":…}}.
struct TitleState : title_state::Variant {
  using Variant = title_state::Variant;
  using Variant::Variant;
  using Automatic = title_state::Automatic;
  using Requested = title_state::Requested;
  using Fixed = title_state::Fixed;
  bool operator==(const TitleState&) const = default;
};

}  // namespace tesmir_core::domain::thread

template <>
struct tesmir_core::encoding::json::Codec<tesmir_core::domain::thread::TitleState> {
  using S = tesmir_core::domain::thread::TitleState;
  static void write(std::string& out, const S& v);
  static bool read(Reader& r, std::uint32_t n, S& v);
  static Value schema(SchemaGen& g);
};

namespace tesmir_core::domain::thread {

// One conversation.
struct Thread {
  std::string id;
  std::string title;
  TitleState titleState = TitleState::Fixed{};  // records from before the member keep their titles
  std::optional<std::string> operatorId;        // none: visible to everyone
  std::optional<std::string> vehicleId;
  std::string model;
  std::optional<std::string> effort;  // one of the words `efforts` gives for the model
  bool autoApprove = false;
  std::optional<std::string> lastResponseId;  // the provider's id of the latest answer
  std::uint64_t createdAtUs = 0;
  std::uint64_t updatedAtUs = 0;
  std::uint64_t version = 0;
  std::optional<std::string> folderId;
  std::string sortKey;  // fractional ordering key among its neighbours
  bool pinned = false;
  bool archived = false;
  std::optional<std::uint64_t> deletedAtUs;
  bool operator==(const Thread&) const = default;
};
constexpr auto json_describe(const Thread*) {
  using json::member;
  using T = Thread;
  return json::record<T>(
      "Thread", member("id", &T::id), member("title", &T::title),
      member("titleState", &T::titleState, json::defaulted), member("operatorId", &T::operatorId),
      member("vehicleId", &T::vehicleId), member("model", &T::model), member("effort", &T::effort),
      member("autoApprove", &T::autoApprove), member("lastResponseId", &T::lastResponseId),
      member("createdAtUs", &T::createdAtUs), member("updatedAtUs", &T::updatedAtUs),
      member("version", &T::version), member("folderId", &T::folderId),
      member("sortKey", &T::sortKey, json::defaulted), member("pinned", &T::pinned, json::defaulted),
      member("archived", &T::archived, json::defaulted), member("deletedAtUs", &T::deletedAtUs));
}

// A folder of conversations.
struct Folder {
  std::string id;
  std::string name;
  std::optional<std::string> parentId;  // none: top level
  std::optional<std::string> operatorId;
  std::string sortKey;
  std::uint64_t createdAtUs = 0;
  std::uint64_t version = 0;
  std::optional<std::uint64_t> deletedAtUs;
  bool operator==(const Folder&) const = default;
};
constexpr auto json_describe(const Folder*) {
  using json::member;
  using F = Folder;
  return json::record<F>("Folder", member("id", &F::id), member("name", &F::name),
                         member("parentId", &F::parentId), member("operatorId", &F::operatorId),
                         member("sortKey", &F::sortKey, json::defaulted), member("createdAtUs", &F::createdAtUs),
                         member("version", &F::version), member("deletedAtUs", &F::deletedAtUs));
}

enum class ItemKind : std::uint8_t { UserMessage, AgentMessage, ToolCall, Error };
constexpr auto json_describe(const ItemKind*) {
  using W = json::Word<ItemKind>;
  return json::enumeration<ItemKind>("ItemKind", {W{ItemKind::UserMessage, "userMessage"},
                                                  W{ItemKind::AgentMessage, "agentMessage"},
                                                  W{ItemKind::ToolCall, "toolCall"}, W{ItemKind::Error, "error"}});
}

enum class ItemStatus : std::uint8_t {
  Queued,    // a follow-up saved until the running turn ends
  Steering,  // operator input given while a turn runs
  InProgress,
  Completed,
  Failed,
  Cancelled,
  Interrupted,
  Superseded,
};
constexpr auto json_describe(const ItemStatus*) {
  using S = ItemStatus;
  using W = json::Word<S>;
  return json::enumeration<S>("ItemStatus", {W{S::Queued, "queued"}, W{S::Steering, "steering"},
                                             W{S::InProgress, "inProgress"}, W{S::Completed, "completed"},
                                             W{S::Failed, "failed"}, W{S::Cancelled, "cancelled"},
                                             W{S::Interrupted, "interrupted"}, W{S::Superseded, "superseded"}});
}

// A request method the assistant called. The three JSON texts are kept as
// strings, not as nested JSON.
struct ToolCall {
  std::string method;  // area/verb
  std::string params;
  std::string clientId;
  std::optional<std::string> result;  // once it succeeded
  std::optional<std::string> error;   // the error object, once it failed
  bool operator==(const ToolCall&) const = default;
};
constexpr auto json_describe(const ToolCall*) {
  using json::member;
  using C = ToolCall;
  return json::record<C>("ToolCall", member("method", &C::method), member("params", &C::params),
                         member("clientId", &C::clientId), member("result", &C::result), member("error", &C::error));
}

// Marks an item of a spoken exchange, with the units its wording uses.
struct Spoken {
  operator_::QuantityUnits units;
  bool operator==(const Spoken&) const = default;
};
constexpr auto json_describe(const Spoken*) {
  return json::record<Spoken>("Spoken", json::member("units", &Spoken::units));
}

enum class Rating : std::uint8_t { Up, Down };
constexpr auto json_describe(const Rating*) {
  using W = json::Word<Rating>;
  return json::enumeration<Rating>("Rating", {W{Rating::Up, "up"}, W{Rating::Down, "down"}});
}

// The operator's rating of an answer.
struct Feedback {
  Rating rating = Rating::Up;
  std::optional<std::string> comment;
  bool sent = false;  // it reached the account service
  bool operator==(const Feedback&) const = default;
};
constexpr auto json_describe(const Feedback*) {
  using json::member;
  return json::record<Feedback>("Feedback", member("rating", &Feedback::rating),
                                member("comment", &Feedback::comment),
                                member("sent", &Feedback::sent, json::defaulted));
}

// One entry of a conversation.
struct Item {
  std::string id;
  std::string threadId;
  std::uint64_t index = 0;  // its place in the conversation
  ItemKind kind = ItemKind::UserMessage;
  ItemStatus status = ItemStatus::Completed;
  std::string text;
  std::optional<ToolCall> toolCall;
  std::uint64_t createdAtUs = 0;
  std::uint64_t version = 0;
  std::optional<std::string> responseId;
  std::optional<Feedback> feedback;
  std::vector<Attachment> attachments;
  std::optional<Spoken> spoken;
  bool operator==(const Item&) const = default;
};
constexpr auto json_describe(const Item*) {
  using json::member;
  using I = Item;
  return json::record<I>("Item", member("id", &I::id), member("threadId", &I::threadId), member("index", &I::index),
                         member("kind", &I::kind), member("status", &I::status), member("text", &I::text),
                         member("toolCall", &I::toolCall), member("createdAtUs", &I::createdAtUs),
                         member("version", &I::version), member("responseId", &I::responseId),
                         member("feedback", &I::feedback),
                         member("attachments", &I::attachments, json::optional_default),
                         member("spoken", &I::spoken));
}

// A conversation's title from its first message: the first line that is not
// blank, trimmed, cut to 80 characters with "…"; "New chat" when none.
std::string title_from(std::string_view text);

// The reasoning-effort words a model offers, in order, with the default
// word; nothing for a model without an effort choice. Names match exactly.
struct Efforts {
  std::span<const std::string_view> words;
  std::string_view defaultWord;
};
std::optional<Efforts> efforts(std::string_view model);

}  // namespace tesmir_core::domain::thread
