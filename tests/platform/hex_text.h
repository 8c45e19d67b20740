// Bytes as hex digits: how the platform tests (and the Windows tests' child) compare bytes
// exactly, line breaks and quotes included.
#pragma once
#include <string>

inline std::string hex(const std::string& bytes) {
  static const char digits[] = "0123456789abcdef";
  std::string out;
  for (unsigned char c : bytes) {
    out += digits[c >> 4];
    out += digits[c & 15];
  }
  return out;
}
