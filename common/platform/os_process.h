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
// Starts a detached program with its standard streams on /dev/null, in folder. Waits for
// it when wait is set. Its process id, or -1.
int platform_start_detached(const std::vector<std::string>& argv, const std::string& folder,
                            bool wait);
// The id of this process.
int platform_process_id();
