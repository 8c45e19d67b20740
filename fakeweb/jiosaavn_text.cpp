/*
 * Decodes the HTML references in service texts and derives slugs, tokens, length texts and search
 * words from plain strings. Slugs and search words both start from the decoded text, so a title
 * gives the same result whether a mark is written as itself or as a reference.
 */
#include "jiosaavn_text.h"

#include <cctype>
#include <cstdlib>

#include "hashing.h"

namespace {

// Bytes from 0x80 up belong to multi-byte UTF-8 characters; taking them as word bytes keeps such
// characters whole.
bool is_word_byte(unsigned char c) { return std::isalnum(c) || c >= 0x80; }

// Expects a code up to 0x10FFFF, which reference_value checks. For example 0x2019 takes the
// three-byte form and becomes E2 80 99.
void append_utf8(std::string& out, unsigned long code) {
  if (code < 0x80) {
    out += static_cast<char>(code);
  } else if (code < 0x800) {
    out += static_cast<char>(0xC0 | (code >> 6));
    out += static_cast<char>(0x80 | (code & 0x3F));
  } else if (code < 0x10000) {
    out += static_cast<char>(0xE0 | (code >> 12));
    out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (code & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (code >> 18));
    out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (code & 0x3F));
  }
}

// The character a reference between "&" and ";" stands for; false when it is not one.
bool reference_value(const std::string& name, std::string& out) {
  static const struct {
    const char* name;
    const char* text;
  } named[] = {{"quot", "\""}, {"amp", "&"},         {"apos", "'"},       {"lt", "<"},
               {"gt", ">"},    {"copy", "\xC2\xA9"}, {"nbsp", "\xC2\xA0"}};
  for (const auto& n : named)
    if (name == n.name) {
      out = n.text;
      return true;
    }
  if (name.size() < 2 || name[0] != '#') return false;
  bool hex = name[1] == 'x' || name[1] == 'X';
  std::string digits = name.substr(hex ? 2 : 1);
  // Six digits cannot overflow strtoul and are enough for hexadecimal 10FFFF. Leading zeros count
  // towards the six.
  if (digits.empty() || digits.size() > 6) return false;
  // Checked one by one because strtoul itself would accept a sign, leading blanks or trailing
  // rubbish.
  for (char c : digits)
    if (!(hex ? std::isxdigit(static_cast<unsigned char>(c))
              : std::isdigit(static_cast<unsigned char>(c))))
      return false;
  unsigned long code = std::strtoul(digits.c_str(), nullptr, hex ? 16 : 10);
  if (code == 0 || code > 0x10FFFF) return false;
  out.clear();
  append_utf8(out, code);
  return true;
}

}  // namespace

std::string decode_html_references(const std::string& text) {
  std::string out;
  std::size_t i = 0;
  while (i < text.size()) {
    std::size_t semicolon = text[i] == '&' ? text.find(';', i + 1) : std::string::npos;
    std::string value;
    // Nine is the distance from "&" to ";" in the longest accepted form, "&#x10FFFF;". A stray "&"
    // therefore does not swallow text up to some distant semicolon; it is copied as it stands.
    if (semicolon != std::string::npos && semicolon - i <= 9 &&
        reference_value(text.substr(i + 1, semicolon - i - 1), value)) {
      out += value;
      // Decoding goes on after the reference, so its result is not read again: "&amp;lt;" becomes
      // "&lt;", not "<".
      i = semicolon + 1;
    } else {
      out += text[i++];
    }
  }
  return out;
}

std::string slug_of(const std::string& title) {
  std::string slug;
  for (unsigned char c : decode_html_references(title)) {
    if (std::isalnum(c) && c < 0x80) {
      slug += static_cast<char>(std::tolower(c));
    } else if (!slug.empty() && slug.back() != '-') {
      // A dash follows only a letter or digit, so runs of other bytes give one dash and none comes
      // first; the loop below drops a last one. "Don&#039;t Stop!" becomes "don-t-stop".
      slug += '-';
    }
  }
  while (!slug.empty() && slug.back() == '-') slug.pop_back();
  return slug.empty() ? "album" : slug;
}

std::string token_of(const std::string& seed, std::size_t length) {
  // The alphabet has 64 characters and no "/", so a token stays a single path segment.
  return text_digest(seed, length,
                     "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789_,");
}

std::string duration_text(int seconds) {
  auto two = [](int n) { return std::string(n < 10 ? "0" : "") + std::to_string(n); };
  if (seconds < 3600) return std::to_string(seconds / 60) + ":" + two(seconds % 60);
  // The second "% 60" takes off the whole hours: 3725 seconds are 62 minutes, shown as 1:02:05.
  return std::to_string(seconds / 3600) + ":" + two(seconds / 60 % 60) + ":" + two(seconds % 60);
}

std::vector<std::string> search_words(const std::string& text) {
  std::vector<std::string> words;
  std::string word;
  // The added blank ends the last word, so it is stored without a separate step after the loop.
  for (unsigned char c : decode_html_references(text) + " ") {
    if (is_word_byte(c)) {
      word += static_cast<char>(c < 0x80 ? std::tolower(c) : c);
    } else if (!word.empty()) {
      words.push_back(word);
      word.clear();
    }
  }
  return words;
}
