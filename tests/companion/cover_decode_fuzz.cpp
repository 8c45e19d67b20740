// libFuzzer target for the cover decoder: outside bytes through the checks and into stb_image,
// in this process, so that AddressSanitizer sees any fault. scripts/fuzz-covers runs it.
#include <cstddef>
#include <cstdint>
#include <string>

#include "cover_image.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  cover_image__ image;
  std::string reason;
  decode_cover(std::string(reinterpret_cast<const char*>(data), size), image, reason);
  return 0;
}
