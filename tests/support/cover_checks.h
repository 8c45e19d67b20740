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

// Standard deviation of the grey level: near 0 for a plain cover.
double grey_spread(const decoded_image& image);
// The mean colour of each of the 4 x 4 parts of the picture, RGB 0-255, row by row.
std::vector<double> colour_grid(const decoded_image& image);

// What a careful comparison takes for the same cover: near colours in every part of the
// picture (each channel within 40 of 255), so that a recoloured copy or a plain cover of
// another colour is not taken for it, and near hashes (at most 8 bits of 64) unless both
// pictures are nearly plain, whose hashes are noise. False when either does not decode.
bool same_cover(const std::string& jpeg_a, const std::string& jpeg_b);
