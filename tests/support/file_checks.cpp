/*
 * Reads a file's bytes and its permission bits for tests, answering failure with an empty value,
 * not an error.
 */
#include "file_checks.h"

#include <sys/stat.h>

#include <fstream>
#include <sstream>

std::string file_text(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

unsigned file_mode(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 ? st.st_mode & 0777u : 0u;
}
