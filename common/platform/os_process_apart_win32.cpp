// Work done apart on Windows, which has no fork: the program is started again with a mode
// argument (os_copy_win32.h), in a job of its own that bounds its memory and ends it when
// its time is up. The input goes to its standard input; the result comes back on its
// descriptor 3, so that nothing the work prints can pass for it.
#include <windows.h>
#include <psapi.h>
#include <io.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <thread>

#include "os_copy_win32.h"
#include "os_files.h"
#include "os_http.h"
#include "os_process.h"
#include "os_spawn_win32.h"

namespace {

constexpr char ready_mark = '+';  // the copy has started and waits for its input

bool write_all(HANDLE handle, const std::string& bytes) {
  for (std::size_t done = 0; done < bytes.size();) {
    DWORD written = 0;
    DWORD piece = static_cast<DWORD>(std::min<std::size_t>(bytes.size() - done, 1 << 16));
    if (!WriteFile(handle, bytes.data() + done, piece, &written, nullptr) || written == 0) return false;
    done += written;
  }
  return true;
}

// A fault ends the copy at once, with no report dialog and no debugger.
LONG WINAPI end_copy(EXCEPTION_POINTERS*) {
  TerminateProcess(GetCurrentProcess(), 3);
  return EXCEPTION_EXECUTE_HANDLER;
}

[[noreturn]] void do_work(const apart_work__& work) {
  SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOGPFAULTERRORBOX | SEM_NOOPENFILEERRORBOX);
  SetUnhandledExceptionFilter(end_copy);
  HANDLE result = reinterpret_cast<HANDLE>(_get_osfhandle(3));
  if (result == INVALID_HANDLE_VALUE || !write_all(result, std::string(1, ready_mark))) std::_Exit(3);
  std::string input;
  char buffer[65536];
  DWORD n = 0;
  HANDLE in = GetStdHandle(STD_INPUT_HANDLE);
  while (ReadFile(in, buffer, sizeof buffer, &n, nullptr) && n > 0) input.append(buffer, n);
  std::string output;
  try {
    output = work.work(input);
  } catch (...) {
    std::_Exit(2);
  }
  std::_Exit(write_all(result, output) ? 0 : 3);
}

// Reads what the pipe holds until it ends (every writer closed it) or the deadline passes,
// at most limit bytes; true when it ended or the limit was reached.
bool read_until(HANDLE pipe, ULONGLONG deadline, std::string& bytes, std::size_t limit) {
  char buffer[65536];
  while (bytes.size() < limit) {
    DWORD waiting = 0;
    if (!PeekNamedPipe(pipe, nullptr, 0, nullptr, &waiting, nullptr)) return true;
    if (waiting == 0) {
      if (GetTickCount64() >= deadline) return false;
      Sleep(5);
      continue;
    }
    DWORD n = 0;
    DWORD wanted = static_cast<DWORD>(std::min<std::size_t>({waiting, sizeof buffer, limit - bytes.size()}));
    if (!ReadFile(pipe, buffer, wanted, &n, nullptr)) return true;
    bytes.append(buffer, n);
  }
  return true;
}

bool set_limits(HANDLE job, SIZE_T memory) {
  JOBOBJECT_EXTENDED_LIMIT_INFORMATION limits{};
  limits.BasicLimitInformation.LimitFlags = JOB_OBJECT_LIMIT_KILL_ON_JOB_CLOSE | JOB_OBJECT_LIMIT_DIE_ON_UNHANDLED_EXCEPTION;
  if (memory > 0) {
    limits.BasicLimitInformation.LimitFlags |= JOB_OBJECT_LIMIT_PROCESS_MEMORY;
    limits.ProcessMemoryLimit = memory;
  }
  return SetInformationJobObject(job, JobObjectExtendedLimitInformation, &limits, sizeof limits);
}

}  // namespace

void platform_copy_main(int argc, char** argv, const std::vector<apart_work__>& works) {
  if (argc < 3 || std::strcmp(argv[1], copy_argument) != 0) return;
  if (std::strcmp(argv[2], open_address_work) == 0)
    std::_Exit(argc == 4 && http_address_plain(argv[3]) && shell_open_address(argv[3]) ? 0 : 1);
  for (const apart_work__& work : works)
    if (std::strcmp(argv[2], work.name) == 0) do_work(work);
  std::_Exit(64);
}

bool platform_run_apart(const apart_work__& work, const std::string& input, long long memory_bytes, int timeout_ms,
                        std::string& result) {
  result.clear();
  const ULONGLONG deadline = GetTickCount64() + static_cast<ULONGLONG>(std::max(timeout_ms, 0));
  HANDLE job = CreateJobObjectW(nullptr, nullptr);
  if (!job) return false;
  HANDLE in_read = nullptr, in_write = nullptr, out_read = nullptr, out_write = nullptr;
  if (!set_limits(job, 0) || !CreatePipe(&in_read, &in_write, nullptr, 0)) {
    CloseHandle(job);
    return false;
  }
  if (!CreatePipe(&out_read, &out_write, nullptr, 0)) {
    CloseHandle(in_read);
    CloseHandle(in_write);
    CloseHandle(job);
    return false;
  }
  spawn_request__ request;
  request.argv = {platform_exe_path(), copy_argument, work.name};
  request.input = in_read;
  request.descriptors = {out_write};
  request.flags = CREATE_NEW_PROCESS_GROUP | (has_console() ? 0 : CREATE_NO_WINDOW);
  request.job = job;
  spawned__ copy;
  bool started = spawn(request, &copy);
  CloseHandle(in_read);
  CloseHandle(out_write);
  if (!started) {
    CloseHandle(in_write);
    CloseHandle(out_read);
    CloseHandle(job);
    return false;
  }

  // Once the copy has started, its memory is what it holds now and memory_bytes more.
  std::string mark;
  bool whole = read_until(out_read, deadline, mark, 1) && mark.size() == 1 && mark[0] == ready_mark;
  if (whole) {
    PROCESS_MEMORY_COUNTERS_EX used{};
    used.cb = sizeof used;
    SIZE_T start = GetProcessMemoryInfo(copy.process, reinterpret_cast<PROCESS_MEMORY_COUNTERS*>(&used), sizeof used)
                       ? used.PrivateUsage
                       : 0;
    whole = set_limits(job, start + static_cast<SIZE_T>(std::max(memory_bytes, 0LL)));
  }
  // Written on a thread of its own, so neither side waits for the other; a copy that ended
  // breaks the pipe, which ends the writing.
  std::thread feeder;
  if (whole) feeder = std::thread([&] { write_all(in_write, input); CloseHandle(in_write); });
  else CloseHandle(in_write);
  whole = whole && read_until(out_read, deadline, result, static_cast<std::size_t>(-1));
  DWORD status = 1;
  if (whole) {
    ULONGLONG now = GetTickCount64();
    whole = WaitForSingleObject(copy.process, static_cast<DWORD>(deadline > now ? deadline - now : 0)) == WAIT_OBJECT_0 &&
            GetExitCodeProcess(copy.process, &status) && status == 0;
  }
  TerminateJobObject(job, 1);
  if (feeder.joinable()) feeder.join();
  CloseHandle(out_read);
  CloseHandle(copy.process);
  CloseHandle(job);
  if (!whole) result.clear();
  return whole;
}
