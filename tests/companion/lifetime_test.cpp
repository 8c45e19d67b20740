// The companion as tracklift runs it: nothing of it or its browser outlives the run,
// however the run ends.
#include <gtest/gtest.h>

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <filesystem>
#include <future>

#include "companion_process.h"
#include "os_process.h"
#include "program_install.h"
#include "search_pages.h"
#include "tmux_session.h"

namespace {

// The map is keyed by process id, so the ids come out ascending and without duplicates.
std::vector<int> ids(const std::map<int, std::string>& tree) {
  std::vector<int> out;
  for (const auto& process : tree) out.push_back(process.first);
  return out;
}

// Adds up one true or false per process, so a process counts once however often part occurs in its
// text.
int count_containing(const std::map<int, std::string>& tree, const std::string& part) {
  int n = 0;
  for (const auto& process : tree) n += process.second.find(part) != std::string::npos;
  return n;
}

// Brings the browser up with one search and returns everything below the companion.
std::map<int, std::string> browser_tree(const companion_process& companion, search_pages& pages) {
  // The link is put into the page by script after 200 ms, so finding it in the reply shows that a
  // browser ran the page.
  pages.add("Drive", {{{"Drive", "/album/drive/SG7tqyDYavU_"}}, 200, true});
  http_reply reply = companion.get("/search?url=" + pages.base() + "/search/album/Drive");
  // These are EXPECT checks because an ASSERT returns without a value, which a function returning
  // a map does not allow; a failed search is recorded and the tree still comes back.
  EXPECT_EQ(reply.status, 200) << reply.body;
  EXPECT_NE(reply.body.find("/album/drive/SG7tqyDYavU_"), std::string::npos);
  // Taken only after the search is answered, when the browser is up. Callers need this snapshot
  // from before the end, since afterwards there is no companion left to look below.
  return process_tree(companion.pid());
}

// The browser and its private folder are there, and then all gone, with nothing left in
// the companion's temporary folder.
void expect_all_gone(const std::map<int, std::string>& tree, const companion_process& companion) {
  // Guards against an empty snapshot, for which the waiting and the loop below would pass without
  // having checked a single process.
  EXPECT_GE(count_containing(tree, "--headless=new"), 1);
  std::string profile = browser_profile(tree);
  // An empty path would make the folder checks below pass for nothing. The ASSERT leaves only this
  // helper; the calling test goes on.
  ASSERT_FALSE(profile.empty());
  // Comes before the one-time checks, which would otherwise race with processes that are still
  // ending.
  EXPECT_TRUE(all_gone(ids(tree), 20000));
  // Goes through the processes again one by one, so that a failure names the id and the text of
  // the one that survived.
  for (const auto& process : tree)
    EXPECT_FALSE(platform_process_alive(process.first)) << process.first << " " << process.second;
  // The profile sits in the companion's own temporary folder, which goes as a whole.
  EXPECT_FALSE(std::filesystem::exists(profile)) << profile;
  // The browser gets a folder of its own with the profile inside it, so the parent is that folder,
  // and it has to go as well.
  EXPECT_FALSE(std::filesystem::exists(std::filesystem::path(profile).parent_path()));
  EXPECT_EQ(folder_names(companion.tmp_folder().path()), std::vector<std::string>{});
}

// companion.get sends the key, so the 404s here come from the path or the method and not from a
// refusal.
TEST(companion_lifetime, listening_and_404_for_anything_else) {
  companion_process companion;
  ASSERT_TRUE(companion.listening()) << companion.error_output();
  http_reply hello = companion.get("/");
  EXPECT_EQ(hello.status, 200);
  EXPECT_EQ(hello.body, "LISTENING");
  // Near misses of the real paths: the kill path without its last part or with another one, a path
  // below /img-compare, and the probe's answer used as a path.
  for (const char* path : {"/nothing", "/kill-server", "/kill-server/OTHER", "/img-compare/x", "/LISTENING"})
    EXPECT_EQ(companion.get(path).status, 404) << path;
  // curl_call sends no key of its own, so it goes in with the extra arguments. The path is the
  // real kill path, which must not work by POST.
  std::vector<std::string> post = key_header(companion.key());
  post.insert(post.end(), {"-X", "POST", "-d", ""});
  EXPECT_EQ(curl_call(companion.base() + "/kill-server/COMMAND_FROM_CPP", post).status, 404);
  // Asks without waiting; -2 is the result while the companion still runs, as against the 0 or 1
  // it ends with in other tests.
  EXPECT_EQ(companion.wait_end(0), -2);
  // Nothing was started for these: no browser below it.
  EXPECT_TRUE(process_tree(companion.pid()).empty());
}

TEST(companion_lifetime, kill_request_ends_it_with_its_browser_and_folder) {
  // Declared before the companion, and so destroyed after it: the site is there for as long as the
  // companion may ask it.
  search_pages pages;
  companion_process companion({{{"JIOSAAVN_WEB_URL", pages.base()}}});
  ASSERT_TRUE(companion.listening()) << companion.error_output();
  std::map<int, std::string> tree = browser_tree(companion, pages);
  // The key stays with the companion: its browser is not handed it.
  for (const auto& process : tree)
    EXPECT_EQ(read_file("/proc/" + std::to_string(process.first) + "/environ").find(companion.key()), std::string::npos)
        << process.second;
  companion.get("/kill-server/COMMAND_FROM_CPP");
  // The end is awaited before the folders are looked at, since the companion may clear them until
  // its last moment.
  EXPECT_EQ(companion.wait_end(20000), 0) << companion.error_output();
  expect_all_gone(tree, companion);
}

TEST(companion_lifetime, stop_signals_end_it_likewise) {
  // Each signal gets its own page server, companion and browser, because the round before has
  // ended its own.
  for (int signal_number : {SIGTERM, SIGINT}) {
    search_pages pages;
    companion_process companion({{{"JIOSAAVN_WEB_URL", pages.base()}}});
    ASSERT_TRUE(companion.listening()) << companion.error_output();
    std::map<int, std::string> tree = browser_tree(companion, pages);
    // A positive id reaches that one process only. The browser does not get the signal, so its end
    // has to follow from the companion's.
    kill(companion.pid(), signal_number);
    EXPECT_EQ(companion.wait_end(20000), 0) << strsignal(signal_number);
    expect_all_gone(tree, companion);
  }
}

TEST(companion_lifetime, a_kill_request_during_a_search_does_not_wait_for_the_page) {
  search_pages pages;
  // With settles false the page's script is empty, so neither a hit nor the notice ever shows.
  pages.add("never", {{}, 0, false});
  // A page bound far longer than the test allows: only ending the browser ends the search.
  companion_process companion({{{"JIOSAAVN_WEB_URL", pages.base()}, {"COMPANION_PAGE_WAIT_MS", "300000"}}});
  ASSERT_TRUE(companion.listening()) << companion.error_output();
  // An ordinary search first, so that the browser is already up and its processes are known when
  // the endless search begins.
  std::map<int, std::string> tree = browser_tree(companion, pages);
  // The search blocks until it is answered, so it needs a thread of its own. Without
  // std::launch::async it could be put off until get(), and the page would never be requested in
  // time.
  auto searching = std::async(std::launch::async, [&] {
    std::vector<std::string> extra = key_header(companion.key());
    // curl gives up after 40 s: later than the 20000 allowed for the end, but far earlier than the
    // page bound of 300000 ms.
    extra.insert(extra.end(), {"--max-time", "40"});
    return curl_call(companion.base() + "/search?url=" + pages.base() + "/search/album/never", extra);
  });
  // The kill request has to wait until the page was fetched, or it could arrive before the search
  // began. If this fails, the future's destructor still waits for curl, at most 40 s, before the
  // companion and pages that the lambda uses are destroyed.
  ASSERT_TRUE(eventually([&] { return pages.requests("never") == 1; }, 20000));
  companion.get("/kill-server/COMMAND_FROM_CPP");
  EXPECT_EQ(companion.wait_end(20000), 0) << companion.error_output();
  // The search got an answer or a closed connection, either way before its own time-out.
  EXPECT_NE(searching.get().body.find("ERROR|"), std::string::npos);
  expect_all_gone(tree, companion);
}

TEST(companion_lifetime, a_starter_killed_outright_takes_it_along) {
  search_pages pages;
  // The second value is the port, and the third, set in this test alone, goes with the
  // starter_pid() used below.
  companion_process companion({{{"JIOSAAVN_WEB_URL", pages.base()}}, 0, true});
  ASSERT_TRUE(companion.listening());
  std::map<int, std::string> tree = browser_tree(companion, pages);
  // The tree holds only what is below the companion, so its own id is added to have its end
  // checked too.
  tree[companion.pid()] = "companion_server";
  // SIGKILL cannot be caught, so the starter passes nothing on and clears nothing away; the end of
  // the rest must come about without its help.
  kill(companion.starter_pid(), SIGKILL);
  expect_all_gone(tree, companion);
}

TEST(companion_lifetime, a_long_temporary_folder_costs_no_browser_and_keeps_nothing) {
  // A TMPDIR so deep that a socket below it would pass the system's 107 bytes.
  temp_folder deep;
  // The folder name alone takes 64 bytes, before the path above it and whatever is created below
  // are added.
  const std::string tmp = deep.file(std::string(64, 'x'));
  ASSERT_TRUE(std::filesystem::create_directory(tmp));
  search_pages pages;
  companion_process companion({{{"JIOSAAVN_WEB_URL", pages.base()}, {"TMPDIR", tmp}}});
  ASSERT_TRUE(companion.listening()) << companion.error_output();
  std::map<int, std::string> tree = browser_tree(companion, pages);
  // The browser's own temporary folder, as its environment names it.
  std::string browser_tmp;
  // Looks for the browser's main process: it has the pipe switch, while Chromium's helper
  // processes carry a --type= switch and are passed over.
  for (const auto& process : tree) {
    if (process.second.find("--remote-debugging-pipe") == std::string::npos ||
        process.second.find("--type=") != std::string::npos)
      continue;
    std::string environment = read_file("/proc/" + std::to_string(process.first) + "/environ");
    // The environment is a run of NAME=value entries, each ended by a zero byte. The leading zero
    // byte keeps a longer name ending in TMPDIR from matching, and the length 8 is given because a
    // plain C string would end at that byte.
    std::size_t at = environment.find(std::string("\0TMPDIR=", 8));
    // The value starts at at + 8 and runs to the next zero byte. With at 0 and the value /t, that
    // byte is at 10 and the length is 10 - 0 - 8 = 2.
    if (at != std::string::npos) browser_tmp = environment.substr(at + 8, environment.find('\0', at + 8) - at - 8);
  }
  ASSERT_FALSE(browser_tmp.empty());
  // Shows that the folder exists while the browser runs; only then does its absence after the end
  // mean anything.
  EXPECT_TRUE(std::filesystem::is_directory(browser_tmp)) << browser_tmp;
  companion.get("/kill-server/COMMAND_FROM_CPP");
  EXPECT_EQ(companion.wait_end(20000), 0) << companion.error_output();
  EXPECT_TRUE(all_gone(ids(tree), 20000));
  EXPECT_FALSE(std::filesystem::exists(browser_tmp)) << browser_tmp;
  EXPECT_EQ(folder_names(tmp), std::vector<std::string>{});
}

TEST(companion_lifetime, a_taken_port_is_named_and_ends_it_with_status_1) {
  // SOCK_CLOEXEC keeps the companion started below from inheriting this socket.
  int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  // The zeroed port makes bind pick a free one, and getsockname then writes the chosen port back
  // into the same structure.
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof address;
  ASSERT_EQ(bind(fd, reinterpret_cast<sockaddr*>(&address), length), 0);
  ASSERT_EQ(listen(fd, 1), 0);
  ASSERT_EQ(getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length), 0);
  int port = ntohs(address.sin_port);

  companion_process companion({{}, port});
  // The socket listens but nothing accepts on it, so the probe gets no answer from this port.
  EXPECT_FALSE(companion.listening());
  EXPECT_EQ(companion.wait_end(20000), 1);
  EXPECT_NE(companion.error_output().find("port " + std::to_string(port)), std::string::npos)
      << companion.error_output();
  // Closed only after the checks, so that the port stays taken for as long as the companion tries
  // it.
  close(fd);
}

TEST(companion_lifetime, a_port_in_use_by_another_companion_is_not_shared) {
  companion_process first;
  ASSERT_TRUE(first.listening()) << first.error_output();
  // (Its probe may well be answered, by the first.)
  companion_process second({{}, first.port()});
  EXPECT_EQ(second.wait_end(20000), 1);
  EXPECT_NE(second.error_output().find("port " + std::to_string(first.port())), std::string::npos)
      << second.error_output();
  // rfind with position 0 tests for a prefix. Ten requests, because with a shared port some
  // connections could go to the second companion, and a single one might reach the first by luck.
  for (int i = 0; i < 10; ++i) EXPECT_EQ(first.get("/img-compare?paths=a.jpg|b.jpg").body.rfind("NO_MATCH|", 0), 0u);
}

TEST(companion_key, every_request_but_the_probe_needs_the_key_in_its_header) {
  companion_process companion;
  ASSERT_TRUE(companion.listening()) << companion.error_output();
  const std::string key = companion.key();
  EXPECT_EQ(curl_call(companion.base() + "/").body, "LISTENING");
  struct way { const char* name; std::string query; std::vector<std::string> arguments; };
  // The key cut by one character and the key with one more show that the whole value has to match,
  // not a prefix. The semicolon in the last row is curl's way to send a header with an empty
  // value.
  const way ways[] = {
      {"no key", "", {}},
      {"another key", "", key_header(fresh_companion_key())},
      {"the key cut short", "", key_header(key.substr(0, key.size() - 1))},
      {"the key and more", "", key_header(key + "0")},
      {"the key in the query", "&key=" + key, {}},
      {"the key in another header", "", {"-H", "Authorization: Bearer " + key}},
      {"an empty key", "", {"-H", "X-Companion-Key;"}},
  };
  // Each path already has a query, so that "&key=" can be appended to it. The unknown path is
  // refused as well: the key is checked before the path, and a caller without it does not learn
  // which paths exist.
  for (const char* path : {"/img-compare?paths=a.jpg|b.jpg", "/search?url=http://127.0.0.1:1/search/album/x",
                           "/kill-server/COMMAND_FROM_CPP?x", "/nothing?x"}) {
    for (const way& w : ways) {
      http_reply reply = curl_call(companion.base() + path + w.query, w.arguments);
      EXPECT_EQ(reply.status, 403) << path << ", " << w.name << ": " << reply.body;
      EXPECT_EQ(reply.body.rfind("REFUSED|", 0), 0u) << path << ", " << w.name << ": " << reply.body;
    }
  }
  // Four paths tried in seven ways make 28 refused requests, seven of them to the kill path, and
  // the companion must still be running.
  EXPECT_EQ(companion.wait_end(0), -2);
  // The same kinds of request with the key get their ordinary answers, so it was the key that
  // decided above.
  EXPECT_EQ(companion.get("/img-compare?paths=a.jpg|b.jpg").body.rfind("NO_MATCH|", 0), 0u);
  EXPECT_EQ(companion.get("/nothing").status, 404);
  EXPECT_EQ(companion.get("/kill-server/COMMAND_FROM_CPP").body, "ENDING");
  EXPECT_EQ(companion.wait_end(20000), 0);
}

TEST(companion_key, a_companion_handed_no_key_does_not_start) {
  // Starts from the default settings and empties only the key, so that nothing else can be why the
  // start fails.
  companion_start__ start;
  start.key = "";
  companion_process companion(start);
  EXPECT_FALSE(companion.listening());
  EXPECT_EQ(companion.wait_end(20000), 1);
  EXPECT_NE(companion.error_output().find("TRACKLIFT_COMPANION_KEY"), std::string::npos) << companion.error_output();
}

}  // namespace
