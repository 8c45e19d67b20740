#include <gtest/gtest.h>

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
