#include "hashing.h"

std::uint64_t hash_of(const std::string& text) {
  std::uint64_t h = 1469598103934665603ull;
  for (unsigned char c : text) {
    h ^= c;
    h *= 1099511628211ull;
  }
  return h;
}

std::string hex_digest(const std::string& text, std::size_t count) {
  static const char digits[] = "0123456789abcdef";
  std::string out;
  std::uint64_t h = hash_of(text);
  for (std::size_t round = 1; out.size() < count; ++round) {
    for (int i = 0; i < 16 && out.size() < count; ++i) out += digits[(h >> (4 * i)) & 15];
    h = hash_of(text + std::to_string(round));
  }
  return out;
}
