#pragma once
// Map markers: named things on the map besides vehicles, the same in every
// window. A marker is a point that may also carry a hand-drawn shape, or, as a
// building, an outline and a height; its position is set by hand or comes live
// from a source. The records check no values: the marker requests do.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "core/domain/plan.hpp"
#include "core/encoding/json.hpp"

namespace tesmir_core::domain::marker {

namespace json = tesmir_core::encoding::json;
using plan::LatLon;

// How a marker is drawn. A building is drawn from its outline and height; a
// building also stands for a mast, a tank or a tree.
enum class MarkerLook : std::uint8_t { Person, GroundStation, Boat, Car, Flag, Pin, Building };

constexpr auto json_describe(const MarkerLook*) {
  using W = json::Word<MarkerLook>;
  return json::enumeration<MarkerLook>("MarkerLook", {
                                                         W{MarkerLook::Person, "person"},
                                                         W{MarkerLook::GroundStation, "ground-station"},
                                                         W{MarkerLook::Boat, "boat"},
                                                         W{MarkerLook::Car, "car"},
                                                         W{MarkerLook::Flag, "flag"},
                                                         W{MarkerLook::Pin, "pin"},
                                                         W{MarkerLook::Building, "building"},
                                                     });
}

// The fixed palette of marker colours.
enum class MarkerColour : std::uint8_t { Blue, Red, Orange, Yellow, Green, Teal, Purple, Pink, Grey, Black };

constexpr auto json_describe(const MarkerColour*) {
  using W = json::Word<MarkerColour>;
  return json::enumeration<MarkerColour>("MarkerColour", {
                                                             W{MarkerColour::Blue, "blue"},
                                                             W{MarkerColour::Red, "red"},
                                                             W{MarkerColour::Orange, "orange"},
                                                             W{MarkerColour::Yellow, "yellow"},
                                                             W{MarkerColour::Green, "green"},
                                                             W{MarkerColour::Teal, "teal"},
                                                             W{MarkerColour::Purple, "purple"},
                                                             W{MarkerColour::Pink, "pink"},
                                                             W{MarkerColour::Grey, "grey"},
                                                             W{MarkerColour::Black, "black"},
                                                         });
}

// A building's outline, given about the marker's point as if the building
// faced north; the marker's heading turns it.
namespace outline {

struct Rectangle {
  double widthM = 0;  // across the front
  double depthM = 0;  // front to back along the heading
  bool operator==(const Rectangle&) const = default;
};
constexpr auto json_describe(const Rectangle*) {
  using json::member;
  return json::record<Rectangle>("Rectangle", member("widthM", &Rectangle::widthM),
                                 member("depthM", &Rectangle::depthM));
}

// The corners in order around the building, each [east, north] in metres
// from the marker's point.
struct Corners {
  std::vector<std::array<double, 2>> cornersM;
  bool operator==(const Corners&) const = default;
};
constexpr auto json_describe(const Corners*) {
  return json::record<Corners>("Corners", json::member("cornersM", &Corners::cornersM));
}

// A round footprint: a tank, a silo, a tree.
struct Round {
  double radiusM = 0;
  bool operator==(const Round&) const = default;
};
constexpr auto json_describe(const Round*) {
  return json::record<Round>("Round", json::member("radiusM", &Round::radiusM));
}

}  // namespace outline

struct MarkerOutline : std::variant<outline::Rectangle, outline::Corners, outline::Round> {
  using Variant = std::variant<outline::Rectangle, outline::Corners, outline::Round>;
  using Variant::Variant;
  bool operator==(const MarkerOutline&) const = default;
};

constexpr auto json_describe(const MarkerOutline*) {
  return json::tagged<MarkerOutline>("MarkerOutline", "type", {"rectangle", "corners", "round"});
}

// A shape drawn on the map in latitude and longitude.
namespace shape {

// A line through the points in order: a road, a power line.
struct Line {
  std::vector<LatLon> points;
  bool operator==(const Line&) const = default;
};
constexpr auto json_describe(const Line*) { return json::record<Line>("Line", json::member("points", &Line::points)); }

// An area whose corners are the points in order; it closes by itself.
struct Area {
  std::vector<LatLon> points;
  bool operator==(const Area&) const = default;
};
constexpr auto json_describe(const Area*) { return json::record<Area>("Area", json::member("points", &Area::points)); }

// A circle of that radius about the marker's point.
struct Circle {
  double radiusM = 0;
  bool operator==(const Circle&) const = default;
};
constexpr auto json_describe(const Circle*) {
  return json::record<Circle>("Circle", json::member("radiusM", &Circle::radiusM));
}

}  // namespace shape

struct MarkerShape : std::variant<shape::Line, shape::Area, shape::Circle> {
  using Variant = std::variant<shape::Line, shape::Area, shape::Circle>;
  using Variant::Variant;
  bool operator==(const MarkerShape&) const = default;
};

constexpr auto json_describe(const MarkerShape*) {
  return json::tagged<MarkerShape>("MarkerShape", "type", {"line", "area", "circle"});
}

// Where a marker's position comes from.
namespace source {

// Placed by hand; it stays where it was last seen.
struct Manual {
  bool operator==(const Manual&) const = default;
};
constexpr auto json_describe(const Manual*) { return json::record<Manual>("Manual"); }

// This computer's location, while a person has turned that on.
struct Computer {
  bool operator==(const Computer&) const = default;
};
constexpr auto json_describe(const Computer*) { return json::record<Computer>("Computer"); }

// A GPS receiver speaking NMEA 0183 on a serial port, named as the serial
// port list names it; without a speed the usual ones are tried.
struct Serial {
  std::string port;
  std::optional<std::uint32_t> baud;
  bool operator==(const Serial&) const = default;
};
constexpr auto json_describe(const Serial*) {
  using json::member;
  return json::record<Serial>("Serial", member("port", &Serial::port), member("baud", &Serial::baud));
}

// NMEA 0183 sentences sent to this computer over UDP on that port.
struct Udp {
  std::uint16_t port = 0;
  bool operator==(const Udp&) const = default;
};
constexpr auto json_describe(const Udp*) { return json::record<Udp>("Udp", json::member("port", &Udp::port)); }

// A window shares its device's position: a phone, or this computer's browser.
struct Device {
  bool operator==(const Device&) const = default;
};
constexpr auto json_describe(const Device*) { return json::record<Device>("Device"); }

}  // namespace source

struct MarkerSource : std::variant<source::Manual, source::Computer, source::Serial, source::Udp, source::Device> {
  using Variant = std::variant<source::Manual, source::Computer, source::Serial, source::Udp, source::Device>;
  using Variant::Variant;
  bool operator==(const MarkerSource&) const = default;
};

constexpr auto json_describe(const MarkerSource*) {
  return json::tagged<MarkerSource>("MarkerSource", "type", {"manual", "computer", "serial", "udp", "device"});
}

// A named thing on the map. Its point is the middle of its shape when it has
// one (a line's halfway point along it, an area's centre); a circle lies
// about the point. A live marker's latest position from its source is kept in
// memory elsewhere; the record holds the one set by hand or last kept.
struct Marker {
  std::string id;
  std::string name;
  MarkerLook look = MarkerLook::Pin;
  double latitudeDeg = 0;
  double longitudeDeg = 0;
  std::optional<double> headingDeg;      // clockwise from true north
  std::optional<MarkerSource> source;    // absent: set by hand
  bool watchLinks = true;                // shown to people who follow watch links
  std::optional<MarkerOutline> outline;  // a building's only
  std::optional<double> heightM;         // a building's, above the highest ground under it
  std::optional<MarkerShape> shape;
  std::optional<MarkerColour> colour;  // absent: a dark disc, or a blue shape
  bool dashed = false;                 // a line or an outline
  bool outlineOnly = false;            // an area or a circle without its fill
  std::uint64_t createdAtUs = 0;
  std::uint64_t version = 0;
  bool operator==(const Marker&) const = default;
};

constexpr auto json_describe(const Marker*) {
  using json::member;
  return json::record<Marker>(
      "Marker", member("id", &Marker::id), member("name", &Marker::name),
      member("look", &Marker::look, json::defaulted), member("latitudeDeg", &Marker::latitudeDeg),
      member("longitudeDeg", &Marker::longitudeDeg), member("headingDeg", &Marker::headingDeg),
      member("source", &Marker::source), member("watchLinks", &Marker::watchLinks, json::optional_default),
      member("outline", &Marker::outline), member("heightM", &Marker::heightM), member("shape", &Marker::shape),
      member("colour", &Marker::colour), member("dashed", &Marker::dashed, json::optional_default),
      member("outlineOnly", &Marker::outlineOnly, json::optional_default), member("createdAtUs", &Marker::createdAtUs),
      member("version", &Marker::version));
}

}  // namespace tesmir_core::domain::marker
