#include <gtest/gtest.h>

#include "text.h"
#include "utf8_text.h"

TEST(text, search_counts_and_cuts) {
  EXPECT_EQ(str_find_count("aaaa", "aa", 0), 3u);
  EXPECT_EQ(str_find_count("abc", "x", 0), 0u);
  EXPECT_TRUE(str_find("a/playlist/x", "/playlist/", 0));
  EXPECT_FALSE(str_find("a/playlist/x", "/playlist/", 3));
  EXPECT_EQ(str_find_index("x/y/z", "/", 0, 0), 1);
  EXPECT_EQ(str_find_index("x/y/z", "/", std::string::npos, 1), 3);
  EXPECT_EQ(str_find_index("x/y/z", "/", 2, 1), 1);
  EXPECT_EQ(str_find_index("x/y/z", "q", 0, 0), -1);
  EXPECT_EQ(str_find_index("abc", "c", 10, 0), -1);
  EXPECT_EQ(erase_rfind("x/y/z", "/"), "z");
  EXPECT_EQ(erase_rfind("xyz", "/"), "xyz");
  EXPECT_EQ(erase_find_found_to_end("a?b?d", "?"), "a");
  EXPECT_EQ(erase_find_found_to_end("abd", "?"), "abd");
  EXPECT_EQ(copy_str("abcdef", 1, 3), "bcd");
  EXPECT_EQ(copy_str("abcdef", 3, 1), "");
}

TEST(text, replace_string_all_one_pass_and_restart) {
  EXPECT_EQ(replace_string_all("aaa", "a", "aa", 0), "aaaaaa");
  EXPECT_EQ(replace_string_all("x    y", "  ", " ", 0), "x  y");
  EXPECT_EQ(replace_string_all("x    y", "  ", " ", 1), "x y");
  EXPECT_EQ(replace_string_all("spotify:playlist:ID", "spotify:playlist:", "/playlist/", 0), "/playlist/ID");
}

TEST(text, digits_and_case) {
  EXPECT_FALSE(is_int(""));
  EXPECT_FALSE(is_int("-1"));
  EXPECT_FALSE(is_int("1 "));
  EXPECT_TRUE(is_int("0042"));
  int target = 7;
  EXPECT_TRUE(s2i("12", nullptr));
  EXPECT_FALSE(s2i("1x", &target));
  EXPECT_EQ(target, 7);
  EXPECT_TRUE(s2i("2147483647", &target));
  EXPECT_EQ(target, 2147483647);
  EXPECT_FALSE(s2i("2147483648", &target));
  EXPECT_EQ(lower_case_converter("AbC \xC3\x89"), "abc \xC3\x89");
}

TEST(text, validate_path_keeps_length_and_the_folder_separator) {
  struct row { const char* in; const char* out; };
  const row rows[] = {
      {"", ""},
      {"a:b/d.", "a_b/d_"},
      {"list?.txt", "list_.txt"},
      {"back\\slash", "back_slash"},
      {"line\nfeed\r", "line_feed_"},
      {"ends in blank ", "ends in blank_"},
      {"two..", "two._"},
      {"\"q\"*<>|", "_q_____"},
      {"caf\xC3\xA9 \x7F\xFF", "caf\xC3\xA9 __"},
      {"music/Road Trip_converted.txt", "music/Road Trip_converted.txt"},
  };
  for (const row& r : rows) EXPECT_EQ(validate_path(r.in), r.out) << r.in;
}

TEST(utf8_text, control_characters_go_and_everything_else_stays) {
  struct row { std::string in; std::string out; };
  const row rows[] = {
      {"Plain title", "Plain title"},
      {"caf\xC3\xA9 \xE6\x97\xA5 |[x]{y}..", "caf\xC3\xA9 \xE6\x97\xA5 |[x]{y}.."},
      {"Line\nbreak\r\tand tab", "Linebreakand tab"},
      {"\x1b[2J\x1b]0;pwned\x07title", "[2J]0;pwnedtitle"},
      {"del\x7F and nul" + std::string(1, '\0'), "del and nul"},
      {"c1 \xC2\x9B" "31m csi, \xC2\x85 nel, \xC2\xA0 nbsp", "c1 31m csi,  nel, \xC2\xA0 nbsp"},
      {"\xC2", "\xC2"},  // a cut pair is not a control character
  };
  for (const row& r : rows) EXPECT_EQ(without_control_chars(r.in), r.out) << r.in;
}

TEST(utf8_text, a_prefix_never_ends_inside_a_character) {
  const std::string name = "a\xC3\xA9\xE6\x97\xA5";  // a, é (2 bytes), 日 (3 bytes)
  const std::size_t expected[] = {0, 1, 1, 3, 3, 3, 6, 6};
  for (std::size_t max = 0; max < 8; ++max) EXPECT_EQ(utf8_prefix(name, max), name.substr(0, expected[max])) << max;
}
