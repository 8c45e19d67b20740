// A cover file read into pixels, with the limits that keep a hostile or broken file from
// costing more than a cover would.
#pragma once
#include <string>
#include <vector>

struct cover_image__ {
  int width = 0;
  int height = 0;
  std::vector<unsigned char> rgb;  // width * height pixels, 3 bytes each, row by row
};

// Covers are at most a few megabytes and 3000 x 3000 pixels (the largest that the stores
// serve); anything bigger is refused before it is decoded.
constexpr long long cover_file_bytes_max = 16 * 1024 * 1024;
constexpr int cover_side_max = 3000;

// Decodes JPEG (baseline and progressive) or PNG bytes. False with the reason when the
// bytes are not such an image, are cut short, or are too large.
bool decode_cover(const std::string& bytes, cover_image__& image, std::string& reason);
// Reads the file at path and decodes it as above.
bool read_cover(const std::string& path, cover_image__& image, std::string& reason);
