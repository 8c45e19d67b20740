/*
 * Starts programs through CreateProcessW and looks after the handles of children that run on. A
 * start goes through spawn: program_path finds the file, command_line joins the arguments, and
 * inheritable copies of the streams and descriptors are made, named in a handle list and closed
 * again once the process exists. start_in_job builds on spawn, adding a job and a pipe for the
 * program's output. The handle spawn returns is closed by the caller or handed to keep_child,
 * which stores it in a map shared by the functions after it. Starting and keeping use separate
 * locks, and neither is taken while the other is held.
 */
#include "os_spawn_win32.h"

#include <cstring>
#include <cwctype>
#include <map>
#include <mutex>

#include "os_utf16_win32.h"

namespace {

// Inheritable copies of handles exist only while this is held, so that a program started by
// another thread of ours cannot inherit them.
std::mutex spawn_mutex;

// The map owns the process handle, which is closed when the entry is dropped or replaced.
// own_group is what the caller of keep_child said and is not checked here.
struct kept__ {
  HANDLE process;
  bool own_group;
};
std::mutex kept_mutex;
std::map<DWORD, kept__> kept;

bool is_file(const std::wstring& path) {
  DWORD attributes = GetFileAttributesW(path.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

// A dot counts only after the last separator: "C:\tools.v2\run" has no extension, so "run.exe" is
// tried there as well.
bool has_extension(const std::wstring& path) {
  std::size_t dot = path.rfind(L'.');
  std::size_t folder = path.find_last_of(L"\\/");
  return dot != std::wstring::npos && (folder == std::wstring::npos || dot > folder);
}

bool is_batch(const std::wstring& path) {
  if (path.size() < 4) return false;
  std::wstring tail = path.substr(path.size() - 4);
  for (wchar_t& c : tail) c = static_cast<wchar_t>(towlower(c));
  return tail == L".bat" || tail == L".cmd";
}

// "name", then "name.exe" when it has no extension.
std::wstring existing_program(const std::wstring& candidate) {
  if (is_file(candidate)) return candidate;
  if (!has_extension(candidate) && is_file(candidate + L".exe")) return candidate + L".exe";
  return std::wstring();
}

void append_quoted(std::wstring& line, const std::wstring& argument) {
  if (!argument.empty() && argument.find_first_of(L" \t\n\v\"") == std::wstring::npos) {
    line += argument;
    return;
  }
  line += L'"';
  std::size_t backslashes = 0;
  for (wchar_t c : argument) {
    if (c == L'\\') {
      ++backslashes;
      continue;
    }
    // Backslashes count as escapes only before a quote: there each one is doubled, and the
    // quote itself escaped.
    line.append(c == L'"' ? 2 * backslashes + 1 : backslashes, L'\\');
    backslashes = 0;
    line += c;
  }
  line.append(2 * backslashes, L'\\');  // before the closing quote
  line += L'"';
}

// The caller's handle keeps its own inheritance setting; only this short-lived copy can pass to a
// child. Null makes spawn give up.
HANDLE inheritable_copy(HANDLE handle) {
  HANDLE copy = nullptr;
  if (!DuplicateHandle(GetCurrentProcess(), handle, GetCurrentProcess(), &copy, 0, TRUE, DUPLICATE_SAME_ACCESS))
    return nullptr;
  return copy;
}

// The C runtime's descriptor block: the count, a flags byte per descriptor, then the handles.
std::vector<unsigned char> descriptor_block(const std::vector<HANDLE>& handles) {
  constexpr unsigned char open_flag = 0x01, pipe_flag = 0x08, device_flag = 0x40;
  int count = static_cast<int>(handles.size());
  // With five handles in a 64-bit program this is 4 + 5 * 9 = 49 bytes, and the handles begin at
  // offset 9. That offset is not aligned, hence the copying with memcpy.
  std::vector<unsigned char> block(sizeof(int) + handles.size() * (1 + sizeof(HANDLE)));
  memcpy(block.data(), &count, sizeof count);
  for (std::size_t i = 0; i < handles.size(); ++i) {
    DWORD type = GetFileType(handles[i]);
    block[sizeof(int) + i] = static_cast<unsigned char>(
        open_flag | (type == FILE_TYPE_PIPE ? pipe_flag : type == FILE_TYPE_CHAR ? device_flag : 0));
    memcpy(block.data() + sizeof(int) + handles.size() + i * sizeof(HANDLE), &handles[i], sizeof(HANDLE));
  }
  return block;
}

// Makes a change to "Path" replace our "PATH" instead of adding a second entry; the spelling
// entered first stays.
struct name_order__ {
  bool operator()(const std::wstring& a, const std::wstring& b) const { return _wcsicmp(a.c_str(), b.c_str()) < 0; }
};

// Our environment with the changes, as CreateProcessW takes it: "NAME=value" entries, each
// ended by a NUL, sorted by name (case aside), and one more NUL.
std::vector<wchar_t> environment_block(const std::vector<std::string>& changes) {
  std::map<std::wstring, std::wstring, name_order__> entries;
  auto add = [&](const std::wstring& entry) {
    // "=C:=C:\work" splits into the name "=C:" and the value "C:\work". An entry without a further
    // "=" is dropped.
    std::size_t equals = entry.find(L'=', 1);  // a name may begin with "=" (a drive's folder)
    if (equals != std::wstring::npos) entries[entry.substr(0, equals)] = entry.substr(equals + 1);
  };
  if (wchar_t* ours = GetEnvironmentStringsW()) {
    for (const wchar_t* entry = ours; *entry; entry += wcslen(entry) + 1) add(entry);
    FreeEnvironmentStringsW(ours);
  }
  // Added after our own entries, so that a change wins; of two changes to one name the later wins.
  for (const std::string& change : changes) add(widen(change));
  std::vector<wchar_t> block;
  for (const auto& entry : entries) {
    std::wstring line = entry.first + L"=" + entry.second;
    block.insert(block.end(), line.begin(), line.end());
    block.push_back(L'\0');
  }
  // An empty block still needs two NULs; otherwise the last entry's own NUL is the first of them.
  if (block.empty()) block.push_back(L'\0');
  block.push_back(L'\0');
  return block;
}

}  // namespace

std::wstring program_path(const std::string& program) {
  std::wstring name = widen(program);
  if (name.empty()) return name;
  std::wstring found;
  // A colon counts too: "C:tool" is taken as given and not looked for in PATH.
  if (name.find_first_of(L"\\/:") != std::wstring::npos) {
    found = existing_program(name);
  } else {
    // Only the folders of PATH: not the current folder, which the system would search first.
    std::wstring path;
    if (environment_value(L"PATH", &path)) {
      for (std::size_t start = 0; found.empty() && start <= path.size();) {
        std::size_t end = path.find(L';', start);
        if (end == std::wstring::npos) end = path.size();
        std::wstring folder = path.substr(start, end - start);
        // An empty entry, as in "a;;b", would leave the bare name, which means the current folder.
        if (!folder.empty()) {
          if (folder.back() != L'\\' && folder.back() != L'/') folder += L'\\';
          found = existing_program(folder + name);
        }
        start = end + 1;
      }
    }
  }
  // Tested on the file found, not the name asked for. A batch file found first therefore ends the
  // search with nothing, even if a later folder holds a program of that name.
  return is_batch(found) ? std::wstring() : found;
}

std::wstring command_line(const std::vector<std::string>& argv) {
  std::wstring line;
  for (std::size_t i = 0; i < argv.size(); ++i) {
    if (i > 0) line += L' ';
    std::wstring argument = widen(argv[i]);
    // The program's name is split by quotes alone, without escapes (it cannot hold a quote).
    if (i == 0)
      line += argument.find_first_of(L" \t") == std::wstring::npos && !argument.empty() ? argument
                                                                                           : L"\"" + argument + L"\"";
    else
      append_quoted(line, argument);
  }
  return line;
}

HANDLE open_null(bool write) {
  HANDLE null = CreateFileW(L"NUL", write ? GENERIC_WRITE : GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                            OPEN_EXISTING, 0, nullptr);
  return null == INVALID_HANDLE_VALUE ? nullptr : null;
}

bool has_console() { return GetConsoleWindow() != nullptr; }

bool spawn(const spawn_request__& request, spawned__* started) {
  if (request.argv.empty()) return false;
  std::wstring program = program_path(request.argv[0]);
  if (program.empty()) return false;
  std::wstring line = command_line(request.argv);
  std::wstring folder;
  if (!request.folder.empty()) {
    folder = widen(request.folder);
    // The first call returns the size with the closing NUL, the second the length without it, so
    // the resize cuts the NUL off: 5, then 4, for "C:\a".
    DWORD n = GetFullPathNameW(folder.c_str(), 0, nullptr, nullptr);
    std::wstring full(n, L'\0');
    full.resize(n ? GetFullPathNameW(folder.c_str(), n, &full[0], nullptr) : 0);
    folder = full;
  }

  std::lock_guard<std::mutex> hold(spawn_mutex);
  std::vector<HANDLE> nulls;
  // Only devices opened here go into nulls and are closed at the end; handles the caller gave stay
  // open.
  auto stream = [&](HANDLE given, bool write) {
    if (given && given != INVALID_HANDLE_VALUE) return given;
    HANDLE null = open_null(write);
    if (null) nulls.push_back(null);
    return null;
  };
  // The order matters: copies[0] to copies[2] become the standard streams, and the position in
  // this list is the descriptor number in the block, so further ones start at 3.
  std::vector<HANDLE> mine = {stream(request.input, false), stream(request.output, true),
                              stream(request.error, true)};
  mine.insert(mine.end(), request.descriptors.begin(), request.descriptors.end());
  std::vector<HANDLE> copies;
  bool copied = true;
  for (HANDLE handle : mine) {
    HANDLE copy = handle ? inheritable_copy(handle) : nullptr;
    // One failed copy stops the start, but those already made are still collected for closing. A
    // null among the further descriptors fails here, unlike a null stream.
    copied = copied && copy;
    if (copy) copies.push_back(copy);
  }

  bool ok = false;
  if (copied) {
    STARTUPINFOEXW info{};
    info.StartupInfo.cb = sizeof info;
    info.StartupInfo.dwFlags = STARTF_USESTDHANDLES;
    info.StartupInfo.hStdInput = copies[0];
    info.StartupInfo.hStdOutput = copies[1];
    info.StartupInfo.hStdError = copies[2];
    // Declared outside the condition because the startup information points into it until
    // CreateProcessW returns.
    std::vector<unsigned char> block;
    if (!request.descriptors.empty()) {
      block = descriptor_block(copies);
      info.StartupInfo.cbReserved2 = static_cast<WORD>(block.size());
      info.StartupInfo.lpReserved2 = block.data();
    }
    // The program inherits these handles and no others.
    SIZE_T size = 0;
    // This call is expected to fail: it only reports the size the list needs.
    InitializeProcThreadAttributeList(nullptr, 1, 0, &size);
    std::vector<unsigned char> attributes(size);
    info.lpAttributeList = reinterpret_cast<LPPROC_THREAD_ATTRIBUTE_LIST>(attributes.data());
    bool listed = InitializeProcThreadAttributeList(info.lpAttributeList, 1, 0, &size) &&
                  UpdateProcThreadAttribute(info.lpAttributeList, 0, PROC_THREAD_ATTRIBUTE_HANDLE_LIST, copies.data(),
                                            copies.size() * sizeof(HANDLE), nullptr, nullptr);
    std::vector<wchar_t> environment;
    if (!request.environment.empty()) environment = environment_block(request.environment);
    PROCESS_INFORMATION process{};
    DWORD flags = request.flags | EXTENDED_STARTUPINFO_PRESENT | CREATE_UNICODE_ENVIRONMENT |
                  (request.job ? CREATE_SUSPENDED : 0);
    // The file is passed apart from the line, so the system does not search for it by argv[0]. The
    // line must be writable, as CreateProcessW may change it. A null environment hands ours on
    // unchanged.
    ok = listed && CreateProcessW(program.c_str(), &line[0], nullptr, nullptr, TRUE, flags,
                                  environment.empty() ? nullptr : environment.data(),
                                  folder.empty() ? nullptr : folder.c_str(), &info.StartupInfo, &process);
    if (listed) DeleteProcThreadAttributeList(info.lpAttributeList);
    // The program is still suspended here, so if it cannot join the job it is ended before it has
    // run at all.
    if (ok && request.job && !AssignProcessToJobObject(request.job, process.hProcess)) {
      TerminateProcess(process.hProcess, 1);
      CloseHandle(process.hProcess);
      CloseHandle(process.hThread);
      ok = false;
    }
    if (ok) {
      if (request.job) ResumeThread(process.hThread);
      CloseHandle(process.hThread);
      started->process = process.hProcess;
      started->id = process.dwProcessId;
    }
  }
  // Closed after success and failure alike. A copy of a pipe's write end left open here would keep
  // its reader from seeing the end.
  for (HANDLE copy : copies) CloseHandle(copy);
  for (HANDLE null : nulls) CloseHandle(null);
  return ok;
}

// Takes the handle over: the caller must not close it afterwards.
void keep_child(const spawned__& child, bool own_group) {
  std::lock_guard<std::mutex> hold(kept_mutex);
  auto earlier = kept.find(child.id);
  if (earlier != kept.end()) CloseHandle(earlier->second.process);
  kept[child.id] = {child.process, own_group};
}

// Copied under the lock, so a release on another thread cannot close the handle the caller is
// using.
HANDLE kept_child(DWORD id) {
  std::lock_guard<std::mutex> hold(kept_mutex);
  auto it = kept.find(id);
  HANDLE copy = nullptr;
  if (it != kept.end())
    DuplicateHandle(GetCurrentProcess(), it->second.process, GetCurrentProcess(), &copy, 0, FALSE,
                    DUPLICATE_SAME_ACCESS);
  return copy;
}

bool kept_child_leads_group(DWORD id) {
  std::lock_guard<std::mutex> hold(kept_mutex);
  auto it = kept.find(id);
  return it != kept.end() && it->second.own_group;
}

// Entries leave the map only here, so code that keeps children has to call this from time to time
// or the handles pile up. The zero timeout asks without waiting.
void release_ended_children() {
  std::lock_guard<std::mutex> hold(kept_mutex);
  for (auto it = kept.begin(); it != kept.end();) {
    if (WaitForSingleObject(it->second.process, 0) == WAIT_OBJECT_0) {
      CloseHandle(it->second.process);
      it = kept.erase(it);
    } else {
      ++it;
    }
  }
}

bool start_in_job(const std::vector<std::string>& argv, const std::string& folder,
                  const std::vector<std::string>& environment, job_child__* started) {
  HANDLE job = CreateJobObjectW(nullptr, nullptr);
  if (!job) return false;
  JOBOBJECT_EXTENDED_LIMIT_INFORMATION limits{};
  limits.BasicLimitInformation.LimitFlags = JOB_OBJECT_LIMIT_KILL_ON_JOB_CLOSE | JOB_OBJECT_LIMIT_BREAKAWAY_OK;
  HANDLE out_read = nullptr, out_write = nullptr;
  if (!SetInformationJobObject(job, JobObjectExtendedLimitInformation, &limits, sizeof limits) ||
      !CreatePipe(&out_read, &out_write, nullptr, 0)) {
    CloseHandle(job);
    return false;
  }
  // Input and error are left unset, so spawn connects them to the NUL device.
  spawn_request__ request;
  request.argv = argv;
  request.output = out_write;
  request.folder = folder;
  request.environment = environment;
  request.flags = CREATE_NEW_PROCESS_GROUP | (has_console() ? 0 : CREATE_NO_WINDOW);
  request.job = job;
  bool ok = spawn(request, &started->child);
  // The program has its own copy by now. With ours still open, reading the pipe would never report
  // it closed after the program's end.
  CloseHandle(out_write);
  if (!ok) {
    CloseHandle(out_read);
    CloseHandle(job);
    return false;
  }
  // On success the caller owns three handles: the job, the read end and the child's process. On
  // failure none is left open.
  started->job = job;
  started->output = out_read;
  return true;
}
