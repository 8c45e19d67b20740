// Reading a secret from the terminal without echoing it.
#include <errno.h>
#include <signal.h>
#include <termios.h>
#include <unistd.h>

#include <iostream>

#include "os_stop_posix.h"
#include "os_terminal.h"

namespace {

termios saved_modes;
termios quiet_modes;

// A Ctrl+C at the secret prompt must not leave the terminal without echo.
void restore_echo_on_signal(int signal_number) {
  ::tcsetattr(STDIN_FILENO, TCSANOW, &saved_modes);
  ::raise(signal_number);  // the handler was reset on entry: this ends with the usual status
}

// Ctrl+Z at the prompt: the shell gets its echo back while the program is stopped.
void restore_echo_and_stop(int) {
  int saved_errno = errno;
  ::tcsetattr(STDIN_FILENO, TCSANOW, &saved_modes);
  stop_process_in_handler();
  errno = saved_errno;
}

// Continued in the foreground (fg, also after a bg): what is typed is hidden again.
void hide_again_on_continue(int) {
  int saved_errno = errno;
  if (::tcgetpgrp(STDIN_FILENO) == ::getpgrp()) ::tcsetattr(STDIN_FILENO, TCSANOW, &quiet_modes);
  errno = saved_errno;
}

struct handler__ {
  int signal_number;
  void (*handler)(int);
  unsigned flags;
};

const handler__ prompt_handlers[] = {
    {SIGINT, restore_echo_on_signal, SA_RESETHAND},  {SIGTERM, restore_echo_on_signal, SA_RESETHAND},
    {SIGQUIT, restore_echo_on_signal, SA_RESETHAND}, {SIGHUP, restore_echo_on_signal, SA_RESETHAND},
    {SIGTSTP, restore_echo_and_stop, SA_RESTART},    {SIGCONT, hide_again_on_continue, SA_RESTART},
};
constexpr int prompt_handler_count = sizeof prompt_handlers / sizeof prompt_handlers[0];

// Changing the modes and the handlers together, with these signals held back meanwhile,
// so none of them comes between the two.
sigset_t prompt_signals() {
  sigset_t signals;
  sigemptyset(&signals);
  for (const handler__& h : prompt_handlers) sigaddset(&signals, h.signal_number);
  return signals;
}

}  // namespace

bool platform_input_is_terminal() { return ::isatty(STDIN_FILENO) == 1; }

bool platform_read_hidden_line(std::string* line) {
  sigset_t signals = prompt_signals();
  sigset_t previous_mask;
  struct sigaction previous[prompt_handler_count];
  ::pthread_sigmask(SIG_BLOCK, &signals, &previous_mask);
  bool terminal = ::isatty(STDIN_FILENO) && ::tcgetattr(STDIN_FILENO, &saved_modes) == 0;
  if (terminal) {
    for (int i = 0; i < prompt_handler_count; ++i) {
      struct sigaction action {};
      action.sa_handler = prompt_handlers[i].handler;
      action.sa_mask = signals;
      action.sa_flags = static_cast<int>(prompt_handlers[i].flags);
      ::sigaction(prompt_handlers[i].signal_number, &action, &previous[i]);
    }
    quiet_modes = saved_modes;
    quiet_modes.c_lflag &= ~static_cast<tcflag_t>(ECHO);
    quiet_modes.c_lflag |= ECHONL;  // the Enter still moves to the next line
    ::tcsetattr(STDIN_FILENO, TCSAFLUSH, &quiet_modes);
  }
  ::pthread_sigmask(SIG_SETMASK, &previous_mask, nullptr);
  bool ok = static_cast<bool>(std::getline(std::cin, *line));
  if (terminal) {
    ::pthread_sigmask(SIG_BLOCK, &signals, &previous_mask);
    ::tcsetattr(STDIN_FILENO, TCSAFLUSH, &saved_modes);
    for (int i = 0; i < prompt_handler_count; ++i)
      ::sigaction(prompt_handlers[i].signal_number, &previous[i], nullptr);
    ::pthread_sigmask(SIG_SETMASK, &previous_mask, nullptr);
  }
  if (ok && !line->empty() && line->back() == '\r') line->pop_back();
  return ok;
}
