// The start-up check of the browser that the companion drives: it must be there, be a
// program, and tell its version; and of the companion's folder.
#pragma once
#include <string>

// The major version in a program's --version line: the leading digits of the first word
// that starts with a digit ("Chromium 156.0.8078.149 built on ..." gives "156"); empty when
// there is none.
std::string major_version(const std::string& version_line);

// The browser driven when --chrome-exe-path names none: the first of the system's usual
// places that holds one (os_browser.h), else the first of them.
std::string default_browser();

// Sets chrome_exe (companion_client.h) from --chrome-exe-path, made absolute against the
// current folder, and ends the run (exiting, status 1) when no browser is there, when it is
// no program that can be run, or when it does not tell its version (its version resource
// where the system gives executables one, else its --version within a few seconds); and
// when the companion folder, or the companion server in it, is missing.
void browser_startup_check();
