// Random bytes, digests and comparing secrets, from the system's own means (libsodium on
// POSIX, the system's cryptography on Windows). The results are the same on every system.
#pragma once
#include <cstddef>
#include <string>

// bytes fresh random bytes from the system's generator; empty when it cannot be had.
std::string platform_random_bytes(std::size_t bytes);
// The same in hexadecimal (twice as many characters).
std::string platform_random_hex(std::size_t bytes);
// The SHA-256 digest of the bytes (32 bytes); empty when the system cannot make one.
std::string platform_sha256(const std::string& bytes);
// The BLAKE2b digest of the bytes, unkeyed, of digest_bytes bytes (1 to 64); empty for any
// other size.
std::string platform_blake2b(const std::string& bytes, std::size_t digest_bytes);
// Whether the two are the same, in a time that tells nothing of where they differ (only
// whether their lengths do).
bool platform_same_secret(const std::string& a, const std::string& b);
