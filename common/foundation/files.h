// Files and paths: naming, checking, whole-file reads, line-oriented writes, folders.
// Failures are results: false, -1 or the empty text. Readers accept LF and CR LF line ends;
// writers write LF.
#pragma once
#include <string>

#include "os_files.h"

bool exists(const std::string& path);
// The extension is what follows the last "." of the last path segment.
std::string del_ex(const std::string& path);
std::string ext_ex(const std::string& path, int with_dot);
// The folder part, up to and including the last separator; empty when there is none.
std::string ext_dn(const std::string& path);
std::string exe_path();
std::string directory();
std::string abs_path(const std::string& path);
bool change_directory(const std::string& folder);
// The suffix goes in front of the extension: out__file("a/list.txt", "_2") is "a/list_2.txt".
std::string out__file(const std::string& path, const std::string& suffix);
// A path at which nothing exists yet: the path itself, else path_2, path_3, ... before the extension.
std::string name_assigner(const std::string& path);
// A file made for writing, open on its descriptor.
struct claimed_file__ {
  std::string path;
  platform_file handle = no_file;  // no_file when no file could be made
};
// Like name_assigner, but the file is made (empty) at once and kept open, so no other
// process can take the name between the choice and the writing, and what is written goes to
// the file that was made (platform_create_new_file): a name taken by anything, a dangling
// symbolic link included, is passed over like an existing file.
claimed_file__ claim_new_file(const std::string& path);
// Whole content with CR LF read as LF; empty when nothing exists at the path. Read under the
// lock that appending writers take, so a line being appended is read whole or not at all.
std::string text_to_string(const std::string& path);
// -1 when the file cannot be opened; a final line break is followed by one more (empty) line.
long long lines_of_text(const std::string& path, int skip_empty);
// append 0: the file gets the text as its whole content, replaced at once (never seen half
// written). Otherwise the text is appended, with a line break first when newline_first is
// set and the file already holds a non-empty line; runs appending to one file at the same
// time never glue or tear lines. False when the text did not reach the file.
bool write_to_text(const std::string& path, const std::string& text, int append, int newline_first);
std::string get_last_line(const std::string& path);
// Makes the folder and its missing parents. True when the folder exists afterwards.
bool md_if(const std::string& folder);
bool del_file(const std::string& path);
// True when a file can be made in the folder (platform_folder_writable).
bool folder_writable(const std::string& folder);
