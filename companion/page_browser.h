// One headless browser for the whole run, driven through ChromeDriver, that loads pages
// whose content a script builds after loading, and hands back what the browser shows.
#pragma once
#include <json/json.h>

#include <atomic>
#include <mutex>
#include <string>

#include "chromedriver_process.h"

struct page_browser_options__ {
  std::string chromedriver;  // the driver program
  std::string browser;       // the browser program; empty: the one the driver finds itself
  std::string work_folder;   // private folder for the browser profile and the driver's log
  int wait_ms = 10000;       // how long a page may take to load, and then to build its list
};

// What the driver is asked for: the headless browser with a private profile, the page
// bound as its load and script time-outs.
Json::Value browser_capabilities(const std::string& browser, const std::string& profile,
                                 int wait_ms, bool superuser);

class page_browser {
 public:
  explicit page_browser(page_browser_options__ options) : options_(std::move(options)) {}
  page_browser(const page_browser&) = delete;
  page_browser& operator=(const page_browser&) = delete;

  // Loads address (the driver and the browser are started on first use; the load may take
  // wait_ms) and waits until its script has built the album list, or shown that there is
  // none, or wait_ms more have passed; then gives the page as the browser serialises it. Calls take turns. False with the reason
  // when no browser could be had or the page did not load at all.
  bool rendered_page(const std::string& address, std::string& html, std::string& error);
  // Ends the session, the driver and the browser. A call in progress is given grace_ms to
  // finish, then every process below this one is ended under it. No later call starts a
  // browser again.
  void close(int grace_ms);

 private:
  bool start(std::string& error);
  void stop();
  bool load(const std::string& address, std::string& html, std::string& error);

  page_browser_options__ options_;
  std::timed_mutex turn_;
  std::atomic<bool> closing_{false};
  chromedriver__ driver_;
  std::string session_;
};
