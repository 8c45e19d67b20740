/*
 * Stores values sealed and then Base64-encoded, and reads them back in the reverse order. Both
 * writers seal before they touch the file, so a failure to seal leaves it as it was.
 */
#include "credential_file.h"

#include "encoders.h"
#include "files.h"
#include "os_files.h"
#include "os_protect.h"

std::string read_credential(const std::string& path) {
  std::string sealed;
  std::string value;
  if (base64_decode(get_last_line(path), &sealed) && platform_unprotect(sealed, &value)) return value;
  return std::string();
}

bool save_credential(const std::string& path, const std::string& value) {
  // Saving the value already in force adds no line; an empty value where none is in force also
  // counts as saved.
  if (read_credential(path) == value) return true;
  std::string sealed;
  if (!platform_protect(value, &sealed)) return false;
  platform_file file = platform_open_append(path, true);
  if (file == no_file) return false;
  std::string held;
  bool written = platform_read_file(file, &held);
  // One value per line: a line break first when the file already holds a line.
  bool holds_line = held.find_first_not_of("\r\n") != std::string::npos;
  written = written && platform_write_file(file, (holds_line ? "\n" : "") + base64_encode(sealed));
  // The close comes first in the test so that it runs even after a failed write.
  return platform_close_file(file) && written;
}

bool replace_credential(const std::string& path, const std::string& value) {
  std::string sealed;
  if (!platform_protect(value, &sealed)) return false;
  return platform_replace_file(path, base64_encode(sealed), true);
}
