/*
 * Converts text between UTF-8 and UTF-16 and reads paths and variables in wide form. The system
 * calls are made in pairs: the first asks for the size, the second fills a buffer of that size. A
 * conversion that fails gives an empty string.
 */
#include "os_utf16_win32.h"

#include <vector>

std::wstring widen(const std::string& utf8) {
  if (utf8.empty()) return std::wstring();
  // The length is passed explicitly, so n counts no terminating null.
  int n = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
  std::wstring wide(static_cast<std::size_t>(n > 0 ? n : 0), L'\0');
  if (n > 0) MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), &wide[0], n);
  return wide;
}

std::string narrow(const wchar_t* wide, std::size_t size) {
  if (size == 0) return std::string();
  int n = WideCharToMultiByte(CP_UTF8, 0, wide, static_cast<int>(size), nullptr, 0, nullptr, nullptr);
  std::string utf8(static_cast<std::size_t>(n > 0 ? n : 0), '\0');
  if (n > 0) WideCharToMultiByte(CP_UTF8, 0, wide, static_cast<int>(size), &utf8[0], n, nullptr, nullptr);
  return utf8;
}

std::string narrow(const std::wstring& wide) { return narrow(wide.data(), wide.size()); }

std::wstring wide_path(const std::string& path) {
  // With MAX_PATH at 260, a path of 247 characters stays as given and one of 248 goes on.
  std::wstring wide = widen(path);
  // Folders are held to 12 fewer (room for an 8.3 name inside).
  if (wide.size() < MAX_PATH - 12 || wide.compare(0, 4, L"\\\\?\\") == 0) return wide;
  DWORD n = GetFullPathNameW(wide.c_str(), 0, nullptr, nullptr);
  if (n == 0) return wide;
  std::wstring full(n, L'\0');
  // The first count included the terminating null; this one does not, so resize drops it.
  n = GetFullPathNameW(wide.c_str(), n, &full[0], nullptr);
  full.resize(n);
  // A network path \\server\share\x becomes \\?\UNC\server\share\x.
  if (full.compare(0, 2, L"\\\\") == 0) return L"\\\\?\\UNC\\" + full.substr(2);
  if (full.size() >= 3 && full[1] == L':') return L"\\\\?\\" + full;
  return wide;
}

bool environment_value(const wchar_t* name, std::wstring* value) {
  DWORD n = GetEnvironmentVariableW(name, nullptr, 0);
  if (n == 0) return false;
  std::vector<wchar_t> buffer(n);
  n = GetEnvironmentVariableW(name, buffer.data(), n);
  value->assign(buffer.data(), n);
  return true;
}
