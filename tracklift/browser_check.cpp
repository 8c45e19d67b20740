#include "browser_check.h"

#include <cctype>

#include "command_line.h"
#include "companion_client.h"
#include "exiting.h"
#include "files.h"
#include "os_browser.h"
#include "os_files.h"
#include "os_process.h"
#include "program_folders.h"
#include "tracklift_folders.h"
#include "utf8_text.h"

namespace {

// A browser answers at once; one that does not within this is not one to drive.
constexpr int version_wait_ms = 10000;

const char* const path_hint = "\nProvide Chrome exe path in command line args as --chrome-exe-path EXE_PATH";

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

std::string default_browser() {
  const std::vector<std::string> places = platform_browser_places();
  for (const std::string& place : places)
    if (exists(place)) return place;
  return places.front();
}

void browser_startup_check() {
  std::string given;
  if (argcg > 1) arg_value("--chrome-exe-path", &given, 1);
  chrome_exe = abs_path(given.empty() ? default_browser() : given);
  const std::string shown = without_control_chars(chrome_exe);
  if (!exists(chrome_exe)) exiting("\tChrome Browser was not found at " + shown + path_hint, true);
  if (!platform_can_run(chrome_exe)) exiting("\tChrome Browser at " + shown + " cannot be run" + path_hint, true);
  // Chrome on Windows prints no version; its version resource tells it. Elsewhere the
  // program is asked, and standard output only is read: a launcher script may say other
  // things on standard error.
  std::string version = platform_executable_version(chrome_exe);
  if (version.empty()) version = platform_run_bounded({chrome_exe, "--version"}, version_wait_ms).output;
  if (major_version(version).empty())
    exiting("\tChrome Browser at " + shown + " did not tell its version (--version)" + path_hint, true);
  // The companion comes with tracklift: told here, not at the first song that needs it.
  const std::string folder = helper_folder(pf);
  if (!exists(folder))
    exiting("\tThe companion folder " + without_control_chars(folder) + " is missing: copy " + pf +
                "/ along with tracklift...",
            true);
  if (!exists(companion_program()))
    exiting("\tThe companion server " + without_control_chars(companion_program()) + " is missing: copy " + pf +
                "/ whole along with tracklift...",
            true);
}
