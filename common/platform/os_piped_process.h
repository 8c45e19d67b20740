// A program spoken to over a pair of pipes of its own beside its standard streams: it reads
// what we write as its descriptor 3 and writes to us on its descriptor 4 (the way a browser
// of the Chromium family takes its DevTools pipe).
#pragma once
#include <string>
#include <vector>

struct piped_process__ {
  int pid = -1;
  int to_program = -1;    // our end of its descriptor 3
  int from_program = -1;  // our end of its descriptor 4
};

// Starts argv[0] (looked up in PATH when it holds no "/") with standard input on /dev/null,
// standard output and error written to log_file, this process's environment with the
// "NAME=value" entries of environment replacing or adding to it, the default signal mask,
// in a process group of its own. pid -1 (and no pipes) when it could not be started.
piped_process__ platform_start_piped(const std::vector<std::string>& argv,
                                     const std::vector<std::string>& environment,
                                     const std::string& log_file);
// Writes all of data within timeout_ms. False when the program stopped reading in time or
// closed its end.
bool platform_pipe_write(int fd, const std::string& data, int timeout_ms);
// Waits at most timeout_ms for bytes and appends what is there to data: 1 when some came,
// 0 when none came in time, -1 when the program closed its end (it ended).
int platform_pipe_read(int fd, std::string& data, int timeout_ms);
// Closes our ends of the pipes; the process itself is left as it is.
void platform_close_pipes(piped_process__& process);
