/*
 * Gives the Windows tests their paths and their looks at the disk. Paths are held as UTF-8:
 * wide_of turns them into UTF-16 for the wide file calls, and narrow brings found names back. A
 * scratch_folder owns one temp folder from its constructor to its destructor.
 */
#include "test_paths.h"

#include <windows.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <thread>

#include "os_files.h"

std::wstring wide_of(const std::string& text) {
  // With a null buffer this call only measures. The length is given, so no terminator is counted,
  // and empty text gives 0.
  int n = MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
  std::wstring wide(static_cast<std::size_t>(n), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), &wide[0], n);
  return wide;
}

namespace {

std::string narrow(const std::wstring& wide) {
  int n = WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), nullptr, 0, nullptr, nullptr);
  std::string text(static_cast<std::size_t>(n), '\0');
  WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), &text[0], n, nullptr, nullptr);
  return text;
}

}  // namespace

std::string test_folder() {
  std::string exe = platform_exe_path();
  // The + 1 keeps the backslash; without one, npos + 1 wraps to 0 and the result is empty.
  return exe.substr(0, exe.rfind('\\') + 1);
}

std::string test_child() { return test_folder() + "platform_test_child.exe"; }

scratch_folder::scratch_folder() : path_(platform_make_temp_folder("tunebridge-win32-test-")) {}

scratch_folder::~scratch_folder() {
  std::error_code ignored;
  // The prefix lifts the MAX_PATH limit, and the error code keeps a failed removal from throwing.
  if (!path_.empty()) std::filesystem::remove_all(std::filesystem::path(L"\\\\?\\" + wide_of(path_)), ignored);
}

std::string read_whole_file(const std::string& path) {
  std::ifstream in(std::filesystem::path(wide_of(path)), std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::vector<std::string> names_in(const std::string& folder) {
  std::vector<std::string> names;
  WIN32_FIND_DATAW found{};
  HANDLE search = FindFirstFileW((wide_of(folder) + L"\\*").c_str(), &found);
  if (search == INVALID_HANDLE_VALUE) return names;
  do {
    std::wstring name = found.cFileName;
    if (name != L"." && name != L"..") names.push_back(narrow(name));
  } while (FindNextFileW(search, &found));
  FindClose(search);
  return names;
}

bool eventually(const std::function<bool()>& check, int timeout_ms) {
  auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
  // Asked before the clock is read, so check runs at least once, even with a timeout of 0.
  while (!check()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return true;
}
