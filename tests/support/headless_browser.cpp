#include "headless_browser.h"

#include <unistd.h>

#include <vector>

#include "os_process.h"
#include "temp_folder.h"

bool browser_available() { return access(chromium_exe, X_OK) == 0; }

std::string browser_dom(const std::string& address, int budget_ms) {
  temp_folder profile;
  // The browser's own temporary files go with it, also when it is ended at the time-out.
  temp_folder tmp;
  if (profile.path().empty() || tmp.path().empty()) return "";
  std::vector<std::string> argv = {"/usr/bin/timeout",
                                   "60",
                                   "/usr/bin/env",
                                   "TMPDIR=" + tmp.path(),
                                   chromium_exe,
                                   "--headless=new",
                                   "--no-sandbox",
                                   "--disable-gpu",
                                   "--no-first-run",
                                   "--disable-background-networking",
                                   "--disable-component-update",
                                   "--disable-sync",
                                   "--disable-quic",
                                   "--user-data-dir=" + profile.path(),
                                   "--virtual-time-budget=" + std::to_string(budget_ms),
                                   "--dump-dom",
                                   address};
  // The browser's launcher and its processes talk on standard error: not the tests' business.
  process_result__ run =
      platform_run(argv, stderr_mode::discard, std::string(), std::string(), true);
  return run.status == 0 ? run.output : "";
}
