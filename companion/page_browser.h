// One headless browser for the whole run (devtools_browser.h) that loads pages whose content
// a script builds after loading, each in a fresh tab, and hands back what the browser shows.
#pragma once
#include <atomic>
#include <mutex>
#include <string>

#include "devtools_browser.h"

struct page_browser_options__ {
  std::string browser;      // the browser program
  std::string work_folder;  // private folder: the browser's log and its own folder
  int wait_ms = 10000;      // how long a page may take to load, and then to build its list
};

enum class page_outcome {
  rendered,     // the list, or the page's "no results" notice, is there
  never_built,  // neither came within the bound: the page says nothing about the search
  failed,       // no browser could be had, or the page did not load at all
};

class page_browser {
 public:
  explicit page_browser(page_browser_options__ options) : options_(std::move(options)) {}
  page_browser(const page_browser&) = delete;
  page_browser& operator=(const page_browser&) = delete;

  // Loads address in a new tab (the browser is started on first use; the load may take
  // wait_ms) and waits until its script has built the album list, or shown that there is
  // none, or wait_ms more have passed; then gives the page as the browser serialises it.
  // A page that does not settle within the bound (a script that never ends, dialogs without
  // end) costs its browser, which is started afresh for the next call. Calls take turns.
  // The reason in error unless rendered.
  page_outcome rendered_page(const std::string& address, std::string& html, std::string& error);
  // Starts the browser now, unless it runs or the companion is ending, so that the first page
  // does not wait for it; a browser that does not start is tried again by the first page.
  void warm_up();
  // Ends the browser. A call in progress is given grace_ms to finish, then every process
  // below this one is ended under it. No later call starts a browser again.
  void close(int grace_ms);

 private:
  page_outcome load(const std::string& address, std::string& html, std::string& error);
  bool start(std::string& error);

  page_browser_options__ options_;
  std::timed_mutex turn_;
  std::atomic<bool> closing_{false};
  devtools_browser browser_;
};
