// Stopping the process from inside a SIGTSTP handler, for the terminal code of this layer:
// the handler puts the terminal back first, then stops here.
#pragma once

// Stops the process as SIGTSTP's default action would and returns once it is continued,
// with the calling handler in place again. Async-signal-safe.
void stop_process_in_handler();
