/*
 * Stretches a 64-bit hash to a digest of any length by hashing the text again with a round number
 * appended.
 */
#include "hashing.h"

std::uint64_t hash_of(const std::string& text) {
  std::uint64_t h = 1469598103934665603ull;
  for (unsigned char c : text) {
    h ^= c;
    h *= 1099511628211ull;
  }
  return h;
}

std::string text_digest(const std::string& text, std::size_t count, const std::string& alphabet) {
  const int bits = alphabet.size() == 64 ? 6 : 4;
  const std::uint64_t mask = alphabet.size() - 1;
  std::string out;
  std::uint64_t h = hash_of(text);
  for (std::size_t round = 1; out.size() < count; ++round) {
    // A round gives 16 characters of 4 bits, or 10 of 6 bits with the top 4 bits unused.
    for (int i = 0; i < 64 / bits && out.size() < count; ++i)
      out += alphabet[(h >> (bits * i)) & mask];
    h = hash_of(text + std::to_string(round));
  }
  return out;
}

std::string hex_digest(const std::string& text, std::size_t count) {
  return text_digest(text, count, "0123456789abcdef");
}
