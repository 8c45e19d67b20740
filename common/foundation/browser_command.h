// The command that opens an address in the user's browser, started directly (no shell): the
// first command of BROWSER (a ":"-separated list), split into words at blanks (double quotes
// group), with "%s" replaced by the address, or the address added as the last argument when
// no word holds "%s"; without BROWSER, xdg-open when a desktop is present. Empty when there
// is no way to open a browser.
#pragma once
#include <string>
#include <vector>

std::vector<std::string> browser_command(const std::string& browser, bool desktop, const std::string& address);
