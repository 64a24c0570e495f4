#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "core/domain/thread.hpp"

namespace {

using namespace tesmir_core::domain::thread;

constexpr const char* kWidthAndHeight = "A map picture has a width and a height.";
constexpr const char* kAngles = "A map picture's bearing is a number of degrees, and its pitch is 0 to 90 degrees.";
constexpr const char* kInside = "Each place in a map picture is inside the picture, at a latitude and longitude.";

constexpr const char* kLinear =
    " A pixel's longitude is linear in x between the left and right edges. Its latitude is linear in y in Web "
    "Mercator's y, ln(tan(45\u00b0 + latitude / 2)), between the top and bottom edges, not in degrees.";
constexpr const char* kAffine =
    " Web Mercator's x and y are an affine function of a pixel's x and y, which three of these places fix. Web "
    "Mercator's x is the longitude, and its y is ln(tan(45\u00b0 + latitude / 2)).";
constexpr const char* kPerspective =
    " The view is in perspective or leaning, so places between these are not in proportion. Take a position from "
    "the nearest of them, say it is approximate, and ask the person to confirm it on the map.";

// A flat, north-up frame of 2560 × 1440 over a small area, corners first.
MapFrame flat() {
  MapFrame f;
  f.width = 2560;
  f.height = 1440;
  f.points = {{0, 0, 51.51, -0.13},
              {2560, 0, 51.51, -0.11},
              {2560, 1440, 51.50, -0.11},
              {0, 1440, 51.50, -0.13}};
  return f;
}

std::string check_of(const MapFrame& f) {
  auto r = f.check();
  return r ? "" : r.error();
}

TEST(MapFrameCheck, FirstFailingRuleDecides) {
  struct Case {
    const char* label;
    void (*change)(MapFrame&);
    std::string error;
  };
  const Case cases[] = {
      {"accepted", [](MapFrame&) {}, ""},
      {"no width, everything else wrong too",
       [](MapFrame& f) {
         f.width = 0;
         f.pitchDeg = 200;
         f.points.clear();
       },
       kWidthAndHeight},
      {"no height", [](MapFrame& f) { f.height = 0; }, kWidthAndHeight},
      {"any bearing", [](MapFrame& f) { f.bearingDeg = 725; }, ""},
      {"bearing not finite", [](MapFrame& f) { f.bearingDeg = std::numeric_limits<double>::infinity(); }, kAngles},
      {"pitch 90", [](MapFrame& f) { f.pitchDeg = 90; }, ""},
      {"pitch 90.1", [](MapFrame& f) { f.pitchDeg = 90.1; }, kAngles},
      {"pitch -1", [](MapFrame& f) { f.pitchDeg = -1; }, kAngles},
      {"pitch not a number", [](MapFrame& f) { f.pitchDeg = std::nan(""); }, kAngles},
      {"three places", [](MapFrame& f) { f.points.pop_back(); },
       "A map picture names at least 4 places in it, as many as its corners. This one names 3."},
      {"x beyond the width", [](MapFrame& f) { f.points[1].x = 2560.5; }, kInside},
      {"negative y", [](MapFrame& f) { f.points[0].y = -0.1; }, kInside},
      {"latitude beyond 90", [](MapFrame& f) { f.points[0].latitudeDeg = 90.5; }, kInside},
      {"longitude beyond 180", [](MapFrame& f) { f.points[0].longitudeDeg = -180.5; }, kInside},
      {"longitude not a number", [](MapFrame& f) { f.points[2].longitudeDeg = std::nan(""); }, kInside},
      {"edges are inside",
       [](MapFrame& f) {
         f.points[0].latitudeDeg = -90;
         f.points[1].longitudeDeg = 180;
       },
       ""},
  };
  for (const auto& c : cases) {
    MapFrame f = flat();
    c.change(f);
    EXPECT_EQ(check_of(f), c.error) << c.label;
  }
}

TEST(MapFrameDescribe, FlatNorthUpStraightDown) {
  EXPECT_EQ(flat().describe(1280, 720),
            "This picture is Tesmir's flat map as it was shown, in Web Mercator (EPSG:3857), north up, looking "
            "straight down. In this 1280 \u00d7 720 picture, in pixels from its top left:"
            "\n- (0, 0) is latitude 51.5100000, longitude -0.1300000"
            "\n- (1280, 0) is latitude 51.5100000, longitude -0.1100000"
            "\n- (1280, 720) is latitude 51.5000000, longitude -0.1100000"
            "\n- (0, 720) is latitude 51.5000000, longitude -0.1300000"
            "\nIt shows from latitude 51.5000000 to 51.5100000 and from longitude -0.1300000 to -0.1100000." +
                std::string(kLinear));
}

TEST(MapFrameDescribe, PixelsScaleToThePictureTheModelReceives) {
  MapFrame f = flat();
  f.points[0].x = 1000;
  f.points[0].y = 333;
  const std::string text = f.describe(1000, 1000);
  // 1000 × 1000 / 2560 and 333 × 1000 / 1440, in their shortest forms.
  EXPECT_NE(text.find("\n- (390.625, 231.25) is latitude"), std::string::npos) << text;
}

TEST(MapFrameDescribe, BearingAndPitchWords) {
  struct Case {
    double bearing;
    double pitch;
    MapProjection projection;
    const char* head;  // what follows the projection's words
    const char* closing;
  };
  const Case cases[] = {
      {725, 0, MapProjection::WebMercator, ", its top facing 5.0\u00b0 from true north, looking straight down.",
       kAffine},
      {-0.3, 0, MapProjection::WebMercator, ", north up, looking straight down.", kLinear},
      {359.8, 0.4, MapProjection::WebMercator, ", north up, looking straight down.", kLinear},
      {30, 0, MapProjection::WebMercator, ", its top facing 30.0\u00b0 from true north, looking straight down.",
       kAffine},
      {-90, 0, MapProjection::WebMercator, ", its top facing 270.0\u00b0 from true north, looking straight down.",
       kAffine},
      {0, 0.5, MapProjection::WebMercator, ", north up, leaning 0.5\u00b0 from looking straight down.",
       kPerspective},
      {0, 1, MapProjection::WebMercator, ", north up, leaning 1.0\u00b0 from looking straight down.", kPerspective},
      {0, 0, MapProjection::Perspective, ", north up, looking straight down.", kPerspective},
  };
  for (const auto& c : cases) {
    MapFrame f = flat();
    f.bearingDeg = c.bearing;
    f.pitchDeg = c.pitch;
    f.projection = c.projection;
    const std::string text = f.describe(2560, 1440);
    const std::string start = c.projection == MapProjection::WebMercator
                                  ? "This picture is Tesmir's flat map as it was shown, in Web Mercator (EPSG:3857)"
                                  : "This picture is Tesmir's 3D map as it was shown, seen through its camera in "
                                    "perspective";
    EXPECT_EQ(text.substr(0, start.size() + std::string(c.head).size()), start + c.head) << c.bearing;
    EXPECT_TRUE(text.ends_with(c.closing)) << c.bearing << " " << c.pitch;
  }
}

TEST(MapFrameDescribe, AcrossTheAntimeridian) {
  MapFrame f;
  f.width = 100;
  f.height = 100;
  f.points = {{50, 50, 10, 179.5}, {0, 0, 10.5, -179.5}};
  const std::string text = f.describe(100, 100);
  EXPECT_NE(text.find("\nIt shows from latitude 10.0000000 to 10.5000000 and from longitude 179.5000000 east across "
                      "the 180\u00b0 meridian to -179.5000000. Longitudes jump from 180 to -180 there, so add 360 to "
                      "the negative ones before working between places."),
            std::string::npos)
      << text;
}

TEST(MapFrameDescribe, NearTheAntimeridianOnOneSide) {
  MapFrame f;
  f.width = 100;
  f.height = 100;
  // The reference is the point nearest the centre; both lie west of 180.
  f.points = {{0, 0, 1, 179.0}, {50, 50, 2, 179.9}};
  const std::string text = f.describe(100, 100);
  EXPECT_NE(text.find(" and from longitude 179.0000000 to 179.9000000."), std::string::npos) << text;
}

TEST(MapFrameDescribe, NoPointsGivesZeros) {
  MapFrame f;
  f.width = 10;
  f.height = 10;
  EXPECT_NE(f.describe(10, 10).find(":\nIt shows from latitude 0.0000000 to 0.0000000 and from longitude 0.0000000 "
                                    "to 0.0000000."),
            std::string::npos);
}

}  // namespace
