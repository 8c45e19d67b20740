// The browser of the Chromium family that tracklift's companion drives: where the system
// keeps it, and how its temporary files are sent into a folder of our choice.
#pragma once
#include <string>
#include <vector>

// Where the browser is looked for when none is named, most likely first: Debian's
// /usr/bin/chromium on POSIX; on Windows Chrome's install folders under %ProgramFiles%,
// %ProgramFiles(x86)% and %LOCALAPPDATA% (Google\Chrome\Application\chrome.exe).
std::vector<std::string> platform_browser_places();
// The environment entries that send a program's temporary files into folder: TMPDIR on
// POSIX, TMP and TEMP on Windows.
std::vector<std::string> platform_temp_folder_environment(const std::string& folder);
