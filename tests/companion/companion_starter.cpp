// Stands in for tracklift in the lifetime tests: starts the companion server detached, as
// tracklift does, prints its process id and waits to be killed.
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "os_process.h"

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  int pid = platform_start_detached(args, ".", false);
  std::printf("%d\n", pid);
  std::fflush(stdout);
  while (true) pause();
}
