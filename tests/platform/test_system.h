// What the platform tests do beneath the platform layer, once for each system
// (test_system_posix.cpp, win32/test_system_win32.cpp).
#pragma once
#include <string>
#include <vector>

#include "os_process.h"

// The works these tests do apart; the test program's main hands them to platform_copy_main.
const std::vector<apart_work__>& apart_test_works();
// False where the system lets a copy grow past its memory bound (wine keeps no job's limit).
bool memory_bound_enforced();
// Sends the bytes to 127.0.0.1:port as they are, then gives all that comes back until the
// server closes the connection, what came holds enough (when not empty), or timeout_ms have
// passed.
std::string raw_exchange(int port, const std::string& bytes, int timeout_ms, const std::string& enough = "");
