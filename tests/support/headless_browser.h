// Pages as a browser shows them: Debian's Chromium, headless, runs a page's scripts and
// prints the DOM it ends with.
#pragma once
#include <string>

constexpr const char* chromium_exe = "/usr/bin/chromium";

// True when the browser is installed (scripts/setup installs it).
bool browser_available();
// The DOM, serialised, after the page's scripts ran for budget_ms of the browser's virtual
// time (timers run at once; time waiting for the network does not count). A fresh profile
// and temporary folder, no sandbox, no background traffic; ended after a minute. Empty when
// it could not run.
std::string browser_dom(const std::string& address, int budget_ms);
