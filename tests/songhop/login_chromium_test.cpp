// The login with a real browser: Debian's headless Chromium, driven over its DevTools pipe
// (the companion server's client), presses "Agree" on fakeweb's approval page while songhop
// waits; the browser follows the redirect back to songhop's listener.
#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <string>
#include <thread>

#include "curl_call.h"
#include "devtools_browser.h"
#include "json_read.h"
#include "sample_catalogue.h"
#include "songhop_install.h"
#include "tmux_session.h"

namespace {

const char chromium[] = "/usr/bin/chromium";
const std::string seven_of_nine = "\n\t7 of 9 Songs Converted...\n";

// Presses the element as a user would, with the mouse at its middle; false when the page
// has no such element.
bool press(devtools_browser& browser, const devtools_page__& page, const std::string& selector) {
  devtools_reply__ where = browser.evaluate(
      page, "(() => { const e = document.querySelector('" + selector + "'); if (!e) return null;"
            " const r = e.getBoundingClientRect(); return {x: r.x + r.width / 2, y: r.y + r.height / 2}; })()",
      10000);
  if (!where.result.is_object()) return false;
  for (const char* type : {"mousePressed", "mouseReleased"}) {
    json_value mouse;
    mouse["type"] = type;
    mouse["x"] = where.result["x"];
    mouse["y"] = where.result["y"];
    mouse["button"] = "left";
    mouse["clickCount"] = 1;
    if (!browser.call("Input.dispatchMouseEvent", mouse, page.session, 10000).error.empty()) return false;
  }
  return true;
}

// The redirect URI in an authorize address.
std::string redirect_address(const std::string& address) {
  std::size_t at = address.find("redirect_uri=") + 13;
  std::string encoded = address.substr(at, address.find('&', at) - at);
  std::string uri;
  for (std::size_t i = 0; i < encoded.size(); ++i) {
    if (encoded[i] == '%' && i + 2 < encoded.size()) {
      uri += static_cast<char>(std::stoi(encoded.substr(i + 1, 2), nullptr, 16));
      i += 2;
    } else {
      uri += encoded[i];
    }
  }
  return uri;
}

std::string page_source(devtools_browser& browser, const devtools_page__& page) {
  return json_text(browser.evaluate(page, "document.documentElement.outerHTML", 10000).result);
}

TEST(LoginInChromium, PressingAgreeLogsInAndTheRunConverts) {
  if (!std::filesystem::exists(chromium)) GTEST_SKIP() << "Chromium is not installed (scripts/setup installs it)";
  fakeweb_server server({"--personal-tier"});
  ASSERT_TRUE(server.running()) << server.error_output();
  songhop_install songhop;
  temp_folder browser_folder;
  temp_folder chromium_folder;
  // The stand-in browser only notes the address: Chromium is the one that visits it.
  environment_list environment = {{"SPOTIFY_LOGIN_PORT", "0"},
                                  {"BROWSER", LOGIN_BROWSER},
                                  {"LOGIN_BROWSER", "nothing"},
                                  {"LOGIN_BROWSER_DIR", browser_folder.path()}};
  program_result run;
  std::atomic<bool> ended{false};
  std::thread songhop_run([&] {
    run = songhop.run(server, {playlist_link(sample::road_trip), "--login", "--client", sample::client_id},
                      environment);
    ended = true;
  });
  std::string address;
  // Should the test stop early, songhop is not left waiting for its login: a redirect with
  // a state of no login ends the wait.
  struct joiner__ {
    std::thread& thread;
    const std::atomic<bool>& ended;
    const std::string& address;
    ~joiner__() {
      if (!ended && !address.empty()) curl_call(redirect_address(address) + "?code=x&state=ended");
      thread.join();
    }
  } joiner{songhop_run, ended, address};
  const std::string address_file = browser_folder.file("address");
  ASSERT_TRUE(eventually([&] { return file_exists(address_file) && !file_lines(address_file).empty(); }, 30000));
  address = file_lines(address_file)[0];

  devtools_browser browser;
  std::string error;
  ASSERT_TRUE(browser.start(chromium, chromium_folder.file("browser"), chromium_folder.file("browser.log"), 60000, error))
      << error;
  devtools_page__ page;
  ASSERT_TRUE(browser.open_page(30000, page, error)) << error;
  json_value go;
  go["url"] = address;
  devtools_reply__ loaded = browser.call("Page.navigate", go, page.session, 30000);
  ASSERT_TRUE(loaded.answered && loaded.error.empty()) << loaded.error;
  ASSERT_TRUE(browser.wait_event("Page.loadEventFired", page.session, 30000)) << page_source(browser, page);
  ASSERT_TRUE(press(browser, page, "#approve")) << page_source(browser, page);
  // The page the browser landed on, back at songhop's listener.
  EXPECT_TRUE(eventually([&] { return page_source(browser, page).find("Logged in") != std::string::npos; }, 30000))
      << page_source(browser, page);
  browser.stop(5000);

  EXPECT_TRUE(eventually([&] { return ended.load(); }, 60000));
  EXPECT_EQ(run.status, 0) << run.output;
  EXPECT_EQ(closing_lines(run, seven_of_nine), seven_of_nine) << run.output;
  EXPECT_TRUE(file_exists(songhop.beside("spotify_login")));
}

}  // namespace
