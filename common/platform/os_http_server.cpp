// What the loopback server does the same on every system: finding parameters and headers,
// and decoding the path and the query.
#include "os_http_server.h"

namespace {

// Folds only the ASCII letters, by hand, so the locale has no say; any other byte must match
// exactly.
bool same_name(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    char x = a[i], y = b[i];
    if (x >= 'A' && x <= 'Z') x = static_cast<char>(x - 'A' + 'a');
    if (y >= 'A' && y <= 'Z') y = static_cast<char>(y - 'A' + 'a');
    if (x != y) return false;
  }
  return true;
}

int hex_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// The value of count hex digits at text[at], or -1.
long hex_digits(const std::string& text, std::size_t at, std::size_t count) {
  // Also stops a "%" at the very end of the text, where at is already text.size(). With the
  // callers' 2 or 4 digits the value stays within 0xFFFF, so -1 can't be mistaken for one.
  if (at + count > text.size()) return -1;
  long value = 0;
  for (std::size_t i = at; i < at + count; ++i) {
    int digit = hex_value(text[i]);
    if (digit < 0) return -1;
    value = value * 16 + digit;
  }
  return value;
}

// A surrogate (half of a character that UTF-16 writes in two) is no character: nothing.
void append_utf8(std::string& out, long code) {
  if (code >= 0xD800 && code <= 0xDFFF) return;
  if (code < 0x80) {
    out += static_cast<char>(code);
  } else if (code < 0x800) {
    out += static_cast<char>(0xC0 | (code >> 6));
    out += static_cast<char>(0x80 | (code & 0x3F));
  } else {
    // Three bytes are enough, as four hex digits reach no higher than 0xFFFF: 0x20AC becomes E2 82
    // AC.
    out += static_cast<char>(0xE0 | (code >> 12));
    out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (code & 0x3F));
  }
}

}  // namespace

std::string served_param(const http_served__& request, const std::string& name) {
  for (const auto& param : request.params)
    if (param.first == name) return param.second;
  return std::string();
}

// Tells a parameter sent empty ("a=") from one not sent; served_param returns an empty string for
// both. Names must match in case here, unlike header names.
bool served_has_param(const http_served__& request, const std::string& name) {
  for (const auto& param : request.params)
    if (param.first == name) return true;
  return false;
}

std::string served_header(const http_served__& request, const std::string& name) {
  for (const auto& header : request.headers)
    if (same_name(header.first, name)) return header.second;
  return std::string();
}

std::string http_decode_url(const std::string& text, bool plus_is_blank) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    long value = -1;
    if (text[i] == '%' && i + 1 < text.size() && text[i + 1] == 'u' && (value = hex_digits(text, i + 2, 4)) >= 0) {
      append_utf8(out, value);
      // With the loop's own ++i this passes all six characters of "%uXXXX", also when a surrogate
      // added nothing.
      i += 5;
    } else if (text[i] == '%' && (value = hex_digits(text, i + 1, 2)) >= 0) {
      // The byte goes out as it is and is not decoded again: "%2541" gives "%41", and "%00" puts a
      // NUL in the result.
      out += static_cast<char>(value);
      i += 2;
    } else {
      // Only a "+" sent as such turns blank; "%2B" was decoded above and stays a plus.
      out += plus_is_blank && text[i] == '+' ? ' ' : text[i];
    }
  }
  return out;
}
