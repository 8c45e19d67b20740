// The command that opens an address in the browser the user named in BROWSER, started
// directly (no shell): the first command of BROWSER (a ":"-separated list), split into words
// at blanks (double quotes group), with "%s" replaced by the address, or the address added as
// the last argument when no word holds "%s". Empty when BROWSER is empty or cannot be split
// (without it, platform_open_address opens the system's browser).
#pragma once
#include <string>
#include <vector>

std::vector<std::string> browser_command(const std::string& browser, const std::string& address);
