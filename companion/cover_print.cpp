/*
 * Reduces a decoded cover to a small print and measures how far two prints are apart.
 * cover_print_of cuts off the hidden edges, averages the rest down to 32 x 32 pixels and derives
 * the hash, the grey spread and the grid colours from that one small picture. cover_frame works on
 * the full-size pixels instead and gives its result as fractions, which can be passed to
 * cover_print_of for a picture of another size. No state is shared except a cosine table that is
 * built once.
 */
#include "cover_print.h"

#include <algorithm>
#include <bitset>
#include <cmath>
#include <vector>

namespace {

constexpr int small_side = 32;  // the picture is shrunk to this many pixels a side
constexpr int hash_side = 8;    // frequencies kept per direction
constexpr int grid_side = 4;    // colour cells per direction
constexpr double pi = 3.14159265358979323846;

struct rgb__ {
  double r = 0, g = 0, b = 0;
};

struct box__ {
  int left = 0, top = 0, width = 0, height = 0;
};

box__ shown_box(const cover_image__& image, const frame__& hidden) {
  box__ box;
  box.left = static_cast<int>(image.width * hidden.left);
  box.top = static_cast<int>(image.height * hidden.top);
  box.width = std::max(1, static_cast<int>(image.width * (1 - hidden.right)) - box.left);
  box.height = std::max(1, static_cast<int>(image.height * (1 - hidden.bottom)) - box.top);
  return box;
}

// Box averaging: every source pixel counts once, so a 3000-pixel cover and a 50-pixel one
// shrink to comparable pictures.
std::vector<rgb__> shrink(const cover_image__& image, const box__& box) {
  std::vector<rgb__> out(small_side * small_side);
  for (int y = 0; y < small_side; ++y) {
    int y0 = box.top + y * box.height / small_side;
    // Neighbouring ranges meet without a gap: for a height of 50, row 0 reads source row 0 and row
    // 1 reads rows 1 and 2. Below 32 source rows a range could come out empty and the average
    // would divide by zero, so at least one row is read, and rows then repeat.
    int y1 = std::max(y0 + 1, box.top + (y + 1) * box.height / small_side);
    for (int x = 0; x < small_side; ++x) {
      int x0 = box.left + x * box.width / small_side;
      int x1 = std::max(x0 + 1, box.left + (x + 1) * box.width / small_side);
      rgb__ sum;
      for (int sy = y0; sy < y1; ++sy) {
        const unsigned char* row = &image.rgb[(static_cast<std::size_t>(sy) * image.width + x0) * 3];
        for (int sx = x0; sx < x1; ++sx, row += 3) {
          sum.r += row[0];
          sum.g += row[1];
          sum.b += row[2];
        }
      }
      double count = static_cast<double>((y1 - y0) * (x1 - x0));
      out[y * small_side + x] = {sum.r / count, sum.g / count, sum.b / count};
    }
  }
  return out;
}

double grey(const rgb__& c) { return 0.299 * c.r + 0.587 * c.g + 0.114 * c.b; }

// The values are only compared with their own median, so the sums need no common scale factor.
// Going by rows and then columns takes 8192 + 2048 multiplications, where summing the whole
// picture for each of the 64 frequencies would take 65536.
std::uint64_t dct_hash(const std::vector<double>& pixels) {
  static const std::vector<double> cosines = [] {
    std::vector<double> table(hash_side * small_side);
    for (int u = 0; u < hash_side; ++u)
      for (int x = 0; x < small_side; ++x)
        table[u * small_side + x] = std::cos((2 * x + 1) * u * pi / (2 * small_side));
    return table;
  }();
  // Rows first, then columns: the 8 x 8 lowest frequencies of the 32 x 32 picture.
  std::vector<double> rows(small_side * hash_side);
  for (int y = 0; y < small_side; ++y)
    for (int u = 0; u < hash_side; ++u) {
      double sum = 0;
      for (int x = 0; x < small_side; ++x) sum += pixels[y * small_side + x] * cosines[u * small_side + x];
      rows[y * hash_side + u] = sum;
    }
  std::vector<double> low(hash_side * hash_side);
  for (int v = 0; v < hash_side; ++v)
    for (int u = 0; u < hash_side; ++u) {
      double sum = 0;
      for (int y = 0; y < small_side; ++y) sum += rows[y * hash_side + u] * cosines[v * small_side + y];
      low[v * hash_side + u] = sum;
    }
  // nth_element reorders what it works on, and low must keep its order because the position of a
  // value decides its bit.
  std::vector<double> sorted = low;
  std::nth_element(sorted.begin(), sorted.begin() + sorted.size() / 2, sorted.end());
  // This is the 33rd smallest of 64 values, and the comparison below is strict, so at most 31 bits
  // are set. A picture whose frequencies all came out equal would give hash 0.
  double median = sorted[sorted.size() / 2];
  std::uint64_t hash = 0;
  for (std::size_t i = 0; i < low.size(); ++i)
    if (low[i] > median) hash |= std::uint64_t(1) << i;
  return hash;
}

// Undoes the sRGB transfer curve, since the XYZ matrix in to_lab holds for linear light only. The
// result runs from 0 to 1.
double linear(double channel) {
  double c = channel / 255.0;
  return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

lab_colour__ to_lab(const rgb__& c) {
  double r = linear(c.r), g = linear(c.g), b = linear(c.b);
  // sRGB to XYZ, each divided by the D65 white point.
  double x = (0.4124 * r + 0.3576 * g + 0.1805 * b) / 0.95047;
  double y = 0.2126 * r + 0.7152 * g + 0.0722 * b;
  double z = (0.0193 * r + 0.1192 * g + 0.9505 * b) / 1.08883;
  // The straight piece replaces the cube root near black, where the root grows too steeply. Both
  // give 6/29 at the joint, so there is no jump between two nearly equal dark colours.
  auto f = [](double t) { return t > 216.0 / 24389.0 ? std::cbrt(t) : (24389.0 / 27.0 * t + 16.0) / 116.0; };
  double fx = f(x), fy = f(y), fz = f(z);
  return {116.0 * fy - 16.0, 500.0 * (fx - fy), 200.0 * (fy - fz)};
}

// A frame is a band of one colour along all four edges, about as wide on each.
constexpr int frame_colour_tolerance = 32;  // per channel, for JPEG noise
constexpr double frame_widest = 0.2;         // of the side
constexpr double frame_narrowest = 0.015;

const unsigned char* pixel(const cover_image__& image, int x, int y) {
  return &image.rgb[(static_cast<std::size_t>(y) * image.width + x) * 3];
}

bool alike(const unsigned char* a, const unsigned char* b) {
  for (int c = 0; c < 3; ++c)
    if (std::abs(a[c] - b[c]) > frame_colour_tolerance) return false;
  return true;
}

// How many lines from one edge inwards are all of the edge's corner colour. (dx, dy) walks
// along a line, (nx, ny) from line to line, starting at (x, y).
int frame_width(const cover_image__& image, int x, int y, int dx, int dy, int nx, int ny, int length, int most) {
  // Every pixel is held against the corner and not against its neighbour, so a slow gradient
  // cannot pass as one colour by small steps.
  const unsigned char* colour = pixel(image, x, y);
  for (int line = 0; line < most; ++line)
    for (int i = 0; i < length; ++i)
      if (!alike(pixel(image, x + line * nx + i * dx, y + line * ny + i * dy), colour)) return line;
  return most;
}

}  // namespace

bool cover_frame(const cover_image__& image, frame__& frame) {
  int w = image.width, h = image.height;
  if (w <= 0 || h <= 0) return false;
  // Each count stops at a fifth of the side, so even a picture of one colour keeps at least 60
  // percent of its width and height.
  int top = frame_width(image, 0, 0, 1, 0, 0, 1, w, static_cast<int>(h * frame_widest));
  int bottom = frame_width(image, 0, h - 1, 1, 0, 0, -1, w, static_cast<int>(h * frame_widest));
  int left = frame_width(image, 0, 0, 0, 1, 1, 0, h, static_cast<int>(w * frame_widest));
  int right = frame_width(image, w - 1, 0, 0, 1, -1, 0, h, static_cast<int>(w * frame_widest));
  int narrowest = std::min(std::min(top, bottom), std::min(left, right));
  int widest = std::max(std::max(top, bottom), std::max(left, right));
  int side = std::min(w, h);
  // On a 1000 x 1000 picture the thinnest band needs 15 pixels and the widths may differ by 20.
  // The corner test is needed because the bottom and right bands are measured against corners of
  // their own: each step may differ by 32 per channel, which could add up to 64 between opposite
  // corners.
  if (narrowest < std::max(2.0, side * frame_narrowest) || widest - narrowest > std::max(2.0, side * 0.02) ||
      !alike(pixel(image, 0, 0), pixel(image, w - 1, h - 1)))
    return false;
  frame = {static_cast<double>(left) / w, static_cast<double>(top) / h, static_cast<double>(right) / w,
           static_cast<double>(bottom) / h};
  return true;
}

cover_print__ cover_print_of(const cover_image__& image, const frame__& hidden) {
  cover_print__ print;
  // An image without pixels gets the default print, with hash and spread 0; shrink would index
  // into an empty buffer.
  if (image.width <= 0 || image.height <= 0) return print;
  std::vector<rgb__> small = shrink(image, shown_box(image, hidden));

  std::vector<double> greys(small.size());
  double mean = 0;
  for (std::size_t i = 0; i < small.size(); ++i) mean += greys[i] = grey(small[i]);
  mean /= static_cast<double>(greys.size());
  double variance = 0;
  for (double g : greys) variance += (g - mean) * (g - mean);
  print.spread = std::sqrt(variance / static_cast<double>(greys.size()));
  print.hash = dct_hash(greys);

  constexpr int cell = small_side / grid_side;
  for (int gy = 0; gy < grid_side; ++gy)
    for (int gx = 0; gx < grid_side; ++gx) {
      rgb__ sum;
      for (int y = gy * cell; y < (gy + 1) * cell; ++y)
        for (int x = gx * cell; x < (gx + 1) * cell; ++x) {
          sum.r += small[y * small_side + x].r;
          sum.g += small[y * small_side + x].g;
          sum.b += small[y * small_side + x].b;
        }
      double count = cell * cell;
      // Channels are averaged over the 64 pixels of a cell before the conversion. The index order
      // has to be the same for every print, as cover_distance pairs cells by position.
      print.colours[gy * grid_side + gx] = to_lab({sum.r / count, sum.g / count, sum.b / count});
    }
  return print;
}

cover_distance__ cover_distance(const cover_print__& a, const cover_print__& b) {
  cover_distance__ d;
  // The exclusive or leaves a 1 where the hashes differ, so 1100 against 1010 counts 2.
  d.hash_bits = static_cast<int>(std::bitset<64>(a.hash ^ b.hash).count());
  double total = 0;
  for (std::size_t i = 0; i < a.colours.size(); ++i) {
    double dl = a.colours[i].l - b.colours[i].l;
    double da = a.colours[i].a - b.colours[i].a;
    double db = a.colours[i].b - b.colours[i].b;
    double cell = std::sqrt(dl * dl + da * da + db * db);
    total += cell;
    // The worst cell is kept because the mean dilutes a local change: one cell 32 apart and
    // fifteen equal ones give a mean of only 2.
    d.colour_worst = std::max(d.colour_worst, cell);
  }
  d.colour = total / static_cast<double>(a.colours.size());
  d.spread_low = std::min(a.spread, b.spread);
  d.spread_high = std::max(a.spread, b.spread);
  return d;
}
