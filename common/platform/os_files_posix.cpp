// Paths and files on POSIX systems.
#include "os_files.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <system_error>

namespace {

// flock, not fcntl locks: those are per process, and two threads of one process (or a
// descriptor closed elsewhere in it) would defeat them.
bool lock_descriptor(int fd, int operation) {
  // A signal that interrupts the wait gives EINTR, and the loop then waits again. The call blocks
  // until the lock is granted or flock fails for another reason.
  while (::flock(fd, operation) != 0)
    if (errno != EINTR) return false;
  return true;
}

// Whether the file holds a byte other than a line break; stops at the first one, so
// appending to a large cache file does not read it whole.
bool holds_nonempty_line(int fd) {
  char buffer[4096];
  for (off_t at = 0;;) {
    // pread takes its own offset and leaves the descriptor's position alone.
    ssize_t n = ::pread(fd, buffer, sizeof buffer, at);
    if (n < 0 && errno == EINTR) continue;
    // A failed read counts like the end of the file: no text was found, so platform_append_locked
    // puts no line break first.
    if (n <= 0) return false;
    for (ssize_t i = 0; i < n; ++i)
      if (buffer[i] != '\n' && buffer[i] != '\r') return true;
    at += n;
  }
}

}  // namespace

const char path_separator = '/';
const char foreign_separator = '\\';
const char* const executable_suffix = "";
const bool drive_letter_paths = false;
const std::size_t file_name_max = 255;

// A failing lstat counts as absent, also when a folder on the way may not be searched.
bool platform_exists(const std::string& path) {
  struct stat st;
  return !path.empty() && ::lstat(path.c_str(), &st) == 0;
}

bool platform_remove(const std::string& path) { return ::unlink(path.c_str()) == 0; }

bool platform_rename(const std::string& from, const std::string& to) {
  if (::rename(from.c_str(), to.c_str()) == 0) return true;
  // EXDEV means that the two paths lie on different file systems; other failures are final. The
  // source is unlinked after the copy has succeeded, so false can also mean that both files are
  // there.
  if (errno != EXDEV) return false;
  std::error_code ec;
  std::filesystem::copy_file(from, to, std::filesystem::copy_options::overwrite_existing, ec);
  if (ec) return false;
  return ::unlink(from.c_str()) == 0;
}

std::string platform_exe_path() {
  char buffer[PATH_MAX];
  ssize_t n = ::readlink("/proc/self/exe", buffer, sizeof buffer);
  // readlink adds no terminator and cuts a long path without an error, so a result that fills the
  // buffer is refused as possibly cut.
  if (n <= 0 || n >= static_cast<ssize_t>(sizeof buffer)) return std::string();
  return std::string(buffer, static_cast<std::size_t>(n));
}

std::string platform_current_directory() {
  char buffer[PATH_MAX];
  return ::getcwd(buffer, sizeof buffer) ? std::string(buffer) : std::string();
}

// The current folder belongs to the whole process, so this also changes how other threads'
// relative paths resolve.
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
  // Normalizing can leave a separator that the caller did not write: "/x/a/b/.." becomes "/x/a/".
  // The pop below takes it off, and its size test keeps the root "/" whole.
  std::string result = p.lexically_normal().string();
  // A folder keeps its trailing separator ("a/" stays "a/"), as the caller wrote it.
  if (result.size() > 1 && result.back() == '/' && path.back() != '/') result.pop_back();
  // PATH_MAX counts the terminating zero, so a path of exactly that many bytes is already too long
  // for the system.
  if (result.size() >= PATH_MAX) return std::string();
  return result;
}

bool platform_make_directories(const std::string& folder) {
  std::error_code ec;
  std::filesystem::create_directories(folder, ec);
  // create_directories also returns false when the folder was there before, so the answer comes
  // from looking at the disk afterwards.
  return std::filesystem::is_directory(folder, ec);
}

bool platform_folder_writable(const std::string& folder) {
  // An empty name stands for the current folder. It is filled in first because back() needs at
  // least one character.
  std::string probe = folder.empty() ? std::string(".") : folder;
  if (probe.back() != '/') probe += '/';
  probe += ".write-probe-XXXXXX";
  // mkostemp writes the name it chose over the X's in probe, so the unlink below removes the very
  // file made here.
  int fd = ::mkostemp(&probe[0], O_CLOEXEC);
  if (fd < 0) return false;
  ::close(fd);
  ::unlink(probe.c_str());
  return true;
}

platform_file platform_create_new_file(const std::string& path, bool user_only, bool* taken) {
  int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, user_only ? 0600 : 0644);
  // errno has a meaning only after a failure, and it must be read before another call can change
  // it.
  if (taken) *taken = fd < 0 && errno == EEXIST;
  return fd < 0 ? no_file : fd;
}

bool platform_append_locked(const std::string& path, const std::string& text, bool line_break_first) {
  int fd = ::open(path.c_str(), O_RDWR | O_APPEND | O_CREAT | O_CLOEXEC, 0666);
  if (fd < 0) return false;
  bool ok = lock_descriptor(fd, LOCK_EX);
  // The look at the content happens under the lock, so no other locked writer can change the
  // answer before the write. With line_break_first, "x" plus text "y" becomes "x\ny", while a file
  // of line breaks alone gets just "y".
  if (ok) ok = platform_write_file(fd, line_break_first && holds_nonempty_line(fd) ? "\n" + text : text);
  // close stands first in the condition so that the descriptor is closed after a failed write too.
  return ::close(fd) == 0 && ok;  // closing releases the lock
}

bool platform_read_locked(const std::string& path, std::string& content) {
  content.clear();
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  bool ok = lock_descriptor(fd, LOCK_SH);
  char buffer[65536];
  while (ok) {
    ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      ok = n == 0;
      break;
    }
    content.append(buffer, static_cast<std::size_t>(n));
  }
  ::close(fd);
  // What was read before a failure is dropped, so a caller never takes a part for the whole.
  if (!ok) content.clear();
  return ok;
}

bool platform_replace_file(const std::string& path, const std::string& content, bool user_only) {
  static std::atomic<unsigned> counter{0};
  // For "a.json" in process 4312 with the counter at 2 the name is "a.json.new-4312-2". The
  // process id keeps processes apart, the counter the threads and calls within one.
  const std::string base = path + ".new-" + std::to_string(::getpid()) + "-";
  for (int attempt = 0; attempt < 100; ++attempt) {
    std::string temporary = base + std::to_string(counter++);
    int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, user_only ? 0600 : 0666);
    // A file left by an earlier process with the same id can hold the name; the next counter value
    // is tried then.
    if (fd < 0 && errno == EEXIST) continue;
    if (fd < 0) return false;
    bool ok = platform_write_file(fd, content);
    ok = ::close(fd) == 0 && ok;
    // The rename comes after a successful write and close, so a full disk cannot replace good
    // content with a cut one. When path is a symbolic link, the link itself is replaced, not the
    // file it leads to.
    if (ok && ::rename(temporary.c_str(), path.c_str()) == 0) return true;
    ::unlink(temporary.c_str());
    return false;
  }
  return false;
}

platform_file platform_open_append(const std::string& path, bool user_only) {
  bool taken = false;
  int fd = platform_create_new_file(path, user_only, &taken);
  // Only "something is there already" leads on to opening it; a new file or another error is the
  // final answer.
  if (fd != no_file || !taken) return fd;
  // O_NONBLOCK: a FIFO put in the file's place must not hang the open.
  fd = ::open(path.c_str(), O_RDWR | O_APPEND | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return no_file;
  struct stat st;
  // The checks go through the descriptor, so they concern the file that was opened even if the
  // path changes meanwhile. The type is tested before fchmod, so nothing but a regular file has
  // its mode changed.
  bool usable = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && (!user_only || ::fchmod(fd, 0600) == 0);
  // Setting the flags to O_APPEND alone takes O_NONBLOCK off again and keeps writes going to the
  // end.
  if (usable) usable = ::fcntl(fd, F_SETFL, O_APPEND) == 0;
  if (!usable) {
    ::close(fd);
    return no_file;
  }
  return fd;
}

bool platform_read_file(platform_file file, std::string* content) {
  content->clear();
  char buffer[65536];
  for (off_t at = 0;;) {
    ssize_t n = ::pread(file, buffer, sizeof buffer, at);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return false;
    if (n == 0) return true;
    content->append(buffer, static_cast<std::size_t>(n));
    at += n;
  }
}

bool platform_write_file(platform_file file, const std::string& bytes) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    // write may take fewer bytes than offered, so the loop goes on from done: 10 bytes of which 4
    // were taken leave 6 for the next call.
    ssize_t n = ::write(file, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += static_cast<std::size_t>(n);
  }
  return true;
}

bool platform_close_file(platform_file file) { return file != no_file && ::close(file) == 0; }

bool platform_restrict_to_user(const std::string& path) {
  int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return false;
  bool done = ::fchmod(fd, 0600) == 0;
  ::close(fd);
  return done;
}

namespace {

// An XDG base folder: the variable when it holds an absolute path (the XDG rules ignore an
// empty or relative one), else the fallback under the home folder.
std::string xdg_directory(const char* variable, const char* under_home) {
  const char* xdg = std::getenv(variable);
  if (xdg && *xdg == '/') return xdg;
  const char* home = std::getenv("HOME");
  // An empty HOME counts as unset; otherwise the fallback would become a path such as "/.config"
  // under the root.
  if (home && *home) return std::string(home) + under_home;
  return std::string();
}

}  // namespace

std::string platform_config_directory() { return xdg_directory("XDG_CONFIG_HOME", "/.config"); }

std::string platform_state_directory() { return xdg_directory("XDG_STATE_HOME", "/.local/state"); }

std::string platform_cache_directory() { return xdg_directory("XDG_CACHE_HOME", "/.cache"); }

std::string platform_make_temp_folder(const std::string& prefix) {
  const char* base = std::getenv("TMPDIR");
  std::string pattern = std::string(base && *base ? base : "/tmp") + "/" + prefix + "XXXXXX";
  // mkdtemp makes the folder with mode 0700 and fills in the X's in place, so pattern holds the
  // real name afterwards.
  if (!::mkdtemp(&pattern[0])) return "";
  return pattern;
}

std::string platform_make_short_temp_folder(const std::string& prefix) {
  std::string pattern = "/tmp/" + prefix + "XXXXXX";
  if (!::mkdtemp(&pattern[0])) return "";
  return pattern;
}

bool platform_reserved_name(const std::string&) { return false; }

std::string platform_executable_version(const std::string&) { return std::string(); }
