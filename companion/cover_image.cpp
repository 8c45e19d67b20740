#include "cover_image.h"

#include <stb_image.h>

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
  if (!std::filesystem::is_regular_file(path, error)) {
    reason = "no readable file";
    return false;
  }
  std::ifstream in(path, std::ios::binary | std::ios::ate);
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
