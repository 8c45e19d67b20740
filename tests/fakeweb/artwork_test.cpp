// The made-up covers: every variant decodes at the size asked, a design is the same picture
// every time, and a perceptual hash sees variants of one design as near and two designs as
// far apart, as it does with real album covers.
#include "artwork.h"

#include <gtest/gtest.h>
#include <stb_image.h>

#include <algorithm>
#include <bitset>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

namespace {

struct decoded {
  int width = 0;
  int height = 0;
  std::vector<unsigned char> rgb;
};

decoded decode(const std::string& jpeg) {
  decoded d;
  int channels = 0;
  unsigned char* pixels =
      stbi_load_from_memory(reinterpret_cast<const unsigned char*>(jpeg.data()),
                            static_cast<int>(jpeg.size()), &d.width, &d.height, &channels, 3);
  if (!pixels) return decoded();
  d.rgb.assign(pixels, pixels + 3 * d.width * d.height);
  stbi_image_free(pixels);
  return d;
}

// The usual DCT hash: grey 32 x 32 (area average), the 8 x 8 lowest frequencies of its
// DCT, one bit per coefficient above their median.
std::uint64_t dct_hash(const decoded& d) {
  std::vector<double> grey(32 * 32, 0.0);
  std::vector<int> counts(32 * 32, 0);
  for (int y = 0; y < d.height; ++y)
    for (int x = 0; x < d.width; ++x) {
      const unsigned char* p = &d.rgb[3 * (y * d.width + x)];
      int cell = (y * 32 / d.height) * 32 + x * 32 / d.width;
      grey[cell] += 0.299 * p[0] + 0.587 * p[1] + 0.114 * p[2];
      ++counts[cell];
    }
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
  std::nth_element(sorted.begin(), sorted.begin() + 32, sorted.end());
  double median = sorted[32];
  std::uint64_t bits = 0;
  for (int i = 0; i < 64; ++i)
    if (low[i] > median) bits |= std::uint64_t(1) << i;
  return bits;
}

int distance(std::uint64_t a, std::uint64_t b) {
  return static_cast<int>(std::bitset<64>(a ^ b).count());
}

std::uint64_t hash_of(const std::string& design, artwork_variant variant, int size,
                      int quality = 90, std::uint32_t rgb = 0) {
  return dct_hash(decode(artwork_jpeg(design, variant, size, quality, rgb)));
}

const artwork_variant all_variants[] = {artwork_variant::same,      artwork_variant::text_line,
                                        artwork_variant::banner,    artwork_variant::border,
                                        artwork_variant::greyscale, artwork_variant::hue_shifted,
                                        artwork_variant::plain};

TEST(Artwork, EveryVariantDecodesAtTheAskedSize) {
  for (artwork_variant variant : all_variants)
    for (int size : {50, 64, 150, 300, 500, 640, 33}) {
      std::string jpeg = artwork_jpeg("album-1", variant, size, 75, 0x2040c0);
      decoded d = decode(jpeg);
      EXPECT_EQ(d.width, size) << artwork_variant_name(variant) << " at " << size;
      EXPECT_EQ(d.height, size) << artwork_variant_name(variant) << " at " << size;
      EXPECT_EQ(jpeg.compare(0, 2, "\xff\xd8"), 0) << "not a JPEG";
    }
  EXPECT_EQ(artwork_jpeg("x", artwork_variant::same, 0, 75), "");
  EXPECT_EQ(artwork_jpeg("x", artwork_variant::same, 64, 101), "");
}

TEST(Artwork, ADesignIsTheSamePictureEveryTime) {
  EXPECT_EQ(artwork_jpeg("album-1", artwork_variant::same, 150, 80),
            artwork_jpeg("album-1", artwork_variant::same, 150, 80));
  EXPECT_NE(artwork_jpeg("album-1", artwork_variant::same, 150, 80),
            artwork_jpeg("album-2", artwork_variant::same, 150, 80));
}

TEST(Artwork, VariantNamesGoBothWays) {
  for (artwork_variant variant : all_variants) {
    artwork_variant back = artwork_variant::plain;
    EXPECT_TRUE(artwork_variant_from_name(artwork_variant_name(variant), back));
    EXPECT_EQ(back, variant);
  }
  artwork_variant unused;
  EXPECT_FALSE(artwork_variant_from_name("sepia", unused));
}

TEST(Artwork, VariantsOfOneDesignHashNearAndOtherDesignsFar) {
  const std::string designs[] = {
      "PWTzswCJAMvOMgWzXr7JQe", "17488163", "album-1", "album-2", "Rain City", "Drive",
      "DtdSIuz7KCXnC82Y2UEk89", "x"};
  std::vector<std::uint64_t> originals;
  for (const std::string& design : designs) {
    SCOPED_TRACE(design);
    std::uint64_t original = hash_of(design, artwork_variant::same, 640);
    originals.push_back(original);
    int resized = distance(original, hash_of(design, artwork_variant::same, 500, 75));
    EXPECT_LE(resized, 4);
    EXPECT_LE(distance(original, hash_of(design, artwork_variant::same, 150, 40)), 6);
    EXPECT_LE(distance(original, hash_of(design, artwork_variant::text_line, 500)), 6);
    EXPECT_LE(distance(original, hash_of(design, artwork_variant::greyscale, 500)), 4);
    EXPECT_LE(distance(original, hash_of(design, artwork_variant::hue_shifted, 500)), 6);
    // A banner or a frame changes more than resizing does, yet less than another design.
    for (artwork_variant v : {artwork_variant::banner, artwork_variant::border}) {
      int changed = distance(original, hash_of(design, v, 500));
      EXPECT_GT(changed, resized) << artwork_variant_name(v);
      EXPECT_LT(changed, 28) << artwork_variant_name(v);
    }
  }
  for (std::size_t a = 0; a < originals.size(); ++a)
    for (std::size_t b = a + 1; b < originals.size(); ++b)
      EXPECT_GE(distance(originals[a], originals[b]), 16) << designs[a] << " / " << designs[b];
}

TEST(Artwork, PlainCoversTakeTheirColour) {
  decoded red = decode(artwork_jpeg("", artwork_variant::plain, 150, 90, 0xd02020));
  ASSERT_EQ(red.rgb.size(), 3u * 150 * 150);
  const unsigned char* middle = &red.rgb[3 * (75 * 150 + 75)];
  EXPECT_NEAR(middle[0], 0xd0, 6);
  EXPECT_NEAR(middle[1], 0x20, 6);
  EXPECT_NEAR(middle[2], 0x20, 6);
}

}  // namespace
