// The companion server of tracklift: on the loopback address it answers
//   GET /                               "LISTENING"
//   GET /img-compare?paths=P1|...|Pn|J  "SUCCESS|k" or "NO_MATCH|reason"
//   GET /search?url=U                   the page at U as the browser renders it; 504 when
//                                       the page built nothing within the bound, 502 when
//                                       it could not be loaded
//   GET /warm-up                        "WARMING", and starts the browser in the background
//   GET /kill-server/COMMAND_FROM_CPP   and ends
// Anything else is 404. Every request but "/" must carry the key its starter handed it, in
// the header X-Companion-Key; without it the answer is 403 "REFUSED|...". Once it listens it
// says "LISTENING" on its standard output, so its starter knows the port is its own. It also
// ends on SIGTERM, SIGINT or SIGHUP, and by itself when the program that started it is gone;
// its browser and its folder go with it.
#pragma once
#include <string>

struct companion_options__ {
  int port = 0;
  std::string key;               // what every request but "/" must carry
  std::string browser;           // the browser program, as given by the starter
  std::string jiosaavn_web_url;  // only pages under this address are loaded
  int page_wait_ms = 10000;      // how long a page may take to load, and then to build its list
};

// Serves until it is told to end. The exit status: 0, or 1 when it had no key, could not
// listen on the port or had no temporary folder (a message on standard error says which).
int run_companion(const companion_options__& options);
