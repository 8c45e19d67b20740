#include "cover_image.h"

#include <stb_image.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>

namespace {

bool starts_with(const std::string& bytes, const std::string& magic) {
  return bytes.compare(0, magic.size(), magic) == 0;
}

// A JPEG ends with its end-of-image marker; the decoder fills missing data with grey
// instead of failing, so a download cut short would otherwise read as a changed picture.
bool jpeg_complete(const std::string& bytes) {
  std::size_t end = bytes.find_last_not_of(std::string("\0\r\n ", 4));
  return end != std::string::npos && end >= 1 && static_cast<unsigned char>(bytes[end - 1]) == 0xFF &&
         static_cast<unsigned char>(bytes[end]) == 0xD9;
}

unsigned char byte_at(const std::string& bytes, std::size_t at) { return static_cast<unsigned char>(bytes[at]); }

std::size_t segment_length(const std::string& bytes, std::size_t at) {
  return byte_at(bytes, at) * 256u + byte_at(bytes, at + 1);
}

// A PNG is a row of chunks (length, type, data, checksum) that ends with IEND. The decoder
// grows its buffer to whatever length a chunk claims before it finds the bytes missing.
bool png_complete(const std::string& bytes) {
  std::size_t at = 8;  // after the signature
  while (bytes.size() - at >= 12) {
    const std::size_t length = segment_length(bytes, at) << 16 | segment_length(bytes, at + 2);
    if (length > bytes.size() - at - 12) return false;
    if (bytes.compare(at + 4, 4, "IEND") == 0) return true;
    at += 12 + length;
  }
  return false;
}

// Each table of a DHT segment: its class and number, 16 counts of codes by length, then that
// many symbols, at most 256 (one per byte value), and no more codes of a length than the
// shorter ones leave room for. Each sound table is marked defined.
bool huffman_segment_ok(const std::string& bytes, std::size_t start, std::size_t end, bool (&defined)[2][4]) {
  std::size_t at = start;
  while (at < end) {
    if (end - at < 17) return false;
    unsigned char kind = byte_at(bytes, at);
    if ((kind >> 4) > 1 || (kind & 15) > 3) return false;
    unsigned total = 0;
    unsigned long room = 1;
    for (int length = 1; length <= 16; ++length) {
      unsigned count = byte_at(bytes, at + length);
      room *= 2;
      if (count > room) return false;
      room -= count;
      total += count;
    }
    if (total > 256 || end - at - 17 < total) return false;
    defined[kind >> 4][kind & 15] = true;
    at += 17 + total;
  }
  return true;
}

bool restart_marker(unsigned char marker) { return marker >= 0xD0 && marker <= 0xD7; }

// The position of the marker byte of the first marker from at on: after a 0xFF and any fill
// bytes 0xFF; the decoder passes over other bytes on its way. The end when there is none.
std::size_t next_marker(const std::string& bytes, std::size_t at) {
  while (at < bytes.size() && byte_at(bytes, at) != 0xFF) ++at;
  while (at < bytes.size() && byte_at(bytes, at) == 0xFF) ++at;
  return at;
}

// What a scan reads with: for each component, a table for the DC and one for the AC
// coefficients. A progressive scan reads the first DC bits (Ss 0, Ah 0) or AC coefficients
// (Ss above 0) only.
bool scan_tables_defined(const std::string& bytes, std::size_t start, std::size_t end, bool progressive,
                         const bool (&defined)[2][4]) {
  if (end - start < 1) return false;
  const std::size_t components = byte_at(bytes, start);
  if (end - start < 1 + 2 * components + 3) return false;
  const unsigned char first = byte_at(bytes, start + 1 + 2 * components);
  const unsigned char high = byte_at(bytes, start + 3 + 2 * components) >> 4;
  const bool dc = !progressive || (first == 0 && high == 0);
  const bool ac = !progressive || first > 0;
  for (std::size_t c = 0; c < components; ++c) {
    const unsigned char tables = byte_at(bytes, start + 2 + 2 * c);
    const unsigned dc_table = tables >> 4, ac_table = tables & 15;
    if (dc && (dc_table > 3 || !defined[0][dc_table])) return false;
    if (ac && (ac_table > 3 || !defined[1][ac_table])) return false;
  }
  return true;
}

// The decoder trusts a JPEG's Huffman tables: with more than 256 codes in one it writes past
// the table's end, and a scan that reads with a table never defined reads the decoder's
// memory as one. Walks the file as the decoder reads it, marker by marker, also through the
// coded data of each scan to the tables between the scans of a progressive file, and checks
// every table and every scan on the way. Bytes the decoder would skip are skipped here too,
// so nothing it reads goes unchecked. Empty when nothing is wrong.
std::string jpeg_huffman_fault(const std::string& bytes) {
  const std::size_t size = bytes.size();
  bool defined[2][4] = {};
  bool progressive = false;
  std::size_t at = 2;  // after the start-of-image marker
  while (at < size) {
    const std::size_t m = next_marker(bytes, at);
    if (m >= size) return "";
    const unsigned char marker = byte_at(bytes, m);
    at = m + 1;
    if (marker == 0xD9) return "";  // end of image
    if (marker == 0x00 || marker == 0x01 || restart_marker(marker)) continue;  // no length follows
    if (at + 2 > size) return "";
    const std::size_t length = segment_length(bytes, at);
    if (length < 2) return "a segment of the JPEG is shorter than its header";
    const std::size_t end = std::min(size, at + length);
    if (marker == 0xC2) progressive = true;
    if (marker == 0xC4 && !huffman_segment_ok(bytes, at + 2, end, defined))
      return "the JPEG holds a broken Huffman table";
    if (marker == 0xDA && !scan_tables_defined(bytes, at + 2, end, progressive, defined))
      return "a scan of the JPEG uses a Huffman table it does not define";
    at = end;
    if (marker != 0xDA) continue;
    // The scan's coded data, to the first marker that is neither a stuffed 0xFF 0x00 nor a
    // restart marker.
    while (true) {
      const std::size_t next = next_marker(bytes, at);
      if (next >= size) return "";
      if (byte_at(bytes, next) != 0x00 && !restart_marker(byte_at(bytes, next))) {
        at = next - 1;  // the 0xFF before it, where the walk above goes on
        break;
      }
      at = next + 1;
    }
  }
  return "";
}

}  // namespace

bool decode_cover(const std::string& bytes, cover_image__& image, std::string& reason) {
  image = cover_image__();
  if (bytes.empty()) {
    reason = "the file is empty";
    return false;
  }
  if (static_cast<long long>(bytes.size()) > cover_file_bytes_max) {
    reason = "the file is larger than " + std::to_string(cover_file_bytes_max) + " bytes";
    return false;
  }
  bool jpeg = starts_with(bytes, "\xFF\xD8\xFF");
  bool png = starts_with(bytes, "\x89PNG\r\n\x1A\n");
  if (!jpeg && !png) {
    reason = "not a JPEG or PNG image";
    return false;
  }
  const auto* data = reinterpret_cast<const stbi_uc*>(bytes.data());
  int size = static_cast<int>(bytes.size());
  int width = 0, height = 0, channels = 0;
  if (!stbi_info_from_memory(data, size, &width, &height, &channels)) {
    reason = std::string("unreadable ") + (jpeg ? "JPEG" : "PNG") + " header";
    return false;
  }
  if (width <= 0 || height <= 0 || width > cover_side_max || height > cover_side_max) {
    reason = "the image is " + std::to_string(width) + "x" + std::to_string(height) +
             " pixels, more than " + std::to_string(cover_side_max) + " on a side";
    return false;
  }
  if (jpeg && !jpeg_complete(bytes)) {
    reason = "the JPEG data is cut short";
    return false;
  }
  if (png && !png_complete(bytes)) {
    reason = "the PNG data is cut short";
    return false;
  }
  if (jpeg) {
    reason = jpeg_huffman_fault(bytes);
    if (!reason.empty()) return false;
  }
  std::unique_ptr<stbi_uc, void (*)(void*)> pixels(
      stbi_load_from_memory(data, size, &width, &height, &channels, 3), stbi_image_free);
  if (!pixels) {
    reason = std::string("the image does not decode (") + stbi_failure_reason() + ")";
    return false;
  }
  image.width = width;
  image.height = height;
  image.rgb.assign(pixels.get(), pixels.get() + static_cast<std::size_t>(width) * height * 3);
  return true;
}

bool read_cover(const std::string& path, cover_image__& image, std::string& reason) {
  // Only a plain file: a folder has no bytes, and a pipe would never end the read.
  std::error_code error;
  const std::filesystem::path file = std::filesystem::u8path(path);
  if (!std::filesystem::is_regular_file(file, error)) {
    reason = "no readable file";
    return false;
  }
  std::ifstream in(file, std::ios::binary | std::ios::ate);
  if (!in) {
    reason = "no readable file";
    return false;
  }
  std::streamoff size = in.tellg();
  if (size < 0) {
    reason = "no readable file";
    return false;
  }
  if (size > cover_file_bytes_max) {
    reason = "the file is larger than " + std::to_string(cover_file_bytes_max) + " bytes";
    return false;
  }
  std::string bytes(static_cast<std::size_t>(size), '\0');
  in.seekg(0);
  if (!in.read(&bytes[0], size)) {
    reason = "no readable file";
    return false;
  }
  return decode_cover(bytes, image, reason);
}
