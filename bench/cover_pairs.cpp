// The labelled set of cover pairs behind the companion's tolerance, and the time per
// comparison. Each pair puts a Spotify-sized cover (640 px) beside a JioSaavn-sized one made
// from fakeweb's artwork: a variant of the same picture, or another picture.
//   cover_pairs DESIGNS ROUNDS
// prints Markdown: the pairs by kind with their distances and how many the tolerance in
// force accepts, precision and recall for neighbouring limits, and the time per comparison.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "artwork.h"
#include "compare_request.h"
#include "cover_image.h"
#include "cover_match.h"
#include "temp_folder.h"

namespace {

enum class label { same, different };

// Keeps the measured distance and not the pictures, so the sweeps can judge a pair under many
// limits without decoding it again.
struct pair__ {
  cover_distance__ distance;
  label truth;
};

struct kind__ {
  std::string name;
  label truth;
  std::vector<pair__> pairs;
};

// Ends the program on artwork that does not decode, since a pair left out would change precision
// and recall.
cover_image__ image_of(const std::string& jpeg) {
  cover_image__ image;
  std::string reason;
  if (!decode_cover(jpeg, image, reason)) {
    std::fprintf(stderr, "cover_pairs: the artwork does not decode: %s\n", reason.c_str());
    std::exit(1);
  }
  return image;
}

// Plain covers: one colour each, and another colour for the pairs that must differ
// (opposites, and neighbours that a grey hash cannot tell apart).
const std::uint32_t plain_colours[][2] = {
    {0x000000, 0xFFFFFF}, {0xC81E1E, 0x1E1EC8}, {0x101010, 0x202040}, {0xF5F5F5, 0xF5E6C8},
    {0x1E8C3C, 0x8C8C1E}, {0x7F7F7F, 0x8C6E6E}, {0xFF8800, 0xFF0088}, {0x0A2A5A, 0x2A0A5A},
};

std::string design_name(int i) { return "album-" + std::to_string(i); }

// Builds nine pairs per design and 32 from the plain colours. With 10 designs that is 122 pairs,
// 58 labelled same (5 x 10 + 8) and 64 labelled different (4 x 10 + 24).
std::vector<kind__> labelled_set(int designs) {
  using v = artwork_variant;
  // The position in this list is the number that add is called with. A kind put in the middle
  // shifts those after it, and their pairs would land under the wrong name and label unless the
  // calls change too.
  std::vector<kind__> kinds = {
      {"same picture, 500 px, quality 80", label::same, {}},
      {"same picture, 150 px, quality 70", label::same, {}},
      {"same picture, 300 px, quality 40", label::same, {}},
      {"small text line, 500 px", label::same, {}},
      {"white border (25 px at 500), 500 px", label::same, {}},
      {"large banner (15 % of the height), 500 px", label::different, {}},
      {"another artwork, 500 px", label::different, {}},
      {"greyscale copy, 500 px", label::different, {}},
      {"hue-shifted copy, 500 px", label::different, {}},
      {"plain colour, the same colour at 500 px", label::same, {}},
      {"plain colour, another colour at 500 px", label::different, {}},
      {"plain colour against an artwork", label::different, {}},
  };
  auto add = [&](std::size_t kind, const cover_image__& a, const std::string& b) {
    // The label is taken from the kind, so a pair cannot disagree with its row.
    kinds[kind].pairs.push_back({covers_apart(a, image_of(b)), kinds[kind].truth});
  };
  for (int i = 0; i < designs; ++i) {
    std::string design = design_name(i);
    // Decoded once per design and set against all nine covers below.
    cover_image__ spotify = image_of(artwork_jpeg(design, v::same, 640, 90));
    add(0, spotify, artwork_jpeg(design, v::same, 500, 80));
    add(1, spotify, artwork_jpeg(design, v::same, 150, 70));
    add(2, spotify, artwork_jpeg(design, v::same, 300, 40));
    add(3, spotify, artwork_jpeg(design, v::text_line, 500, 80));
    add(4, spotify, artwork_jpeg(design, v::border, 500, 80));
    add(5, spotify, artwork_jpeg(design, v::banner, 500, 80));
    // The number i + designs lies past those the loop counts through, so the other artwork has
    // another design name: with 10 designs, album-3 meets album-13.
    add(6, spotify, artwork_jpeg(design_name(i + designs), v::same, 500, 80));
    add(7, spotify, artwork_jpeg(design, v::greyscale, 500, 80));
    add(8, spotify, artwork_jpeg(design, v::hue_shifted, 500, 80));
  }
  for (const auto& colours : plain_colours) {
    cover_image__ plain = image_of(artwork_jpeg("", v::plain, 640, 90, colours[0]));
    add(9, plain, artwork_jpeg("", v::plain, 500, 80, colours[0]));
    add(10, plain, artwork_jpeg("", v::plain, 500, 80, colours[1]));
    // The same two colours with the sizes swapped, so each row of plain_colours gives this kind
    // two pairs, 16 in all, against 8 for kinds 9 and 11.
    add(10, image_of(artwork_jpeg("", v::plain, 640, 90, colours[1])),
        artwork_jpeg("", v::plain, 500, 80, colours[0]));
    add(11, plain, artwork_jpeg(design_name(0), v::same, 500, 80));
  }
  return kinds;
}

struct score__ {
  double precision = 0, recall = 0;
  int false_matches = 0, missed = 0;
};

// Counts an accepted pair as a positive. If 55 of 58 same pairs and 2 different ones are accepted,
// precision is 55 / 57 = 96.5 %, recall 55 / 58 = 94.8 %, with 2 false matches and 3 missed.
score__ score(const std::vector<kind__>& kinds, const cover_tolerance__& t) {
  int true_matches = 0, false_matches = 0, same = 0;
  for (const kind__& kind : kinds)
    for (const pair__& p : kind.pairs) {
      bool accepted = same_cover(p.distance, t);
      same += p.truth == label::same;
      true_matches += accepted && p.truth == label::same;
      false_matches += accepted && p.truth == label::different;
    }
  score__ s;
  // Limits that accept nothing make no false match, so precision is then 100 and not 0 / 0.
  s.precision = true_matches + false_matches ? 100.0 * true_matches / (true_matches + false_matches) : 100.0;
  s.recall = same ? 100.0 * true_matches / same : 100.0;
  s.false_matches = false_matches;
  s.missed = same - true_matches;
  return s;
}

// The caller names T, which must fit the format, %d for int and %.1f for double, because snprintf
// does not convert its arguments. The pairs must not be empty, as front and back need an element.
template <typename T, typename F>
std::string range_of(const std::vector<pair__>& pairs, F field, const char* format) {
  std::vector<T> values;
  for (const pair__& p : pairs) values.push_back(field(p.distance));
  std::sort(values.begin(), values.end());
  char text[64];
  // For an even number of values the median is the upper of the middle two: 8 values give the
  // fifth smallest.
  std::snprintf(text, sizeof text, format, values.front(), values[values.size() / 2], values.back());
  return text;
}

void print_kinds(const std::vector<kind__>& kinds) {
  std::printf("| Pair | Label | Pairs | Hash bits (min / median / max) | Colour distance, mean of the cells | Colour distance, worst cell | Accepted |\n");
  std::printf("|---|---|---|---|---|---|---|\n");
  for (const kind__& kind : kinds) {
    int accepted = 0;
    for (const pair__& p : kind.pairs) accepted += same_cover(p.distance);
    std::printf("| %s | %s | %zu | %s | %s | %s | %d |\n", kind.name.c_str(),
                kind.truth == label::same ? "same" : "different", kind.pairs.size(),
                range_of<int>(kind.pairs, [](const cover_distance__& d) { return d.hash_bits; }, "%d / %d / %d").c_str(),
                range_of<double>(kind.pairs, [](const cover_distance__& d) { return d.colour; }, "%.1f / %.1f / %.1f").c_str(),
                range_of<double>(kind.pairs, [](const cover_distance__& d) { return d.colour_worst; }, "%.1f / %.1f / %.1f").c_str(),
                accepted);
  }
}

void print_sweeps(const std::vector<kind__>& kinds) {
  std::printf("\nPrecision and recall over all %s pairs, each limit moved with the others kept:\n\n", "labelled");
  std::printf("| Hash bits | Colour, mean | Colour, worst cell | Precision | Recall | False matches | Missed |\n");
  std::printf("|---|---|---|---|---|---|---|\n");
  // Comparing doubles for equality works here, since a limit that is not moved is a plain copy of
  // the one in force. plain_spread is left out of the test because no loop moves it.
  auto row = [&](const cover_tolerance__& t) {
    score__ s = score(kinds, t);
    bool in_force = t.hash_bits == cover_tolerance.hash_bits && t.colour == cover_tolerance.colour &&
                    t.colour_worst == cover_tolerance.colour_worst;
    std::printf("| %d | %.0f | %.0f | %.1f %% | %.1f %% | %d | %d |%s\n", t.hash_bits, t.colour, t.colour_worst,
                s.precision, s.recall, s.false_matches, s.missed, in_force ? " in force" : "");
  };
  // This loop does not skip the hash limit in force, so it is the one that can print the marked
  // row. The two loops below skip their own value in force, which would repeat that row.
  for (int bits : {4, 6, 8, 10, 12, 14, 16, 20, 24}) {
    cover_tolerance__ t = cover_tolerance;
    t.hash_bits = bits;
    row(t);
  }
  for (double colour : {1.0, 2.0, 3.0, 4.0, 6.0, 8.0, 12.0, 16.0}) {
    cover_tolerance__ t = cover_tolerance;
    if (colour == t.colour) continue;
    t.colour = colour;
    row(t);
  }
  for (double worst : {4.0, 6.0, 8.0, 10.0, 13.0, 16.0, 20.0, 30.0}) {
    cover_tolerance__ t = cover_tolerance;
    if (worst == t.colour_worst) continue;
    t.colour_worst = worst;
    row(t);
  }
}

// The grey spreads that tell plain covers from pictures.
void print_spreads(int designs) {
  // The two extremes show whether plain_spread separates the groups: it has to lie above the
  // highest plain cover and no higher than the lowest artwork.
  double lowest_picture = 1e9, highest_plain = 0;
  frame__ whole;
  for (int i = 0; i < designs; ++i)
    lowest_picture = std::min(lowest_picture, cover_print_of(image_of(artwork_jpeg(design_name(i), artwork_variant::same, 500, 80))).spread);
  for (const auto& colours : plain_colours)
    for (std::uint32_t colour : colours)
      highest_plain = std::max(highest_plain, cover_print_of(image_of(artwork_jpeg("", artwork_variant::plain, 500, 80, colour))).spread);
  std::printf("\nGrey spread (standard deviation of the 32 x 32 grey picture, 0-255): highest of a plain cover %.1f, "
              "lowest of an artwork %.1f; plain below %.0f.\n", highest_plain, lowest_picture, cover_tolerance.plain_spread);
}

// The whole request as the server answers it: both files read, decoded and compared.
double ms_per_comparison(int rounds, int spotify_covers) {
  // The covers are written and named in the request without a folder, so this object must come
  // first and outlive the timed loop. rounds must not be 0, as it divides the total.
  current_temp_folder folder;
  std::string paths;
  for (int i = 0; i < spotify_covers; ++i) {
    std::string name = "spotify" + std::to_string(i) + ".jpg";
    // The unnamed stream is destroyed at the end of the statement, which closes the file before a
    // comparison reads it.
    std::ofstream(name, std::ios::binary) << artwork_jpeg(design_name(1000 + i), artwork_variant::same, 640, 90);
    paths += name + "|";
  }
  std::ofstream("jiosaavn.jpg", std::ios::binary) << artwork_jpeg(design_name(2000), artwork_variant::same, 500, 80);
  // The JioSaavn cover goes last: with two Spotify covers the request is
  // "spotify0.jpg|spotify1.jpg|jiosaavn.jpg".
  paths += "jiosaavn.jpg";
  auto start = std::chrono::steady_clock::now();
  for (int r = 0; r < rounds; ++r) compare_covers_answer(paths);
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count() / rounds;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: cover_pairs DESIGNS ROUNDS\n");
    return 2;
  }
  // atoi gives 0 for text that is no number. At least one design keeps range_of from meeting an
  // empty kind, and at least one round keeps the mean from dividing by zero.
  int designs = std::max(1, std::atoi(argv[1]));
  int rounds = std::max(1, std::atoi(argv[2]));
  std::vector<kind__> kinds = labelled_set(designs);
  std::printf("Tolerance in force: at most %d of 64 hash bits apart, a mean colour distance of the 4 x 4 cells of at "
              "most %.0f and at most %.0f in any one cell (CIELAB); a cover whose grey spread is under %.0f is plain "
              "and matched by colour alone.\n\n",
              cover_tolerance.hash_bits, cover_tolerance.colour, cover_tolerance.colour_worst, cover_tolerance.plain_spread);
  print_kinds(kinds);
  print_sweeps(kinds);
  print_spreads(designs);
  // Each call sets up its own folder and files, so it does not matter that the order in which the
  // arguments are evaluated is unspecified.
  std::printf("\nTime per comparison (`/img-compare` answer without the HTTP round trip: files read, decoded, "
              "compared; mean of %d): one Spotify cover %.2f ms, three Spotify covers %.2f ms.\n",
              rounds, ms_per_comparison(rounds, 1), ms_per_comparison(rounds, 3));
  return 0;
}
