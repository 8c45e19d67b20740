// Child processes on Windows: started directly with CreateProcessW (os_spawn_win32.h), never
// through cmd.exe.
#include <windows.h>
#include <shellapi.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "os_process.h"
#include "os_spawn_win32.h"
#include "os_user_only_win32.h"
#include "os_utf16_win32.h"

namespace {

struct input_feed__ {
  HANDLE pipe;
  const std::string* bytes;
};

// Writes the input on a thread of its own while the output is read, so neither side waits
// for the other; a program that ends without reading all of it breaks the pipe, which ends
// the writing.
DWORD WINAPI feed_input(void* parameter) {
  input_feed__* feed = static_cast<input_feed__*>(parameter);
  std::size_t done = 0;
  while (done < feed->bytes->size()) {
    DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(feed->bytes->size() - done, 1 << 16));
    DWORD written = 0;
    if (!WriteFile(feed->pipe, feed->bytes->data() + done, chunk, &written, nullptr)) break;
    done += written;
  }
  CloseHandle(feed->pipe);
  return 0;
}

void close_handle(HANDLE& handle) {
  if (handle && handle != INVALID_HANDLE_VALUE) CloseHandle(handle);
  handle = nullptr;
}

// Every occurrence of what in the text, overwritten with zeros.
void blank_all(wchar_t* text, const std::wstring& what) {
  if (!text || what.empty()) return;
  for (wchar_t* at = wcsstr(text, what.c_str()); at; at = wcsstr(at + what.size(), what.c_str()))
    SecureZeroMemory(at, what.size() * sizeof(wchar_t));
}

void blank_all(char* text, const std::string& what) {
  if (!text || what.empty()) return;
  for (char* at = strstr(text, what.c_str()); at; at = strstr(at + what.size(), what.c_str()))
    SecureZeroMemory(at, what.size());
}

std::wstring from_ansi(const char* text) {
  int n = MultiByteToWideChar(CP_ACP, 0, text, -1, nullptr, 0);
  if (n <= 1) return std::wstring();
  std::wstring wide(static_cast<std::size_t>(n), L'\0');
  MultiByteToWideChar(CP_ACP, 0, text, -1, &wide[0], n);
  wide.pop_back();
  return wide;
}

}  // namespace

process_result__ platform_run(const std::vector<std::string>& argv, stderr_mode err,
                              const std::string& err_file, const std::string& input, bool capture) {
  process_result__ result;
  HANDLE in_read = nullptr, in_write = nullptr, out_read = nullptr, out_write = nullptr;
  if (argv.empty() || !CreatePipe(&in_read, &in_write, nullptr, 0)) return result;
  if (!CreatePipe(&out_read, &out_write, nullptr, 0)) {
    close_handle(in_read);
    close_handle(in_write);
    return result;
  }
  spawn_request__ request;
  request.argv = argv;
  request.input = in_read;
  request.output = out_write;
  HANDLE error = nullptr;  // opened here, closed here
  switch (err) {
    case stderr_mode::inherit:
      request.error = GetStdHandle(STD_ERROR_HANDLE);
      break;
    case stderr_mode::discard:
      break;  // the NUL device
    case stderr_mode::merge:
      request.error = out_write;
      break;
    case stderr_mode::file: {
      user_only__ user;
      error = CreateFileW(wide_path(err_file).c_str(), GENERIC_WRITE, FILE_SHARE_READ, user.attributes(),
                          CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
      if (error == INVALID_HANDLE_VALUE) error = nullptr;
      request.error = error;
      break;
    }
  }
  spawned__ child;
  bool started = (err != stderr_mode::file || error) && spawn(request, &child);
  close_handle(in_read);
  close_handle(out_write);
  close_handle(error);
  if (!started) {
    close_handle(in_write);
    close_handle(out_read);
    return result;
  }

  input_feed__ feed{in_write, &input};
  HANDLE feeder = nullptr;
  if (!input.empty()) feeder = CreateThread(nullptr, 0, feed_input, &feed, 0, nullptr);
  if (!feeder) close_handle(in_write);
  char buffer[4096];
  DWORD n = 0;
  while (ReadFile(out_read, buffer, sizeof buffer, &n, nullptr) && n > 0)
    if (capture) result.output.append(buffer, n);
  close_handle(out_read);
  WaitForSingleObject(child.process, INFINITE);
  if (feeder) {
    WaitForSingleObject(feeder, INFINITE);
    CloseHandle(feeder);
  }
  DWORD status = 0;
  if (GetExitCodeProcess(child.process, &status)) result.status = static_cast<int>(status);
  CloseHandle(child.process);
  return result;
}

bool platform_can_run(const std::string& path) {
  std::wstring wide = wide_path(path);
  std::size_t dot = wide.rfind(L'.');
  std::wstring extension = dot == std::wstring::npos ? std::wstring() : wide.substr(dot);
  if (_wcsicmp(extension.c_str(), L".exe") != 0 && _wcsicmp(extension.c_str(), L".com") != 0) return false;
  // Opened to be run, through any link: refused when this user may not run it.
  HANDLE file = CreateFileW(wide.c_str(), FILE_EXECUTE | FILE_READ_ATTRIBUTES,
                            FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  BY_HANDLE_FILE_INFORMATION information{};
  bool runnable = GetFileType(file) == FILE_TYPE_DISK && GetFileInformationByHandle(file, &information) &&
                  !(information.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY);
  CloseHandle(file);
  return runnable;
}

// The program and all it starts run in a job of their own, which ends them together.
process_result__ platform_run_bounded(const std::vector<std::string>& argv, int timeout_ms) {
  process_result__ result;
  job_child__ started;
  if (!start_in_job(argv, "", {}, &started)) return result;
  HANDLE out_read = started.output;
  const spawned__& child = started.child;
  // Until the output ends (every program holding it has ended or closed it) or time is up.
  ULONGLONG deadline = GetTickCount64() + static_cast<ULONGLONG>(std::max(timeout_ms, 0));
  bool ended = false;
  char buffer[4096];
  while (!ended && GetTickCount64() < deadline) {
    DWORD waiting = 0;
    if (!PeekNamedPipe(out_read, nullptr, 0, nullptr, &waiting, nullptr)) {
      ended = true;
    } else if (waiting == 0) {
      Sleep(10);
    } else {
      DWORD n = 0;
      if (!ReadFile(out_read, buffer, std::min<DWORD>(waiting, sizeof buffer), &n, nullptr)) ended = true;
      result.output.append(buffer, n);
    }
  }
  close_handle(out_read);
  DWORD status = 0;
  if (ended && WaitForSingleObject(child.process, static_cast<DWORD>(deadline > GetTickCount64() ? deadline - GetTickCount64() : 0)) ==
                   WAIT_OBJECT_0 &&
      GetExitCodeProcess(child.process, &status))
    result.status = static_cast<int>(status);
  TerminateJobObject(started.job, 1);
  CloseHandle(child.process);
  CloseHandle(started.job);
  return result;
}

int platform_start_detached(const std::vector<std::string>& argv, const std::string& folder,
                            bool wait) {
  spawn_request__ request;
  request.argv = argv;
  request.folder = folder.empty() ? "." : folder;
  // A group of its own: a Ctrl+C meant for us does not reach it. Hidden: it shares our
  // console, or gets none shown when we have none.
  request.flags = CREATE_NEW_PROCESS_GROUP | (has_console() ? 0 : CREATE_NO_WINDOW);
  spawned__ child;
  if (!spawn(request, &child)) return -1;
  if (wait) {
    WaitForSingleObject(child.process, INFINITE);
    CloseHandle(child.process);
  } else {
    keep_child(child, true);
  }
  return static_cast<int>(child.id);
}

bool platform_write_output_line(const std::string& line) {
  std::string whole = line + "\n";
  HANDLE output = GetStdHandle(STD_OUTPUT_HANDLE);
  for (std::size_t done = 0; done < whole.size();) {
    DWORD written = 0;
    if (!WriteFile(output, whole.data() + done, static_cast<DWORD>(whole.size() - done), &written, nullptr) ||
        written == 0)
      return false;
    done += written;
  }
  return true;
}

int platform_process_id() { return static_cast<int>(GetCurrentProcessId()); }

// The system keeps the command line as the process was started with it, where other
// programs of the user read it: the argument is overwritten there too, in both forms.
void platform_hide_argument(char* argument) {
  if (!argument || !*argument) return;
  blank_all(GetCommandLineW(), widen(argument));
  blank_all(GetCommandLineW(), from_ansi(argument));
  std::string copy = argument;
  blank_all(GetCommandLineA(), copy);
  SecureZeroMemory(&copy[0], copy.size());
  SecureZeroMemory(argument, strlen(argument));
}

// The system's block (what programs started from now on inherit) and the C runtime's copy
// (what getenv reads).
void platform_forget_environment(const char* name) {
  std::wstring wide = widen(name);
  SetEnvironmentVariableW(wide.c_str(), nullptr);
  _wputenv((wide + L"=").c_str());
}

// The C runtime's main got them in the ANSI code page, where a name outside it is "?"; the
// wide command line holds them whole.
void platform_utf8_arguments(int& argc, char**& argv) {
  static std::vector<std::string> texts;
  static std::vector<char*> pointers;
  if (pointers.empty()) {
    int count = 0;
    wchar_t** wide = CommandLineToArgvW(GetCommandLineW(), &count);
    if (!wide) return;
    for (int i = 0; i < count; ++i) texts.push_back(narrow(wide[i]));
    LocalFree(wide);
    for (std::string& text : texts) pointers.push_back(&text[0]);
    pointers.push_back(nullptr);
  }
  argc = static_cast<int>(pointers.size()) - 1;
  argv = pointers.data();
}
