/*
 * Checks the text helpers against exact results: searching, cutting and replacing, parsing digits,
 * lower case, making a valid path, and removing control characters. The path tests build their
 * rows from the platform's own separators and ask it for its drive and device rules, so the same
 * tables serve systems that differ in these. Text beyond ASCII is spelled as hex bytes, because
 * the helpers are checked byte for byte.
 */
#include <gtest/gtest.h>

#include "os_files.h"
#include "text.h"
#include "utf8_text.h"

TEST(text, search_counts_and_cuts) {
  // Overlapping matches count: "aa" starts at 0, 1 and 2.
  EXPECT_EQ(str_find_count("aaaa", "aa", 0), 3u);
  EXPECT_EQ(str_find_count("abc", "x", 0), 0u);
  EXPECT_TRUE(str_find("a/playlist/x", "/playlist/", 0));
  EXPECT_FALSE(str_find("a/playlist/x", "/playlist/", 3));
  EXPECT_EQ(str_find_index("x/y/z", "/", 0, 0), 1);
  // A last argument of 1 searches backwards from the start position: from the end it finds the
  // slash at 3, from 2 the one at 1.
  EXPECT_EQ(str_find_index("x/y/z", "/", std::string::npos, 1), 3);
  EXPECT_EQ(str_find_index("x/y/z", "/", 2, 1), 1);
  EXPECT_EQ(str_find_index("x/y/z", "q", 0, 0), -1);
  EXPECT_EQ(str_find_index("abc", "c", 10, 0), -1);
  EXPECT_EQ(erase_rfind("x/y/z", "/"), "z");
  EXPECT_EQ(erase_rfind("xyz", "/"), "xyz");
  EXPECT_EQ(erase_find_found_to_end("a?b?d", "?"), "a");
  EXPECT_EQ(erase_find_found_to_end("abd", "?"), "abd");
  // Both bounds belong to the cut, so 1 to 3 gives three characters; bounds in reverse order give
  // empty text.
  EXPECT_EQ(copy_str("abcdef", 1, 3), "bcd");
  EXPECT_EQ(copy_str("abcdef", 3, 1), "");
}

TEST(text, replace_string_all_one_pass_and_restart) {
  // With 0, inserted text is not searched again, or "a" to "aa" would never end. With 1, the
  // search repeats until nothing matches: four blanks become two, then one.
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
  // A failed conversion must leave the target alone, so the 7 from above is still there. The same
  // holds for a value past the int range, such as 2147483648.
  EXPECT_FALSE(s2i("1x", &target));
  EXPECT_EQ(target, 7);
  EXPECT_TRUE(s2i("2147483647", &target));
  EXPECT_EQ(target, 2147483647);
  EXPECT_FALSE(s2i("2147483648", &target));
  EXPECT_EQ(lower_case_converter("AbC \xC3\x89"), "abc \xC3\x89");
}

TEST(text, validate_path_keeps_length_and_the_folder_separator) {
  const std::string sep(1, path_separator), other(1, foreign_separator);
  struct row { std::string in, out; };
  // Each refused byte becomes one "_", which keeps the length. Only the last dot or blank of a
  // segment is replaced, so "two.." gives "two._".
  const row rows[] = {
      {"", ""},
      {"a:b" + sep + "d.", "a_b" + sep + "d_"},
      {"list?.txt", "list_.txt"},
      {"back" + other + "slash", "back_slash"},
      {"line\nfeed\r", "line_feed_"},
      {"ends in blank ", "ends in blank_"},
      {"two..", "two._"},
      {"\"q\"*<>|", "_q_____"},
      {"caf\xC3\xA9 \x7F\xFF", "caf\xC3\xA9 __"},
      {"music" + sep + "Road Trip_converted.txt", "music" + sep + "Road Trip_converted.txt"},
      // A drive's colon stays where paths have drives, and every colon with it.
      {"C:" + sep + "music" + sep + "a:b?.txt",
       drive_letter_paths ? "C:" + sep + "music" + sep + "a:b_.txt" : "C_" + sep + "music" + sep + "a_b_.txt"},
  };
  for (const row& r : rows) EXPECT_EQ(validate_path(r.in), r.out) << r.in;
}

// Where the system takes names for devices (Windows), a name that would be one, alone or as a
// segment of a path, gets a "_" in front and names a file; elsewhere these are names like any.
TEST(text, validate_path_never_names_a_device) {
  const std::string sep(1, path_separator);
  struct row {
    std::string in, without_devices, with_devices;
  };
  // The part before the first dot decides, in either letter case. "aux " needs no prefix, since
  // its blank has already become "_" and "aux_" is no device.
  const row rows[] = {
      {"CON", "CON", "_CON"},
      {"nul.txt", "nul.txt", "_nul.txt"},
      {"Con.Fuego", "Con.Fuego", "_Con.Fuego"},
      {"LPT1.mix", "LPT1.mix", "_LPT1.mix"},
      {"aux ", "aux_", "aux_"},
      {"COM1.", "COM1_", "COM1_"},
      {"CON_converted.txt", "CON_converted.txt", "CON_converted.txt"},
      {"lists" + sep + "PRN.txt", "lists" + sep + "PRN.txt", "lists" + sep + "_PRN.txt"},
  };
  const bool devices = platform_reserved_name("CON");
  for (const row& r : rows) EXPECT_EQ(validate_path(r.in), devices ? r.with_devices : r.without_devices) << r.in;
}

TEST(utf8_text, control_characters_go_and_everything_else_stays) {
  struct row { std::string in; std::string out; };
  // Only the escape byte of a terminal sequence goes; its printable rest stays, as in "[2J". The
  // two-byte controls C2 85 and C2 9B go whole, while C2 A0, a no-break space, stays.
  const row rows[] = {
      {"Plain title", "Plain title"},
      {"caf\xC3\xA9 \xE6\x97\xA5 |[x]{y}..", "caf\xC3\xA9 \xE6\x97\xA5 |[x]{y}.."},
      {"Line\nbreak\r\tand tab", "Linebreakand tab"},
      {"\x1b[2J\x1b]0;pwned\x07title", "[2J]0;pwnedtitle"},
      {"del\x7F and nul" + std::string(1, '\0'), "del and nul"},
      {"c1 \xC2\x9B" "31m csi, \xC2\x85 nel, \xC2\xA0 nbsp", "c1 31m csi,  nel, \xC2\xA0 nbsp"},
      {"\xC2", "\xC2"},  // a cut pair is not a control character
  };
  for (const row& r : rows) {
    EXPECT_EQ(without_control_chars(r.in), r.out) << r.in;
    // The check must agree with the removal: true exactly when removal changes the text.
    EXPECT_EQ(has_control_chars(r.in), r.out != r.in) << r.in;
  }
}

TEST(utf8_text, a_prefix_never_ends_inside_a_character) {
  const std::string name = "a\xC3\xA9\xE6\x97\xA5";  // a, é (2 bytes), 日 (3 bytes)
  // Indexed by the byte limit. A limit of 2 falls inside the second character, so 1 byte remains;
  // 4 and 5 fall inside the third, so 3 remain. A limit of 7 is past the end and gives all 6.
  const std::size_t expected[] = {0, 1, 1, 3, 3, 3, 6, 6};
  for (std::size_t max = 0; max < 8; ++max) EXPECT_EQ(utf8_prefix(name, max), name.substr(0, expected[max])) << max;
}
