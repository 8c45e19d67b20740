// Random bytes and SHA-256 from the system's cryptography (BCrypt). The system has no
// BLAKE2b, so it is made here (RFC 7693), to give the names made from digests the same value
// on every system.
#include <windows.h>
#include <bcrypt.h>

#include <algorithm>
#include <cstdint>

#include "os_crypto.h"

namespace {

constexpr std::uint64_t blake2b_iv[8] = {0x6a09e667f3bcc908ULL, 0xbb67ae8584caa73bULL, 0x3c6ef372fe94f82bULL,
                                         0xa54ff53a5f1d36f1ULL, 0x510e527fade682d1ULL, 0x9b05688c2b3e6c1fULL,
                                         0x1f83d9abfb41bd6bULL, 0x5be0cd19137e2179ULL};

// The message schedule of the ten rounds; rounds 10 and 11 take the first two again.
constexpr unsigned char blake2b_sigma[10][16] = {
    {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15}, {14, 10, 4, 8, 9, 15, 13, 6, 1, 12, 0, 2, 11, 7, 5, 3},
    {11, 8, 12, 0, 5, 2, 15, 13, 10, 14, 3, 6, 7, 1, 9, 4}, {7, 9, 3, 1, 13, 12, 11, 14, 2, 6, 5, 10, 4, 0, 15, 8},
    {9, 0, 5, 7, 2, 4, 10, 15, 14, 1, 11, 12, 6, 8, 3, 13}, {2, 12, 6, 10, 0, 11, 8, 3, 4, 13, 7, 5, 15, 14, 1, 9},
    {12, 5, 1, 15, 14, 13, 4, 10, 0, 7, 6, 3, 9, 2, 8, 11}, {13, 11, 7, 14, 12, 1, 3, 9, 5, 0, 15, 4, 8, 6, 2, 10},
    {6, 15, 14, 9, 11, 3, 0, 8, 12, 2, 13, 7, 1, 4, 10, 5}, {10, 2, 8, 4, 7, 6, 1, 5, 15, 11, 9, 14, 3, 12, 13, 0},
};

std::uint64_t rotate_right(std::uint64_t x, int n) { return (x >> n) | (x << (64 - n)); }

void mix(std::uint64_t v[16], int a, int b, int c, int d, std::uint64_t x, std::uint64_t y) {
  v[a] = v[a] + v[b] + x;
  v[d] = rotate_right(v[d] ^ v[a], 32);
  v[c] = v[c] + v[d];
  v[b] = rotate_right(v[b] ^ v[c], 24);
  v[a] = v[a] + v[b] + y;
  v[d] = rotate_right(v[d] ^ v[a], 16);
  v[c] = v[c] + v[d];
  v[b] = rotate_right(v[b] ^ v[c], 63);
}

// One block of 128 bytes; counted is how many bytes of the message it ends with.
void compress(std::uint64_t h[8], const unsigned char block[128], std::uint64_t counted, bool last) {
  std::uint64_t m[16], v[16];
  for (int i = 0; i < 16; ++i) {
    m[i] = 0;
    for (int byte = 7; byte >= 0; --byte) m[i] = (m[i] << 8) | block[8 * i + byte];
  }
  for (int i = 0; i < 8; ++i) {
    v[i] = h[i];
    v[i + 8] = blake2b_iv[i];
  }
  v[12] ^= counted;  // the counter's high word stays 0: no message here reaches 2^64 bytes
  if (last) v[14] = ~v[14];
  for (int round = 0; round < 12; ++round) {
    const unsigned char* s = blake2b_sigma[round % 10];
    mix(v, 0, 4, 8, 12, m[s[0]], m[s[1]]);
    mix(v, 1, 5, 9, 13, m[s[2]], m[s[3]]);
    mix(v, 2, 6, 10, 14, m[s[4]], m[s[5]]);
    mix(v, 3, 7, 11, 15, m[s[6]], m[s[7]]);
    mix(v, 0, 5, 10, 15, m[s[8]], m[s[9]]);
    mix(v, 1, 6, 11, 12, m[s[10]], m[s[11]]);
    mix(v, 2, 7, 8, 13, m[s[12]], m[s[13]]);
    mix(v, 3, 4, 9, 14, m[s[14]], m[s[15]]);
  }
  for (int i = 0; i < 8; ++i) h[i] ^= v[i] ^ v[i + 8];
}

}  // namespace

std::string platform_random_bytes(std::size_t bytes) {
  std::string random(bytes, '\0');
  if (bytes > 0 && BCryptGenRandom(nullptr, reinterpret_cast<PUCHAR>(&random[0]), static_cast<ULONG>(bytes),
                                   BCRYPT_USE_SYSTEM_PREFERRED_RNG) != 0)
    return std::string();
  return random;
}

std::string platform_random_hex(std::size_t bytes) {
  std::string random = platform_random_bytes(bytes);
  if (random.size() != bytes) return std::string();
  static const char digits[] = "0123456789abcdef";
  std::string hex;
  for (unsigned char c : random) {
    hex += digits[c >> 4];
    hex += digits[c & 15];
  }
  SecureZeroMemory(&random[0], random.size());
  return hex;
}

std::string platform_sha256(const std::string& bytes) {
  BCRYPT_ALG_HANDLE algorithm = nullptr;
  if (BCryptOpenAlgorithmProvider(&algorithm, BCRYPT_SHA256_ALGORITHM, nullptr, 0) != 0) return std::string();
  std::string digest(32, '\0');
  BCRYPT_HASH_HANDLE hash = nullptr;
  bool made = BCryptCreateHash(algorithm, &hash, nullptr, 0, nullptr, 0, 0) == 0;
  // In pieces: the length the function takes is 32 bits.
  for (std::size_t done = 0; made && done < bytes.size();) {
    ULONG piece = static_cast<ULONG>(std::min<std::size_t>(bytes.size() - done, 1u << 30));
    made = BCryptHashData(hash, reinterpret_cast<PUCHAR>(const_cast<char*>(bytes.data() + done)), piece, 0) == 0;
    done += piece;
  }
  made = made && BCryptFinishHash(hash, reinterpret_cast<PUCHAR>(&digest[0]), 32, 0) == 0;
  if (hash) BCryptDestroyHash(hash);
  BCryptCloseAlgorithmProvider(algorithm, 0);
  return made ? digest : std::string();
}

std::string platform_blake2b(const std::string& bytes, std::size_t digest_bytes) {
  if (digest_bytes < 1 || digest_bytes > 64) return std::string();
  std::uint64_t h[8];
  for (int i = 0; i < 8; ++i) h[i] = blake2b_iv[i];
  h[0] ^= 0x01010000ULL ^ digest_bytes;  // no key, fanout and depth 1
  // Every block but the last is compressed as it comes; the last (the empty message's too)
  // is padded with zeros and marked.
  std::size_t done = 0;
  while (bytes.size() - done > 128) {
    done += 128;
    compress(h, reinterpret_cast<const unsigned char*>(bytes.data()) + done - 128, done, false);
  }
  unsigned char last[128] = {};
  for (std::size_t i = done; i < bytes.size(); ++i) last[i - done] = static_cast<unsigned char>(bytes[i]);
  compress(h, last, bytes.size(), true);
  std::string digest(digest_bytes, '\0');
  for (std::size_t i = 0; i < digest_bytes; ++i) digest[i] = static_cast<char>(h[i / 8] >> (8 * (i % 8)));
  return digest;
}

bool platform_same_secret(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  // Every byte is looked at, wherever the first difference is.
  volatile unsigned char differ = 0;
  for (std::size_t i = 0; i < a.size(); ++i) differ = differ | (a[i] ^ b[i]);
  return differ == 0;
}
