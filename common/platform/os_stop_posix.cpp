#include "os_stop_posix.h"

#include <signal.h>

void stop_process_in_handler() {
  struct sigaction stop {};
  stop.sa_handler = SIG_DFL;
  sigemptyset(&stop.sa_mask);
  struct sigaction own {};
  ::sigaction(SIGTSTP, &stop, &own);
  // The handler runs with SIGTSTP held back: let this one through.
  sigset_t tstp;
  sigemptyset(&tstp);
  sigaddset(&tstp, SIGTSTP);
  ::pthread_sigmask(SIG_UNBLOCK, &tstp, nullptr);
  ::raise(SIGTSTP);
  ::sigaction(SIGTSTP, &own, nullptr);
}
