// What a run leaves a person: each entry's outcome and reason as the converters' notes settle
// it, the sheet as a spreadsheet reads it (quoting, formulas neutralised), the report page as
// Debian's Chromium shows it (outside text stays text, nothing sticks out of a narrow or a wide
// window), and the names both files get.
#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <iostream>
#include <iterator>

#include "files.h"
#include "headless_browser.h"
#include "outcomes.h"
#include "report_checks.h"
#include "report_page.h"
#include "report_sheet.h"
#include "run_report.h"
#include "run_state.h"
#include "song_work.h"
#include "temp_folder.h"

namespace {

const std::string track_web = "https://open.spotify.com/track/";

// The duration is milliseconds as text: the default 185000 reads 0:03:05 in the sheet, 3725000
// reads 1:02:05, and the removed track's "0" leaves the cell empty.
spy_tag__ track(const std::string& title, const std::string& link, const std::string& duration = "185000") {
  spy_tag__ t;
  t.title = title;
  t.link = link;
  t.duration = duration;
  return t;
}

// One entry's notes and the words they must settle into. In road and not_checked, none means that
// the note is not made at all.
struct settle_case {
  const char* what;
  std::string link;
  reason__ road;
  std::vector<reason__> misses;  // noted in this order, each maybe more than once
  reason__ not_checked;
  // Whether the entry got a usable target. It can overrule the notes: a road noted as found with
  // converted false settles as "could not be checked".
  bool converted;
  const char* outcome;
  const char* reason;
};

TEST(outcomes, the_notes_of_a_road_settle_into_one_outcome_and_reason) {
  const std::string song = track_web + "AAAAAAAAAAAAAAAAAAAAAA";
  // The cases fix which note wins. A road found beats earlier misses, and a missing or unusable
  // answer beats doubts. The same doubt twice keeps its own reason, while two different doubts
  // become "several candidates". The link decides for a local file, a removed track or an episode,
  // but a local file that was found still counts as found.
  const std::vector<settle_case> cases = {
      {"found", song, reason__::cache, {}, reason__::none, true, "found", "cache"},
      {"found after a look-alike", song, reason__::album_search, {reason__::cover_differs}, reason__::none, true,
       "found", "album search"},
      {"found, but its link cannot stand on a line", song, reason__::site_search, {}, reason__::none, false,
       "could not be checked", "an answer could not be used"},
      {"nothing noted", song, reason__::none, {}, reason__::none, false, "not on the service", "nothing found"},
      {"an album without a UPC", song, reason__::none, {reason__::no_upc}, reason__::none, false,
       "not on the service", "the Spotify album has no UPC"},
      {"one doubt, noted twice", song, reason__::none, {reason__::cover_differs, reason__::cover_differs},
       reason__::none, false, "no confident match", "cover differs"},
      {"two doubts", song, reason__::none, {reason__::cover_differs, reason__::length_differs}, reason__::none, false,
       "no confident match", "several candidates"},
      {"a doubt, then no answer", song, reason__::none, {reason__::singers_differ}, reason__::no_answer, false,
       "could not be checked", "a service did not answer"},
      {"an unreadable album among doubts", song, reason__::none,
       {reason__::cover_differs, reason__::unusable_answer}, reason__::none, false, "could not be checked",
       "an answer could not be used"},
      {"a local file", "spotify:local:A:B:Song:187", reason__::none, {reason__::nothing_found}, reason__::none, false,
       "not available on Spotify", "local file"},
      {"a local file found by its name", "spotify:local:A:B:Song:187", reason__::album_search, {}, reason__::none,
       true, "found", "album search"},
      {"a track no longer available", "", reason__::none, {}, reason__::none, false, "not available on Spotify",
       "removed track"},
      {"an episode", "https://open.spotify.com/episode/AAAAAAAAAAAAAAAAAAAAAA", reason__::none,
       {reason__::unusable_answer}, reason__::none, false, "not a song", "episode"},
  };
  // Called with the number of entries before the loops, which write and read outcomes by index.
  start_outcomes(cases.size());
  for (std::size_t i = 0; i < cases.size(); ++i) {
    const settle_case& c = cases[i];
    song_work__ song;
    // The note functions take no song: they reach this one through the scope, so the scope must be
    // alive while they are called. The outcome is copied out before both go at the end of the
    // turn.
    song_scope scope(song);
    // Misses are noted before the road, as in a search that meets a look-alike first, so a later
    // find has to override them.
    for (reason__ miss : c.misses) note_miss(miss);
    if (c.road != reason__::none) note_found(c.road);
    if (c.not_checked != reason__::none) note_not_checked(c.not_checked);
    outcomes[i] = song.outcome;
  }
  // Notes about no entry (the converter's pieces run outside a run) are dropped.
  note_miss(reason__::cover_differs);
  for (std::size_t i = 0; i < cases.size(); ++i) {
    const settle_case& c = cases[i];
    settle_outcome(outcomes[i], track("Song", c.link), c.converted);
    // The std::string makes this compare the words and not the addresses of two character arrays.
    EXPECT_EQ(outcome_text(outcomes[i].outcome), std::string(c.outcome)) << c.what;
    EXPECT_EQ(reason_text(outcomes[i].reason), std::string(c.reason)) << c.what;
  }
}

// Six entries, one of each kind, whose texts try to break out of a cell, a line, an element
// or an attribute.
run_report__ hostile_report() {
  run_report__ report;
  report.program = "songhop";
  report.service = "Deezer";
  report.search_base = "https://www.deezer.com/search/";
  report.playlist_name = "Road <b>Trip</b> & \"Friends\"";
  report.playlist_link = "https://open.spotify.com/playlist/Ct0vCvU3cYyOGPM6rTLZ5s";
  report.date = "2025-06-01 14:03";

  spy_tag__ found = track("Tick \"Tock\" $(id) & <i>x</i>", track_web + "A1AAAAAAAAAAAAAAAAAAAA");
  found.artists = "Ana Lima,Ben Okoro";
  found.album = "Say 'Yes' & ../..";
  found.isrc = "GBLNT1900001";
  found.small_cover = "https://i.scdn.co/image/ab67616d00004851";
  spy_tag__ doubtful = track("\"><img src=x onerror=alert(1)>", track_web + "A2AAAAAAAAAAAAAAAAAAAA", "3725000");
  doubtful.album = "</li></ol><script>alert(2)</script>";
  // A cover that is no web address: the page must show no picture for it, which leaves the first
  // entry's cover as the only one.
  doubtful.small_cover = "javascript:alert(3)";
  // The escape byte and the line feed must both vanish with nothing put in their place, so the
  // sheet and the page read "Esc[31mLine|[1]{2}".
  spy_tag__ unchecked = track("Esc\x1b[31m\nLine|[1]{2}", track_web + "A3AAAAAAAAAAAAAAAAAAAA");
  // The title and the artists both begin like a formula, and the link is not a web address, so
  // this entry tries the sheet's cells and the page's links at once.
  spy_tag__ local = track("=HYPERLINK(\"http://x\")", "spotify:local:Leo:Home:Kitchen:187");
  local.artists = "-2+3,@me";
  // Without title, link and length: its cells stay empty and the page has nothing to search for.
  spy_tag__ removed = track("", "", "0");
  // 300 letters without a place to break, and an album whose comma would split an unquoted cell.
  spy_tag__ long_one = track(std::string(300, 'W'), track_web + "A6AAAAAAAAAAAAAAAAAAAA");
  long_one.album = std::string(200, 'a') + "," + std::string(200, 'b');
  report.tracks = {found, doubtful, unchecked, local, removed, long_one};
  // Runs parallel to tracks. An empty target means not converted, so only the first and the last
  // entry can settle as found.
  report.targets = {"https://www.deezer.com/track/1", "", "", "", "",
                    "https://www.deezer.com/track/" + std::string(250, '9')};

  // The notes are settled in the shared outcomes, so building this report changes that state. The
  // report takes its own copy only after every entry is settled.
  start_outcomes(report.tracks.size());
  auto noted = [](std::size_t entry, const std::function<void()>& notes) {
    song_work__ song;
    song_scope scope(song);
    notes();
    outcomes[entry] = song.outcome;
  };
  noted(0, [] { note_found(reason__::album_by_upc); });
  noted(1, [] {
    note_miss(reason__::cover_differs);
    note_miss(reason__::length_differs);
  });
  noted(2, [] { note_not_checked(reason__::no_answer); });
  // Entries 3 and 4, counted from 0, get no notes: the local file and the removed track must be
  // told by their links alone.
  noted(5, [] { note_found(reason__::isrc); });
  for (std::size_t i = 0; i < report.tracks.size(); ++i)
    settle_outcome(outcomes[i], report.tracks[i], !report.targets[i].empty());
  report.outcomes = outcomes;
  return report;
}

TEST(report_sheet, a_cell_is_quoted_and_a_formula_is_no_formula) {
  // Every cell is quoted, even an empty one, and quotes inside are doubled. An apostrophe goes
  // before a first character of =, +, -, @, tab or carriage return; further in, as in a=b-c, these
  // are left alone.
  const std::pair<std::string, std::string> cells[] = {
      {"plain", "\"plain\""},
      {"", "\"\""},
      {"a,b", "\"a,b\""},
      {"say \"hi\"", "\"say \"\"hi\"\"\""},
      {"two\r\nlines", "\"two\r\nlines\""},
      {"=1+2", "\"'=1+2\""},
      {"+1", "\"'+1\""},
      {"-1", "\"'-1\""},
      {"@SUM(A1)", "\"'@SUM(A1)\""},
      {"\tx", "\"'\tx\""},
      {"\rx", "\"'\rx\""},
      {"a=b-c", "\"a=b-c\""},
  };
  for (const auto& [text, cell] : cells) EXPECT_EQ(sheet_cell(text), cell) << text;
}

TEST(report_sheet, holds_a_header_and_one_row_per_entry_as_a_spreadsheet_reads_them) {
  std::string sheet = report_sheet(hostile_report());
  // The last row ends with a line break too, not only the rows between.
  EXPECT_EQ(sheet.substr(sheet.size() - 2), "\r\n");
  // sheet_rows undoes the quoting, so the texts stand here as a reader gets them, while the
  // apostrophe before a formula stays. Only the first character of a cell counts: "-2+3,@me"
  // becomes "'-2+3, @me", with no second apostrophe before the @.
  const std::vector<std::vector<std::string>> expected = {
      {"Position", "Title", "Artists", "Album", "ISRC", "Length", "Spotify link", "Deezer link", "Outcome", "Reason"},
      {"1", "Tick \"Tock\" $(id) & <i>x</i>", "Ana Lima, Ben Okoro", "Say 'Yes' & ../..", "GBLNT1900001", "0:03:05",
       track_web + "A1AAAAAAAAAAAAAAAAAAAA", "https://www.deezer.com/track/1", "found", "album by UPC"},
      {"2", "\"><img src=x onerror=alert(1)>", "", "</li></ol><script>alert(2)</script>", "", "1:02:05",
       track_web + "A2AAAAAAAAAAAAAAAAAAAA", "", "no confident match", "several candidates"},
      {"3", "Esc[31mLine|[1]{2}", "", "", "", "0:03:05", track_web + "A3AAAAAAAAAAAAAAAAAAAA", "",
       "could not be checked", "a service did not answer"},
      {"4", "'=HYPERLINK(\"http://x\")", "'-2+3, @me", "", "", "0:03:05", "spotify:local:Leo:Home:Kitchen:187", "",
       "not available on Spotify", "local file"},
      {"5", "", "", "", "", "", "", "", "not available on Spotify", "removed track"},
      {"6", std::string(300, 'W'), "", std::string(200, 'a') + "," + std::string(200, 'b'), "", "0:03:05",
       track_web + "A6AAAAAAAAAAAAAAAAAAAA", "https://www.deezer.com/track/" + std::string(250, '9'), "found", "ISRC"},
  };
  EXPECT_EQ(sheet_rows(sheet), expected) << sheet;
}

// The text between the first start tag that holds marker and its end.
std::string element_text(const std::string& dom, const std::string& marker, const std::string& end) {
  std::size_t at = dom.find(marker);
  if (at == std::string::npos) return std::string();
  // The marker may be just the beginning of a tag, such as "<h1", so any attributes are passed
  // over up to the closing bracket.
  at = dom.find('>', at) + 1;
  return dom.substr(at, dom.find(end, at) - at);
}

std::size_t count_of(const std::string& text, const std::string& part) {
  std::size_t n = 0;
  for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
  return n;
}

TEST(report_page, outside_text_stays_text_and_the_entries_not_found_come_first_by_reason) {
  if (!browser_available()) GTEST_SKIP() << "no Chromium";
  temp_folder folder;
  const std::string path = folder.file("report.html");
  std::ofstream(path) << report_page(hostile_report());
  // The browser parses the page and gives back its document, so the checks below see what it made
  // of the texts, not merely what was written.
  std::string dom = browser_dom("file://" + path, 1000);
  ASSERT_FALSE(dom.empty());

  // The browser writes quotes in text plainly but keeps < and & escaped, so this form shows that
  // the name stayed text.
  EXPECT_EQ(element_text(dom, "<h1", "</h1>"), "Road &lt;b&gt;Trip&lt;/b&gt; &amp; \"Friends\"");
  // The page has no script of its own, so a single one would have come from an entry's text.
  EXPECT_EQ(count_of(dom, "<script"), 0u) << dom;
  EXPECT_EQ(count_of(dom, "<b>Trip</b>"), 0u) << dom;
  EXPECT_EQ(count_of(dom, "<i>x</i>"), 0u) << dom;
  // The one cover with a web address is the one picture; javascript: is no address.
  EXPECT_EQ(count_of(dom, "<img"), 1u) << dom;
  EXPECT_EQ(count_of(dom, "javascript:"), 0u) << dom;
  EXPECT_NE(dom.find(">Esc[31mLine|[1]{2}<"), std::string::npos) << dom;

  // Every entry once: those not found first, by reason in the vocabulary's order, then those
  // found in playlist order; each not found with a search on the service.
  std::vector<std::string> order;
  // The 10 skipped characters are id="entry- itself; what follows up to the next quote is the
  // entry's position in the playlist, from 1.
  for (std::size_t at = dom.find("id=\"entry-"); at != std::string::npos; at = dom.find("id=\"entry-", at + 1))
    order.push_back(dom.substr(at + 10, dom.find('"', at + 10) - at - 10));
  EXPECT_EQ(order, (std::vector<std::string>{"2", "3", "4", "5", "1", "6"}));
  std::vector<std::string> groups;
  for (std::size_t at = dom.find("<h3>"); at != std::string::npos; at = dom.find("<h3>", at + 1))
    groups.push_back(dom.substr(at + 4, dom.find("</h3>", at) - at - 4));
  // The number in brackets is how many entries the group holds.
  EXPECT_EQ(groups, (std::vector<std::string>{"No confident match: several candidates (1)",
                                              "Could not be checked: a service did not answer (1)",
                                              "Not available on Spotify: local file (1)",
                                              "Not available on Spotify: removed track (1)"}));
  // The reason alone would hide what was doubted, so the single doubts are listed after it.
  EXPECT_NE(dom.find("several candidates (cover differs, length differs)"), std::string::npos);
  // The title is percent-encoded after search_base: its quote becomes %22 and its brackets %3e and
  // %3c, so it cannot end the attribute.
  EXPECT_NE(dom.find("href=\"https://www.deezer.com/search/%22%3e%3cimg%20src%3dx%20onerror%3dalert%281%29%3e\""),
            std::string::npos)
      << dom;
  EXPECT_EQ(count_of(dom, "class=\"search\""), 3u) << "entries 2, 3 and 4; the removed one has no title";
  EXPECT_NE(dom.find("<a class=\"target\" href=\"https://www.deezer.com/track/1\">"), std::string::npos);
  // The local file's link is no web address: shown, not linked.
  EXPECT_NE(dom.find("<span class=\"spotify\">spotify:local:Leo:Home:Kitchen:187</span>"), std::string::npos);
}

// A long name, a long link: the page wraps them, in a phone's width as in a wide window.
// The pictures are kept for looking at (REPORT_SCREENSHOTS).
TEST(report_page, fits_a_narrow_and_a_wide_window) {
  if (!browser_available()) GTEST_SKIP() << "no Chromium";
  temp_folder folder;
  const std::string path = folder.file("report.html");
  std::ofstream(path) << report_page(hostile_report());
  std::vector<page_fit> fits = page_fits(path, {320, 1200});
  ASSERT_EQ(fits.size(), 2u);
  // Content wider than the window would make the page scroll sideways; the 300 letter title and
  // the long target are there to provoke it.
  for (const page_fit& fit : fits) EXPECT_LE(fit.content_width, fit.window_width) << fit.window_width;
  md_if(REPORT_SCREENSHOTS);
  for (int width : {390, 1200}) {
    std::string png = std::string(REPORT_SCREENSHOTS) + "/hostile_report_" + std::to_string(width) + ".png";
    EXPECT_TRUE(page_screenshot(path, width, 1600, png)) << png;
    std::cout << "report page at " << width << " px: " << png << "\n";
  }
}

std::string whole_file(const std::string& path) {
  // Binary, so that the sheet's \r\n arrives unchanged for the comparison with report_sheet. A
  // file that cannot be opened gives an empty string.
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

TEST(report_files, are_numbered_like_the_result_files_and_the_sheet_follows_the_page) {
  current_temp_folder dir;
  run_report__ report = hostile_report();
  // Only the page's name is taken, the .csv name is free; the sheet must still get _2, so that the
  // two files of a run share a number.
  std::ofstream("Road Trip_report.html") << "older run";
  report_files__ first = write_report_files(report, "Road Trip", "");
  EXPECT_EQ(first.page, "Road Trip_report_2.html");
  EXPECT_EQ(first.sheet, "Road Trip_report_2.csv");
  EXPECT_EQ(text_to_string("Road Trip_report.html"), "older run");
  EXPECT_EQ(whole_file("Road Trip_report_2.html"), report_page(report));
  EXPECT_EQ(whole_file("Road Trip_report_2.csv"), report_sheet(report));

  md_if("out");
  // The question mark becomes an underscore, and the sheet takes the page's name with .csv in
  // place of .html. On the second run the number goes after that name, which gives mine__2.
  report_files__ given = write_report_files(report, "Road Trip", "out/mine?.html");
  EXPECT_EQ(given.page, dir.file("out/mine_.html"));
  EXPECT_EQ(given.sheet, dir.file("out/mine_.csv"));
  report_files__ again = write_report_files(report, "Road Trip", "out/mine?.html");
  EXPECT_EQ(again.page, dir.file("out/mine__2.html"));
  EXPECT_EQ(again.sheet, dir.file("out/mine__2.csv"));
  // The folder is not made for the caller: both paths come back as unwritten and the page's name
  // stays empty.
  report_files__ nowhere = write_report_files(report, "Road Trip", "missing/report.html");
  EXPECT_EQ(nowhere.page, "");
  EXPECT_EQ(nowhere.unwritten, (std::vector<std::string>{dir.file("missing/report.html"), dir.file("missing/report.csv")}));
}

// A long playlist's page and sheet are written as they are made, in many pieces: each entry
// reaches the files once, in its place.
TEST(report_files, a_long_report_reaches_its_files_whole) {
  current_temp_folder dir;
  run_report__ report = hostile_report();
  // A separate copy to insert from, since a vector must not be given a range of its own elements
  // to insert.
  const run_report__ one = report;
  // Starts at 1 because the report already holds the first six entries: 499 more copies make 3000.
  for (int copy = 1; copy < 500; ++copy) {
    report.tracks.insert(report.tracks.end(), one.tracks.begin(), one.tracks.end());
    report.targets.insert(report.targets.end(), one.targets.begin(), one.targets.end());
    report.outcomes.insert(report.outcomes.end(), one.outcomes.begin(), one.outcomes.end());
  }
  report_files__ files = write_report_files(report, "Long", "");
  const std::string page = whole_file(files.page);
  EXPECT_GT(page.size(), 1000000u);
  EXPECT_EQ(count_of(page, "<li class=\"entry"), report.tracks.size());
  // The first, one from the middle and the last. The closing quote is part of the search, or
  // entry-1 would also match entry-10 and entry-1777.
  for (std::size_t entry : {1u, 1777u, 3000u})
    EXPECT_EQ(count_of(page, "id=\"entry-" + std::to_string(entry) + "\""), 1u) << entry;
  // The closing tags with their two line breaks are 16 characters, so a page cut short fails here.
  EXPECT_EQ(page.substr(page.size() - 16), "</body>\n</html>\n");
  EXPECT_EQ(page, report_page(report));

  std::vector<std::vector<std::string>> rows = sheet_rows(whole_file(files.sheet));
  // One row more than the entries, for the header. Row i therefore belongs to entry i - 1 of the
  // vectors, and column 9 is the reason.
  ASSERT_EQ(rows.size(), report.tracks.size() + 1);
  for (std::size_t i = 1; i < rows.size(); ++i) {
    EXPECT_EQ(rows[i][0], std::to_string(i));
    EXPECT_EQ(rows[i][9], reason_text(report.outcomes[i - 1].reason)) << i;
  }
}

}  // namespace
