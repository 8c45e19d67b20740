/*
 * Builds path names, picks free file names, and reads and writes whole files or single lines of
 * them. The naming functions work on the path text through extension_dot, and name_assigner adds
 * existence checks to them. Locking, replacing and creating files is left to the platform
 * functions, whose failures come back as plain results.
 */
#include "files.h"

#include <filesystem>
#include <fstream>

#include "os_files.h"
#include "text.h"

namespace {

// Position of the last "." of the last path segment, or npos.
std::size_t extension_dot(const std::string& path) {
  // A dot before the last separator belongs to a folder name: with "/" as separator, "a.b/list"
  // has no extension.
  std::size_t dot = path.rfind('.');
  std::size_t sep = path.rfind(path_separator);
  if (dot == std::string::npos || (sep != std::string::npos && dot < sep)) return std::string::npos;
  return dot;
}

void drop_cr(std::string& line) {
  if (!line.empty() && line.back() == '\r') line.pop_back();
}

}  // namespace

bool exists(const std::string& path) { return platform_exists(path); }

std::string del_ex(const std::string& path) {
  std::size_t dot = extension_dot(path);
  return dot == std::string::npos ? path : path.substr(0, dot);
}

std::string ext_ex(const std::string& path, int with_dot) {
  std::size_t dot = extension_dot(path);
  if (dot == std::string::npos) return std::string();
  return path.substr(with_dot ? dot : dot + 1);
}

std::string ext_dn(const std::string& path) {
  std::size_t sep = path.rfind(path_separator);
  return sep == std::string::npos ? std::string() : path.substr(0, sep + 1);
}

std::string exe_path() { return platform_exe_path(); }

std::string directory() { return platform_current_directory(); }

std::string abs_path(const std::string& path) { return platform_absolute_path(path); }

bool change_directory(const std::string& folder) { return platform_set_current_directory(folder); }

std::string out__file(const std::string& path, const std::string& suffix) {
  return del_ex(path) + suffix + ext_ex(path, 1);
}

// The answer holds only for the moment of the check. With list.txt and list_2.txt present, the
// result is list_3.txt.
std::string name_assigner(const std::string& path) {
  if (!exists(path)) return path;
  for (unsigned long n = 2;; ++n) {
    std::string candidate = out__file(path, "_" + std::to_string(n));
    if (!exists(candidate)) return candidate;
  }
}

claimed_file__ claim_new_file(const std::string& path) {
  for (std::string candidate = name_assigner(path);; candidate = name_assigner(path)) {
    // Tells a name lost to another process from a folder that refuses new files. The first is
    // worth another round, with the names tried again from the start; retrying the second would
    // never end.
    bool taken = false;
    platform_file handle = platform_create_new_file(candidate, false, &taken);
    if (handle != no_file) return claimed_file__{candidate, handle};
    if (!taken) return claimed_file__{candidate, no_file};  // the folder refuses it
  }
}

std::string text_to_string(const std::string& path) {
  std::string content;
  if (!platform_read_locked(path, content)) return std::string();
  // A file that cannot be read gives the same empty text as an empty one. A CR without LF after it
  // is kept.
  return replace_string_all(content, "\r\n", "\n", 0);
}

long long lines_of_text(const std::string& path, int skip_empty) {
  std::ifstream in(std::filesystem::u8path(path), std::ios::binary);
  if (!in.is_open()) return -1;
  long long count = 0;
  std::string line;
  // getline stops before a missing last line; a final line break is followed by one empty line.
  bool more = true;
  while (more) {
    more = static_cast<bool>(std::getline(in, line));
    // The failed read stands for the empty line after a final line break, so "a\nb\n" counts 3 and
    // an empty file counts 1, or 0 when skip_empty is 1.
    if (!more) line.clear();
    drop_cr(line);
    if (!(skip_empty == 1 && line.empty())) ++count;
    // Without this stop, "a\nb" would go round once more and count 3 instead of 2.
    if (more && in.eof()) break;  // the last line had no line break after it
  }
  return count;
}

bool write_to_text(const std::string& path, const std::string& text, int append, int newline_first) {
  // newline_first has no effect here, since the old content is replaced.
  if (append == 0) return platform_replace_file(path, text);
  return platform_append_locked(path, text, newline_first != 0);
}

std::string get_last_line(const std::string& path) {
  // Opened at its end, so that tellg gives the size.
  std::ifstream in(std::filesystem::u8path(path), std::ios::binary | std::ios::ate);
  if (!in.is_open()) return std::string();
  std::streamoff size = in.tellg();
  if (size <= 0) return std::string();
  // Read backwards in blocks until a line feed is met.
  std::string tail;
  const std::streamoff block = 4096;
  std::streamoff at = size;
  while (at > 0) {
    std::streamoff from = at > block ? at - block : 0;
    std::string chunk(static_cast<std::size_t>(at - from), '\0');
    in.seekg(from);
    in.read(&chunk[0], static_cast<std::streamsize>(chunk.size()));
    tail.insert(0, chunk);
    at = from;
    // Earlier blocks held no line feed, so one found now lies in the block just put in front. A
    // file of 5000 bytes is read from 904 first, then from 0. When the file ends with a line feed,
    // the result is empty.
    std::size_t lf = tail.rfind('\n');
    if (lf != std::string::npos) {
      std::string line = tail.substr(lf + 1);
      drop_cr(line);
      return line;
    }
  }
  drop_cr(tail);
  return tail;
}

bool md_if(const std::string& folder) { return platform_make_directories(folder); }

bool del_file(const std::string& path) { return platform_remove(path); }

bool folder_writable(const std::string& folder) { return platform_folder_writable(folder); }
