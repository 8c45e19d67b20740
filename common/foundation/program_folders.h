// Where a program keeps what lasts from run to run, and where it finds the programs that
// come with it. The place it runs from decides between two layouts:
// - portable: a file named "portable" stands beside the executable (the build folder has
//   one; so may a folder the program was copied or unpacked into). Everything is kept next
//   to the executable.
// - installed: anywhere else (/usr/bin, ~/.local/bin, ...). The saved token, client and login
//   go to $XDG_STATE_HOME/tunebridge/PROGRAM/ (else ~/.local/state/...), the caches, stored
//   answers and covers to $XDG_CACHE_HOME/tunebridge/PROGRAM/ (else ~/.cache/...). Nothing
//   is written next to the executable, however writable its folder is.
// The key that seals saved values is the same in both (os_protect.h).
#pragma once
#include <string>

extern const char* const portable_marker;  // "portable"

struct program_folders__ {
  bool portable = true;
  // The folders below end with a separator; empty when installed and neither the XDG
  // variable nor HOME names a folder.
  std::string credentials;  // the saved token, client and login
  std::string work_parent;  // made current during a run: holds the work folder
  std::string work_folder;  // relative to work_parent, without a separator: the
                            // portable_work_folder given, or the program's name when installed
  // What a user looks into for the caches: work_parent + work_folder + separator.
  std::string cache() const;
};

program_folders__ program_folders(const std::string& program, const std::string& portable_work_folder);

// A folder of programs that come with this one, such as "tracklift_companion": next to the
// executable when portable, else in the install's folder for them
// (PREFIX/libexec/tunebridge/NAME/, found from PREFIX/bin). With a trailing separator.
std::string helper_folder(const std::string& name);
