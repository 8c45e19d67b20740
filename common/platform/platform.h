// The operating-system layer. Everything the programs need from the system goes through
// these functions; the rest of the code holds no system calls and no #ifdef.
#pragma once
#include <string>
#include <vector>

// ---- Paths and files -------------------------------------------------------------------
extern const char path_separator;        // "/" here, "\\" on Windows
extern const char foreign_separator;     // the other slash, not allowed in a path
extern const bool drive_letter_paths;    // "C:\\" style roots

bool platform_exists(const std::string& path);
bool platform_remove(const std::string& path);
// Moves a file, copying then removing when the target is on another file system.
bool platform_rename(const std::string& from, const std::string& to);
std::string platform_exe_path();
std::string platform_current_directory();
bool platform_set_current_directory(const std::string& folder);
// Lexical absolute form: relative paths are taken from the current folder, "." and ".."
// are resolved without looking at the disk.
std::string platform_absolute_path(const std::string& path);
bool platform_make_directories(const std::string& folder);
// Only the owner may read and write the file.
bool platform_restrict_to_user(const std::string& path);
// The user's configuration folder ($XDG_CONFIG_HOME, else ~/.config); empty when unknown.
std::string platform_config_directory();

// ---- Processes -------------------------------------------------------------------------
enum class stderr_mode { inherit, discard, merge, file };

struct process_result__ {
  std::string output;  // standard output, when captured
  int status = -1;     // exit status; -1 when the program could not be started
};

// Runs argv[0] (looked up in PATH when it holds no "/") with the arguments, no shell.
// input is written to its standard input, which is closed afterwards.
process_result__ platform_run(const std::vector<std::string>& argv, stderr_mode err,
                              const std::string& err_file, const std::string& input, bool capture);
// Starts a detached program with its standard streams on /dev/null, in folder. Waits for
// it when wait is set. Its process id, or -1.
int platform_start_detached(const std::vector<std::string>& argv, const std::string& folder,
                            bool wait);

// ---- Data protection -------------------------------------------------------------------
// Seals bytes for the current user: authenticated encryption under a per-user key kept in a
// user-only file in the configuration folder, made on first use. False when no key can be had.
bool platform_protect(const std::string& plain, std::string* sealed);
// False when the bytes were not sealed by platform_protect under this user's key.
bool platform_unprotect(const std::string& sealed, std::string* plain);

// ---- Network ---------------------------------------------------------------------------
// True when a TCP connection to host:port opens within timeout_ms.
bool platform_tcp_connect(const std::string& host, int port, int timeout_ms);
