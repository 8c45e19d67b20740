// Process trees below the companion server on Windows, its starter, and the stop requests
// that end it. The processes below this one are held in a job object that ends them all when
// this process ends, however it ends; a program that leaves its parent (a browser's crash
// handler) stays in the job, where it can still be found and ended.
#include <windows.h>
#include <tlhelp32.h>

#include <algorithm>
#include <atomic>
#include <map>
#include <mutex>

#include "os_process.h"
#include "os_spawn_win32.h"
#include "os_user_only_win32.h"
#include "os_utf16_win32.h"

namespace {

std::mutex job_mutex;
HANDLE descendants_job = nullptr;

struct listed__ {
  DWORD parent;
  ULONGLONG created;
};

ULONGLONG creation_time(DWORD pid) {
  HANDLE process = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, pid);
  if (!process) return 0;
  FILETIME created{}, ended{}, kernel{}, user{};
  ULONGLONG when = 0;
  if (GetProcessTimes(process, &created, &ended, &kernel, &user))
    when = (static_cast<ULONGLONG>(created.dwHighDateTime) << 32) | created.dwLowDateTime;
  CloseHandle(process);
  return when;
}

// The live processes with their parents' ids and their start times.
std::map<DWORD, listed__> process_list() {
  std::map<DWORD, listed__> list;
  HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
  if (snapshot == INVALID_HANDLE_VALUE) return list;
  PROCESSENTRY32W entry{};
  entry.dwSize = sizeof entry;
  for (bool more = Process32FirstW(snapshot, &entry); more; more = Process32NextW(snapshot, &entry))
    list[entry.th32ProcessID] = {entry.th32ParentProcessID, 0};
  CloseHandle(snapshot);
  for (auto& process : list) process.second.created = creation_time(process.first);
  return list;
}

std::vector<int> job_members() {
  std::vector<int> members;
  std::lock_guard<std::mutex> hold(job_mutex);
  if (!descendants_job) return members;
  std::vector<unsigned char> buffer(sizeof(JOBOBJECT_BASIC_PROCESS_ID_LIST) + 1024 * sizeof(ULONG_PTR));
  auto* list = reinterpret_cast<JOBOBJECT_BASIC_PROCESS_ID_LIST*>(buffer.data());
  if (!QueryInformationJobObject(descendants_job, JobObjectBasicProcessIdList, list,
                                 static_cast<DWORD>(buffer.size()), nullptr))
    return members;
  for (DWORD i = 0; i < list->NumberOfProcessIdsInList; ++i)
    members.push_back(static_cast<int>(list->ProcessIdList[i]));
  return members;
}

HANDLE open_for_ending(DWORD pid) {
  HANDLE kept = kept_child(pid);
  if (kept) return kept;
  return OpenProcess(SYNCHRONIZE | PROCESS_TERMINATE | PROCESS_QUERY_LIMITED_INFORMATION, FALSE, pid);
}

// The parent, held from the first question on: its id stays its own while we hold it, and it
// says when the parent has ended.
std::mutex parent_mutex;
bool parent_looked_up = false;
DWORD parent_id = 0;
HANDLE parent_process = nullptr;

HANDLE stop_event() {
  static HANDLE event = CreateEventW(nullptr, FALSE, FALSE, nullptr);
  return event;
}

// Ctrl+C, Ctrl+Break, a closed console window, a log-off or a shut-down: reported, and the
// process goes on to end itself. After a close the system ends the process once this
// handler returns, so it holds on for the few seconds the system gives.
BOOL WINAPI on_stop_request(DWORD type) {
  SetEvent(stop_event());
  if (type == CTRL_CLOSE_EVENT || type == CTRL_LOGOFF_EVENT || type == CTRL_SHUTDOWN_EVENT) Sleep(4000);
  return TRUE;
}

}  // namespace

int platform_start_logged(const std::vector<std::string>& argv, const std::string& log_file) {
  user_only__ user;
  HANDLE log = CreateFileW(wide_path(log_file).c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_DELETE,
                           user.attributes(), CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (log == INVALID_HANDLE_VALUE) return -1;
  spawn_request__ request;
  request.argv = argv;
  request.output = log;
  request.error = log;
  request.flags = CREATE_NEW_PROCESS_GROUP | (has_console() ? 0 : CREATE_NO_WINDOW);
  spawned__ child;
  bool started = spawn(request, &child);
  CloseHandle(log);
  if (!started) return -1;
  keep_child(child, true);
  return static_cast<int>(child.id);
}

// This process joins a job of its own, which every program it starts from now on (and every
// program those start) joins as well. Its one handle is ours: when we end, the system closes
// it and ends every process still in the job.
bool platform_adopt_orphans() {
  std::lock_guard<std::mutex> hold(job_mutex);
  if (descendants_job) return true;
  HANDLE job = CreateJobObjectW(nullptr, nullptr);
  if (!job) return false;
  JOBOBJECT_EXTENDED_LIMIT_INFORMATION limits{};
  limits.BasicLimitInformation.LimitFlags = JOB_OBJECT_LIMIT_KILL_ON_JOB_CLOSE | JOB_OBJECT_LIMIT_BREAKAWAY_OK;
  if (!SetInformationJobObject(job, JobObjectExtendedLimitInformation, &limits, sizeof limits) ||
      !AssignProcessToJobObject(job, GetCurrentProcess())) {
    CloseHandle(job);
    return false;
  }
  descendants_job = job;
  return true;
}

std::vector<int> platform_descendants(int pid) {
  std::map<DWORD, listed__> list = process_list();
  std::multimap<DWORD, DWORD> children;  // parent -> child
  for (const auto& process : list) {
    auto parent = list.find(process.second.parent);
    // A parent's id may have passed to a newer process since: a child is never older.
    if (process.first != process.second.parent && parent != list.end() && parent->second.created != 0 &&
        process.second.created >= parent->second.created)
      children.emplace(process.second.parent, process.first);
  }
  std::vector<int> found;
  std::vector<DWORD> waiting = {static_cast<DWORD>(pid)};
  while (!waiting.empty()) {
    DWORD parent = waiting.back();
    waiting.pop_back();
    auto range = children.equal_range(parent);
    for (auto it = range.first; it != range.second; ++it) {
      if (std::find(found.begin(), found.end(), static_cast<int>(it->second)) != found.end()) continue;
      found.push_back(static_cast<int>(it->second));
      waiting.push_back(it->second);
    }
  }
  if (pid == platform_process_id())
    for (int member : job_members())
      if (member != pid && list.count(static_cast<DWORD>(member)) &&
          std::find(found.begin(), found.end(), member) == found.end())
        found.push_back(member);
  return found;
}

// Asking a process to end: a Ctrl+Break to a child of ours that leads its own group (the
// only processes such a request reaches, and the only safe ones to send it to: sent to an id
// that leads no group, it reaches every process of the console, this one too).
void platform_end_processes(const std::vector<int>& pids, int grace_ms) {
  std::vector<HANDLE> handles;
  for (int pid : pids) {
    if (pid <= 0 || pid == platform_process_id()) continue;
    HANDLE process = open_for_ending(static_cast<DWORD>(pid));
    if (!process) continue;
    handles.push_back(process);
    if (kept_child_leads_group(static_cast<DWORD>(pid)) && WaitForSingleObject(process, 0) == WAIT_TIMEOUT)
      GenerateConsoleCtrlEvent(CTRL_BREAK_EVENT, static_cast<DWORD>(pid));
  }
  ULONGLONG deadline = GetTickCount64() + static_cast<ULONGLONG>(std::max(grace_ms, 0));
  for (HANDLE process : handles) {
    ULONGLONG now = GetTickCount64();
    WaitForSingleObject(process, now < deadline ? static_cast<DWORD>(deadline - now) : 0);
  }
  for (HANDLE process : handles)
    if (WaitForSingleObject(process, 0) == WAIT_TIMEOUT) TerminateProcess(process, 1);
  for (HANDLE process : handles) {
    WaitForSingleObject(process, 5000);  // a terminated process is gone soon after, not at once
    CloseHandle(process);
  }
  release_ended_children();
}

void platform_end_process_tree(int pid, int grace_ms) {
  if (pid <= 0) return;
  std::vector<int> tree = platform_descendants(pid);
  tree.insert(tree.begin(), pid);
  platform_end_processes(tree, grace_ms);
}

bool platform_process_alive(int pid) {
  if (pid <= 0) return false;
  HANDLE process = kept_child(static_cast<DWORD>(pid));
  if (!process) process = OpenProcess(SYNCHRONIZE, FALSE, static_cast<DWORD>(pid));
  if (!process) return GetLastError() == ERROR_ACCESS_DENIED;  // there, but not ours to open
  bool alive = WaitForSingleObject(process, 0) == WAIT_TIMEOUT;
  CloseHandle(process);
  return alive;
}

// The system never gives an orphan a new parent, so the id would name the ended parent (or,
// later, another process): once the parent has ended, this answers 0.
int platform_parent_process_id() {
  std::lock_guard<std::mutex> hold(parent_mutex);
  if (!parent_looked_up) {
    parent_looked_up = true;
    std::map<DWORD, listed__> list = process_list();
    auto self = list.find(GetCurrentProcessId());
    if (self != list.end()) {
      auto parent = list.find(self->second.parent);
      if (parent != list.end() && parent->second.created != 0 && parent->second.created <= self->second.created) {
        parent_process = OpenProcess(SYNCHRONIZE, FALSE, parent->first);
        // The start time again, now that the handle holds the id: still the same process.
        if (parent_process && creation_time(parent->first) == parent->second.created) {
          parent_id = parent->first;
        } else if (parent_process) {
          CloseHandle(parent_process);
          parent_process = nullptr;
        }
      }
    }
  }
  if (!parent_process || WaitForSingleObject(parent_process, 0) != WAIT_TIMEOUT) return 0;
  return static_cast<int>(parent_id);
}

void platform_collect_children() { release_ended_children(); }

bool platform_is_superuser() {
  HANDLE token = nullptr;
  if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token)) return false;
  TOKEN_ELEVATION elevation{};
  DWORD size = 0;
  bool elevated = GetTokenInformation(token, TokenElevation, &elevation, sizeof elevation, &size) &&
                  elevation.TokenIsElevated != 0;
  CloseHandle(token);
  return elevated;
}

void platform_hold_stop_signals() {
  stop_event();
  SetConsoleCtrlHandler(on_stop_request, TRUE);
}

bool platform_wait_stop_signal(int timeout_ms) {
  return WaitForSingleObject(stop_event(), static_cast<DWORD>(std::max(timeout_ms, 0))) == WAIT_OBJECT_0;
}
