/*
 * Judges codes by their form alone; nothing here tells whether a code was ever assigned.
 */
#include "codes.h"

#include "text.h"

bool valid_isrc(const std::string& code) {
  if (code.size() != 12) return false;
  for (char c : code)
    if (!((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'))) return false;
  return true;
}

bool valid_upc(const std::string& code) { return is_int(code); }
