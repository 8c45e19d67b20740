// A credential file: one saved value per line, the value in force on the last line, earlier
// lines keep earlier values. Each line holds the value sealed for the current user
// (platform_protect) and written as Base64, so the file holds no secret in the clear. The
// file is user-only (mode 0600) and is made and written through one descriptor, never
// through a symbolic link (platform_open_append).
#pragma once
#include <string>

// The value in force: the last line unsealed. Empty for a missing or empty file and for a
// line that does not unseal (sealed under another key, damaged, or a value in the clear):
// such a line means nothing is saved, never a value to use.
std::string read_credential(const std::string& path);
// Appends the sealed value when it differs from the value in force. False when it had to be
// written but could not be (no key to seal it, or the file cannot be made or opened as a
// user-only regular file): then nothing is written, never the value in the clear.
bool save_credential(const std::string& path, const std::string& value);
// The file holds the sealed value alone from now on, replaced at once (a reader sees the old
// value or the new one); made user-only. False when it could not be sealed or written: the
// old content stays then.
bool replace_credential(const std::string& path, const std::string& value);
