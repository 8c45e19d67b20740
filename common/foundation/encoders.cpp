#include "encoders.h"

#include <sodium.h>

#include "text.h"

std::string base64_encode(const std::string& text) {
  if (text.empty()) return std::string();
  const int variant = sodium_base64_VARIANT_ORIGINAL;
  std::string out(sodium_base64_encoded_len(text.size(), variant), '\0');
  sodium_bin2base64(&out[0], out.size(), reinterpret_cast<const unsigned char*>(text.data()),
                    text.size(), variant);
  out.resize(out.size() - 1);  // the terminating NUL
  return out;
}

bool base64_decode(const std::string& text, std::string* bytes) {
  std::string out(text.size() / 4 * 3 + 3, '\0');
  std::size_t length = 0;
  const char* end = nullptr;
  if (sodium_base642bin(reinterpret_cast<unsigned char*>(&out[0]), out.size(), text.data(), text.size(),
                        nullptr, &length, &end, sodium_base64_VARIANT_ORIGINAL) != 0 ||
      end != text.data() + text.size())
    return false;
  out.resize(length);
  if (bytes) *bytes = out;
  return true;
}

std::string encode_html_chars(const std::string& text) {
  std::string out;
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
