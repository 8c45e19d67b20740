/*
 * Derives the work folders from sf and builds file names for downloads. The folder strings stay
 * empty until set_tracklift_folders is called, which needs sf to be set already. Names from
 * outside are cleaned and, when too long, shortened around a digest that keeps them apart.
 */
#include "tracklift_folders.h"

#include "files.h"
#include "os_crypto.h"
#include "os_files.h"
#include "program_folders.h"
#include "run_state.h"
#include "text.h"
#include "utf8_text.h"

const char* const pf = "tracklift_companion";
std::string album_jsons_f;
std::string spy_covers_f;
std::string js_covers_f;
std::string temp_cover;

namespace {

const std::string separator(1, path_separator);

// Next to the executable when portable, in the install's folder for such programs when
// installed (program_folders.h).
std::string in_companion_folder(const std::string& name) { return helper_folder(pf) + name; }

// 16 hex digits of a BLAKE2b digest.
std::string digest_hex(const std::string& text) {
  static const char hex[] = "0123456789abcdef";
  std::string out;
  for (unsigned char byte : platform_blake2b(text, 8)) {
    // High half first: byte 0xA7 becomes "a7", so 8 bytes give 16 digits.
    out += hex[byte >> 4];
    out += hex[byte & 15];
  }
  return out;
}

}  // namespace

void set_tracklift_folders() {
  album_jsons_f = sf + "json" + separator;
  spy_covers_f = sf + "covers" + separator + "spotify" + separator;
  js_covers_f = sf + "covers" + separator + "jiosaavn" + separator;
  temp_cover = sf + "covers" + separator + "temp_cover__";
}

std::string companion_program() { return in_companion_folder(std::string("companion_server") + executable_suffix); }

std::string address_file_name(const std::string& address, const std::string& ending) {
  std::size_t scheme = address.find("://");
  std::string whole = scheme == std::string::npos ? address : address.substr(scheme + 3);
  // The digest stands in front, so it survives when file_name_of cuts a long name at its end.
  return file_name_of(digest_hex(whole) + "-" + erase_rfind(address, "/"), ending);
}

std::string file_name_of(const std::string& text, const std::string& ending) {
  std::string name = validate_path(replace_string_all(text, separator, "_", 0));
  if (name.size() + ending.size() <= file_name_max) return name + ending;
  // Taken from the text before cleaning and cutting, so long names that differ only in replaced or
  // cut characters still get different marks.
  std::string mark = "-" + digest_hex(text);
  // The mark takes 17 bytes; the ending must leave room for it, as the subtraction is unsigned.
  return utf8_prefix(name, file_name_max - ending.size() - mark.size()) + mark + ending;
}
