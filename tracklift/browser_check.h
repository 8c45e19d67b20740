// The start-up check of the browser that the companion drives: it must exist, and its major
// version must be the driver's (tracklift_companion/chromedriver).
#pragma once
#include <string>

// The major version in a program's --version line: the leading digits of the first word
// that starts with a digit ("Chromium 156.0.8078.149 built on ..." gives "156"); empty when
// there is none.
std::string major_version(const std::string& version_line);

// Sets chrome_exe (companion_client.h) from --chrome-exe-path, made absolute against the
// current folder, and ends the run (exiting, status 1) when no browser is there or its
// major version differs from the driver's.
void browser_startup_check();
