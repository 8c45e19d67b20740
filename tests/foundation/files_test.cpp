/*
 * Checks path handling, reading, writing and folder functions on real files in temporary folders,
 * which the cases fill with put and read back with the functions under test. The last two cases
 * run threads against one file, to show that appends and whole rewrites hold up while others read.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>
#include <vector>

#include "files.h"
#include "psv.h"
#include "temp_folder.h"

namespace {
// The stream is a temporary, so the file is flushed and closed when the statement ends, before a
// test reads it. Binary mode keeps "\r\n" as given.
void put(const std::string& path, const std::string& bytes) { std::ofstream(path, std::ios::binary) << bytes; }
// This goes through text_to_string, which turns CRLF into LF, so it cannot show whether a carriage
// return is in the file.
std::string bytes_of(const std::string& path) { return text_to_string(path); }
}  // namespace

TEST(files, path_parts) {
  EXPECT_EQ(ext_ex("a.tar.gz", 0), "gz");
  // With 1 the dot stays on the extension, with 0 it is dropped.
  EXPECT_EQ(ext_ex("a.tar.gz", 1), ".gz");
  EXPECT_EQ(del_ex("a.tar.gz"), "a.tar");
  EXPECT_EQ(ext_ex("noext", 1), "");
  EXPECT_EQ(ext_dn("/x/y.txt"), "/x/");
  EXPECT_EQ(ext_dn("y.txt"), "");
  EXPECT_EQ(out__file("/x/y.txt", "_2"), "/x/y_2.txt");
  EXPECT_EQ(out__file("notes", "_2"), "notes_2");
  // A dot in a folder name is no extension: the suffix stays in the file name.
  EXPECT_EQ(out__file("/home/a.b/list", "_2"), "/home/a.b/list_2");
  EXPECT_EQ(ext_ex("/home/a.b/list", 1), "");
}

TEST(files, name_assigner_never_picks_an_existing_name) {
  current_temp_folder dir;
  EXPECT_EQ(name_assigner(dir.file("list.txt")), dir.file("list.txt"));
  put(dir.file("list.txt"), "x");
  put(dir.file("list_2.txt"), "x");
  // Numbering starts at _2, and as list_2.txt is taken too, the next free name is list_3.txt.
  EXPECT_EQ(name_assigner(dir.file("list.txt")), dir.file("list_3.txt"));
  EXPECT_FALSE(exists(dir.file("list_3.txt")));  // chosen, not made
}

TEST(files, write_to_text_builds_one_record_per_line) {
  current_temp_folder dir;
  std::string f = dir.file("songs.txt");
  write_to_text(f, "a|1", 1, 1);
  EXPECT_EQ(bytes_of(f), "a|1");
  write_to_text(f, "b|2", 1, 1);
  // The line break goes in before the new record, not after it, so the file ends without one.
  EXPECT_EQ(bytes_of(f), "a|1\nb|2");
  write_to_text(f, "new", 0, 1);
  EXPECT_EQ(bytes_of(f), "new");
  std::string empty_first = dir.file("empty.txt");
  put(empty_first, "\n");
  write_to_text(empty_first, "x", 1, 1);
  // This file already ends in a line break, so no second one is added: the result is "\nx", not
  // "\n\nx".
  EXPECT_EQ(bytes_of(empty_first), "\nx");
}

TEST(files, line_counts_and_last_line_with_lf_and_crlf) {
  current_temp_folder dir;
  struct row { const char* content; long long all; long long non_empty; const char* last; };
  // The full count is the number of line breaks plus one, so an empty file has one line. The last
  // row has three breaks and so four lines, of which two are non-empty: a line holding only "\r"
  // counts as empty.
  const row rows[] = {
      {"", 1, 0, ""},
      {"one\ntwo", 2, 2, "two"},
      {"one\r\ntwo", 2, 2, "two"},
      {"one\ntwo\n", 3, 2, ""},
      {"one\r\n\r\ntwo\r\n", 4, 2, ""},
  };
  for (const row& r : rows) {
    put(dir.file("f"), r.content);
    EXPECT_EQ(lines_of_text(dir.file("f"), 0), r.all) << r.content;
    EXPECT_EQ(lines_of_text(dir.file("f"), 1), r.non_empty) << r.content;
    EXPECT_EQ(get_last_line(dir.file("f")), r.last) << r.content;
  }
  // A missing file gives -1 and so differs from an empty one, which gives 1. The two text readers
  // return "" for both.
  EXPECT_EQ(lines_of_text(dir.file("missing"), 0), -1);
  EXPECT_EQ(get_last_line(dir.file("missing")), "");
  EXPECT_EQ(text_to_string(dir.file("missing")), "");
  put(dir.file("crlf"), "a\r\nb\r\n");
  EXPECT_EQ(text_to_string(dir.file("crlf")), "a\nb\n");
}

TEST(files, last_line_of_a_large_file) {
  current_temp_folder dir;
  std::string big(10000, 'x');
  // The last line is 10001 characters long and follows another long one, so a reader that took
  // only a short piece from the end would return it cut.
  put(dir.file("big"), big + "\n" + big + "y");
  EXPECT_EQ(get_last_line(dir.file("big")), big + "y");
}

TEST(files, folders_and_deletion) {
  current_temp_folder dir;
  std::string deep = dir.file("a/b/c/");
  EXPECT_TRUE(md_if(deep));
  // Asking for a folder that is already there succeeds as well.
  EXPECT_TRUE(md_if(deep));
  EXPECT_TRUE(exists(deep));
  EXPECT_FALSE(exists(""));
  put(dir.file("gone"), "x");
  EXPECT_TRUE(del_file(dir.file("gone")));
  EXPECT_FALSE(del_file(dir.file("gone")));
  put(dir.file("blocker"), "x");
  EXPECT_FALSE(md_if(dir.file("blocker/sub/")));
}

TEST(files, current_and_absolute_paths) {
  current_temp_folder dir;
  std::string here = directory();
  EXPECT_EQ(abs_path("out.txt"), here + "/out.txt");
  // The dots are resolved in the text of the path: neither x nor y is created in this test.
  EXPECT_EQ(abs_path("x/../y/./z.txt"), here + "/y/z.txt");
  EXPECT_EQ(abs_path("/abs/p"), "/abs/p");
  EXPECT_EQ(abs_path(""), "");
  // A path too long for the system gives an empty text, not a shortened path.
  EXPECT_EQ(abs_path("/" + std::string(5000, 'a')), "");
  EXPECT_FALSE(exe_path().empty());
  EXPECT_TRUE(exists(exe_path()));
  md_if("sub");
  EXPECT_TRUE(change_directory("sub"));
  EXPECT_EQ(directory(), here + "/sub");
  EXPECT_FALSE(change_directory("no-such-folder"));
}

// Runs of one install append to the same cache file at the same moment, and read it while
// others append: every line arrives whole, on a line of its own, and is read whole or not at
// all. Many rounds, each starting on an empty file, where the "line break first" choice
// was open to a race.
TEST(files, appends_at_the_same_time_never_glue_or_tear_lines) {
  current_temp_folder dir;
  const int writers = 4;
  // Each writer fills its line with a letter of its own, and with 5000 of them a mixed or cut line
  // cannot pass for a whole one.
  auto line_of = [](int writer, int round) {
    return "https://open.spotify.com/track/" + std::to_string(writer) + "-" + std::to_string(round) + "|" +
           std::string(5000, static_cast<char>('a' + writer));
  };
  for (int round = 0; round < 100; ++round) {
    std::string f = dir.file("songs" + std::to_string(round) + ".txt");
    std::atomic<int> ready{0};
    std::vector<std::thread> threads;
    for (int w = 0; w < writers; ++w)
      threads.emplace_back([&, w] {
        // The four writers and the reader all wait until the count reaches five, so that the first
        // appends to the new file fall together.
        ++ready;
        while (ready < writers + 1) std::this_thread::yield();
        EXPECT_TRUE(write_to_text(f, line_of(w, round), 1, 1));
      });
    std::vector<std::string> seen_while_writing;
    threads.emplace_back([&] {
      ++ready;
      while (ready < writers + 1) std::this_thread::yield();
      // Only this thread touches the vector until the join, so it needs no lock, and its content
      // is checked afterwards.
      for (int reads = 0; reads < 20; ++reads) seen_while_writing.push_back(text_to_string(f));
    });
    for (std::thread& t : threads) t.join();

    std::vector<std::string> expected;
    for (int w = 0; w < writers; ++w) expected.push_back(line_of(w, round));
    std::vector<std::string> lines;
    text_to_vector(f, lines, 0, 0, 0);
    // Writers finish in any order, so the lines are sorted first. The expected ones are in order
    // already, as they first differ in the writer's digit.
    std::sort(lines.begin(), lines.end());
    ASSERT_EQ(lines.size(), expected.size()) << "round " << round << ": lines glued together";
    ASSERT_TRUE(lines == expected) << "round " << round;
    for (const std::string& text : seen_while_writing) {
      std::vector<std::string> partial;
      std::istringstream in(text);
      for (std::string line; std::getline(in, line);) partial.push_back(line);
      for (const std::string& line : partial)
        ASSERT_TRUE(std::find(expected.begin(), expected.end(), line) != expected.end())
            << "round " << round << ": a torn line of " << line.size() << " bytes";
    }
  }
}

// A file rewritten whole (a stored track list) is never seen empty or half written by a
// reader, and a failed rewrite leaves the old content.
TEST(files, rewriting_whole_is_never_seen_half_done) {
  current_temp_folder dir;
  std::string f = dir.file("302460.json");
  // The two contents differ in digit and length, so a mixture or a cut copy equals neither.
  const std::string first = "{\"data\":[" + std::string(200000, '1') + "]}";
  const std::string second = "{\"data\":[" + std::string(300000, '2') + "]}";
  // The file has to exist before the thread starts: a missing file reads as "" and would count as
  // partial.
  ASSERT_TRUE(write_to_text(f, first, 0, 0));
  std::atomic<bool> done{false};
  std::thread writer([&] {
    for (int i = 0; i < 200; ++i) write_to_text(f, i % 2 ? first : second, 0, 0);
    done = true;
  });
  int reads = 0;
  int partial = 0;
  // At least ten reads are made, even if the writer is done before the first.
  while (!done || reads < 10) {
    std::string seen = text_to_string(f);
    // Mismatches are counted instead of asserted here, because leaving the function before the
    // join would destroy a joinable thread and end the whole program.
    if (seen != first && seen != second) ++partial;
    ++reads;
  }
  writer.join();
  EXPECT_EQ(partial, 0) << "of " << reads << " reads saw an empty or half-written file";
  // Only the file itself is left: no temporary file stays behind.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), std::filesystem::directory_iterator()), 1);

  std::filesystem::create_directory(dir.file("blocked.json"));  // a folder cannot be replaced by a file
  EXPECT_FALSE(write_to_text(dir.file("blocked.json"), "x", 0, 0));
  EXPECT_TRUE(std::filesystem::is_directory(dir.file("blocked.json")));
  EXPECT_FALSE(write_to_text(dir.file("blocked.json"), "x", 1, 1));
}
