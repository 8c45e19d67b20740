/*
 * Copies the title byte by byte, so UTF-8 bytes pass unchanged, and trims blanks from the end
 * last.
 */
#include "os_title_text.h"

std::string title_text(const std::string& title) {
  std::string clean;
  for (unsigned char c : title) {
    if (c < 0x20 || c == 0x7f) {
      if (!clean.empty() && clean.back() != ' ') clean += ' ';
    } else {
      clean += static_cast<char>(c);
    }
  }
  while (!clean.empty() && clean.back() == ' ') clean.pop_back();
  return clean;
}
