#include "companion_server.h"

#include <atomic>
#include <cstdio>
#include <filesystem>
#include <mutex>
#include <thread>

#include "compare_request.h"
#include "page_browser.h"
#include "os_crypto.h"
#include "os_files.h"
#include "os_http_server.h"
#include "os_process.h"
#include "search_address.h"

namespace {

// A page in progress gets this long to finish when the server is told to end.
constexpr int closing_grace_ms = 2000;
constexpr int watch_period_ms = 100;

void plain(http_reply__& res, int status, const std::string& text) {
  res.status = status;
  res.content_type = "text/plain; charset=utf-8";
  res.body = text;
}

// Compared in constant time: how long a refusal takes tells nothing of the key.
bool carries_key(const http_served__& req, const std::string& key) {
  return platform_same_secret(served_header(req, "X-Companion-Key"), key);
}

}  // namespace

int run_companion(const companion_options__& options) {
  // A key of 128 bits at least: the starter makes 256.
  if (options.key.size() < 32) {
    std::fprintf(stderr, "companion_server: no key was handed over in TRACKLIFT_COMPANION_KEY\n");
    return 1;
  }
  // Before any thread starts, so that every thread leaves the stop signals to the watch below.
  platform_hold_stop_signals();
  platform_adopt_orphans();
  const int starter = platform_parent_process_id();

  std::string work_folder = platform_make_temp_folder("tunebridge-companion-");
  if (work_folder.empty()) {
    std::fprintf(stderr, "companion_server: no temporary folder could be made\n");
    return 1;
  }
  page_browser browser({options.browser, work_folder, options.page_wait_ms});
  std::mutex compare_turn;  // one comparison at a time keeps the memory of decoded covers bounded
  std::atomic<bool> kill_requested{false};

  // The browser starts in the background, so that the first page does not wait for it.
  std::thread warming;
  std::mutex warming_mutex;
  auto answer = [&](const http_served__& req, http_reply__& res) {
    if (req.path != "/" && !carries_key(req, options.key))
      return plain(res, 403, "REFUSED|this server answers only the program that started it");
    if (req.path == "/") return plain(res, 200, "LISTENING");
    if (req.path == "/img-compare") {
      std::string raw;
      if (!raw_query_value(req.target, "paths", raw)) return plain(res, 200, "NO_MATCH|no paths given");
      std::lock_guard<std::mutex> turn(compare_turn);
      return plain(res, 200, compare_covers_answer(raw));
    }
    if (req.path == "/search") {
      std::string address, reason, html;
      if (!search_address_of(req.target, address)) return plain(res, 400, "REFUSED|no url given");
      if (!search_address_allowed(address, options.jiosaavn_web_url, reason))
        return plain(res, 403, "REFUSED|" + reason);
      page_outcome outcome = browser.rendered_page(address, html, reason);
      // 504: the page was never built within the bound, which says nothing about the search.
      if (outcome != page_outcome::rendered)
        return plain(res, outcome == page_outcome::never_built ? 504 : 502, "ERROR|" + reason);
      res.content_type = "text/html; charset=utf-8";
      res.body = html;
      return;
    }
    if (req.path == "/warm-up") {
      std::lock_guard<std::mutex> once(warming_mutex);
      if (!warming.joinable()) warming = std::thread([&] { browser.warm_up(); });
      return plain(res, 200, "WARMING");
    }
    if (req.path == "/kill-server/COMMAND_FROM_CPP") {
      kill_requested = true;
      return plain(res, 200, "ENDING");
    }
    plain(res, 404, "");
  };
  // One request per connection: a connection tracklift keeps open between its requests would
  // hold one of the threads, and at the end the server would wait for it to time out.
  http_server server(answer, {4, 1});
  if (server.listen(options.port) < 0) {
    std::fprintf(stderr, "companion_server: cannot listen on 127.0.0.1 port %d (is it taken?)\n",
                 options.port);
    std::error_code ignored;
    std::filesystem::remove_all(std::filesystem::u8path(work_folder), ignored);
    return 1;
  }
  platform_write_output_line("LISTENING");

  while (!kill_requested && !platform_wait_stop_signal(watch_period_ms) &&
         platform_parent_process_id() == starter)
    platform_collect_children();

  browser.close(closing_grace_ms);
  server.stop();
  if (warming.joinable()) warming.join();
  // Whatever is still below us: a browser's helpers that detached themselves and were adopted.
  platform_end_processes(platform_descendants(platform_process_id()), closing_grace_ms);
  platform_collect_children();
  std::error_code ignored;
  std::filesystem::remove_all(std::filesystem::u8path(work_folder), ignored);
  return 0;
}
