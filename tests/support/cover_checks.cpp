/*
 * Decodes covers to RGB and reduces them to a few numbers that can be compared. same_cover decodes
 * both pictures, compares their coarse colours first and turns to the grey hashes only when those
 * agree. An image that did not decode travels as an empty pixel list, which the measures accept
 * without dividing by zero.
 */
#include "cover_checks.h"

#include <stb_image.h>

#include <algorithm>
#include <bitset>
#include <cmath>

decoded_image decode_image(const std::string& bytes) {
  decoded_image d;
  int channels = 0;
  // The last argument asks for 3 channels whatever the file holds, so the pixel arithmetic below
  // can count on 3 bytes each.
  unsigned char* pixels =
      stbi_load_from_memory(reinterpret_cast<const unsigned char*>(bytes.data()),
                            static_cast<int>(bytes.size()), &d.width, &d.height, &channels, 3);
  if (!pixels) return decoded_image();
  d.rgb.assign(pixels, pixels + 3 * d.width * d.height);
  stbi_image_free(pixels);
  return d;
}

std::uint64_t dct_hash(const decoded_image& image) {
  if (image.rgb.empty()) return 0;
  std::vector<double> grey(32 * 32, 0.0);
  std::vector<int> counts(32 * 32, 0);
  for (int y = 0; y < image.height; ++y)
    for (int x = 0; x < image.width; ++x) {
      const unsigned char* p = &image.rgb[3 * (y * image.width + x)];
      // Scales a pixel's place to the 32 x 32 grid: in a picture 64 wide, x = 63 falls in column
      // 63 * 32 / 64 = 31.
      int cell = (y * 32 / image.height) * 32 + x * 32 / image.width;
      grey[cell] += 0.299 * p[0] + 0.587 * p[1] + 0.114 * p[2];
      ++counts[cell];
    }
  // A picture under 32 pixels wide or high leaves some cells without a pixel; the max keeps these
  // at 0 instead of dividing by zero.
  for (int i = 0; i < 32 * 32; ++i) grey[i] /= std::max(1, counts[i]);
  const double pi = 3.14159265358979323846;
  std::vector<double> low;
  for (int v = 0; v < 8; ++v)
    for (int u = 0; u < 8; ++u) {
      double sum = 0;
      for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x)
          sum += grey[y * 32 + x] * std::cos((2 * x + 1) * u * pi / 64) *
                 std::cos((2 * y + 1) * v * pi / 64);
      low.push_back(sum);
    }
  std::vector<double> sorted = low;
  // Puts the upper of the two middle values of 64 at index 32. As only greater values set a bit,
  // at most 31 bits are set.
  std::nth_element(sorted.begin(), sorted.begin() + 32, sorted.end());
  double median = sorted[32];
  std::uint64_t bits = 0;
  for (int i = 0; i < 64; ++i)
    if (low[i] > median) bits |= std::uint64_t(1) << i;
  return bits;
}

int hash_distance(std::uint64_t a, std::uint64_t b) {
  return static_cast<int>(std::bitset<64>(a ^ b).count());
}

double grey_spread(const decoded_image& image) {
  std::size_t pixels = image.rgb.size() / 3;
  if (pixels == 0) return 0;
  double sum = 0, squares = 0;
  for (std::size_t i = 0; i < pixels; ++i) {
    double grey =
        0.299 * image.rgb[3 * i] + 0.587 * image.rgb[3 * i + 1] + 0.114 * image.rgb[3 * i + 2];
    sum += grey;
    squares += grey * grey;
  }
  double mean = sum / pixels;
  // Rounding can push the variance of an even picture slightly below 0, and the square root of
  // that would be NaN.
  return std::sqrt(std::max(0.0, squares / pixels - mean * mean));
}

std::vector<double> colour_grid(const decoded_image& image) {
  std::vector<double> sums(4 * 4 * 3, 0.0);
  std::vector<int> counts(4 * 4, 0);
  for (int y = 0; y < image.height; ++y)
    for (int x = 0; x < image.width; ++x) {
      // Same scaling with 4 parts: in a picture 100 wide, x = 99 gives 396 / 100 = 3, the last
      // column.
      int cell = (y * 4 / image.height) * 4 + x * 4 / image.width;
      for (int k = 0; k < 3; ++k) sums[3 * cell + k] += image.rgb[3 * (y * image.width + x) + k];
      ++counts[cell];
    }
  for (int cell = 0; cell < 16; ++cell)
    for (int k = 0; k < 3; ++k) sums[3 * cell + k] /= std::max(1, counts[cell]);
  return sums;
}

bool same_cover(const std::string& jpeg_a, const std::string& jpeg_b) {
  decoded_image a = decode_image(jpeg_a);
  decoded_image b = decode_image(jpeg_b);
  if (a.rgb.empty() || b.rgb.empty()) return false;
  std::vector<double> ca = colour_grid(a), cb = colour_grid(b);
  for (std::size_t i = 0; i < ca.size(); ++i)
    if (std::fabs(ca[i] - cb[i]) > 40) return false;
  const double plain = 4;
  // Two nearly plain pictures pass on their colours alone; if only one is plain, the hashes still
  // decide.
  return (grey_spread(a) < plain && grey_spread(b) < plain) ||
         hash_distance(dct_hash(a), dct_hash(b)) <= 8;
}
