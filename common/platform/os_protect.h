// Data protection: bytes only the current user can read back.
#pragma once
#include <string>

// Seals bytes for the current user: authenticated encryption under a per-user key kept in a
// user-only file in the configuration folder, made on first use. False when no key can be had.
bool platform_protect(const std::string& plain, std::string* sealed);
// False when the bytes were not sealed by platform_protect under this user's key.
bool platform_unprotect(const std::string& sealed, std::string* plain);
