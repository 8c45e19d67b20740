// Whether two covers show the same artwork. The limits were chosen from measurements on a
// labelled set of cover pairs; bench/RESULTS.md has the table and the reasons.
#pragma once
#include "cover_print.h"

struct cover_tolerance__ {
  int hash_bits = 0;        // at most this many differing hash bits
  double colour = 0;        // at most this mean CIELAB distance of the grid cells
  double colour_worst = 0;  // and at most this in any one cell
  double plain_spread = 0;  // a cover whose grey spread is below this is plain
};

extern const cover_tolerance__ cover_tolerance;

// Plain covers are told apart by colour alone (their hashes are noise); a plain cover never
// matches one with a picture; every other pair needs both the hash and the colours close.
bool same_cover(const cover_distance__& d, const cover_tolerance__& t = cover_tolerance);
// How far inside the tolerance a match is, for choosing the closest of several covers:
// 0 for identical prints, up to 2 at the edge of the tolerance.
double match_score(const cover_distance__& d, const cover_tolerance__& t = cover_tolerance);
// How far apart two covers are, compared on what both show: the whole pictures, and, when
// either sits in a frame, the part inside that frame on both; the closest of these.
cover_distance__ covers_apart(const cover_image__& a, const cover_image__& b,
                              const cover_tolerance__& t = cover_tolerance);
