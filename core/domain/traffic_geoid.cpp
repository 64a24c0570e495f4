#include <cmath>
#include <cstdint>

#include "core/domain/traffic.hpp"

// The EGM96 geoid grid at 15-minute spacing, compiled into the program from
// data/egm96-15.bin (made by scripts/make-geoid-data.js). Layout of the file,
// 2 076 480 bytes with no header and no gaps:
//   721 rows x 1440 columns, stored row after row;
//   row r is latitude 90 - r/4 degrees: row 0 the North Pole, row 360 the
//   equator, row 720 the South Pole;
//   column c is longitude c/4 degrees east: column 0 is 0, column 1439 is
//   359.75; there is no column for 360, which is column 0 again;
//   each value a signed 16-bit little-endian integer, N in centimetres (the
//   precision of NGA's published grid).
//
// The bytes are pulled in by the assembler (`.incbin`): no generated source, no
// start-up file reading, no failure at run time, and a fast build. The file is
// found through TESMIR_DATA_DIR (the repository's data folder); define
// TESMIR_GEOID_GRID_FILE to take the grid from another file. The assembler
// refuses a file of the wrong size. The compiler's dependency scan does not see
// the file: after regenerating it, touch this source.
#ifndef TESMIR_GEOID_GRID_FILE
#define TESMIR_GEOID_GRID_FILE TESMIR_DATA_DIR "/egm96-15.bin"
#endif

namespace {

constexpr int rows = 721;
constexpr int columns = 1440;

}  // namespace

// clang-format off
asm(".pushsection .rodata.tesmir_egm96_15, \"a\", @progbits\n"
    ".balign 16\n"
    ".globl tesmir_egm96_15_grid\n"
    ".hidden tesmir_egm96_15_grid\n"
    ".type tesmir_egm96_15_grid, @object\n"
    "tesmir_egm96_15_grid:\n"
    ".incbin \"" TESMIR_GEOID_GRID_FILE "\"\n"
    "tesmir_egm96_15_grid_end:\n"
    ".size tesmir_egm96_15_grid, tesmir_egm96_15_grid_end - tesmir_egm96_15_grid\n"
    ".if tesmir_egm96_15_grid_end - tesmir_egm96_15_grid - 2076480\n"
    ".error \"the geoid grid file must hold 721 x 1440 16-bit values (2076480 bytes)\"\n"
    ".endif\n"
    ".popsection\n");
// clang-format on

extern "C" const unsigned char tesmir_egm96_15_grid[rows * columns * 2];

namespace tesmir_core::domain::traffic {
namespace {

// Geoid height in metres at grid row r, column c.
double grid_height(int r, int c) {
  const unsigned char* p = tesmir_egm96_15_grid + 2 * (static_cast<std::size_t>(r) * columns + c);
  const auto centimetres = static_cast<std::int16_t>(static_cast<std::uint16_t>(p[0] | (p[1] << 8)));
  return centimetres / 100.0;
}

}  // namespace

std::optional<double> geoid_height(double latitude, double longitude) {
  if (!std::isfinite(latitude) || !std::isfinite(longitude) || std::fabs(latitude) > 90.0) return std::nullopt;

  double lambda = std::fmod(longitude, 360.0);
  if (lambda < 0.0) lambda += 360.0;
  const double x = lambda * 4.0;

  // A longitude just below 0 can reduce to exactly 360 (x = 1440): it takes
  // column 1439 with fx = 1, that is column 0 whole.
  const double column = std::floor(x);
  const int i = column < columns - 1 ? static_cast<int>(column) : columns - 1;
  const int i1 = column < columns - 1 ? i + 1 : 0;

  // At the South Pole y = 720: row 719 with fy = 1, that is row 720 whole.
  const double y = (90.0 - latitude) * 4.0;
  const double row = std::floor(y);
  const int j = row < rows - 2 ? static_cast<int>(row) : rows - 2;

  const double fx = x - i;
  const double fy = y - j;
  return (grid_height(j, i) * (1.0 - fx) + grid_height(j, i1) * fx) * (1.0 - fy) +
         (grid_height(j + 1, i) * (1.0 - fx) + grid_height(j + 1, i1) * fx) * fy;
}

}  // namespace tesmir_core::domain::traffic
