// /search with headless Chromium against a page whose hits a script builds after loading.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <future>

#include "closed_port.h"
#include "fakeweb_server.h"
#include "program_install.h"
#include "companion_process.h"
#include "search_pages.h"
#include "tmux_session.h"

namespace {

const search_hit__ drive = {"Drive", "/album/drive/SG7tqyDYavU_"};
// Holds characters that HTML, a script or a line-based reader could trip over, to show that a
// title comes through whole.
const search_hit__ bechara = {"Dil \"Bechara\" | [Deluxe] {2020} .. \x1b[31m", "/album/dil-bechara/a,b-c_"};
const search_hit__ padding = {"Padding", "/album/padding/Zz9_"};

// Passes the wait bound as text, since settings reach the companion as environment values. The
// page delays in these tests are chosen against this bound.
companion_start__ settings(const search_pages& pages, int wait_ms = 10000) {
  companion_start__ start;
  start.settings = {{"JIOSAAVN_WEB_URL", pages.base()}, {"COMPANION_PAGE_WAIT_MS", std::to_string(wait_ms)}};
  return start;
}

// The address goes into the query as it is, so callers must have escaped spaces and quotes. The
// status is optional, for tests that look only at the body.
std::string search(const companion_process& companion, const std::string& address, int* status = nullptr) {
  http_reply reply = companion.get("/search?url=" + address);
  if (status) *status = reply.status;
  return reply.body;
}

bool holds(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

TEST(companion_search, script_built_hits_arrive_with_the_end_of_the_list) {
  search_pages pages;
  // The hits appear after 1000 ms, well within the default bound of 10000 ms.
  pages.add("Dil Bechara", {{drive, bechara, padding}, 1000, true});
  companion_process companion(settings(pages));
  ASSERT_TRUE(companion.listening()) << companion.error_output();

  // Without a browser the page holds no hit.
  EXPECT_FALSE(holds(curl_call(pages.base() + "/search/album/Dil%20Bechara").body, "/album/"));

  int status = 0;
  std::string page = search(companion, pages.base() + "/search/album/Dil%20Bechara", &status);
  EXPECT_EQ(status, 200);
  EXPECT_TRUE(holds(page, "href=\"/album/drive/SG7tqyDYavU_\""));
  EXPECT_TRUE(holds(page, "href=\"/album/dil-bechara/a,b-c_\""));
  EXPECT_TRUE(holds(page, "href=\"/album/padding/Zz9_\""));
  // The browser's own serialisation: quotes in attributes re-escaped, the rest as it is.
  EXPECT_TRUE(holds(page, "title=\"Dil &quot;Bechara&quot; | [Deluxe] {2020} .. \x1b[31m\""));
  // The end marker has to follow the last hit directly, so this shows that the list arrived
  // complete and not cut off while being built.
  EXPECT_TRUE(holds(page, std::string("/album/padding/Zz9_\">Padding</a></h4><p><span>Album") + hit_list_end));
  EXPECT_TRUE(holds(page, "<html"));
  EXPECT_EQ(pages.requests("Dil Bechara"), 2);  // curl's and the browser's
}

TEST(companion_search, one_browser_serves_every_search_and_a_second_waits_its_turn) {
  search_pages pages;
  // Both pages take 1500 ms to settle, so the two searches overlap, and each has a different hit
  // to tell the answers apart.
  pages.add("one", {{drive}, 1500, true});
  pages.add("two", {{padding}, 1500, true});
  companion_process companion(settings(pages));
  ASSERT_TRUE(companion.listening()) << companion.error_output();

  // Two at once: in one browser tab, a second page loaded early would replace the first.
  auto first = std::async(std::launch::async, [&] { return search(companion, pages.base() + "/search/album/one"); });
  auto second = std::async(std::launch::async, [&] { return search(companion, pages.base() + "/search/album/two"); });
  // Both answers are collected before either is checked, so a mix-up shows in full whichever
  // search was served first.
  std::string one = first.get(), two = second.get();
  EXPECT_TRUE(holds(one, drive.link) && !holds(one, padding.link)) << one;
  EXPECT_TRUE(holds(two, padding.link) && !holds(two, drive.link)) << two;

  // Taken once the browser is up; a later search must not add or replace a browser process.
  std::map<int, std::string> before = process_tree(companion.pid());
  EXPECT_TRUE(holds(search(companion, pages.base() + "/search/album/one"), drive.link));
  std::map<int, std::string> after = process_tree(companion.pid());
  int browsers = 0;
  for (const auto& process : after) {
    // Counts main browser processes only: Chromium's helpers carry --type= and may come and go
    // between searches.
    if (!holds(process.second, "--remote-debugging-pipe") || holds(process.second, "--type=")) continue;
    ++browsers;
    EXPECT_TRUE(before.count(process.first)) << "the same browser stays for the run";
  }
  EXPECT_EQ(browsers, 1);
}

TEST(companion_search, a_page_without_hits_answers_once_it_says_so) {
  search_pages pages;
  pages.add("Nothing Like It", {{}, 500, true});
  pages.add("Drive", {{drive}, 500, true});
  // The largest bound there is, far beyond the 30 s that the request allows: only "No
  // results" or the list can end the wait.
  companion_process companion(settings(pages, 2147483647));
  ASSERT_TRUE(companion.listening()) << companion.error_output();
  std::vector<std::string> extra = key_header(companion.key());
  // curl's 30 s limit is what makes the test fail if the companion waits for its bound instead of
  // for the page.
  extra.insert(extra.end(), {"--max-time", "30"});
  http_reply reply =
      curl_call(companion.base() + "/search?url=" + pages.base() + "/search/album/Nothing%20Like%20It", extra);
  EXPECT_EQ(reply.status, 200) << reply.body;
  EXPECT_TRUE(holds(reply.body, "No results found"));
  // The notice's text is in the HTML from the start, hidden by display:none, so finding it proves
  // little. This spelling of the style appears only after the script has set it.
  EXPECT_TRUE(holds(reply.body, "style=\"display: block;\"")) << reply.body;
  EXPECT_FALSE(holds(reply.body, "href=\"/album/"));
  // The same huge bound with a page that has hits: the end of the list must end the wait as well.
  reply = curl_call(companion.base() + "/search?url=" + pages.base() + "/search/album/Drive", extra);
  EXPECT_EQ(reply.status, 200) << reply.body;
  EXPECT_TRUE(holds(reply.body, drive.link)) << reply.body;
}

TEST(companion_search, a_slow_page_within_the_bound_and_one_that_never_settles) {
  search_pages pages;
  // 3000 ms is half of the bound of 6000 ms set below, so a slow page still counts as an answer.
  pages.add("slow", {{drive}, 3000, true});
  // It has a hit, but settles is false, so the script that would show it is left out.
  pages.add("never", {{drive}, 0, false});
  companion_process companion(settings(pages, 6000));
  ASSERT_TRUE(companion.listening()) << companion.error_output();
  std::string slow = search(companion, pages.base() + "/search/album/slow");
  EXPECT_TRUE(holds(slow, drive.link)) << slow;
  EXPECT_TRUE(holds(slow, hit_list_end));

  // Neither hits nor "No results" by the bound: the site never built the page, which says
  // nothing about the search.
  int status = 0;
  std::string never = search(companion, pages.base() + "/search/album/never", &status);
  // 504 marks a page that ran out of time, as against the 502 for a site or browser that failed.
  EXPECT_EQ(status, 504);
  EXPECT_EQ(never.rfind("ERROR|", 0), 0u) << never;
}

TEST(companion_search, a_hostile_page_costs_only_its_own_search) {
  search_pages pages;
  pages.add("Drive", {{drive}, 200, true});
  // One page to try: its script runs before the page's own, which would list the padding hit after
  // 300 ms.
  struct hostile_case {
    std::string query;
    std::string script;
    bool answered;  // the page goes on to build its list once its dialogs are dismissed
  };
  // A dismissed confirm gives false, so the throw in "dialogs" is not reached. "alerts" and "busy"
  // never let the page's own script run, and "late" blocks after 100 ms, when the page has loaded
  // but its list is not yet due.
  const std::vector<hostile_case> cases = {
      {"alert", "alert('hello');", true},
      {"dialogs", "if (confirm('sure?')) throw 1; prompt('name?'); alert('bye');", true},
      {"alerts", "for (;;) alert('again');", false},
      {"busy", "for (;;) {}", false},
      {"late", "setTimeout(function () { for (;;) {} }, 100);", false},
  };
  companion_process companion(settings(pages, 3000));
  ASSERT_TRUE(companion.listening()) << companion.error_output();
  for (const hostile_case& c : cases) {
    // The page is added while the companion runs, which the page server's lock allows. Its hit
    // differs from Drive's, so a leftover in the next answer would be noticed.
    pages.add(c.query, {{padding}, 300, true}, c.script);
    int status = 0;
    std::string page = search(companion, pages.base() + "/search/album/" + c.query, &status);
    if (c.answered) {
      EXPECT_EQ(status, 200) << c.query << ": " << page;
      EXPECT_TRUE(holds(page, padding.link)) << c.query;
    } else {
      // A script that never ends has to cost no more than the bound of 3000 ms, after which the
      // search is given up.
      EXPECT_EQ(status, 504) << c.query;
      EXPECT_EQ(page.rfind("ERROR|", 0), 0u) << c.query << ": " << page;
    }
    // The next search is served, and sees nothing of the page before.
    page = search(companion, pages.base() + "/search/album/Drive", &status);
    EXPECT_EQ(status, 200) << "after " << c.query << ": " << page;
    EXPECT_TRUE(holds(page, drive.link) && !holds(page, padding.link)) << "after " << c.query << ": " << page;
  }
}

TEST(companion_search, outside_addresses_are_refused_without_a_browser) {
  search_pages pages;
  companion_process companion(settings(pages));
  ASSERT_TRUE(companion.listening()) << companion.error_output();
  // The cases are another site, a local file, a way out by dot segments, a host or path that
  // merely starts alike, and no address at all.
  for (const std::string& address :
       {std::string("https://example.com/"), std::string("file:///etc/passwd"), pages.base() + "/../secret",
        pages.base() + ".evil.example/", std::string("")}) {
    http_reply reply = companion.get("/search?url=" + address);
    EXPECT_EQ(reply.status, 403) << address;
    EXPECT_EQ(reply.body.rfind("REFUSED|", 0), 0u) << address << ": " << reply.body;
  }
  // Without a url parameter the request is malformed and gets 400, while an empty one above is an
  // address that is refused with 403.
  EXPECT_EQ(companion.get("/search").status, 400);
  // An empty tree shows that addresses are judged before a browser is started.
  EXPECT_TRUE(process_tree(companion.pid()).empty());
}

TEST(companion_search, a_browser_that_died_is_started_again_and_a_dead_site_is_an_error) {
  search_pages pages;
  pages.add("Drive", {{drive}, 200, true});
  companion_process companion(settings(pages));
  ASSERT_TRUE(companion.listening()) << companion.error_output();
  // Brings the browser up; without it there would be nothing to kill, and the search below would
  // pass as a plain first start.
  ASSERT_TRUE(holds(search(companion, pages.base() + "/search/album/Drive"), drive.link));
  // Kills the main process only, the one without --type=, and outright, so that it cannot tidy up.
  for (const auto& process : process_tree(companion.pid()))
    if (holds(process.second, "--headless=new") && !holds(process.second, "--type=")) kill(process.first, SIGKILL);
  // The very next search has to succeed: the loss is noticed and made good within that request,
  // not reported to the caller.
  EXPECT_TRUE(holds(search(companion, pages.base() + "/search/album/Drive"), drive.link));
  // One request for each search: the page was not loaded a second time because of the restart.
  EXPECT_EQ(pages.requests("Drive"), 2);
  // What the killed browser could not clear away goes with the companion.
  companion.get("/kill-server/COMMAND_FROM_CPP");
  EXPECT_EQ(companion.wait_end(20000), 0);
  EXPECT_EQ(folder_names(companion.tmp_folder().path()), std::vector<std::string>{});
}

TEST(companion_search, a_site_that_does_not_answer_or_answers_an_error_is_an_error_not_a_page) {
  // Supplies a port on which nothing answers, so the browser's connection fails at once instead of
  // running into the bound.
  closed_port closed;
  std::string base = "http://127.0.0.1:" + std::to_string(closed.port()) + "/jiosaavn-web";
  companion_process companion({{{"JIOSAAVN_WEB_URL", base}}});
  ASSERT_TRUE(companion.listening()) << companion.error_output();
  http_reply reply = companion.get("/search?url=" + base + "/search/album/Drive");
  EXPECT_EQ(reply.status, 502);
  // Only the start is compared, because what follows is detail about the failed load.
  EXPECT_EQ(reply.body.rfind("ERROR|the page did not load", 0), 0u) << reply.body;

  // A page the site answers with 404 is no page of hits, nor one still being built.
  search_pages pages;
  // A companion takes its site address at the start, so the second site needs another one. The
  // bound of 60000 ms is long, so that the 404 itself must end the wait.
  companion_process other(settings(pages, 60000));
  ASSERT_TRUE(other.listening()) << other.error_output();
  reply = other.get("/search?url=" + pages.base() + "/search/album/Unknown");
  EXPECT_EQ(reply.status, 502);
  EXPECT_EQ(reply.body, "ERROR|the site answered the page with HTTP 404");
}

TEST(companion_search, the_browser_named_by_the_starter_is_the_one_used) {
  search_pages pages;
  pages.add("Drive", {{drive}, 200, true});
  companion_start__ start = settings(pages);
  temp_folder tools;
  // A browser that notes its start, then runs the real one.
  std::string browser = tools.file("browser");
  // exec replaces the shell with the browser, so the process id and the open pipe ends stay the
  // same and the companion still talks to the browser itself. The arguments are passed on
  // unchanged.
  write_file(browser, "#!/bin/sh\necho started >> " + tools.file("browser.log") + "\nexec /usr/bin/chromium \"$@\"\n");
  // The file has to be executable, or the companion could not start it.
  chmod(browser.c_str(), 0755);
  start.browser = browser;
  companion_process companion(start);
  ASSERT_TRUE(companion.listening()) << companion.error_output();
  EXPECT_TRUE(holds(search(companion, pages.base() + "/search/album/Drive"), drive.link));
  // Exactly one line: the named program was used, and it was started once.
  EXPECT_EQ(read_file(tools.file("browser.log")), "started\n");
}

TEST(companion_search, no_browser_is_an_error_answer_and_the_server_stays) {
  search_pages pages;
  companion_start__ start = settings(pages);
  start.browser = "/nonexistent/chromium";
  companion_process companion(start);
  ASSERT_TRUE(companion.listening()) << companion.error_output();
  int status = 0;
  std::string answer = search(companion, pages.base() + "/search/album/Drive", &status);
  EXPECT_EQ(status, 502);
  // The whole text is compared, because it has to tell the user which path was tried.
  EXPECT_EQ(answer, "ERROR|the browser did not start: the browser could not be started from /nonexistent/chromium");
  // A failed browser start ends the search but not the companion, which goes on answering.
  EXPECT_EQ(companion.get("/").body, "LISTENING");
}

}  // namespace

namespace {

// fakeweb's own search page, whose script asks the site's search call and builds the list.
TEST(companion_search, fakeweb_search_pages_give_their_hits_or_their_notice) {
  // The delay makes the site's search call slow, so the page is loaded before its hits are known
  // and the companion has to wait for them.
  fakeweb_server server({"--site-search-delay", "500"});
  ASSERT_TRUE(server.running()) << server.error_output();
  const std::string site = server.base() + "/jiosaavn-web";
  companion_start__ start;
  // Only the address is set, so the companion's own default page bound applies here.
  start.settings = {{"JIOSAAVN_WEB_URL", site}};
  companion_process companion(start);
  ASSERT_TRUE(companion.listening()) << companion.error_output();

  // The address is escaped by hand: %22 is a quotation mark and %20 a space, so two quoted phrases
  // and a year are searched for.
  std::string page = search(companion, site + "/search/album/%22Grey%20Gulls%22%20%22Harbour%20Rain%22%202023");
  EXPECT_TRUE(holds(page, "title=\"Harbour Rain\" href=\"/album/harbour-rain/1kzG5Cs7yMMH\"")) << page;
  EXPECT_TRUE(holds(page, "title=\"Midnight Harbour\"")) << page;
  EXPECT_TRUE(holds(page, hit_list_end)) << page;
  // The hits' thumbnails stay in the page unfetched: tracklift fetches the covers it compares.
  EXPECT_TRUE(holds(page, "150x150.jpg")) << page;
  // Reads the site's request log: a line with both the image host and the browser would mean that
  // a thumbnail was fetched.
  for (const std::string& line : server.log_lines())
    EXPECT_FALSE(holds(line, "saavncdn ") && holds(line, " browser")) << line;

  int status = 0;
  std::string none =
      search(companion, site + "/search/album/%22Letter%20of%20the%20Station%22%20%22Quiet%20Engines%22%202022", &status);
  // A search without hits is a successful answer, 200 with the notice, unlike a page that never
  // settles.
  EXPECT_EQ(status, 200);
  EXPECT_TRUE(holds(none, "id=\"no-results\"")) << none;
  // Neither the end of a list nor an album link may appear, or a reader could take the notice page
  // for one with hits.
  EXPECT_FALSE(holds(none, hit_list_end));
  EXPECT_FALSE(holds(none, "href=\"/album/"));
}

}  // namespace
