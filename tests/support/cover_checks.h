// Looking at cover images the way a cover comparison does: decoded with stb_image, a 64-bit
// DCT hash of the grey picture (the usual 32 x 32, 8 x 8 lowest frequencies, bit above the
// median) and the mean colour.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

struct decoded_image {
  int width = 0;
  int height = 0;
  std::vector<unsigned char> rgb;  // width * height * 3; empty when the bytes did not decode
};

decoded_image decode_image(const std::string& bytes);
std::uint64_t dct_hash(const decoded_image& image);
// Bits that differ between two hashes.
int hash_distance(std::uint64_t a, std::uint64_t b);

struct mean_colour {
  double r = 0, g = 0, b = 0;  // 0-255
  double spread = 0;           // standard deviation of the grey level
};
mean_colour mean_colour_of(const decoded_image& image);

// What a careful comparison takes for the same cover: near mean colours (every channel
// within 24 of 255), so that a recoloured copy or a plain cover of another colour is not
// taken for it, and near hashes (at most 8 bits of 64) unless both pictures are nearly
// plain, whose hashes are noise. False when either does not decode.
bool same_cover(const std::string& jpeg_a, const std::string& jpeg_b);
