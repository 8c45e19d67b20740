// companion_server BROWSER: tracklift's companion server (companion_server.h), handed its key
// in TRACKLIFT_COMPANION_KEY.
#include <cstdio>
#include <cstdlib>

#include "companion_server.h"
#include "compare_request.h"
#include "os_process.h"
#include "settings.h"

int main(int argc, char** argv) {
  platform_copy_main(argc, argv, {cover_comparison_work});
  platform_utf8_arguments(argc, argv);
  // The program name counts in argc, so 2 means exactly one argument, the browser.
  if (argc != 2) {
    std::fprintf(stderr, "usage: companion_server BROWSER\n");
    return 1;
  }
  companion_options__ options;
  const char* key = std::getenv("TRACKLIFT_COMPANION_KEY");
  // A missing variable gives an empty key. The text is copied into options before the next call,
  // since getenv's pointer leads into the environment and may not outlive the variable's removal.
  options.key = key ? key : "";
  platform_forget_environment("TRACKLIFT_COMPANION_KEY");
  options.port = settings().companion_port;
  options.browser = argv[1];
  options.jiosaavn_web_url = settings().jiosaavn_web_url;
  options.page_wait_ms = settings().companion_page_wait_ms;
  return run_companion(options);
}
