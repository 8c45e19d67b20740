#include "image_check.h"

#include <cstdint>

namespace {

unsigned byte_at(const std::string& bytes, std::size_t at) { return static_cast<unsigned char>(bytes[at]); }

std::uint32_t big_endian_32(const std::string& bytes, std::size_t at) {
  return static_cast<std::uint32_t>(byte_at(bytes, at)) << 24 | byte_at(bytes, at + 1) << 16 |
         byte_at(bytes, at + 2) << 8 | byte_at(bytes, at + 3);
}

// Markers that carry no length: TEM and the restart markers.
bool standalone(unsigned marker) { return marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7); }

// Start of frame: C0 to CF, but DHT (C4), JPG (C8) and DAC (CC).
bool frame_marker(unsigned marker) {
  return marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
}

// The position of the marker that ends the entropy-coded data starting at at: an FF that is
// neither a stuffed 00, a restart marker nor a fill byte. npos when the bytes end first.
std::size_t end_of_scan(const std::string& bytes, std::size_t at) {
  for (;;) {
    std::size_t ff = bytes.find('\xFF', at);
    if (ff == std::string::npos || ff + 1 >= bytes.size()) return std::string::npos;
    unsigned next = byte_at(bytes, ff + 1);
    if (next == 0x00 || next == 0xFF || (next >= 0xD0 && next <= 0xD7)) {
      at = ff + 1;
      continue;
    }
    return ff;
  }
}

bool whole_jpeg(const std::string& bytes) {
  const std::size_t n = bytes.size();
  bool frame = false;
  bool scan = false;
  std::size_t i = 2;  // after SOI
  while (i < n) {
    if (byte_at(bytes, i) != 0xFF) return false;
    while (i < n && byte_at(bytes, i) == 0xFF) ++i;
    if (i >= n) return false;
    const unsigned marker = byte_at(bytes, i++);
    if (marker == 0xD9) return frame && scan;
    if (standalone(marker)) continue;
    if (marker == 0x00 || marker == 0xD8 || i + 2 > n) return false;
    const std::size_t length = byte_at(bytes, i) << 8 | byte_at(bytes, i + 1);
    if (length < 2 || i + length > n) return false;
    frame = frame || frame_marker(marker);
    i += length;
    if (marker == 0xDA) {
      if (!frame) return false;
      scan = true;
      i = end_of_scan(bytes, i);
    }
  }
  return false;
}

bool whole_png(const std::string& bytes) {
  const std::size_t n = bytes.size();
  bool idat = false;
  for (std::size_t i = 8; i + 12 <= n;) {
    const std::uint32_t length = big_endian_32(bytes, i);
    const std::string type = bytes.substr(i + 4, 4);
    if (length > 0x7FFFFFFFu || n - (i + 12) < length) return false;
    for (char c : type)
      if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'))) return false;
    if (i == 8 && (type != "IHDR" || length != 13)) return false;
    if (type == "IEND") return idat && length == 0;
    idat = idat || type == "IDAT";
    i += 12 + length;
  }
  return false;
}

}  // namespace

bool whole_image(const std::string& bytes) {
  if (bytes.size() >= 4 && byte_at(bytes, 0) == 0xFF && byte_at(bytes, 1) == 0xD8) return whole_jpeg(bytes);
  if (bytes.compare(0, 8, std::string("\x89PNG\r\n\x1a\n", 8)) == 0) return whole_png(bytes);
  return false;
}
