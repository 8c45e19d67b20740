// A copy of this program started for one piece of work: its first argument says so, and
// platform_copy_main (os_process_apart_win32.cpp) does the work and ends it.
#pragma once
#include <string>

constexpr char copy_argument[] = "--tunebridge-copy";
constexpr char open_address_work[] = "open-address";

// Opens the address with the shell's own association for its scheme (ShellExecuteExW); the
// address must have passed http_address_plain.
bool shell_open_address(const std::string& address);
