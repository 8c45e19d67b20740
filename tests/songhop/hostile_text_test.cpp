// Text from the services stays data: titles, album and playlist names with line breaks, "|",
// escape sequences, C1 controls and "[]{}" (tests/songhop/hostile_catalogue.json) change
// neither the terminal, nor a result line, nor the report, nor a request; links as users
// share them; a playlist name too long for a file name.
#include <gtest/gtest.h>

#include <unistd.h>

#include <string>
#include <vector>

#include "headless_browser.h"
#include "report_checks.h"
#include "sample_catalogue.h"
#include "songhop_install.h"
#include "temp_folder.h"
#include "tmux_session.h"

namespace {

const char hostile_playlist[] = "HostilePlaylistAAAAAA1";
const char long_name_playlist[] = "LongNamePlaylistAAAAA1";
// The playlist's name as a file name: line break, "|" and ESC become "_".
const char hostile_files[] = "Hostile__Name_[31m [x]{y}";

std::string hostile_track(int n) { return track_link("HostileTrackAAAAAAAAA" + std::to_string(n)); }

fakeweb_server hostile_server(const std::vector<std::string>& options = {}) {
  return fakeweb_server(options, HOSTILE_CATALOGUE);
}

std::string replace_all(std::string text, const std::string& from, const std::string& to) {
  for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
    text.replace(at, from.size(), to);
  return text;
}

// Bytes a terminal takes as commands: C0 but line feed and tab, DEL, and C1 in UTF-8.
std::vector<std::string> control_bytes_in(const std::string& text) {
  std::vector<std::string> found;
  for (std::size_t i = 0; i < text.size(); ++i) {
    unsigned char c = static_cast<unsigned char>(text[i]);
    bool c1 = c == 0xC2 && i + 1 < text.size() && static_cast<unsigned char>(text[i + 1]) >= 0x80 &&
              static_cast<unsigned char>(text[i + 1]) <= 0x9F;
    if ((c < 0x20 && c != '\n' && c != '\t') || c == 0x7F || c1)
      found.push_back("byte " + std::to_string(c) + " at " + std::to_string(i));
  }
  return found;
}

// Redirected output: every item line stays one line without a control byte; the targets
// whose line would split go to the failed file and do not count as converted; the ISRC with
// "[1-3]{a,b}" is never expanded into several requests.
TEST(HostileText, StaysDataInTheOutputTheResultFilesAndTheRequests) {
  fakeweb_server server = hostile_server();
  ASSERT_TRUE(server.running()) << server.error_output();
  songhop_install songhop;
  program_result r = songhop.run(server, {playlist_link(hostile_playlist), "--client", sample_client()});
  EXPECT_EQ(r.status, 0) << r.output;
  EXPECT_EQ(control_bytes_in(r.output), std::vector<std::string>()) << r.output;
  EXPECT_NE(r.output.find("Pipe ]2;pwned-title Song - Album [2J31m|x [1]{2}second line ."), std::string::npos)
      << r.output;
  EXPECT_NE(r.output.find("BreakForged line [31mred - Album"), std::string::npos) << r.output;
  std::string summary = "\n\t1 of 4 Songs Converted...\n";
  EXPECT_EQ(closing_lines(r, summary), summary) << r.output;

  std::string files = std::string(hostile_files);
  EXPECT_EQ(file_lines(songhop.started(files + "_converted.txt")),
            std::vector<std::string>{hostile_track(3) + "|https://www.deezer.com/track/500003"});
  EXPECT_EQ(file_lines(songhop.started(files + "_failed.txt")),
            (std::vector<std::string>{hostile_track(1), hostile_track(2), hostile_track(4)}));

  for (const std::string& line : request_log(server)) {
    EXPECT_EQ(line.find("isrc:XX1"), std::string::npos) << line;
    EXPECT_EQ(line.find("isrc:XX2"), std::string::npos) << line;
  }

  // The report page and the sheet keep the names as text, without a control byte; the sheet's
  // cells hold "|", brackets and braces as they are.
  std::string page = read_file(songhop.started(files + "_report.html"));
  std::string sheet = read_file(songhop.started(files + "_report.csv"));
  EXPECT_EQ(control_bytes_in(page), std::vector<std::string>()) << page;
  EXPECT_EQ(control_bytes_in(replace_all(sheet, "\r\n", "\n")), std::vector<std::string>()) << sheet;
  std::vector<std::string> titles;
  for (const std::vector<std::string>& row : sheet_rows(sheet)) titles.push_back(row.at(1));
  EXPECT_EQ(titles, (std::vector<std::string>{"Title", "Pipe ]2;pwned-title Song", "BreakForged line [31mred",
                                              "Clean [brackets] {braces} | pipe", "Globbed"}));
  if (browser_available()) {
    std::string dom = browser_dom("file://" + songhop.started(files + "_report.html"), 1000);
    EXPECT_NE(dom.find("<h1>Hostile|Name[31m [x]{y}</h1>"), std::string::npos) << dom;
    EXPECT_NE(dom.find(">Album [2J31m|x [1]{2}second line . "), std::string::npos) << dom;
    EXPECT_NE(dom.find(">Artist ]0;pwned<"), std::string::npos) << dom;
  }
}

// The pane's shell runs songhop with the settings and arguments; its exit status goes to
// status_file.
std::string run_in_pane(const songhop_install& songhop, const fakeweb_server& server,
                        const std::vector<std::string>& args, const std::string& status_file) {
  std::string command = "cd " + shell_quote(songhop.start_folder.path()) + " && env";
  for (const auto& [name, value] : songhop.environment(server)) command += " " + name + "=" + shell_quote(value);
  command += " " + shell_quote(songhop.exe());
  for (const std::string& a : args) command += " " + shell_quote(a);
  return command + "; echo $? > " + shell_quote(status_file);
}

// The live display in a real terminal: an escape sequence in a title does not retitle the
// window, and a line break in it starts no row of its own.
TEST(HostileText, TheLiveDisplayShowsItAsText) {
  fakeweb_server server = hostile_server({"--latency", "150"});
  ASSERT_TRUE(server.running()) << server.error_output();
  songhop_install songhop;
  temp_folder status_folder;
  std::string status_file = status_folder.file("status");
  tmux_session pane(120, 30, run_in_pane(songhop, server, {playlist_link(hostile_playlist), "--client", sample_client()},
                                         status_file));
  std::vector<std::string> titles;
  bool item_seen = false;
  bool forged_row = false;
  ASSERT_TRUE(eventually(
      [&] {
        std::string title = pane.format("#{pane_title}");
        if (titles.empty() || titles.back() != title) titles.push_back(title);
        std::vector<std::string> rows = pane.screen();
        item_seen = item_seen || count_containing(rows, "Pipe ]2;pwned-title Song") > 0;
        for (const std::string& row : rows) forged_row = forged_row || row.compare(0, 11, "Forged line") == 0;
        return !read_file(status_file).empty();
      },
      60000));
  EXPECT_EQ(read_file(status_file), "0\n");
  EXPECT_TRUE(item_seen) << joined(pane.history());
  EXPECT_FALSE(forged_row);
  for (const std::string& title : titles) EXPECT_EQ(title.find("pwned"), std::string::npos) << title;
}

// Links as users copy them: a language segment, a share tag, a trailing slash, a fragment,
// blanks around. An id of another shape is no playlist link: the run says so before it asks
// anything of anyone.
TEST(HostileText, PlaylistLinksAsUsersShareThem) {
  fakeweb_server server;
  ASSERT_TRUE(server.running()) << server.error_output();
  const std::string web = "https://open.spotify.com";
  const std::string id = sample::road_trip;
  for (const std::string& link : {"  " + web + "/intl-de/playlist/" + id + "/?si=4f1c2a#x ", "spotify:playlist:" + id + "\t"}) {
    SCOPED_TRACE(link);
    songhop_install songhop;
    program_result r = songhop.run(server, {link, "--client", sample_client()});
    EXPECT_EQ(r.status, 0) << r.output;
    std::string summary = "\n\t7 of 9 Songs Converted...\n";
    EXPECT_EQ(closing_lines(r, summary), summary) << r.output;
    EXPECT_EQ(file_lines(songhop.started("Road Trip_converted.txt")).size(), 7u);
  }
  for (const std::string& link : {web + "/playlist/" + id.substr(0, 21) + "%22", web + "/playlist/" + id + "x",
                                  web + "/playlist/{" + id.substr(1) + "}"}) {
    SCOPED_TRACE(link);
    songhop_install songhop;
    std::size_t before = server.log_lines().size();
    program_result r = songhop.run(server, {link, "--client", sample_client()});
    EXPECT_EQ(r.status, 1);
    std::string failed = "\n\tFailed...\n\tNot a Spotify playlist link: \"" + link + "\"; ";
    EXPECT_EQ(closing_lines(r, 2).substr(0, failed.size()), failed) << r.output;
    EXPECT_EQ(request_log(server, before), std::vector<std::string>{});
  }
}

// 120 characters of three bytes each: the results keep the name, cut at a character to fit
// the 255 bytes of a file name with the numbered tail; a dangling symbolic link at a result's
// name is passed over like a file, never written through.
TEST(HostileText, ALongNonLatinPlaylistNameKeepsTheResults) {
  fakeweb_server server = hostile_server();
  ASSERT_TRUE(server.running()) << server.error_output();
  songhop_install songhop;
  std::string start;
  for (int i = 0; i < 78; ++i) start += "\xE6\x97\xA5";  // 234 bytes: 255 - "_converted_NNNNN.txt"
  const std::string nowhere = songhop.started("nowhere");
  ASSERT_EQ(::symlink(nowhere.c_str(), songhop.started(start + "_failed.txt").c_str()), 0);

  program_result r = songhop.run(server, {playlist_link(long_name_playlist), "--client", sample_client()});
  EXPECT_EQ(r.status, 0) << r.output;
  EXPECT_EQ(file_lines(songhop.started(start + "_converted.txt")),
            std::vector<std::string>{hostile_track(3) + "|https://www.deezer.com/track/500003"});
  EXPECT_EQ(file_lines(songhop.started(start + "_failed_2.txt")), std::vector<std::string>{hostile_track(4)});
  EXPECT_FALSE(file_exists(nowhere));
}

}  // namespace
