// Paths and files on POSIX systems.
#include "os_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <system_error>

const char path_separator = '/';
const char foreign_separator = '\\';
const bool drive_letter_paths = false;

bool platform_exists(const std::string& path) {
  struct stat st;
  return !path.empty() && ::stat(path.c_str(), &st) == 0;
}

bool platform_remove(const std::string& path) { return ::unlink(path.c_str()) == 0; }

bool platform_rename(const std::string& from, const std::string& to) {
  if (::rename(from.c_str(), to.c_str()) == 0) return true;
  if (errno != EXDEV) return false;
  std::error_code ec;
  std::filesystem::copy_file(from, to, std::filesystem::copy_options::overwrite_existing, ec);
  if (ec) return false;
  return ::unlink(from.c_str()) == 0;
}

std::string platform_exe_path() {
  char buffer[PATH_MAX];
  ssize_t n = ::readlink("/proc/self/exe", buffer, sizeof buffer);
  if (n <= 0 || n >= static_cast<ssize_t>(sizeof buffer)) return std::string();
  return std::string(buffer, static_cast<std::size_t>(n));
}

std::string platform_current_directory() {
  char buffer[PATH_MAX];
  return ::getcwd(buffer, sizeof buffer) ? std::string(buffer) : std::string();
}

bool platform_set_current_directory(const std::string& folder) {
  return !folder.empty() && ::chdir(folder.c_str()) == 0;
}

std::string platform_absolute_path(const std::string& path) {
  if (path.empty()) return std::string();
  std::filesystem::path p(path);
  if (p.is_relative()) {
    std::string here = platform_current_directory();
    if (here.empty()) return std::string();
    p = std::filesystem::path(here) / p;
  }
  std::string result = p.lexically_normal().string();
  // A folder keeps its trailing separator ("a/" stays "a/"), as the caller wrote it.
  if (result.size() > 1 && result.back() == '/' && path.back() != '/') result.pop_back();
  if (result.size() >= PATH_MAX) return std::string();
  return result;
}

bool platform_make_directories(const std::string& folder) {
  std::error_code ec;
  std::filesystem::create_directories(folder, ec);
  return std::filesystem::is_directory(folder, ec);
}

bool platform_create_new_file(const std::string& path) {
  int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
  if (fd < 0) return false;
  ::close(fd);
  return true;
}

bool platform_restrict_to_user(const std::string& path) { return ::chmod(path.c_str(), 0600) == 0; }

std::string platform_config_directory() {
  const char* xdg = std::getenv("XDG_CONFIG_HOME");
  if (xdg && *xdg == '/') return xdg;
  const char* home = std::getenv("HOME");
  if (home && *home) return std::string(home) + "/.config";
  return std::string();
}

std::string platform_make_temp_folder(const std::string& prefix) {
  const char* base = std::getenv("TMPDIR");
  std::string pattern = std::string(base && *base ? base : "/tmp") + "/" + prefix + "XXXXXX";
  if (!::mkdtemp(&pattern[0])) return "";
  return pattern;
}
