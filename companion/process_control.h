// Process control the companion needs from the system: a logged child in its own process
// group, the whole tree below a process, the starter's presence, stop signals, temp folders.
#pragma once
#include <string>
#include <vector>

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
int platform_process_id();
int platform_parent_process_id();
// Collects ended children (and adopted orphans) without waiting.
void platform_collect_children();
// SIGTERM, SIGINT and SIGHUP no longer end the process; platform_wait_stop_signal reports
// them. Call before any thread starts, so that every thread inherits it.
void platform_hold_stop_signals();
// Waits up to timeout_ms; true when a stop signal came.
bool platform_wait_stop_signal(int timeout_ms);
// A new folder only this user may enter, under the system's temporary folder; empty on failure.
std::string platform_make_temp_folder(const std::string& prefix);
// True when the process runs with the superuser's rights.
bool platform_is_superuser();
