/*
 * Checks the helpers that treat a line of text as columns split by one character: reading a
 * column, splitting a line, loading a file, sorting by a column and finding a key. The lookup
 * tests first put the lines in order, by a full sort or by inserting each line at its place,
 * because bisection needs them ordered by the column it searches. They then use get_column to
 * compare keys.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <random>

#include "psv.h"
#include "temp_folder.h"

TEST(psv, get_column) {
  struct row { const char* line; int n; const char* field; };
  // Columns count from 1. A number of 0, below 0 or past the last column gives empty text, so an
  // absent column (3 of "a|b") looks the same as an empty one (2 of "a||d").
  const row rows[] = {
      {"a|b", 1, "a"}, {"a|b", 2, "b"}, {"a|b", 3, ""}, {"a|b|", 3, ""}, {"a||d", 2, ""},
      {"a||d", 3, "d"}, {"", 1, ""}, {"a|b", -1, ""}, {"a|b", 0, ""}, {"x", 1, "x"},
  };
  for (const row& r : rows) EXPECT_EQ(get_column(r.line, r.n, '|'), r.field) << r.line << " " << r.n;
  EXPECT_EQ(get_column("A,B", 2, ','), "B");
}

TEST(psv, separate_columns_appends) {
  // The first entry shows that fields are added behind what is there. An empty line adds nothing,
  // while the separator that ends "a, b," adds an empty last field.
  std::vector<std::string> out{"keep"};
  separate_columns("A,B", out, ',');
  separate_columns("", out, ',');
  separate_columns("a, b,", out, ',');
  EXPECT_EQ(out, (std::vector<std::string>{"keep", "A", "B", "a", " b", ""}));
}

TEST(psv, text_to_vector_lines_and_columns) {
  current_temp_folder dir;
  // Binary mode keeps "\r\n" as written on systems that translate line ends; the expected lines
  // carry no "\r".
  std::ofstream(dir.file("c.txt"), std::ios::binary) << "k1|v1\r\nk2|v2\r\n";
  std::vector<std::string> all, kept, first_column;
  text_to_vector(dir.file("c.txt"), all, 0, 0, 0);
  // The file ends in a line break, which leaves an empty piece after it; the 1 here drops that
  // piece.
  text_to_vector(dir.file("c.txt"), kept, 0, 1, 0);
  text_to_vector(dir.file("c.txt"), first_column, 1, 1, 1);
  EXPECT_EQ(all, (std::vector<std::string>{"k1|v1", "k2|v2", ""}));
  EXPECT_EQ(kept, (std::vector<std::string>{"k1|v1", "k2|v2"}));
  EXPECT_EQ(first_column, (std::vector<std::string>{"k2"}));
  std::vector<std::string> none{"x"};
  // A file that cannot be read leaves the vector as it was.
  text_to_vector(dir.file("missing.txt"), none, 0, 1, 0);
  EXPECT_EQ(none, std::vector<std::string>{"x"});
}

TEST(psv, sorted_lines_are_found_by_bisection) {
  std::vector<std::string> lines = {"m|1", "b|2", "z|3", "a|4", "\xC3\xA9|5", "B|6"};
  psv_sorter_vec(lines, 1, 0);
  EXPECT_EQ(lines.front(), "B|6");
  // The first byte, 0xC3, is 195 and sorts after "z" (122); as a signed char it would be -61 and
  // come before "B".
  EXPECT_EQ(lines.back(), "\xC3\xA9|5");  // bytes compare unsigned
  int n = static_cast<int>(lines.size());
  for (const char* key : {"a", "b", "m", "z", "B", "\xC3\xA9"}) {
    int at = binary_search_string_vec(lines, 0, n, key, 1);
    ASSERT_NE(at, -1) << key;
    EXPECT_EQ(get_column(lines[at], 1, '|'), key);
  }
  EXPECT_EQ(binary_search_string_vec(lines, 0, n, "A", 1), -1);
  EXPECT_EQ(binary_search_string_vec(lines, 0, n, "zz", 1), -1);
  // Equal bounds are an empty range, so "m" is not found although the vector holds it.
  EXPECT_EQ(binary_search_string_vec(lines, 2, 2, "m", 1), -1);
  std::vector<std::string> empty;
  EXPECT_EQ(binary_search_string_vec(empty, 0, 0, "m", 1), -1);
  psv_sorter_vec(lines, 1, 1);
  EXPECT_EQ(lines.front(), "\xC3\xA9|5");
}

TEST(psv, inserting_at_the_sorted_place_matches_a_full_sort) {
  // A fixed seed gives the same lines in each run. With 2000 lines on at most 500 keys, duplicates
  // are certain, and lines with equal keys may stand in a different order in the two vectors, so
  // only the key column is compared.
  std::mt19937 random(7);
  std::vector<std::string> inserted, sorted;
  for (int i = 0; i < 2000; ++i) {
    std::string line = "https://open.spotify.com/track/" + std::to_string(random() % 500) + "|v" + std::to_string(i);
    psv_insert_sorted(inserted, line, 1);
    sorted.push_back(line);
  }
  psv_sorter_vec(sorted, 1, 0);
  int n = static_cast<int>(inserted.size());
  for (int i = 0; i < n; ++i) EXPECT_EQ(get_column(inserted[i], 1, '|'), get_column(sorted[i], 1, '|'));
  for (const std::string& line : sorted)
    EXPECT_NE(binary_search_string_vec(inserted, 0, n, get_column(line, 1, '|'), 1), -1);
}

TEST(psv, a_value_that_would_split_its_line_is_refused) {
  for (const char* ok : {"", "https://www.deezer.com/track/3135553", "a b", "a\tb"}) EXPECT_TRUE(psv_value_ok(ok)) << ok;
  for (const char* bad : {"a|b", "|", "a\nb", "a\rb", "a\r", "\n"}) EXPECT_FALSE(psv_value_ok(bad)) << bad;
}
