/*
 * Checks the rules that stand between a /search request and the browser, without starting either.
 * search_address_of takes the wanted address out of the request target, search_address_allowed
 * decides whether it lies under the configured site, and devtools_browser_arguments builds the
 * command line. The first two groups are tables with one case per row, and each failure message
 * carries the row's input, so a new case needs only a new row.
 */
#include "search_address.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "devtools_browser.h"

namespace {

TEST(search_address, only_pages_under_the_site_address) {
  // An allowed address is the base followed by nothing, a slash or a question mark; more host
  // characters, an @ or a port make it another site. Dot segments are refused even when written as
  // %2e, but "..%20x" passes, since that segment is more than two dots.
  struct row { const char* base; std::string address; bool allowed; };
  const char* site = "https://www.jiosaavn.com";
  // The base ends in a slash here, yet the address without it is allowed, while jiosaavn-webx,
  // which merely starts alike, is not.
  const char* local = "http://127.0.0.1:8080/jiosaavn-web/";
  const row rows[] = {
      {site, "https://www.jiosaavn.com/search/album/Drive%20Hindi", true},
      {site, "https://www.jiosaavn.com/search/album/Dil%20%22Bechara%22%7C%5Bx%5D", true},
      {site, "https://www.jiosaavn.com", true},
      {site, "https://www.jiosaavn.com/", true},
      {site, "https://www.jiosaavn.com?q=1", true},
      {site, "https://www.jiosaavn.com.evil.example/search", false},
      {site, "https://www.jiosaavn.com@evil.example/", false},
      {site, "https://www.jiosaavn.com:8443/search", false},
      {site, "http://www.jiosaavn.com/search", false},
      {site, "https://evil.example/?next=https://www.jiosaavn.com/", false},
      {site, "file:///etc/passwd", false},
      {site, "javascript:alert(1)", false},
      {site, "", false},
      {site, "https://www.jiosaavn.com/search/album/a b", false},
      {site, "https://www.jiosaavn.com/search\n/x", false},
      {site, "https://www.jiosaavn.com/search\x1b[2J", false},
      {local, "http://127.0.0.1:8080/jiosaavn-web/search/album/x", true},
      {local, "http://127.0.0.1:8080/jiosaavn-web", true},
      {local, "http://127.0.0.1:8080/jiosaavn-webx/search", false},
      {local, "http://127.0.0.1:8080/jiosaavn-web/../spotify-api/v1/me", false},
      {local, "http://127.0.0.1:8080/jiosaavn-web/./search", false},
      {local, "http://127.0.0.1:8080/jiosaavn-web/%2e%2E/spotify-api", false},
      {local, "http://127.0.0.1:8080/jiosaavn-web/search\\..\\..\\x", false},
      {local, "http://127.0.0.1:8080/jiosaavn-web/search/album/..%20x", true},
      {"", "https://www.jiosaavn.com/search", false},
  };
  for (const row& r : rows) {
    std::string reason;
    EXPECT_EQ(search_address_allowed(r.address, r.base, reason), r.allowed) << r.address;
    // A refusal must give its reason; for allowed addresses the text is left unchecked.
    if (!r.allowed) {
      EXPECT_FALSE(reason.empty()) << r.address;
    }
  }
}

TEST(search_address, the_whole_rest_of_the_target_is_the_address) {
  // An address with a plain "://" is taken as it stands, so its %20 stays. One that is escaped as
  // a whole is decoded exactly once, which turns %2520 into %20. The parameter name must match in
  // full, so curl= does not count as url=.
  struct row { const char* target; bool found; const char* address; };
  const row rows[] = {
      {"/search?url=https://h/search/album/a%20b", true, "https://h/search/album/a%20b"},
      {"/search?url=https://h/a?b=1&c=2", true, "https://h/a?b=1&c=2"},
      {"/search?url=https%3A%2F%2Fh%2Fsearch%2Falbum%2Fa%2520b", true, "https://h/search/album/a%20b"},
      {"/search?x=1&url=https://h/", true, "https://h/"},
      {"/search?curl=https://h/", false, ""},
      {"/search", false, ""},
  };
  for (const row& r : rows) {
    std::string address;
    EXPECT_EQ(search_address_of(r.target, address), r.found) << r.target;
    // The address is compared only when one was found; its content after a failure is not part of
    // the rule.
    if (r.found) {
      EXPECT_EQ(address, r.address) << r.target;
    }
  }
}

TEST(browser_arguments, headless_on_the_pipe_with_a_private_profile_and_the_sandbox_unless_superuser) {
  // The last argument tells whether the superuser starts the browser; only then may --no-sandbox
  // appear.
  std::vector<std::string> user = devtools_browser_arguments("/usr/bin/chromium", "/tmp/x/b", false);
  ASSERT_FALSE(user.empty());
  EXPECT_EQ(user.front(), "/usr/bin/chromium");
  for (const char* wanted : {"--headless=new", "--remote-debugging-pipe", "--user-data-dir=/tmp/x/b/profile",
                             "--disable-background-networking", "--disable-component-update", "--disable-sync",
                             "--no-first-run"})
    EXPECT_NE(std::find(user.begin(), user.end(), wanted), user.end()) << wanted;
  // Looks at every argument, because a debugging port in any form, with or without a value, could
  // be reached by other programs on the machine, unlike the pipe.
  for (const std::string& a : user) {
    EXPECT_EQ(a.rfind("--remote-debugging-port", 0), std::string::npos) << "no port: " << a;
    EXPECT_NE(a, "--no-sandbox");
  }
  std::vector<std::string> root = devtools_browser_arguments("/usr/bin/chromium", "/tmp/x/b", true);
  EXPECT_NE(std::find(root.begin(), root.end(), "--no-sandbox"), root.end());
}

}  // namespace
