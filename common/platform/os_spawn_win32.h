// Starting programs on Windows: the one place that calls CreateProcessW. Never through the
// command interpreter: a batch file is refused, since the system would hand it to cmd.exe
// with our arguments for it to read.
#pragma once
#include <windows.h>

#include <string>
#include <vector>

struct spawn_request__ {
  std::vector<std::string> argv;
  // The program's standard streams; the program gets copies of its own (ours stay as they
  // are). A null or invalid handle: the NUL device.
  HANDLE input = nullptr;
  HANDLE output = nullptr;
  HANDLE error = nullptr;
  // Further C runtime descriptors, 3, 4, ... in order (handed over in STARTUPINFO's
  // lpReserved2, the way the C runtime passes its descriptors to a program it starts): a
  // browser's DevTools pipe, for one.
  std::vector<HANDLE> descriptors;
  std::string folder;  // where it starts; empty: ours
  DWORD flags = 0;     // creation flags, such as CREATE_NEW_PROCESS_GROUP
  // "NAME=value" entries that replace or add to our environment in the program's.
  std::vector<std::string> environment;
  // A job the program is put in before it runs a single instruction, so nothing it starts
  // can escape the job.
  HANDLE job = nullptr;
};

struct spawned__ {
  HANDLE process = nullptr;  // the caller's to close
  DWORD id = 0;
};

// The file argv[0] names: as given when it holds a folder (".exe" added when it has no
// extension and the bare name is not there), else the first match in the folders of PATH.
// Empty when there is none, and for a batch file (.bat, .cmd).
std::wstring program_path(const std::string& program);
// The command line that the C runtime (and CommandLineToArgvW) splits into exactly argv.
std::wstring command_line(const std::vector<std::string>& argv);
// False, with nothing started, when the program cannot be started.
bool spawn(const spawn_request__& request, spawned__* started);

// A program started in a job of its own (kill on close: closing the job ends all in it),
// leading its own process group, its standard output a pipe to us.
struct job_child__ {
  HANDLE job = nullptr;
  HANDLE output = nullptr;  // our end of its standard output
  spawned__ child;
};
bool start_in_job(const std::vector<std::string>& argv, const std::string& folder,
                  const std::vector<std::string>& environment, job_child__* started);

// The NUL device, opened for reading or writing (not inheritable).
HANDLE open_null(bool write);
// Whether this process has a console; a program started without one shows none either.
bool has_console();

// Children started to run on (detached, logged): their handles are kept, so that their ids
// cannot pass to other processes while we may still act on them.
void keep_child(const spawned__& child, bool own_group);
// A copy of the kept handle of a child, the caller's to close; null when it is none of the
// kept ones.
HANDLE kept_child(DWORD id);
// True for a kept child that leads its own process group (it can be asked to end politely).
bool kept_child_leads_group(DWORD id);
// Lets go of the kept children that have ended.
void release_ended_children();
