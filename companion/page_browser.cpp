#include "page_browser.h"

#include <chrono>

#include "json_read.h"
#include "os_process.h"
#include "webdriver.h"

namespace {

constexpr int driver_start_ms = 20000;
constexpr int session_start_ms = 30000;
// Room above the page bound for the driver's own answer to arrive.
constexpr int answer_margin_ms = 5000;

// The hits of a search page are links to album pages in the items of an ordered list; a
// search without hits shows a visible "no results" text instead. The list counts as built
// when the number of hits stayed the same over one poll, so a list that grows in steps is
// read whole.
const char* const hits_selector = "ol li a[href^=\"/album/\"]";
const char* const wait_script =
    "const selector = arguments[0], bound = arguments[1], start = Date.now();"
    "let last = -1;"
    "return new Promise((done) => {"
    "  (function poll() {"
    "    const hits = document.querySelectorAll(selector).length;"
    "    if (hits > 0 && hits === last) return done('hits');"
    "    if (hits === 0 && document.body && /no results/i.test(document.body.innerText))"
    "      return done('no hits');"
    "    if (Date.now() - start >= bound) return done('bound');"
    "    last = hits;"
    "    setTimeout(poll, 100);"
    "  })();"
    "});";

// Errors after which the session or the driver is gone, and a fresh start may help.
bool browser_lost(const std::string& error) {
  return error == "invalid session id" || error.rfind("no answer from the driver", 0) == 0 ||
         error == "disconnected";
}

}  // namespace

Json::Value browser_capabilities(const std::string& browser, const std::string& profile,
                                 int wait_ms, bool superuser) {
  Json::Value options;
  if (!browser.empty()) options["binary"] = browser;
  Json::Value& args = options["args"];
  args.append("--headless=new");
  // The browser's sandbox cannot run for the superuser, and the browser refuses to start
  // with it there; everyone else keeps it.
  if (superuser) args.append("--no-sandbox");
  for (const char* quiet : {"--disable-gpu", "--no-first-run", "--no-default-browser-check",
                            "--disable-background-networking", "--disable-component-update",
                            "--disable-sync"})
    args.append(quiet);
  args.append("--user-data-dir=" + profile);
  Json::Value capabilities;
  capabilities["goog:chromeOptions"] = options;
  capabilities["pageLoadStrategy"] = "normal";
  capabilities["timeouts"]["pageLoad"] = wait_ms;
  capabilities["timeouts"]["script"] = wait_ms + answer_margin_ms;
  capabilities["timeouts"]["implicit"] = 0;
  return capabilities;
}

bool page_browser::start(std::string& error) {
  if (!start_chromedriver(options_.chromedriver, options_.work_folder + "/chromedriver.log",
                          driver_start_ms, driver_, error))
    return false;
  Json::Value capabilities = browser_capabilities(
      options_.browser, options_.work_folder + "/profile", options_.wait_ms, platform_is_superuser());
  session_ = webdriver_new_session(driver_.port, capabilities, session_start_ms, error);
  if (session_.empty()) {
    error = "the browser did not start: " + error;
    stop();
    return false;
  }
  return true;
}

void page_browser::stop() {
  if (!session_.empty())
    webdriver_call(driver_.port, "DELETE", "/session/" + session_, Json::Value(), 5000);
  session_.clear();
  stop_chromedriver(driver_);
}

bool page_browser::load(const std::string& address, std::string& html, std::string& error) {
  const std::string session_path = "/session/" + session_;
  Json::Value go;
  go["url"] = address;
  webdriver_reply__ reply =
      webdriver_call(driver_.port, "POST", session_path + "/url", go, options_.wait_ms + answer_margin_ms);
  // A page still loading at the bound ("timeout") is read as it stands.
  if (!reply.error.empty() && reply.error != "timeout") {
    std::string message = json_text(json_member(reply.value, "message"));
    error = "the page did not load: " + (message.empty() ? reply.error : message.substr(0, message.find('\n')));
    if (browser_lost(reply.error)) error = reply.error;
    return false;
  }
  // The bound again for the script, from the load on: a browser's first page can take a few
  // seconds to load by itself.
  Json::Value wait;
  wait["script"] = wait_script;
  wait["args"].append(hits_selector);
  wait["args"].append(options_.wait_ms);
  reply = webdriver_call(driver_.port, "POST", session_path + "/execute/sync", wait,
                         options_.wait_ms + answer_margin_ms);
  if (browser_lost(reply.error)) {
    error = reply.error;
    return false;
  }
  reply = webdriver_call(driver_.port, "GET", session_path + "/source", Json::Value(), answer_margin_ms * 2);
  if (!reply.error.empty() || !reply.value.isString()) {
    error = reply.error.empty() ? "the browser gave no page source" : reply.error;
    return false;
  }
  html = reply.value.asString();
  return true;
}

bool page_browser::rendered_page(const std::string& address, std::string& html, std::string& error) {
  std::lock_guard<std::timed_mutex> turn(turn_);
  for (int attempt = 0; attempt < 2; ++attempt) {
    if (closing_) {
      error = "the companion is ending";
      return false;
    }
    if (session_.empty() && !start(error)) return false;
    if (load(address, html, error)) return true;
    if (!browser_lost(error)) return false;
    // The browser or its driver went away (a crash): one fresh start.
    stop();
  }
  return false;
}

void page_browser::close(int grace_ms) {
  closing_ = true;
  std::unique_lock<std::timed_mutex> turn(turn_, std::defer_lock);
  if (!turn.try_lock_for(std::chrono::milliseconds(grace_ms))) {
    // A page is still loading, or the browser starting: end every process below this one,
    // which ends that wait too.
    platform_end_processes(platform_descendants(platform_process_id()), 1000);
    turn.lock();
  }
  stop();
}
