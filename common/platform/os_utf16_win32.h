// UTF-8 at the seam, UTF-16 towards Windows: the conversions every *_win32.cpp file uses.
#pragma once
#include <windows.h>

#include <string>

// Bytes that are not UTF-8 become U+FFFD, as the system's own conversion makes them.
std::wstring widen(const std::string& utf8);
// A lone surrogate becomes U+FFFD.
std::string narrow(const std::wstring& wide);
std::string narrow(const wchar_t* wide, std::size_t size);

// A path as the wide file functions take it. One too long for the classic limit (MAX_PATH)
// is made absolute and given the \\?\ prefix, which lifts that limit; the rest stay as given.
std::wstring wide_path(const std::string& path);

// The value of an environment variable from the process's own block (what programs it starts
// inherit); false when it is not set.
bool environment_value(const wchar_t* name, std::wstring* value);
