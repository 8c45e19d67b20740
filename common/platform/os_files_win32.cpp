// Paths and files on Windows: UTF-8 at the seam, the wide functions below it. Locks are taken
// on a byte far beyond any content, so they order the programs' own readers and writers
// without keeping anyone else from the file's bytes.
#include <windows.h>
#include <shlobj.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cstdio>

#include "os_files.h"
#include "os_user_only_win32.h"
#include "os_utf16_win32.h"

namespace {

// Carries out the file operations on Win32 handles, widening the UTF-8 paths just before the
// system calls. New files come from platform_create_new_file, which succeeds only when nothing
// holds the name; platform_replace_file fills such a file and moves it over the target, and
// platform_open_append goes on to open what exists when the name is taken. Locked appending and
// reading open the path themselves, lock one agreed byte, work through the handle and unlock
// before closing. Error codes are read straight after the failing call, since a later call may
// overwrite them.
constexpr DWORD share_all = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
// The high half of the locked byte's offset; the low half stays zero, which gives
// 0x7fffffff00000000. lock and unlock must name the same byte, since a release has to match the
// locked range exactly.
constexpr DWORD lock_offset_high = 0x7fffffff;

// The value passes through unchanged in both directions, so INVALID_HANDLE_VALUE, which is -1, and
// no_file are the same.
HANDLE handle_of(platform_file file) { return reinterpret_cast<HANDLE>(file); }
platform_file file_of(HANDLE handle) { return reinterpret_cast<platform_file>(handle); }

// A fresh text for names made here: this process, then a counter and the clock.
std::string fresh_suffix() {
  static std::atomic<unsigned> counter{0};
  LARGE_INTEGER now{};
  QueryPerformanceCounter(&now);
  char text[64];
  // Process 0x1234 with the counter at 10 and clock bits 0xabcdef gives "1234-a-abcdef". The clock
  // makes it unlikely that a later process with the same id repeats a name; callers still create
  // exclusively and try again on a clash.
  snprintf(text, sizeof text, "%lx-%x-%llx", GetCurrentProcessId(), counter++,
           static_cast<unsigned long long>(now.QuadPart) & 0xffffff);
  return text;
}

// Both slashes separate, as the system accepts either: "C:\logs/NUL" gives "NUL". A path that ends
// in a separator gives an empty name.
std::string last_segment(const std::string& path) {
  std::size_t separator = path.find_last_of("\\/");
  return separator == std::string::npos ? path : path.substr(separator + 1);
}

// A file on disk, not a device, not a folder and not a link (or other reparse point).
bool is_plain_file(HANDLE file) {
  // The handle must have been opened with FILE_FLAG_OPEN_REPARSE_POINT; without it the system
  // follows a link and the attributes describe its target.
  BY_HANDLE_FILE_INFORMATION information{};
  return GetFileType(file) == FILE_TYPE_DISK && GetFileInformationByHandle(file, &information) &&
         !(information.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT));
}

bool lock(HANDLE file, bool exclusive) {
  // The offset travels in the OVERLAPPED structure and the range is one byte long. Without
  // LOCKFILE_FAIL_IMMEDIATELY the call waits until the lock is free; shared locks wait only for an
  // exclusive one.
  OVERLAPPED where{};
  where.OffsetHigh = lock_offset_high;
  return LockFileEx(file, exclusive ? LOCKFILE_EXCLUSIVE_LOCK : 0, 0, 1, 0, &where);
}

void unlock(HANDLE file) {
  OVERLAPPED where{};
  where.OffsetHigh = lock_offset_high;
  UnlockFileEx(file, 0, 1, 0, &where);
}

// Reads at an offset, as pread does; 0 at the end, -1 on failure.
long long read_at(HANDLE file, char* buffer, DWORD size, unsigned long long offset) {
  // The 64-bit offset is split in two halves: 0x100000005 becomes high 1 and low 5.
  OVERLAPPED where{};
  where.Offset = static_cast<DWORD>(offset);
  where.OffsetHigh = static_cast<DWORD>(offset >> 32);
  DWORD n = 0;
  if (ReadFile(file, buffer, size, &n, &where)) return n;
  // With an offset given, a read at the end of the file fails with ERROR_HANDLE_EOF; that is the
  // normal end, not an error.
  return GetLastError() == ERROR_HANDLE_EOF ? 0 : -1;
}

bool read_whole(HANDLE file, std::string* content) {
  content->clear();
  char buffer[65536];
  for (unsigned long long at = 0;;) {
    long long n = read_at(file, buffer, sizeof buffer, at);
    // content may hold a part here; platform_read_locked clears it on failure.
    if (n < 0) return false;
    if (n == 0) return true;
    content->append(buffer, static_cast<std::size_t>(n));
    at += static_cast<unsigned long long>(n);
  }
}

bool holds_nonempty_line(HANDLE file) {
  char buffer[4096];
  for (unsigned long long at = 0;;) {
    long long n = read_at(file, buffer, sizeof buffer, at);
    // A failed read is treated like the end, so the caller then puts no line break first.
    if (n <= 0) return false;
    for (long long i = 0; i < n; ++i)
      if (buffer[i] != '\n' && buffer[i] != '\r') return true;
    at += static_cast<unsigned long long>(n);
  }
}

// A wide text the system writes into a buffer it sizes: call(buffer, size) gives the length
// written, or the size needed when the buffer was too small.
template <typename call_t>
std::string system_text(call_t call) {
  std::wstring buffer(MAX_PATH, L'\0');
  // The needed size can change between two calls, for instance when another thread changes the
  // current folder, so the text is asked for again, a bounded number of times.
  for (int tries = 0; tries < 8; ++tries) {
    DWORD n = call(&buffer[0], static_cast<DWORD>(buffer.size()));
    if (n == 0) return std::string();
    // A length that fits is smaller than the buffer, as the terminator needs a place too; n equal
    // to the size therefore counts as too small.
    if (n < buffer.size()) return narrow(buffer.data(), n);
    // Doubling keeps the tries few when the call asks for little more: from 260, a need of 300
    // gives 520, and a need of 600 gives 601.
    buffer.resize(std::max<std::size_t>(n + 1, buffer.size() * 2));
  }
  return std::string();
}

// Accepts "C:\x", "C:/x" and paths that start with two backslashes. "C:x" and "\x" are refused,
// since they still depend on the current folder or drive.
bool is_absolute(const std::wstring& path) {
  return (path.size() >= 3 && path[1] == L':' && (path[2] == L'\\' || path[2] == L'/')) ||
         path.compare(0, 2, L"\\\\") == 0;
}

// The variable when it holds an absolute path, else the folder the system knows.
std::string known_folder(const wchar_t* variable, REFKNOWNFOLDERID id) {
  std::wstring value;
  if (environment_value(variable, &value) && is_absolute(value)) return narrow(value);
  PWSTR path = nullptr;
  std::string found;
  if (SHGetKnownFolderPath(id, KF_FLAG_DEFAULT, nullptr, &path) == S_OK) found = narrow(path);
  // The system wants this buffer released whether or not the call succeeded; a null pointer is
  // allowed.
  CoTaskMemFree(path);
  return found;
}

bool is_directory(const std::wstring& path) {
  DWORD attributes = GetFileAttributesW(path.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

}  // namespace

const char path_separator = '\\';
const char foreign_separator = '/';
const char* const executable_suffix = ".exe";
const bool drive_letter_paths = true;
// The system allows 255 UTF-16 units, and no UTF-8 name of 255 bytes has more.
const std::size_t file_name_max = 255;

// The system compares the part before the first dot, blanks after it dropped.
bool platform_reserved_name(const std::string& name) {
  // Without a dot find gives npos and the whole name is the stem. "Com1 .txt" is cut to "Com1 ",
  // loses its blank and is compared as "com1".
  std::string stem = name.substr(0, name.find('.'));
  while (!stem.empty() && stem.back() == ' ') stem.pop_back();
  for (char& c : stem) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  for (const char* device : {"con", "prn", "aux", "nul", "conin$", "conout$"})
    if (stem == device) return true;
  if (stem.compare(0, 3, "com") != 0 && stem.compare(0, 3, "lpt") != 0) return false;
  // The stem has at least three characters here, so substr cannot throw. "com" alone leaves an
  // empty number and "com10" leaves "10"; neither is reserved.
  std::string number = stem.substr(3);
  // A digit, or the superscripts one, two and three.
  return (number.size() == 1 && number[0] >= '0' && number[0] <= '9') || number == "\xC2\xB9" ||
         number == "\xC2\xB2" || number == "\xC2\xB3";
}

bool platform_exists(const std::string& path) {
  return !path.empty() && GetFileAttributesW(wide_path(path).c_str()) != INVALID_FILE_ATTRIBUTES;
}

// DeleteFileW removes a link itself rather than its target, and it fails on folders and on
// read-only files.
bool platform_remove(const std::string& path) { return DeleteFileW(wide_path(path).c_str()) != 0; }

// MOVEFILE_COPY_ALLOWED lets the system copy and delete when the target is on another volume,
// where a plain move would fail.
bool platform_rename(const std::string& from, const std::string& to) {
  return MoveFileExW(wide_path(from).c_str(), wide_path(to).c_str(),
                     MOVEFILE_REPLACE_EXISTING | MOVEFILE_COPY_ALLOWED) != 0;
}

std::string platform_exe_path() {
  return system_text([](wchar_t* buffer, DWORD size) {
    DWORD n = GetModuleFileNameW(nullptr, buffer, size);
    // GetModuleFileNameW reports the buffer's own size when it cuts the path, not the size it
    // needs. 260 of 260 is turned into 261, and system_text then comes back with 520.
    return n == size ? size + 1 : n;  // cut short: ask for more
  });
}

std::string platform_current_directory() {
  return system_text([](wchar_t* buffer, DWORD size) { return GetCurrentDirectoryW(size, buffer); });
}

// The current folder is shared by all threads of the process.
bool platform_set_current_directory(const std::string& folder) {
  return !folder.empty() && SetCurrentDirectoryW(widen(folder).c_str()) != 0;
}

// GetFullPathNameW works on the text alone: "." and ".." resolved, "/" made "\", a relative
// path taken from the current folder (or its drive's).
std::string platform_absolute_path(const std::string& path) {
  if (path.empty()) return std::string();
  std::wstring wide = widen(path);
  return system_text([&](wchar_t* buffer, DWORD size) { return GetFullPathNameW(wide.c_str(), size, buffer, nullptr); });
}

bool platform_make_directories(const std::string& folder) {
  // The absolute form has "." and ".." resolved and backslashes only, which the search for the
  // parent below relies on. The trimming after it stops at three characters, so "C:\" keeps its
  // separator.
  std::string full = platform_absolute_path(folder);
  if (full.empty()) return false;
  while (full.size() > 3 && (full.back() == '\\' || full.back() == '/')) full.pop_back();
  if (is_directory(wide_path(full))) return true;
  std::size_t parent = full.find_last_of('\\');
  // Parents are made first, by recursion: "C:\a\b" has its last separator at 4 and asks for
  // "C:\a", whose separator at 2 ends the descent before the drive's root.
  if (parent != std::string::npos && parent > 2 && !platform_make_directories(full.substr(0, parent))) return false;
  std::wstring wide = wide_path(full);
  // The result is not looked at, because another process may have made the folder in the meantime;
  // what counts is that a folder is there afterwards.
  CreateDirectoryW(wide.c_str(), nullptr);
  return is_directory(wide);
}

bool platform_folder_writable(const std::string& folder) {
  std::string base = folder.empty() ? std::string(".") : folder;
  if (base.back() != '\\' && base.back() != '/') base += '\\';
  for (int attempt = 0; attempt < 10; ++attempt) {
    // FILE_FLAG_DELETE_ON_CLOSE makes the system remove the probe when its handle closes, so no
    // separate delete is needed, even if the process ends early.
    HANDLE probe = CreateFileW(wide_path(base + ".write-probe-" + fresh_suffix()).c_str(), GENERIC_WRITE, 0, nullptr,
                               CREATE_NEW, FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
    if (probe != INVALID_HANDLE_VALUE) {
      CloseHandle(probe);
      return true;
    }
    // Only a clash of names is worth another try; other errors speak about the folder itself.
    if (GetLastError() != ERROR_FILE_EXISTS) return false;
  }
  return false;
}

platform_file platform_create_new_file(const std::string& path, bool user_only, bool* taken) {
  if (taken) *taken = false;
  // A device's name is taken for good: the caller goes on to another name.
  if (platform_reserved_name(last_segment(path))) {
    if (taken) *taken = true;
    return no_file;
  }
  user_only__ user;
  // When the restricted access cannot be prepared, no file is made, rather than one with wider
  // access.
  if (user_only && !user.ok()) return no_file;
  // The access list is given at creation, so there is no moment at which the file exists with
  // wider access. Without user_only the null pointer asks for the default security.
  HANDLE file = CreateFileW(wide_path(path).c_str(), GENERIC_READ | GENERIC_WRITE, share_all,
                            user_only ? user.attributes() : nullptr, CREATE_NEW,
                            FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
  if (file == INVALID_HANDLE_VALUE) {
    DWORD error = GetLastError();
    if (taken) *taken = error == ERROR_FILE_EXISTS || error == ERROR_ALREADY_EXISTS;
    return no_file;
  }
  // A name can pass the check above and still open something other than a disk file. It is
  // reported as taken, so that a caller that tries several names goes on to the next.
  if (GetFileType(file) != FILE_TYPE_DISK) {
    CloseHandle(file);
    if (taken) *taken = true;
    return no_file;
  }
  return file_of(file);
}

bool platform_append_locked(const std::string& path, const std::string& text, bool line_break_first) {
  if (platform_reserved_name(last_segment(path))) return false;
  // FILE_APPEND_DATA without FILE_WRITE_DATA makes the system put each write at the end of the
  // file, wherever the reads before it left the position. FILE_READ_DATA is there for
  // holds_nonempty_line.
  HANDLE file = CreateFileW(wide_path(path).c_str(), FILE_READ_DATA | FILE_APPEND_DATA | SYNCHRONIZE, share_all,
                            nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  bool ok = GetFileType(file) == FILE_TYPE_DISK && lock(file, true);
  if (ok) {
    // Whether a line break is needed is decided under the exclusive lock, so another locked writer
    // cannot add text between the look and the write.
    ok = platform_write_file(file_of(file), line_break_first && holds_nonempty_line(file) ? "\n" + text : text);
    // The lock is given back explicitly: when a handle closes with a lock still held, the system
    // frees it at a time of its own choosing.
    unlock(file);
  }
  return CloseHandle(file) && ok;
}

bool platform_read_locked(const std::string& path, std::string& content) {
  content.clear();
  HANDLE file = CreateFileW(wide_path(path).c_str(), GENERIC_READ, share_all, nullptr, OPEN_EXISTING,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  // The type is tested before locking and reading, so a pipe or a console is refused instead of
  // waited on.
  bool ok = GetFileType(file) == FILE_TYPE_DISK && lock(file, false);
  if (ok) {
    ok = read_whole(file, &content);
    unlock(file);
  }
  CloseHandle(file);
  if (!ok) content.clear();
  return ok;
}

bool platform_replace_file(const std::string& path, const std::string& content, bool user_only) {
  // The temporary names keep the target's stem ("nul.new-..." still counts as nul), so without
  // this test platform_create_new_file would report all hundred attempts as taken.
  if (platform_reserved_name(last_segment(path))) return false;
  for (int attempt = 0; attempt < 100; ++attempt) {
    std::string temporary = path + ".new-" + fresh_suffix();
    bool taken = false;
    platform_file file = platform_create_new_file(temporary, user_only, &taken);
    if (file == no_file && taken) continue;
    if (file == no_file) return false;
    bool ok = platform_write_file(file, content);
    // Closing comes before the move and its result counts, so content that was not fully kept
    // never replaces the old one.
    ok = platform_close_file(file) && ok;
    std::wstring from = wide_path(temporary), to = wide_path(path);
    // A reader that holds the file without letting it be replaced (a virus scanner, say)
    // usually lets go within moments.
    for (int tries = 0; ok && tries < 20; ++tries) {
      // Both names lie in the same folder, so no copying is needed. MOVEFILE_WRITE_THROUGH makes
      // the call return only after the move has been done on the disk.
      if (MoveFileExW(from.c_str(), to.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) return true;
      DWORD error = GetLastError();
      // These two errors can pass by waiting; others end the loop at once. Twenty tries with 25 ms
      // each wait about half a second in all.
      if (error != ERROR_ACCESS_DENIED && error != ERROR_SHARING_VIOLATION) break;
      Sleep(25);
    }
    // Also reached when the write or the close failed, since ok then keeps the loop from running;
    // the temporary file is removed in either case.
    DeleteFileW(from.c_str());
    return false;
  }
  return false;
}

platform_file platform_open_append(const std::string& path, bool user_only) {
  bool taken = false;
  platform_file made = platform_create_new_file(path, user_only, &taken);
  // A reserved name is reported as taken too, so it is tested again here; the open below would
  // otherwise reach the device.
  if (made != no_file || !taken || platform_reserved_name(last_segment(path))) return made;
  // The rights to change the access list are asked for only when needed, so without user_only a
  // file whose permissions the user may not change can still be opened.
  DWORD access = FILE_READ_DATA | FILE_APPEND_DATA | FILE_READ_ATTRIBUTES | SYNCHRONIZE |
                 (user_only ? WRITE_DAC | READ_CONTROL : 0);
  HANDLE file = CreateFileW(wide_path(path).c_str(), access, share_all, nullptr, OPEN_EXISTING,
                            FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
  if (file == INVALID_HANDLE_VALUE) return no_file;
  // The order matters: the access list is changed only after the handle has proved to be a plain
  // file.
  if (!is_plain_file(file) || (user_only && !restrict_handle_to_user(file))) {
    CloseHandle(file);
    return no_file;
  }
  return file_of(file);
}

bool platform_read_file(platform_file file, std::string* content) { return read_whole(handle_of(file), content); }

bool platform_write_file(platform_file file, const std::string& bytes) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    // WriteFile takes a 32-bit count, so long texts go in pieces of at most 1 MiB: 2.5 MiB takes
    // three calls when each is written in full.
    DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(bytes.size() - done, 1 << 20));
    DWORD written = 0;
    // A success that wrote nothing counts as a failure, as the loop would otherwise never end.
    if (!WriteFile(handle_of(file), bytes.data() + done, chunk, &written, nullptr) || written == 0) return false;
    done += written;
  }
  return true;
}

bool platform_close_file(platform_file file) { return file != no_file && CloseHandle(handle_of(file)); }

bool platform_restrict_to_user(const std::string& path) {
  // FILE_FLAG_BACKUP_SEMANTICS lets a folder be opened as well; is_plain_file then refuses it, as
  // it does a link.
  HANDLE file = CreateFileW(wide_path(path).c_str(), WRITE_DAC | READ_CONTROL | FILE_READ_ATTRIBUTES, share_all,
                            nullptr, OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT | FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  bool done = is_plain_file(file) && restrict_handle_to_user(file);
  CloseHandle(file);
  return done;
}

std::string platform_executable_version(const std::string& path) {
  std::wstring wide = wide_path(path);
  DWORD ignored = 0;
  DWORD size = GetFileVersionInfoSizeW(wide.c_str(), &ignored);
  if (size == 0) return std::string();
  std::string data(size, '\0');
  VS_FIXEDFILEINFO* fixed = nullptr;
  UINT length = 0;
  // VerQueryValueW sets fixed to a place inside data, so data must stay alive and unchanged while
  // fixed is read.
  if (!GetFileVersionInfoW(wide.c_str(), 0, size, &data[0]) ||
      !VerQueryValueW(data.data(), L"\\", reinterpret_cast<void**>(&fixed), &length) || length < sizeof *fixed ||
      fixed->dwSignature != 0xFEEF04BD)
    return std::string();
  // Each 32-bit half packs two numbers of 16 bits: 0x00830000 and 0x1A7A0055 give "131.0.6778.85".
  return std::to_string(HIWORD(fixed->dwFileVersionMS)) + "." + std::to_string(LOWORD(fixed->dwFileVersionMS)) + "." +
         std::to_string(HIWORD(fixed->dwFileVersionLS)) + "." + std::to_string(LOWORD(fixed->dwFileVersionLS));
}

std::string platform_config_directory() { return known_folder(L"APPDATA", FOLDERID_RoamingAppData); }

std::string platform_state_directory() { return known_folder(L"LOCALAPPDATA", FOLDERID_LocalAppData); }

// The same folder as platform_state_directory, so names used for caches and for state must differ.
std::string platform_cache_directory() { return known_folder(L"LOCALAPPDATA", FOLDERID_LocalAppData); }

// The user's temporary folder is short already, and sockets here have no path to fit.
std::string platform_make_short_temp_folder(const std::string& prefix) { return platform_make_temp_folder(prefix); }

std::string platform_make_temp_folder(const std::string& prefix) {
  // GetTempPathW ends its path with a backslash, so the prefix can follow directly.
  std::string base = system_text([](wchar_t* buffer, DWORD size) { return GetTempPathW(size, buffer); });
  if (base.empty()) return std::string();
  user_only__ user;
  if (!user.ok()) return std::string();
  for (int attempt = 0; attempt < 100; ++attempt) {
    std::string folder = base + prefix + fresh_suffix();
    // The access list goes in with the creation, so the folder is never open to others in between.
    // An existing folder is not reused; a clash leads to a fresh name.
    if (CreateDirectoryW(wide_path(folder).c_str(), user.attributes())) return folder;
    if (GetLastError() != ERROR_ALREADY_EXISTS) return std::string();
  }
  return std::string();
}
