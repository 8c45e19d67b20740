// The ChromeDriver program: started on a free port of its own choosing, ended with
// everything it started.
#pragma once
#include <string>

struct chromedriver__ {
  int pid = -1;
  int port = 0;
};

// Starts exe with its output in log_file and waits, at most timeout_ms, until it names its
// port and says it is ready for sessions. False with the reason otherwise (nothing is left
// running then).
bool start_chromedriver(const std::string& exe, const std::string& log_file, int timeout_ms,
                        chromedriver__& driver, std::string& error);
// Ends the driver and every process below it (the browser and its helpers).
void stop_chromedriver(chromedriver__& driver);
