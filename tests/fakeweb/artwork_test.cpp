// The made-up covers: every variant decodes at the size asked, a design is the same picture
// every time, and a perceptual hash sees variants of one design as near and two designs as
// far apart, as it does with real album covers.
#include "artwork.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "cover_checks.h"

namespace {

// Goes through a real JPEG and back before hashing, so the distances measured below include what
// compression does to a picture. The colour defaults to black.
std::uint64_t hash_of(const std::string& design, artwork_variant variant, int size,
                      int quality = 90, std::uint32_t rgb = 0) {
  return dct_hash(decode_image(artwork_jpeg(design, variant, size, quality, rgb)));
}

// Tests loop over this list, so a variant added to the enum is not covered until it is added here
// too.
const artwork_variant all_variants[] = {artwork_variant::same,      artwork_variant::text_line,
                                        artwork_variant::banner,    artwork_variant::border,
                                        artwork_variant::greyscale, artwork_variant::hue_shifted,
                                        artwork_variant::plain};

TEST(Artwork, EveryVariantDecodesAtTheAskedSize) {
  for (artwork_variant variant : all_variants)
    for (int size : {50, 64, 150, 300, 500, 640, 33}) {
      // Sizes such as 33, 50 and 150 do not fill whole 8-pixel JPEG blocks, yet the decoded
      // picture must have exactly the size asked. All variants are given a colour, whether or not
      // they use it.
      std::string jpeg = artwork_jpeg("album-1", variant, size, 75, 0x2040c0);
      decoded_image d = decode_image(jpeg);
      EXPECT_EQ(d.width, size) << artwork_variant_name(variant) << " at " << size;
      EXPECT_EQ(d.height, size) << artwork_variant_name(variant) << " at " << size;
      // FF D8 are the two bytes every JPEG starts with.
      EXPECT_EQ(jpeg.compare(0, 2, "\xff\xd8"), 0) << "not a JPEG";
    }
  // A size of 0, or a quality of 101 where JPEG's scale ends at 100, gives an empty string instead
  // of a picture.
  EXPECT_EQ(artwork_jpeg("x", artwork_variant::same, 0, 75), "");
  EXPECT_EQ(artwork_jpeg("x", artwork_variant::same, 64, 101), "");
}

TEST(Artwork, ADesignIsTheSamePictureEveryTime) {
  // Compares the encoded bytes, which is stricter than comparing pictures: design, variant, size
  // and quality must fix every byte.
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
  // A name that is not known is told by the return value; the variable is not read afterwards.
  EXPECT_FALSE(artwork_variant_from_name("sepia", unused));
}

// Each design's 640-pixel original is measured against its own variants, then the originals
// against each other once all are collected.
TEST(Artwork, VariantsOfOneDesignHashNearAndOtherDesignsFar) {
  const std::string designs[] = {
      "PWTzswCJAMvOMgWzXr7JQe", "17488163", "album-1", "album-2", "Rain City", "Drive",
      "DtdSIuz7KCXnC82Y2UEk89", "x"};
  std::vector<std::uint64_t> originals;
  for (const std::string& design : designs) {
    SCOPED_TRACE(design);
    std::uint64_t original = hash_of(design, artwork_variant::same, 640);
    originals.push_back(original);
    // A careful comparison also looks at colour: recoloured copies are other covers.
    const std::string jpeg = artwork_jpeg(design, artwork_variant::same, 640, 90);
    // The first two copies differ in size, quality or a line of text and still count as the same
    // cover. The hue-shifted copy does not, although its hash stays within 6 of the original
    // below: colour is what sets it apart.
    EXPECT_TRUE(same_cover(jpeg, artwork_jpeg(design, artwork_variant::same, 500, 75)));
    EXPECT_TRUE(same_cover(jpeg, artwork_jpeg(design, artwork_variant::text_line, 500, 75)));
    EXPECT_FALSE(same_cover(jpeg, artwork_jpeg(design, artwork_variant::hue_shifted, 500, 75)));
    // Kept for the loop below, where it is the mark that a banner or border has to exceed.
    int resized = hash_distance(original, hash_of(design, artwork_variant::same, 500, 75));
    EXPECT_LE(resized, 4);
    EXPECT_LE(hash_distance(original, hash_of(design, artwork_variant::same, 150, 40)), 6);
    EXPECT_LE(hash_distance(original, hash_of(design, artwork_variant::text_line, 500)), 6);
    EXPECT_LE(hash_distance(original, hash_of(design, artwork_variant::greyscale, 500)), 4);
    EXPECT_LE(hash_distance(original, hash_of(design, artwork_variant::hue_shifted, 500)), 6);
    // A banner or a frame changes more than resizing does, yet less than another design.
    for (artwork_variant v : {artwork_variant::banner, artwork_variant::border}) {
      int changed = hash_distance(original, hash_of(design, v, 500));
      EXPECT_GT(changed, resized) << artwork_variant_name(v);
      EXPECT_LT(changed, 28) << artwork_variant_name(v);
    }
  }
  // Starting b after a compares each pair once and no design with itself: 8 designs give 28 pairs.
  for (std::size_t a = 0; a < originals.size(); ++a)
    for (std::size_t b = a + 1; b < originals.size(); ++b)
      EXPECT_GE(hash_distance(originals[a], originals[b]), 16) << designs[a] << " / " << designs[b];
}

TEST(Artwork, PlainCoversTakeTheirColour) {
  // Alike to a grey hash, told apart by colour only.
  std::string blue = artwork_jpeg("", artwork_variant::plain, 500, 75, 0x1e3a8a);
  // Another design name, size and quality but the same colour: for a plain cover only the colour
  // decides.
  EXPECT_TRUE(same_cover(blue, artwork_jpeg("x", artwork_variant::plain, 640, 85, 0x1e3a8a)));
  EXPECT_FALSE(same_cover(blue, artwork_jpeg("", artwork_variant::plain, 500, 75, 0xb91c1c)));
  decoded_image red = decode_image(artwork_jpeg("", artwork_variant::plain, 150, 90, 0xd02020));
  // Three bytes per pixel, 67500 in all. It must hold before the pointer below reaches into the
  // middle of the buffer.
  ASSERT_EQ(red.rgb.size(), 3u * 150 * 150);
  // Row 75, column 75: pixel 75 * 150 + 75 = 11325, so its red byte is at 33975, followed by green
  // and blue.
  const unsigned char* middle = &red.rgb[3 * (75 * 150 + 75)];
  // JPEG does not keep colours exactly, so each channel may be off by 6: red may lie between 202
  // and 214.
  EXPECT_NEAR(middle[0], 0xd0, 6);
  EXPECT_NEAR(middle[1], 0x20, 6);
  EXPECT_NEAR(middle[2], 0x20, 6);
}

}  // namespace
