#include "cover_match.h"

// Each limit sits in the middle of the gap the labelled pairs show (bench/RESULTS.md): copies
// of one picture stay within 6 bits, 1.8 mean and 6.6 worst cell; another picture starts at
// 20 bits, a greyscale copy at 10.6 mean, a banner at 20 worst cell; plain covers spread 0,
// pictures 15 and more.
const cover_tolerance__ cover_tolerance = {12, 6.0, 13.0, 4.0};

bool same_cover(const cover_distance__& d, const cover_tolerance__& t) {
  bool low_plain = d.spread_low < t.plain_spread;
  bool high_plain = d.spread_high < t.plain_spread;
  if (low_plain != high_plain) return false;
  if (d.colour > t.colour || d.colour_worst > t.colour_worst) return false;
  return high_plain || d.hash_bits <= t.hash_bits;
}

double match_score(const cover_distance__& d, const cover_tolerance__& t) {
  bool plain = d.spread_high < t.plain_spread;
  double hash_part = plain ? 0.0 : static_cast<double>(d.hash_bits) / t.hash_bits;
  return hash_part + d.colour / t.colour;
}

cover_distance__ covers_apart(const cover_image__& a, const cover_image__& b, const cover_tolerance__& t) {
  cover_distance__ best = cover_distance(cover_print_of(a), cover_print_of(b));
  frame__ frame;
  for (const cover_image__* framed : {&a, &b}) {
    if (!cover_frame(*framed, frame)) continue;
    cover_distance__ inside = cover_distance(cover_print_of(a, frame), cover_print_of(b, frame));
    if (match_score(inside, t) < match_score(best, t)) best = inside;
  }
  return best;
}
