// Opens and closes the keyboard (the terminal's key mode) as fast as it can, with the
// terminal guarded, while a second thread sends the process SIGINT after the given number of
// microseconds: a signal that comes while the modes change must still leave the terminal as
// it was found.
//
//   keyboard_race MICROSECONDS
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <thread>

#include "console.h"

int main(int argc, char** argv) {
  if (argc != 2) return 2;
  guard_console();
  int delay = std::atoi(argv[1]);
  std::thread([delay] {
    std::this_thread::sleep_for(std::chrono::microseconds(delay));
    ::kill(::getpid(), SIGINT);
  }).detach();
  for (;;) {
    if (!platform_keyboard_open()) return 1;
    platform_keyboard_close();
  }
}
