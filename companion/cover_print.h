// What a cover looks like, reduced to what two copies of the same artwork share: the shape
// of its light and dark areas (a hash of the grey picture) and its colours.
#pragma once
#include <array>
#include <cstdint>

#include "cover_image.h"

struct lab_colour__ {
  double l = 0, a = 0, b = 0;  // CIELAB, D65
};

struct cover_print__ {
  // DCT hash: the 8 x 8 lowest frequencies of the picture shrunk to 32 x 32 grey pixels,
  // one bit per frequency, set when it is above their median.
  std::uint64_t hash = 0;
  // Standard deviation of those grey pixels (0-255): near 0 for a plain cover, whose hash
  // is noise.
  double spread = 0;
  // Mean colour of each cell of a 4 x 4 grid, row by row. Grey hashes ignore colour; these
  // tell a cover from its greyscale or hue-shifted copy and one plain colour from another.
  std::array<lab_colour__, 16> colours;
};

// The parts of a picture hidden by a frame, as fractions of its width and height.
struct frame__ {
  double left = 0, top = 0, right = 0, bottom = 0;
};

// Whether the picture sits in a frame of one colour, about as wide on all four edges (some
// copies of a cover carry one), and how much it hides.
bool cover_frame(const cover_image__& image, frame__& frame);
// The print of the part of the picture that hidden leaves.
cover_print__ cover_print_of(const cover_image__& image, const frame__& hidden = frame__());

struct cover_distance__ {
  int hash_bits = 0;     // differing hash bits, 0-64
  double colour = 0;     // mean CIELAB distance of the grid cells
  double colour_worst = 0;  // the largest distance of one cell
  double spread_low = 0;   // the smaller spread of the two covers
  double spread_high = 0;  // the larger one
};

cover_distance__ cover_distance(const cover_print__& a, const cover_print__& b);
