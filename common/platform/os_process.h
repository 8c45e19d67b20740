// Starting other programs: always directly, never through a shell.
#pragma once
#include <string>
#include <vector>

enum class stderr_mode { inherit, discard, merge, file };

struct process_result__ {
  std::string output;  // standard output, when captured
  int status = -1;     // exit status; -1 when the program could not be started
};

// Runs argv[0] (looked up in PATH when it holds no "/") with the arguments, no shell.
// input is written to its standard input, which is closed afterwards.
process_result__ platform_run(const std::vector<std::string>& argv, stderr_mode err,
                              const std::string& err_file, const std::string& input, bool capture);
// True when path is a regular file (after symbolic links) that this process may run.
bool platform_can_run(const std::string& path);
// Runs argv[0] as platform_run does, with standard input empty and standard error
// discarded, in a process group of its own, and captures its standard output. A program
// still running after timeout_ms is ended with its whole group: status -1 then, with what
// it wrote so far.
process_result__ platform_run_bounded(const std::vector<std::string>& argv, int timeout_ms);
// Starts a detached program with its standard streams on /dev/null, in folder. Waits for
// it when wait is set. Its process id, or -1.
int platform_start_detached(const std::vector<std::string>& argv, const std::string& folder,
                            bool wait);
// Writes line and a line end on standard output; a reader that is gone costs nothing.
bool platform_write_output_line(const std::string& line);
// The id of this process.
int platform_process_id();
// Blanks one of the process's own arguments (an element of main's argv) where the system
// shows them to other users (the process list, /proc/PID/cmdline), for a secret given on
// the command line. The program's copy of it must be taken first.
void platform_hide_argument(char* argument);
// Takes the variable out of the process's environment, so that no program started from now
// on inherits it: for a secret given in the environment, once read.
void platform_forget_environment(const char* name);

// ---- Process trees, starters and stop signals (the companion server) ----------------------
// Starts argv[0] (looked up in PATH when it holds no "/") with standard input on /dev/null
// and standard output and error written to log_file, in a process group of its own. Its
// process id, or -1.
int platform_start_logged(const std::vector<std::string>& argv, const std::string& log_file);
// Makes this process the new parent of its orphaned descendants, so a grandchild that
// detaches itself (a browser's crash handler) can still be found below it and ended.
bool platform_adopt_orphans();
// Ids of the live processes below pid: children, their children, and so on.
std::vector<int> platform_descendants(int pid);
// Asks each process to end (SIGTERM), waits up to grace_ms for them to go, then kills the
// rest (SIGKILL). Only processes that are still below this one are signalled: an id listed
// a moment ago may belong to another process by now. Ended children of this process are
// collected.
void platform_end_processes(const std::vector<int>& pids, int grace_ms);
// The same for pid and every process below it.
void platform_end_process_tree(int pid, int grace_ms);
// True while the process exists and has not ended.
bool platform_process_alive(int pid);
int platform_parent_process_id();
// Collects ended children (and adopted orphans) without waiting.
void platform_collect_children();
// True when the process runs with the superuser's rights.
bool platform_is_superuser();
// SIGTERM, SIGINT and SIGHUP no longer end the process; platform_wait_stop_signal reports
// them. Call before any thread starts, so that every thread inherits it.
void platform_hold_stop_signals();
// Waits up to timeout_ms; true when a stop signal came.
bool platform_wait_stop_signal(int timeout_ms);

// ---- A program in a session of its own, and all it starts (tracklift's companion) ---------
struct session_process__ {
  int pid = -1;
  int handle = -1;  // the process held (a pidfd): nothing sent through it reaches another
  int output = -1;  // the reading end of its standard output
};
// Starts argv[0] (looked up in PATH when it holds no "/") in folder, in a session of its own,
// standard input and error on /dev/null, standard output to us. environment ("NAME=value"
// entries) is added to ours, replacing ours of the same names: the way to hand it a secret.
// The pid is -1 when it could not be started.
session_process__ platform_start_session(const std::vector<std::string>& argv, const std::string& folder,
                                         const std::vector<std::string>& environment);
// True until the program ends.
bool platform_session_running(const session_process__& process);
// The next line the program writes on its standard output, waited for at most timeout_ms;
// false when none came, or it closed its output.
bool platform_session_line(const session_process__& process, std::string& line, int timeout_ms);
// Ends every process of the program's session, the program too (SIGTERM, SIGKILL for what is
// left after grace_ms), collects the program and lets go of it. Nothing outside that session
// is signalled: the program is collected only afterwards, so that its id, which names the
// session, cannot pass to another process before.
void platform_end_session(session_process__& process, int grace_ms);

// ---- Work in a copy of this process ---------------------------------------------------------
// Work that can be done apart: a plain function of a text to a text, known by a name. On
// Windows the copy is this program started again, which finds the work by its name in the
// list its main hands platform_copy_main.
struct apart_work__ {
  const char* name;
  std::string (*work)(const std::string& input);
};
// Runs work on input in a short-lived copy of this process whose memory may grow by
// memory_bytes at most, for timeout_ms at most. True, with what work returned, when it ended
// that way; false when it crashed, ran out of memory or time, or threw: a fault in work costs
// only the copy. work must do nothing that waits for another thread of this process (the copy
// has none).
bool platform_run_apart(const apart_work__& work, const std::string& input, long long memory_bytes, int timeout_ms,
                        std::string& result);
// The first call in main of a program that does work apart (among works) or opens addresses
// (platform_open_address): in a copy started for that it does its part and ends the process;
// in any other process (and on POSIX, whose copies are made otherwise) it returns at once.
void platform_copy_main(int argc, char** argv, const std::vector<apart_work__>& works);

// ---- Arguments and the user's browser -------------------------------------------------------
// Makes main's arguments UTF-8 (on Windows they come in the system's ANSI code page, which
// cannot hold every name: they are taken again from the wide command line). The array stays
// for the life of the process and its elements may be changed in place (platform_hide_argument
// blanks the system's copies too). On POSIX they are left as they are.
void platform_utf8_arguments(int& argc, char**& argv);
// Opens an address in the user's browser the way the system does: xdg-open on a desktop
// (DISPLAY or WAYLAND_DISPLAY set) on POSIX, the program registered for the address's scheme
// on Windows. The browser is started apart from this process: it goes on when this run ends,
// also when the run is in a job that ends all it holds. Only an address that
// http_address_plain (os_http.h) takes is opened, so it stays one argument of the browser's
// command line, whatever the command made of it. False when the address is refused, there is
// no desktop or nothing could be started.
bool platform_open_address(const std::string& address);
