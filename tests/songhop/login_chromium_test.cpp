// The login with a real browser: Debian's headless Chromium, driven by its ChromeDriver over
// W3C WebDriver (the companion server's client), presses "Agree" on fakeweb's approval page
// while songhop waits; the browser follows the redirect back to songhop's listener.
#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <string>
#include <thread>

#include "chromedriver_process.h"
#include "curl_call.h"
#include "os_process.h"
#include "page_browser.h"
#include "sample_catalogue.h"
#include "songhop_install.h"
#include "tmux_session.h"
#include "webdriver.h"

namespace {

const char chromium[] = "/usr/bin/chromium";
const char chromedriver[] = "/usr/bin/chromedriver";
const std::string seven_of_nine = "\n\t7 of 9 Songs Converted...\n";

// The session's element for a CSS selector; empty when there is none.
std::string element(int port, const std::string& session, const std::string& selector) {
  Json::Value find;
  find["using"] = "css selector";
  find["value"] = selector;
  webdriver_reply__ r = webdriver_call(port, "POST", "/session/" + session + "/element", find, 10000);
  // The W3C web element identifier.
  return r.error.empty() ? r.value["element-6066-11e4-a52e-4f735466cecf"].asString() : std::string();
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

std::string page_source(int port, const std::string& session) {
  webdriver_reply__ r = webdriver_call(port, "GET", "/session/" + session + "/source", Json::Value(), 10000);
  return r.value.isString() ? r.value.asString() : std::string();
}

TEST(LoginInChromium, PressingAgreeLogsInAndTheRunConverts) {
  if (!std::filesystem::exists(chromium) || !std::filesystem::exists(chromedriver))
    GTEST_SKIP() << "Chromium or ChromeDriver is not installed (scripts/setup installs them)";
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

  chromedriver__ driver;
  std::string error;
  ASSERT_TRUE(start_chromedriver(chromedriver, chromium_folder.file("chromedriver.log"), 30000, driver, error))
      << error;
  struct driver_stopper__ {
    chromedriver__& driver;
    ~driver_stopper__() { stop_chromedriver(driver); }
  } stopper{driver};
  Json::Value capabilities =
      browser_capabilities(chromium, chromium_folder.file("profile"), 20000, platform_is_superuser());
  std::string session = webdriver_new_session(driver.port, capabilities, 60000, error);
  ASSERT_FALSE(session.empty()) << error;

  Json::Value go;
  go["url"] = address;
  webdriver_reply__ loaded = webdriver_call(driver.port, "POST", "/session/" + session + "/url", go, 30000);
  ASSERT_TRUE(loaded.error.empty()) << loaded.error;
  std::string approve = element(driver.port, session, "#approve");
  ASSERT_FALSE(approve.empty()) << page_source(driver.port, session);
  webdriver_reply__ clicked = webdriver_call(driver.port, "POST", "/session/" + session + "/element/" + approve + "/click",
                                             Json::Value(Json::objectValue), 30000);
  EXPECT_TRUE(clicked.error.empty()) << clicked.error;
  // The page the browser landed on, back at songhop's listener.
  EXPECT_TRUE(eventually([&] { return page_source(driver.port, session).find("Logged in") != std::string::npos; },
                         30000))
      << page_source(driver.port, session);
  webdriver_call(driver.port, "DELETE", "/session/" + session, Json::Value(), 10000);

  EXPECT_TRUE(eventually([&] { return ended.load(); }, 60000));
  EXPECT_EQ(run.status, 0) << run.output;
  EXPECT_EQ(output_end(run, seven_of_nine.size()), seven_of_nine) << run.output;
  EXPECT_TRUE(file_exists(songhop.beside("spotify_login")));
}

}  // namespace
