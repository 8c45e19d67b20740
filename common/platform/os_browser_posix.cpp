/*
 * Answers from fixed text, without looking at the disk.
 */
#include "os_browser.h"

std::vector<std::string> platform_browser_places() { return {"/usr/bin/chromium"}; }

std::vector<std::string> platform_temp_folder_environment(const std::string& folder) {
  return {"TMPDIR=" + folder};
}
