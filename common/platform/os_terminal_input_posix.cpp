// Reading a secret from the terminal without echoing it.
#include "os_terminal.h"

#include <signal.h>
#include <termios.h>
#include <unistd.h>

#include <iostream>

namespace {

termios saved_modes;

// A Ctrl+C at the secret prompt must not leave the terminal without echo.
void restore_echo_on_signal(int signal_number) {
  ::tcsetattr(STDIN_FILENO, TCSANOW, &saved_modes);
  ::raise(signal_number);  // the handler was reset on entry: this ends with the usual status
}

}  // namespace

bool platform_input_is_terminal() { return ::isatty(STDIN_FILENO) == 1; }

bool platform_read_hidden_line(std::string* line) {
  bool terminal = ::isatty(STDIN_FILENO) && ::tcgetattr(STDIN_FILENO, &saved_modes) == 0;
  const int signals[] = {SIGINT, SIGTERM, SIGQUIT, SIGHUP};
  struct sigaction previous[4];
  if (terminal) {
    struct sigaction action {};
    action.sa_handler = restore_echo_on_signal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESETHAND;
    for (int i = 0; i < 4; ++i) ::sigaction(signals[i], &action, &previous[i]);
    termios quiet = saved_modes;
    quiet.c_lflag &= ~static_cast<tcflag_t>(ECHO);
    quiet.c_lflag |= ECHONL;  // the Enter still moves to the next line
    ::tcsetattr(STDIN_FILENO, TCSAFLUSH, &quiet);
  }
  bool ok = static_cast<bool>(std::getline(std::cin, *line));
  if (terminal) {
    ::tcsetattr(STDIN_FILENO, TCSAFLUSH, &saved_modes);
    for (int i = 0; i < 4; ++i) ::sigaction(signals[i], &previous[i], nullptr);
  }
  if (ok && !line->empty() && line->back() == '\r') line->pop_back();
  return ok;
}
