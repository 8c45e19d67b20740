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
// rest (SIGKILL). Ended children of this process are collected.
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
