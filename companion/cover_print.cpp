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

// Box averaging: every source pixel counts once, so a 3000-pixel cover and a 50-pixel one
// shrink to comparable pictures.
std::vector<rgb__> shrink(const cover_image__& image) {
  std::vector<rgb__> out(small_side * small_side);
  for (int y = 0; y < small_side; ++y) {
    int y0 = y * image.height / small_side;
    int y1 = std::max(y0 + 1, (y + 1) * image.height / small_side);
    for (int x = 0; x < small_side; ++x) {
      int x0 = x * image.width / small_side;
      int x1 = std::max(x0 + 1, (x + 1) * image.width / small_side);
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
  std::vector<double> sorted = low;
  std::nth_element(sorted.begin(), sorted.begin() + sorted.size() / 2, sorted.end());
  double median = sorted[sorted.size() / 2];
  std::uint64_t hash = 0;
  for (std::size_t i = 0; i < low.size(); ++i)
    if (low[i] > median) hash |= std::uint64_t(1) << i;
  return hash;
}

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
  auto f = [](double t) { return t > 216.0 / 24389.0 ? std::cbrt(t) : (24389.0 / 27.0 * t + 16.0) / 116.0; };
  double fx = f(x), fy = f(y), fz = f(z);
  return {116.0 * fy - 16.0, 500.0 * (fx - fy), 200.0 * (fy - fz)};
}

}  // namespace

cover_print__ cover_print_of(const cover_image__& image) {
  cover_print__ print;
  if (image.width <= 0 || image.height <= 0) return print;
  std::vector<rgb__> small = shrink(image);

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
      print.colours[gy * grid_side + gx] = to_lab({sum.r / count, sum.g / count, sum.b / count});
    }
  return print;
}

cover_distance__ cover_distance(const cover_print__& a, const cover_print__& b) {
  cover_distance__ d;
  d.hash_bits = static_cast<int>(std::bitset<64>(a.hash ^ b.hash).count());
  double total = 0;
  for (std::size_t i = 0; i < a.colours.size(); ++i) {
    double dl = a.colours[i].l - b.colours[i].l;
    double da = a.colours[i].a - b.colours[i].a;
    double db = a.colours[i].b - b.colours[i].b;
    total += std::sqrt(dl * dl + da * da + db * db);
  }
  d.colour = total / static_cast<double>(a.colours.size());
  d.spread_low = std::min(a.spread, b.spread);
  d.spread_high = std::max(a.spread, b.spread);
  return d;
}
