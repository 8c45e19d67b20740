// companion_server CHROMEDRIVER [BROWSER]: tracklift's companion server (companion_server.h).
#include <cstdio>

#include "companion_server.h"
#include "settings.h"

int main(int argc, char** argv) {
  if (argc < 2 || argc > 3) {
    std::fprintf(stderr, "usage: companion_server CHROMEDRIVER [BROWSER]\n");
    return 1;
  }
  companion_options__ options;
  options.port = settings().companion_port;
  options.chromedriver = argv[1];
  options.browser = argc == 3 ? argv[2] : "";
  options.jiosaavn_web_url = settings().jiosaavn_web_url;
  options.page_wait_ms = settings().companion_page_wait_ms;
  return run_companion(options);
}
