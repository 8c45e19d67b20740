// Paths and files, as the operating system names and keeps them. This folder holds every
// system call of the programs (one header per concern, os_*.h, with its *_posix.cpp beside
// it); the rest of the code holds no system calls and no #ifdef.
// Paths cross this seam as UTF-8 on every system (on Windows the implementation speaks
// UTF-16 to the system).
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

extern const char path_separator;        // "/" here, "\\" on Windows
extern const char foreign_separator;     // the other slash, not allowed in a path
extern const char* const executable_suffix;  // what ends a program's file name: ".exe" on Windows
extern const bool drive_letter_paths;    // "C:\\" style roots

// A file name (one path segment) holds at most this many bytes.
extern const std::size_t file_name_max;
// True when the system takes the name (one path segment) for a device rather than a file:
// on Windows CON, PRN, AUX, NUL, COM1-9, LPT1-9 (also with an extension, in any case, with
// blanks or dots after them); no name is on POSIX.
bool platform_reserved_name(const std::string& name);

// True when anything is at the path, a symbolic link included (also one that leads nowhere).
bool platform_exists(const std::string& path);
bool platform_remove(const std::string& path);
// Moves a file, copying then removing when the target is on another file system.
bool platform_rename(const std::string& from, const std::string& to);
std::string platform_exe_path();
std::string platform_current_directory();
bool platform_set_current_directory(const std::string& folder);
// Lexical absolute form: relative paths are taken from the current folder, "." and ".."
// are resolved without looking at the disk.
std::string platform_absolute_path(const std::string& path);
bool platform_make_directories(const std::string& folder);
// True when a file can be made in the folder (tried with a probe file of a fresh name,
// made exclusively and removed again: what the permissions say is not enough for root).
bool platform_folder_writable(const std::string& folder);

// Files that are written through the descriptor they were made or opened with, never
// reopened by name and never through a symbolic link.
#ifdef _WIN32
using platform_file = std::intptr_t;  // a HANDLE's value
#else
using platform_file = int;  // a descriptor
#endif
constexpr platform_file no_file = -1;
// Makes a new file at path (O_CREAT|O_EXCL|O_NOFOLLOW; CREATE_NEW on Windows) and opens it
// for writing: two processes can never both make it, and nothing that is there already (a
// dangling symbolic link included) is written through, nor a device. taken (may be null) is
// set when something was there. user_only: mode 0600 (on Windows: only this user's access).
platform_file platform_create_new_file(const std::string& path, bool user_only, bool* taken);
// Opens a regular file for reading and appending, made as platform_create_new_file does
// when missing; a symbolic link or anything but a regular file is refused. user_only: the
// file is made mode 0600, and one that was there is set to it (refused when it cannot be).
platform_file platform_open_append(const std::string& path, bool user_only);
// The whole content of an open file, read from its start.
bool platform_read_file(platform_file file, std::string* content);
bool platform_write_file(platform_file file, const std::string& bytes);
// False when the file could not be closed cleanly (what was written may not all be kept).
bool platform_close_file(platform_file file);

// Appends text to the file (made when missing) under an exclusive advisory lock, as one
// write; with line_break_first a line break goes first when the file already holds a byte
// other than a line break. Processes appending this way never glue or tear lines, and
// readers that take the lock (platform_read_locked) never see half a line. False when the
// text did not reach the file.
bool platform_append_locked(const std::string& path, const std::string& text, bool line_break_first);
// The whole file, read under a shared advisory lock; false when it cannot be read.
bool platform_read_locked(const std::string& path, std::string& content);
// Gives the file a new content at once: written to a fresh file in the same folder, then
// renamed over it, so a reader or a run that ends midway sees the old content or the new,
// never part of it. False when it could not be done (the old content stays then).
// user_only: the new file is mode 0600 from the start.
bool platform_replace_file(const std::string& path, const std::string& content, bool user_only = false);

// Only the owner may read and write the file; a symbolic link is not followed.
bool platform_restrict_to_user(const std::string& path);
// The version that an executable's version resource gives ("131.0.6778.85"); empty when it
// has none, as always on POSIX, where a program is asked for its version instead.
std::string platform_executable_version(const std::string& path);
// The user's XDG base folders: the variable when it holds an absolute path, else under the
// home folder (HOME); empty when neither is known. On Windows: %LOCALAPPDATA% for the state
// and the caches, %APPDATA% for the configuration (the variable when it holds an absolute
// path, else the folder the system knows).
// The configuration folder: $XDG_CONFIG_HOME, else ~/.config.
std::string platform_config_directory();
// A new folder only this user may enter, under the system's temporary folder ($TMPDIR, else
// /tmp; on Windows the user's TEMP), its name starting with prefix; empty on failure.
std::string platform_make_temp_folder(const std::string& prefix);
// The same under the system's own temporary folder (/tmp), whatever $TMPDIR says: a short
// path, for a program that makes sockets in it (the path of a socket holds 107 bytes at most).
std::string platform_make_short_temp_folder(const std::string& prefix);
// State kept between runs: $XDG_STATE_HOME, else ~/.local/state.
std::string platform_state_directory();
// What can be made again when lost: $XDG_CACHE_HOME, else ~/.cache.
std::string platform_cache_directory();
