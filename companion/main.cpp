// companion_server BROWSER: tracklift's companion server (companion_server.h).
#include <cstdio>

#include "companion_server.h"
#include "settings.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: companion_server BROWSER\n");
    return 1;
  }
  companion_options__ options;
  options.port = settings().companion_port;
  options.browser = argv[1];
  options.jiosaavn_web_url = settings().jiosaavn_web_url;
  options.page_wait_ms = settings().companion_page_wait_ms;
  return run_companion(options);
}
