// A credential file: one saved value per line, the value in force on the last line, earlier
// lines keep earlier values. Each line holds the value sealed for the current user
// (platform_protect) and written as Base64, so the file holds no secret in the clear; the
// file is user-only (mode 0600) before anything is written to it.
#pragma once
#include <string>

// The value in force: the last line unsealed, or the line itself when it does not decode
// and unseal (plain lines stay readable); empty for a missing or empty file.
std::string read_credential(const std::string& path);
// Appends the sealed value when it differs from the value in force. False when it had to be
// written but could not be sealed: then nothing is written, never the value in the clear.
bool save_credential(const std::string& path, const std::string& value);
