/*
 * Checks how the value of an image comparison request becomes a list of paths. raw_query_value
 * takes the still encoded value from the address, split_compare_paths splits and decodes it, and
 * safe_relative_path refuses paths that leave the working folder. compare_covers_answer takes the
 * same raw value and turns a refusal into a NO_MATCH answer. The tests need no server and no cover
 * files.
 */
#include "compare_request.h"

#include <gtest/gtest.h>

namespace {

TEST(compare_paths, each_path_decoded_once_and_split_on_literal_bars) {
  struct row { const char* raw; std::vector<std::string> paths; };
  const row rows[] = {
      {"a.jpg|b.jpg", {"a.jpg", "b.jpg"}},
      {"covers%2Fspotify%2Fa.jpg|covers%2Fspotify%2Fb.jpg|covers%2Fjiosaavn%2Fc",
       {"covers/spotify/a.jpg", "covers/spotify/b.jpg", "covers/jiosaavn/c"}},
      // Encoded one by one, a "|" inside a name stays in the name.
      {"covers%2Fa%7Cb.jpg|c.jpg", {"covers/a|b.jpg", "c.jpg"}},
      // The whole value encoded at once.
      {"covers%2Fa.jpg%7Ccovers%2Fb.jpg", {"covers/a.jpg", "covers/b.jpg"}},
      // "+" is a plus in a file name; a blank arrives as %20; a stray "%" stays.
      {"a+b.jpg|c%20d.jpg|50%.jpg", {"a+b.jpg", "c d.jpg", "50%.jpg"}},
  };
  for (const row& r : rows) {
    std::vector<std::string> paths;
    std::string reason;
    EXPECT_TRUE(split_compare_paths(r.raw, paths, reason)) << r.raw << ": " << reason;
    EXPECT_EQ(paths, r.paths) << r.raw;
  }
}

// Path numbers in the reasons count from 1 and include the empty ones: "a.jpg||b.jpg" splits into
// three, the second empty.
TEST(compare_paths, malformed_values_are_refused_with_a_reason) {
  struct row { const char* raw; const char* reason; };
  const row rows[] = {
      {"", "two or more paths"},
      {"a.jpg", "two or more paths"},
      {"a.jpg|", "path 2 of 2 is empty"},
      {"|b.jpg", "path 1 of 2 is empty"},
      {"a.jpg||b.jpg", "path 2 of 3 is empty"},
      {"%7C", "path 1 of 2 is empty"},
  };
  for (const row& r : rows) {
    std::vector<std::string> paths;
    std::string reason;
    EXPECT_FALSE(split_compare_paths(r.raw, paths, reason)) << r.raw;
    EXPECT_NE(reason.find(r.reason), std::string::npos) << r.raw << ": " << reason;
    // The refusal reaches the answer word for word, after "NO_MATCH|".
    EXPECT_EQ(compare_covers_answer(r.raw), "NO_MATCH|" + reason);
  }
}

// Only a whole ".." between separators leads out, so "a..b.jpg" and "..." pass; both kinds of
// slash separate. The row with a null byte gives its length, 8, since a plain literal would stop
// at the null and leave "a.jpg".
TEST(compare_paths, only_paths_inside_the_working_folder) {
  struct row { std::string path; bool safe; };
  const row rows[] = {
      {"covers/spotify/ab12.jpg", true},
      {"covers/jiosaavn/Drive-Hindi-2019-500x500.jpg", true},
      {"a..b.jpg", true},
      {"...", true},
      {"covers\\spotify\\ab12.jpg", true},
      {"/etc/passwd", false},
      {"\\etc\\passwd", false},
      {"C:\\Windows\\win.ini", false},
      {"../secret.jpg", false},
      {"covers/../../secret.jpg", false},
      {"covers\\..\\..\\secret.jpg", false},
      {"covers/..", false},
      {std::string("a.jpg\0/x", 8), false},
  };
  for (const row& r : rows) {
    std::string reason;
    EXPECT_EQ(safe_relative_path(r.path, reason), r.safe) << r.path;
    if (!r.safe) {
      EXPECT_FALSE(reason.empty()) << r.path;
    }
  }
  // The slashes arrive as %2F here, so the path check must see the decoded text.
  EXPECT_EQ(compare_covers_answer("a.jpg|%2Fetc%2Fpasswd"),
            "NO_MATCH|path 2 is not relative to the working folder");
  EXPECT_EQ(compare_covers_answer("..%2Fa.jpg|b.jpg"),
            "NO_MATCH|path 1 leads out of the working folder (\"..\")");
}

// Decoding at this step would turn %7C into a bar before the split could tell it from a separator.
TEST(compare_paths, raw_query_value_keeps_the_encoding) {
  std::string value;
  EXPECT_TRUE(raw_query_value("/img-compare?paths=a%2Fb.jpg|c.jpg", "paths", value));
  EXPECT_EQ(value, "a%2Fb.jpg|c.jpg");
  EXPECT_TRUE(raw_query_value("/img-compare?x=1&paths=a|b&y=2", "paths", value));
  EXPECT_EQ(value, "a|b");
  EXPECT_TRUE(raw_query_value("/img-compare?paths", "paths", value));
  EXPECT_EQ(value, "");
  EXPECT_FALSE(raw_query_value("/img-compare", "paths", value));
  EXPECT_FALSE(raw_query_value("/img-compare?mypaths=a|b", "paths", value));
}

}  // namespace
