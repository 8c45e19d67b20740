// Paths and files, as the operating system names and keeps them. This folder holds every
// system call of the programs (one header per concern, os_*.h, with its *_posix.cpp beside
// it); the rest of the code holds no system calls and no #ifdef.
#pragma once
#include <string>

extern const char path_separator;        // "/" here, "\\" on Windows
extern const char foreign_separator;     // the other slash, not allowed in a path
extern const bool drive_letter_paths;    // "C:\\" style roots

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
// Makes an empty file at path unless something is there already; false when it was there
// or could not be made. Two processes can never both make the same file.
bool platform_create_new_file(const std::string& path);
// Only the owner may read and write the file.
bool platform_restrict_to_user(const std::string& path);
// The user's configuration folder ($XDG_CONFIG_HOME, else ~/.config); empty when unknown.
std::string platform_config_directory();
// A new folder only this user may enter, under the system's temporary folder ($TMPDIR, else
// /tmp), its name starting with prefix; empty on failure.
std::string platform_make_temp_folder(const std::string& prefix);
