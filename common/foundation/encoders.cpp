/*
 * Turns bytes into Base64, percent-encoded and HTML text, and reads Base64 and HTML references
 * back. Both Base64 encoders share one routine and differ only in alphabet and padding;
 * base64_decode reverses the standard form strictly. No state is kept between calls.
 */
#include "encoders.h"

#include "text.h"

namespace {

const char standard_alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
const char url_alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";

// Three bytes fill a 24-bit group, read out as four 6-bit digits. With left bytes remaining, the
// first left + 1 digits carry data: the single byte "M" (0x4D) gives digits 19 and 16, so "TQ=="
// when padded and "TQ" when not.
std::string base64_with(const std::string& bytes, const char* alphabet, bool padded) {
  std::string out;
  out.reserve((bytes.size() + 2) / 3 * 4);
  for (std::size_t i = 0; i < bytes.size(); i += 3) {
    std::size_t left = bytes.size() - i;
    unsigned long group = static_cast<unsigned char>(bytes[i]) << 16;
    if (left > 1) group |= static_cast<unsigned char>(bytes[i + 1]) << 8;
    if (left > 2) group |= static_cast<unsigned char>(bytes[i + 2]);
    for (std::size_t k = 0; k < 4; ++k) {
      if (k <= left) out += alphabet[(group >> (18 - 6 * k)) & 63];
      else if (padded) out += '=';
    }
  }
  return out;
}

// The inverse of standard_alphabet. "=" yields -1 as well, which is how base64_decode refuses
// misplaced padding.
int standard_value(char c) {
  if (c >= 'A' && c <= 'Z') return c - 'A';
  if (c >= 'a' && c <= 'z') return c - 'a' + 26;
  if (c >= '0' && c <= '9') return c - '0' + 52;
  if (c == '+') return 62;
  if (c == '/') return 63;
  return -1;
}

}  // namespace

std::string base64_encode(const std::string& text) { return base64_with(text, standard_alphabet, true); }

std::string base64url_encode(const std::string& bytes) { return base64_with(bytes, url_alphabet, false); }

bool base64_decode(const std::string& text, std::string* bytes) {
  if (text.size() % 4 != 0) return false;
  std::string out;
  out.reserve(text.size() / 4 * 3);
  for (std::size_t i = 0; i < text.size(); i += 4) {
    const bool last = i + 4 == text.size();
    // "=" only at the end of the last group: "xx==" or "xxx=".
    std::size_t digits = 4;
    if (last && text[i + 3] == '=') digits = text[i + 2] == '=' ? 2 : 3;
    unsigned long group = 0;
    for (std::size_t k = 0; k < 4; ++k) {
      // Padding places count as 0, so the shifts always fill 24 bits. "TQ==" leaves the low 16
      // bits clear, while "TR==" leaves 0x1000 there and is refused below.
      int value = k < digits ? standard_value(text[i + k]) : 0;
      if (value < 0) return false;
      group = (group << 6) | static_cast<unsigned long>(value);
    }
    // The bits past the last whole byte must be 0: each text has one decoding, and back.
    if ((digits == 2 && (group & 0xFFFF)) || (digits == 3 && (group & 0xFF))) return false;
    out += static_cast<char>(group >> 16);
    if (digits > 2) out += static_cast<char>(group >> 8);
    if (digits > 3) out += static_cast<char>(group);
  }
  // Reached only when the whole text has passed; with a null bytes the call just checks the text.
  if (bytes) *bytes = out;
  return true;
}

std::string encode_html_chars(const std::string& text) {
  std::string out;
  // A single pass over the input, so the "&" of a reference just written is not escaped again.
  for (char c : text) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      case '\'': out += "&#39;"; break;
      default: out += c;
    }
  }
  return out;
}

std::string url_encoder(const std::string& text) {
  static const char hex[] = "0123456789abcdef";
  std::string out;
  out.reserve(text.size() * 3);
  // Unsigned, so that a byte above 0x7F still shifts to an index from 0 to 15: 0xC3 becomes "%c3".
  for (unsigned char c : text) {
    bool unreserved = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                      c == '-' || c == '_' || c == '.' || c == '~';
    if (unreserved) {
      out += static_cast<char>(c);
    } else {
      out += '%';
      out += hex[c >> 4];
      out += hex[c & 0x0F];
    }
  }
  return out;
}

std::string decode_html_chars(std::string text, int quote_mode) {
  text = replace_string_all(text, "&quot;", quote_mode == 0 ? "\"" : "\\\"", 0);
  text = replace_string_all(text, "&amp;", "&", 0);
  text = replace_string_all(text, "&apos;", "'", 0);
  text = replace_string_all(text, "&lt;", "<", 0);
  text = replace_string_all(text, "&gt;", ">", 0);
  text = replace_string_all(text, "&#039;", "'", 0);
  return text;
}
