// Where tracklift keeps what it downloads (inside the work folder, relative to the current
// folder during a run) and where it finds its companion program (program_folders.h).
#pragma once
#include <string>

extern const char* const pf;       // "tracklift_companion": the companion folder
extern std::string album_jsons_f;  // sf + "json/": album answers of the JSON API
extern std::string spy_covers_f;   // sf + "covers/spotify/"
extern std::string js_covers_f;    // sf + "covers/jiosaavn/"
// sf + "covers/temp_cover__": every download lands first in a new file of this name and a
// number of its own (covers.h).
extern std::string temp_cover;

// Sets the folders above from sf (run_state.h).
void set_tracklift_folders();

// The companion server program, in the companion folder.
std::string companion_program();

// A file name made of an outside text (the last part of an address) and an ending: unsafe
// characters replaced (validate_path), and a name too long for the file system cut, with a
// digest of the whole text kept in it, so two long names stay two files.
std::string file_name_of(const std::string& text, const std::string& ending);
// The file name of what was downloaded from an address: a digest of the whole address (its
// scheme aside), "-", its last part, and the ending (file_name_of). Two addresses that end
// alike, such as one cover name in two folders, stay two files.
std::string address_file_name(const std::string& address, const std::string& ending);
