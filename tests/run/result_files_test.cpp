#include <gtest/gtest.h>

#include <unistd.h>

#include <fstream>

#include "files.h"
#include "result_files.h"
#include "temp_folder.h"

namespace {
const std::vector<std::string> links = {"s/1", "s/2", "s/3"};
}  // namespace

TEST(result_files, named_after_the_playlist_never_overwriting) {
  current_temp_folder dir;
  std::ofstream("Road Trip_converted.txt") << "older run";
  result_files__ w = write_results(links, {"d/1", "", "d/3"}, "Road Trip", "", "");
  EXPECT_EQ(w.converted, "Road Trip_converted_2.txt");
  EXPECT_EQ(w.failed, "Road Trip_failed.txt");
  EXPECT_EQ(text_to_string("Road Trip_converted.txt"), "older run");
  EXPECT_EQ(text_to_string("Road Trip_converted_2.txt"), "s/1|d/1\ns/3|d/3");
  EXPECT_EQ(text_to_string("Road Trip_failed.txt"), "s/2");
}

TEST(result_files, a_file_without_lines_is_not_made) {
  current_temp_folder dir;
  result_files__ all = write_results(links, {"d/1", "d/2", "d/3"}, "All", "", "");
  EXPECT_EQ(all.failed, "");
  EXPECT_FALSE(exists("All_failed.txt"));
  result_files__ none = write_results(links, {"", "", ""}, "None", "", "");
  EXPECT_EQ(none.converted, "");
  EXPECT_FALSE(exists("None_converted.txt"));
  EXPECT_EQ(text_to_string("None_failed.txt"), "s/1\ns/2\ns/3");
}

TEST(result_files, given_names_are_made_safe_and_taken_from_the_current_folder) {
  current_temp_folder dir;
  md_if("out");
  result_files__ w = write_results(links, {"d/1", "", ""}, "Ignored", "out/list?.txt", "out/list?.txt");
  EXPECT_EQ(w.converted, dir.file("out/list_.txt"));
  EXPECT_EQ(w.failed, dir.file("out/list__2.txt"));
  EXPECT_EQ(text_to_string(dir.file("out/list_.txt")), "s/1|d/1");
  EXPECT_EQ(text_to_string(dir.file("out/list__2.txt")), "s/2\ns/3");
}

// A target that would not stay one "link|target" line is no match: the entry goes to the
// failed file and is not counted as converted.
TEST(result_files, a_line_that_would_split_goes_to_the_failed_file) {
  current_temp_folder dir;
  const std::vector<std::string> hostile_links = {"s/1", "s/2", "s/3", "s/4|x", "s/5\nforged", "s/6"};
  result_files__ w = write_results(hostile_links,
                                   {"d/1|forged", "d/2\nd/forged", "d/3\r", "d/4", "d/5", "d/6"}, "Mixed", "", "");
  EXPECT_EQ(w.converted_count, 1u);
  EXPECT_EQ(text_to_string("Mixed_converted.txt"), "s/6|d/6");
  EXPECT_EQ(text_to_string("Mixed_failed.txt"), "s/1\ns/2\ns/3\ns/4%7Cx\ns/5%0Aforged");
}

// A name too long for the system (255 bytes) is cut at a character, the same for both files,
// so that even a numbered name fits, and the results are kept.
TEST(result_files, a_long_playlist_name_is_shortened_at_a_character) {
  current_temp_folder dir;
  std::string name;
  for (int i = 0; i < 120; ++i) name += "\xE6\x97\xA5";  // 日, 360 bytes
  for (int run = 1; run <= 2; ++run) {
    result_files__ w = write_results(links, {"d/1", "", ""}, name, "", "");
    ASSERT_TRUE(w.unwritten.empty());
    for (const std::string& path : {w.converted, w.failed}) {
      SCOPED_TRACE(path);
      EXPECT_LE(path.size(), 255u);
      EXPECT_EQ(path.compare(0, 3, name, 0, 3), 0);
      EXPECT_TRUE(exists(path));
    }
    const std::string stem = w.failed.substr(0, w.failed.rfind("_failed"));
    EXPECT_EQ(stem.size() % 3, 0u);  // whole characters only
    EXPECT_EQ(w.converted, stem + (run == 1 ? "_converted.txt" : "_converted_2.txt"));
    EXPECT_EQ(w.failed, stem + (run == 1 ? "_failed.txt" : "_failed_2.txt"));
  }
}

// Anything at the name, a symbolic link that leads nowhere included, is passed over like an
// existing file and never written through.
TEST(result_files, a_symbolic_link_at_the_name_is_passed_over) {
  current_temp_folder dir;
  ASSERT_EQ(::symlink(dir.file("nowhere").c_str(), "Road Trip_converted.txt"), 0);
  ASSERT_EQ(::symlink(dir.file("kept").c_str(), "Road Trip_failed.txt"), 0);
  std::ofstream(dir.file("kept")) << "kept";
  result_files__ w = write_results(links, {"d/1", "", ""}, "Road Trip", "", "");
  EXPECT_TRUE(w.unwritten.empty());
  EXPECT_EQ(w.converted, "Road Trip_converted_2.txt");
  EXPECT_EQ(w.failed, "Road Trip_failed_2.txt");
  EXPECT_EQ(text_to_string(w.converted), "s/1|d/1");
  EXPECT_FALSE(exists(dir.file("nowhere")));
  EXPECT_EQ(text_to_string(dir.file("kept")), "kept");
}
