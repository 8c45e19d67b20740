#include "credential_file.h"

#include "encoders.h"
#include "files.h"
#include "os_files.h"
#include "os_protect.h"

std::string read_credential(const std::string& path) {
  std::string line = get_last_line(path);
  std::string sealed;
  std::string value;
  if (base64_decode(line, &sealed) && platform_unprotect(sealed, &value)) return value;
  return line;
}

bool save_credential(const std::string& path, const std::string& value) {
  if (read_credential(path) == value) return true;
  std::string sealed;
  if (!platform_protect(value, &sealed)) return false;
  if (!exists(path)) write_to_text(path, std::string(), 1, 0);
  platform_restrict_to_user(path);
  write_to_text(path, base64_encode(sealed), 1, 1);
  return true;
}
