#include "utf8_text.h"

namespace {

// The length of the control character at i (0 when there is none): one byte for C0 and DEL,
// the pair for C1.
std::size_t control_char_at(const std::string& text, std::size_t i) {
  unsigned char c = static_cast<unsigned char>(text[i]);
  if (c < 0x20 || c == 0x7F) return 1;
  if (c == 0xC2 && i + 1 < text.size()) {
    unsigned char next = static_cast<unsigned char>(text[i + 1]);
    if (next >= 0x80 && next <= 0x9F) return 2;
  }
  return 0;
}

}  // namespace

std::string without_control_chars(const std::string& text) {
  std::string kept;
  kept.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    const std::size_t control = control_char_at(text, i);
    if (control == 0)
      kept += text[i];
    else
      i += control - 1;
  }
  return kept;
}

bool has_control_chars(const std::string& text) {
  for (std::size_t i = 0; i < text.size(); ++i)
    if (control_char_at(text, i) != 0) return true;
  return false;
}

std::string utf8_prefix(const std::string& text, std::size_t max_bytes) {
  if (text.size() <= max_bytes) return text;
  std::size_t end = max_bytes;
  // Continuation bytes (10xxxxxx) belong to the character begun before them.
  while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) --end;
  return text.substr(0, end);
}

namespace {

// How many bytes from i form one well-formed character; with whole false, how many form the
// longest right start of one (at least 1: a stray byte).
std::size_t utf8_character(const std::string& text, std::size_t i, bool& whole) {
  auto byte = [&](std::size_t k) { return static_cast<unsigned char>(text[k]); };
  const unsigned char lead = byte(i);
  whole = true;
  if (lead < 0x80) return 1;
  std::size_t length = 0;
  unsigned char low = 0x80, high = 0xBF;  // the range of the second byte
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    if (lead == 0xE0) low = 0xA0;   // overlong below
    if (lead == 0xED) high = 0x9F;  // surrogates above
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    if (lead == 0xF0) low = 0x90;
    if (lead == 0xF4) high = 0x8F;  // beyond U+10FFFF above
  } else {
    whole = false;
    return 1;
  }
  for (std::size_t k = 1; k < length; ++k) {
    const unsigned char next = i + k < text.size() ? byte(i + k) : 0;
    const bool fits = k == 1 ? next >= low && next <= high : next >= 0x80 && next <= 0xBF;
    if (!fits) {
      whole = false;
      return k;
    }
  }
  return length;
}

}  // namespace

bool utf8_valid(const std::string& text) {
  for (std::size_t i = 0; i < text.size();) {
    bool whole = true;
    i += utf8_character(text, i, whole);
    if (!whole) return false;
  }
  return true;
}

std::string utf8_repaired(const std::string& text) {
  if (utf8_valid(text)) return text;
  std::string repaired;
  repaired.reserve(text.size() + 16);
  for (std::size_t i = 0; i < text.size();) {
    bool whole = true;
    const std::size_t length = utf8_character(text, i, whole);
    if (whole)
      repaired.append(text, i, length);
    else
      repaired += "\xEF\xBF\xBD";
    i += length;
  }
  return repaired;
}
