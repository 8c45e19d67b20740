// The "From" clause rules on the worked examples and the edge cases around them.
#include <gtest/gtest.h>

#include <string>

#include "spotify_names.h"

namespace {

struct name_case__ {
  std::string name;
  int valid;
  std::string album;
  std::string title;
};

void check(const name_case__& c) {
  SCOPED_TRACE("name: '" + c.name + "'");
  EXPECT_EQ(valid_album_title(c.name), c.valid);
  EXPECT_EQ(extract_album(c.name), c.album);
  EXPECT_EQ(extract_title(c.name), c.title);
}

TEST(SpotifyNames, WorkedExamples) {
  const name_case__ cases[] = {
      {"Rain Song (From \"Monsoon Days\")", 1, "Monsoon Days", "Rain Song"},
      {"Rain Song - From \"Monsoon Days\"", 1, "Monsoon Days", "Rain Song"},
      {"Rain Song [From 'Monsoon Days']", 1, "Monsoon Days", "Rain Song"},
      {"Rain Song", 0, "Rain Song", "Rain Song"},
      {"Rain Song (from \"Monsoon Days\")", 0, "Rain Song (from \"Monsoon Days\")",
       "Rain Song (from \"Monsoon Days\")"},
      {"Rain Song (From 'Monsoon's Days')", 0, "Monsoon's Days", "Rain Song"},
      {"Rain Song (From \"Monsoon Days\") (Remix \"Club\")", 0, "Monsoon Days\") (Remix \"Club", "Rain Song"},
      {"Rain Song (From \"Monsoon Days", 1, "", "Rain Song"},
      {"Rain Song (From \"Monsoon Days\") - From 'Hits'", 1, "Hits", "Rain Song (From \"Monsoon Days\")"},
  };
  for (const name_case__& c : cases) check(c);
}

TEST(SpotifyNames, EdgeCases) {
  const name_case__ cases[] = {
      {"", 0, "", ""},
      // only a marker and its closing quote
      {" (From \"\"", 1, "", ""},
      // one apostrophe inside a double-quoted source is allowed
      {"Rain Song (From \"Monsoon's Days\")", 1, "Monsoon's Days", "Rain Song"},
      // the marker needs its leading blank
      {"Rain Song(From \"Monsoon Days\")", 0, "Rain Song(From \"Monsoon Days\")",
       "Rain Song(From \"Monsoon Days\")"},
      // the order of the markers decides, not their position: marker 4 early, marker 2 later
      {"A (From 'B') - From 'C'", 1, "C", "A (From 'B')"},
  };
  for (const name_case__& c : cases) check(c);
}

}  // namespace
