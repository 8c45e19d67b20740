#include "browser_check.h"

#include <cctype>

#include "command_line.h"
#include "companion_client.h"
#include "exiting.h"
#include "files.h"
#include "os_process.h"
#include "tracklift_folders.h"
#include "utf8_text.h"

namespace {

// Standard output only: a launcher script may say other things on standard error.
std::string version_of(const std::string& program) {
  return major_version(platform_run({program, "--version"}, stderr_mode::discard, "", "", true).output);
}

}  // namespace

std::string major_version(const std::string& version_line) {
  for (std::size_t i = 0; i < version_line.size(); ++i) {
    bool word_start = i == 0 || std::isspace(static_cast<unsigned char>(version_line[i - 1]));
    if (!word_start || !std::isdigit(static_cast<unsigned char>(version_line[i]))) continue;
    std::size_t end = i;
    while (end < version_line.size() && std::isdigit(static_cast<unsigned char>(version_line[end]))) ++end;
    return version_line.substr(i, end - i);
  }
  return std::string();
}

void browser_startup_check() {
  std::string given;
  if (argcg > 1) arg_value("--chrome-exe-path", &given, 1);
  if (!given.empty()) chrome_exe = given;
  chrome_exe = abs_path(chrome_exe);
  if (!exists(chrome_exe))
    exiting("\tChrome Browser was not found at " + without_control_chars(chrome_exe) +
                "\nProvide Chrome exe path in command line args as --chrome-exe-path EXE_PATH",
            true);
  std::string browser = version_of(chrome_exe);
  if (browser.empty() || browser != version_of(chrome_driver()))
    exiting("\tInstalled Chrome Brower and " + chrome_driver_shown() + " don't have save version...", true);
}
