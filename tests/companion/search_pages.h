// A stand-in for the web site's album search page, served from this test process: the HTML
// holds no hits; its script adds them after a delay (or shows "No results"), so only a
// browser that runs the page and waits sees them.
#pragma once
#include <httplib.h>

#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

struct search_hit__ {
  std::string title;  // as the page shows it (HTML special characters are escaped here)
  std::string link;   // "/album/<slug>/<token>"
};

struct search_page__ {
  std::vector<search_hit__> hits;  // none: the page shows "No results" instead
  int delay_ms = 1000;             // when the script builds the list
  bool settles = true;             // false: the script never builds anything
};

// The end of the serialised hit list, which the site-search reader looks for.
extern const char* const hit_list_end;

class search_pages {
 public:
  search_pages();
  ~search_pages();
  search_pages(const search_pages&) = delete;
  search_pages& operator=(const search_pages&) = delete;

  // "http://127.0.0.1:PORT/jiosaavn-web": what JIOSAAVN_WEB_URL is set to.
  std::string base() const;
  // Serves page at base() + "/search/album/" + query; first_script, a hostile page's own
  // script, runs before the page's.
  void add(const std::string& query, const search_page__& page, const std::string& first_script = "");
  // How often the page for query was requested.
  int requests(const std::string& query) const;

 private:
  httplib::Server server_;
  std::thread thread_;
  int port_ = 0;
  mutable std::mutex lock_;
  std::map<std::string, std::pair<search_page__, std::string>> pages_;
  std::map<std::string, int> requests_;
};
