#include "page_browser.h"

#include <chrono>

#include "json_read.h"
#include "os_files.h"
#include "os_process.h"

namespace {

using clock_type = std::chrono::steady_clock;

// A first start on a loaded machine takes a few seconds; this is far beyond.
constexpr int start_ms = 30000;
// How long the browser may take over a command that asks nothing of the page.
constexpr int answer_ms = 5000;
constexpr int closing_ms = 2000;

// The hits of a search page are links to album pages in the items of an ordered list; a
// search without hits shows a visible "no results" text instead. The list counts as built
// once the number of hits has stayed the same for 100 ms, so a list that grows in steps is
// read whole; it is looked at every 20 ms, so a built list is read soon after. A page the
// site answered with an error status builds neither: "status N".
std::string wait_script(int bound_ms) {
  return "new Promise((done) => {"
         "  const selector = 'ol li a[href^=\"/album/\"]', bound = " + std::to_string(bound_ms) + ", start = Date.now();"
         "  const loaded = performance.getEntriesByType('navigation')[0];"
         "  if (loaded && loaded.responseStatus >= 400) return done('status ' + loaded.responseStatus);"
         "  let last = -1, since = start;"
         "  (function poll() {"
         "    const hits = document.querySelectorAll(selector).length, now = Date.now();"
         "    if (hits !== last) { last = hits; since = now; }"
         "    if (hits > 0 && now - since >= 100) return done('hits');"
         "    if (hits === 0 && document.body && /no results/i.test(document.body.innerText))"
         "      return done('no hits');"
         "    if (now - start >= bound) return done('bound');"
         "    setTimeout(poll, 20);"
         "  })();"
         "})";
}

int ms_left(clock_type::time_point deadline) {
  auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - clock_type::now()).count();
  return left > 0 ? static_cast<int>(left) : 0;
}

}  // namespace

bool page_browser::start(std::string& error) {
  // One folder, made afresh at each start, with a short name (see devtools_browser.h).
  const std::string folder = options_.work_folder + path_separator;
  if (browser_.start(options_.browser, folder + "b", folder + "browser.log", start_ms, error)) return true;
  error = "the browser did not start: " + error;
  return false;
}

page_outcome page_browser::load(const std::string& address, std::string& html, std::string& error) {
  const int wait = options_.wait_ms;
  const std::string bound = std::to_string(wait) + " ms";
  devtools_page__ page;
  if (!browser_.open_page(answer_ms, page, error)) {
    // A browser that is there but opens no tab is of no use for the next page either.
    if (browser_.running()) browser_.stop(0);
    return page_outcome::failed;
  }

  page_outcome outcome = page_outcome::failed;
  // A page that keeps the browser from answering has not settled: its browser goes.
  bool settled = true;
  const auto load_deadline = clock_type::now() + std::chrono::milliseconds(wait);
  json_value go;
  go["url"] = address;
  devtools_reply__ navigated = browser_.call("Page.navigate", go, page.session, wait);
  std::string net_error = json_text(json_member(navigated.result, "errorText"));
  if (!navigated.answered) {
    outcome = browser_.running() ? page_outcome::never_built : page_outcome::failed;
    error = browser_.running() ? "the page did not load within " + bound : navigated.error;
  } else if (!navigated.error.empty() || !net_error.empty()) {
    error = "the page did not load: " + (net_error.empty() ? navigated.error : net_error);
  } else {
    // A page still loading at the bound is stopped and read as it stands.
    if (!browser_.wait_event("Page.loadEventFired", page.session, ms_left(load_deadline)))
      settled = browser_.call("Page.stopLoading", json_value::object(), page.session, answer_ms).answered;
    // The bound again for the list, from the load on: a browser's first page can take a
    // few seconds to load by itself.
    devtools_reply__ built;
    if (settled) {
      built = browser_.evaluate(page, wait_script(wait), wait + answer_ms);
      settled = built.answered;
    }
    const std::string state = json_text(built.result);
    devtools_reply__ source;
    if (settled && built.error.empty() && (state == "hits" || state == "no hits")) {
      source = browser_.evaluate(page, "document.documentElement.outerHTML", answer_ms * 2);
      settled = source.answered;
    }
    if (!settled) {
      outcome = browser_.running() ? page_outcome::never_built : page_outcome::failed;
      error = browser_.running() ? "the page did not settle within " + bound : "the browser is gone";
    } else if (!built.error.empty()) {
      error = "the page could not be read: " + built.error;
    } else if (state.rfind("status ", 0) == 0) {
      error = "the site answered the page with HTTP " + state.substr(7);
    } else if (state == "bound") {
      outcome = page_outcome::never_built;
      error = "the page built neither its album list nor a \"no results\" notice within " + bound;
    } else if (source.result.is_string()) {
      html = json_text(source.result);
      outcome = page_outcome::rendered;
    } else {
      error = !source.error.empty() ? source.error : state.empty() ? "the page gave no answer" : "the browser gave no page";
    }
  }
  // The next page starts in a browser that answers, with nothing of this one left.
  if (!settled || !browser_.close_page(page, answer_ms)) browser_.stop(0);
  return outcome;
}

void page_browser::warm_up() {
  std::lock_guard<std::timed_mutex> turn(turn_);
  std::string error;
  if (!closing_ && !browser_.running()) start(error);
}

page_outcome page_browser::rendered_page(const std::string& address, std::string& html, std::string& error) {
  std::lock_guard<std::timed_mutex> turn(turn_);
  for (int attempt = 0; attempt < 2; ++attempt) {
    if (closing_) {
      error = "the companion is ending";
      return page_outcome::failed;
    }
    if (!browser_.running() && !start(error)) return page_outcome::failed;
    const int before = browser_.pid();
    page_outcome outcome = load(address, html, error);
    // A browser that went away before the page reached it (it crashed, or was killed
    // between two pages): one fresh start. One that a page took down is not tried again.
    if (outcome != page_outcome::failed || browser_.running() || browser_.pid() != before) return outcome;
    browser_.stop(0);
  }
  return page_outcome::failed;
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
  browser_.stop(closing_ms);
}
