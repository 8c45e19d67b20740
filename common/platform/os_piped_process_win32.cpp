// A program spoken to over two pipes of its own on Windows: they reach it as its C runtime
// descriptors 3 and 4 (os_spawn_win32.h), the way a browser of the Chromium family on
// Windows takes its DevTools pipe. Our ends are opened for overlapped I/O, so that every
// read and write can be bounded in time and given up.
#include <windows.h>

#include <algorithm>
#include <atomic>
#include <cstdio>

#include "os_piped_process.h"
#include "os_spawn_win32.h"
#include "os_user_only_win32.h"
#include "os_utf16_win32.h"

namespace {

// The system keeps handle values within 32 bits (so that 32- and 64-bit programs can share
// them): an int holds one.
int as_int(HANDLE handle) { return static_cast<int>(reinterpret_cast<std::intptr_t>(handle)); }
HANDLE as_handle(int fd) { return reinterpret_cast<HANDLE>(static_cast<std::intptr_t>(fd)); }

// A one-way pipe: ours overlapped, the program's end plain. Anonymous pipes cannot be
// overlapped, so it is a named pipe of a fresh name that only its first instance may take.
bool make_pipe(bool we_write, HANDLE* ours, HANDLE* theirs) {
  static std::atomic<unsigned> counter{0};
  wchar_t name[96];
  swprintf(name, 96, L"\\\\.\\pipe\\tunebridge-%lu-%u-%llu", GetCurrentProcessId(), counter++,
           static_cast<unsigned long long>(GetTickCount64()));
  user_only__ user;
  *ours = CreateNamedPipeW(name,
                           (we_write ? PIPE_ACCESS_OUTBOUND : PIPE_ACCESS_INBOUND) | FILE_FLAG_OVERLAPPED |
                               FILE_FLAG_FIRST_PIPE_INSTANCE,
                           PIPE_TYPE_BYTE | PIPE_READMODE_BYTE | PIPE_WAIT | PIPE_REJECT_REMOTE_CLIENTS, 1, 65536,
                           65536, 0, user.attributes());
  if (*ours == INVALID_HANDLE_VALUE) return false;
  *theirs = CreateFileW(name, we_write ? GENERIC_READ : GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
  if (*theirs == INVALID_HANDLE_VALUE) {
    CloseHandle(*ours);
    return false;
  }
  return true;
}

// Runs one overlapped read or write to its end within timeout_ms: the bytes moved, 0 when
// none in time, -1 when the other end is gone.
template <typename start_t>
long long bounded(HANDLE pipe, int timeout_ms, start_t start) {
  OVERLAPPED step{};
  step.hEvent = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  if (!step.hEvent) return -1;
  DWORD moved = 0;
  long long result = -1;
  if (start(&step) || GetLastError() == ERROR_IO_PENDING) {
    if (WaitForSingleObject(step.hEvent, static_cast<DWORD>(std::max(timeout_ms, 0))) != WAIT_OBJECT_0)
      CancelIoEx(pipe, &step);
    // After a cancel the step may still have finished: what it moved counts.
    if (GetOverlappedResult(pipe, &step, &moved, TRUE))
      result = moved;
    else
      result = GetLastError() == ERROR_OPERATION_ABORTED ? 0 : -1;
  }
  CloseHandle(step.hEvent);
  return result;
}

}  // namespace

piped_process__ platform_start_piped(const std::vector<std::string>& argv,
                                     const std::vector<std::string>& environment,
                                     const std::string& log_file) {
  piped_process__ process;
  HANDLE to_ours = nullptr, to_theirs = nullptr, from_ours = nullptr, from_theirs = nullptr;
  if (!make_pipe(true, &to_ours, &to_theirs)) return process;
  if (!make_pipe(false, &from_ours, &from_theirs)) {
    CloseHandle(to_ours);
    CloseHandle(to_theirs);
    return process;
  }
  user_only__ user;
  HANDLE log = CreateFileW(wide_path(log_file).c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_DELETE,
                           user.attributes(), CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  spawn_request__ request;
  request.argv = argv;
  request.output = log;
  request.error = log;
  request.descriptors = {to_theirs, from_theirs};
  request.environment = environment;
  request.flags = CREATE_NEW_PROCESS_GROUP | (has_console() ? 0 : CREATE_NO_WINDOW);
  spawned__ child;
  bool started = log != INVALID_HANDLE_VALUE && spawn(request, &child);
  if (log != INVALID_HANDLE_VALUE) CloseHandle(log);
  CloseHandle(to_theirs);
  CloseHandle(from_theirs);
  if (!started) {
    CloseHandle(to_ours);
    CloseHandle(from_ours);
    return process;
  }
  keep_child(child, true);
  process.pid = static_cast<int>(child.id);
  process.to_program = as_int(to_ours);
  process.from_program = as_int(from_ours);
  return process;
}

bool platform_pipe_write(int fd, const std::string& data, int timeout_ms) {
  HANDLE pipe = as_handle(fd);
  ULONGLONG deadline = GetTickCount64() + static_cast<ULONGLONG>(std::max(timeout_ms, 0));
  for (std::size_t done = 0; done < data.size();) {
    ULONGLONG now = GetTickCount64();
    if (now >= deadline) return false;
    DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(data.size() - done, 65536));
    long long n = bounded(pipe, static_cast<int>(deadline - now), [&](OVERLAPPED* step) {
      return WriteFile(pipe, data.data() + done, chunk, nullptr, step);
    });
    if (n <= 0) return false;
    done += static_cast<std::size_t>(n);
  }
  return true;
}

int platform_pipe_read(int fd, std::string& data, int timeout_ms) {
  HANDLE pipe = as_handle(fd);
  char buffer[65536];
  long long n = bounded(pipe, timeout_ms, [&](OVERLAPPED* step) { return ReadFile(pipe, buffer, sizeof buffer, nullptr, step); });
  if (n > 0) data.append(buffer, static_cast<std::size_t>(n));
  return n > 0 ? 1 : n == 0 ? 0 : -1;
}

void platform_close_pipes(piped_process__& process) {
  if (process.to_program != -1) CloseHandle(as_handle(process.to_program));
  if (process.from_program != -1) CloseHandle(as_handle(process.from_program));
  process.to_program = process.from_program = -1;
}
