// A program in a session of its own on Windows (tracklift's companion): a job object holds
// the program and all it starts, so the whole session can be ended and nothing outside it
// is touched; the program leads its own process group, which a polite Ctrl+Break reaches.
#include <windows.h>

#include <algorithm>
#include <map>
#include <mutex>

#include "os_process.h"
#include "os_spawn_win32.h"

namespace {

// The system keeps handle values within 32 bits: an int holds one.
int as_int(HANDLE handle) { return static_cast<int>(reinterpret_cast<std::intptr_t>(handle)); }
HANDLE as_handle(int value) { return reinterpret_cast<HANDLE>(static_cast<std::intptr_t>(value)); }

// What a session wrote after its last whole line, by output.
std::mutex pending_mutex;
std::map<int, std::string> pending;

bool take_line(int output, std::string& line) {
  std::lock_guard<std::mutex> hold(pending_mutex);
  std::string& text = pending[output];
  std::size_t end = text.find('\n');
  if (end == std::string::npos) return false;
  line = text.substr(0, end > 0 && text[end - 1] == '\r' ? end - 1 : end);
  text.erase(0, end + 1);
  return true;
}

DWORD active_processes(HANDLE job) {
  JOBOBJECT_BASIC_ACCOUNTING_INFORMATION accounting{};
  if (!QueryInformationJobObject(job, JobObjectBasicAccountingInformation, &accounting, sizeof accounting, nullptr))
    return 0;
  return accounting.ActiveProcesses;
}

}  // namespace

session_process__ platform_start_session(const std::vector<std::string>& argv, const std::string& folder,
                                         const std::vector<std::string>& environment) {
  session_process__ process;
  job_child__ started;
  if (!start_in_job(argv, folder, environment, &started)) return process;
  const spawned__& child = started.child;
  keep_child(child, true);
  process.pid = static_cast<int>(child.id);
  process.handle = as_int(started.job);
  process.output = as_int(started.output);
  return process;
}

bool platform_session_running(const session_process__& process) { return platform_process_alive(process.pid); }

bool platform_session_line(const session_process__& process, std::string& line, int timeout_ms) {
  if (process.output == -1) return false;
  HANDLE output = as_handle(process.output);
  ULONGLONG deadline = GetTickCount64() + static_cast<ULONGLONG>(std::max(timeout_ms, 0));
  char buffer[4096];
  while (!take_line(process.output, line)) {
    DWORD waiting = 0;
    if (!PeekNamedPipe(output, nullptr, 0, nullptr, &waiting, nullptr)) return false;  // closed
    if (waiting == 0) {
      if (GetTickCount64() >= deadline) return false;
      Sleep(10);
      continue;
    }
    DWORD n = 0;
    if (!ReadFile(output, buffer, std::min<DWORD>(waiting, sizeof buffer), &n, nullptr)) return false;
    std::lock_guard<std::mutex> hold(pending_mutex);
    pending[process.output].append(buffer, n);
  }
  return true;
}

void platform_end_session(session_process__& process, int grace_ms) {
  if (process.pid <= 0) return;
  HANDLE job = as_handle(process.handle);
  if (platform_process_alive(process.pid)) GenerateConsoleCtrlEvent(CTRL_BREAK_EVENT, static_cast<DWORD>(process.pid));
  ULONGLONG deadline = GetTickCount64() + static_cast<ULONGLONG>(std::max(grace_ms, 0));
  while (active_processes(job) > 0 && GetTickCount64() < deadline) Sleep(20);
  TerminateJobObject(job, 1);
  for (int i = 0; i < 250 && active_processes(job) > 0; ++i) Sleep(20);
  CloseHandle(job);
  if (process.output != -1) {
    CloseHandle(as_handle(process.output));
    std::lock_guard<std::mutex> hold(pending_mutex);
    pending.erase(process.output);
  }
  release_ended_children();
  process = session_process__();
}
