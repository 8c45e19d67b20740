// Random bytes, digests and comparing secrets through libsodium.
#include "os_crypto.h"

#include <sodium.h>

std::string platform_random_bytes(std::size_t bytes) {
  // Must come before any random bytes are drawn. Calling it again is harmless: it returns 1 once
  // the library is ready, and only a negative result is a failure.
  if (sodium_init() < 0) return "";
  std::string random(bytes, '\0');
  randombytes_buf(&random[0], random.size());
  return random;
}

std::string platform_random_hex(std::size_t bytes) {
  std::string random = platform_random_bytes(bytes);
  // A short result is the only sign that the generator failed.
  if (random.size() != bytes) return "";
  // Two digits per byte and a NUL: 16 bytes need 33 characters.
  std::string hex(2 * bytes + 1, '\0');
  sodium_bin2hex(&hex[0], hex.size(), reinterpret_cast<const unsigned char*>(random.data()), random.size());
  // The raw bytes are the same secret as the hex, so this copy is wiped before its memory is
  // released.
  sodium_memzero(&random[0], random.size());
  hex.pop_back();  // the terminating NUL
  return hex;
}

std::string platform_sha256(const std::string& bytes) {
  std::string digest(crypto_hash_sha256_BYTES, '\0');
  crypto_hash_sha256(reinterpret_cast<unsigned char*>(&digest[0]), reinterpret_cast<const unsigned char*>(bytes.data()),
                     bytes.size());
  return digest;
}

std::string platform_blake2b(const std::string& bytes, std::size_t digest_bytes) {
  // Any size the function takes: below its recommended least (16) too, as short names need.
  if (digest_bytes < 1 || digest_bytes > crypto_generichash_BYTES_MAX) return "";
  std::string digest(digest_bytes, '\0');
  // The digest's length enters the hash itself, so a 16-byte digest is not the start of a 32-byte
  // one.
  crypto_generichash(reinterpret_cast<unsigned char*>(&digest[0]), digest.size(),
                     reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(), nullptr, 0);
  return digest;
}

bool platform_same_secret(const std::string& a, const std::string& b) {
  // Sizes are compared first because sodium_memcmp reads a.size() bytes from both.
  return a.size() == b.size() && sodium_memcmp(a.data(), b.data(), a.size()) == 0;
}
