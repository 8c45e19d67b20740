// Data protection: bytes only the current user can read back.
#pragma once
#include <string>

// Seals bytes for the current user: authenticated encryption under a per-user key kept in a
// user-only file in the configuration folder, made on first use (on Windows: the system's
// data protection for the current user, with no key file). False when no key can be had.
bool platform_protect(const std::string& plain, std::string* sealed);
// False when the bytes were not sealed by platform_protect under this user's key.
bool platform_unprotect(const std::string& sealed, std::string* plain);

// Looks at the user's key before it is used; path receives the key file's path (empty, and
// false, on Windows). True when
// other users could read or change the key: a new key then took its place, so values sealed
// under the old one no longer open. Such a key is never used: the two functions above
// replace it the same way.
bool platform_replace_loose_key(std::string* path);
