// Whether two services' titles name one song: the ways one title is written, the parts that
// keep a recording and those that name another version, and titles that fold to nothing.
#include <gtest/gtest.h>

#include <string>

#include "song_titles.h"

namespace {

TEST(SongTitles, FoldingKeepsTheWordsAndDropsTheWriting) {
  const std::pair<std::string, std::string> cases[] = {
      {"Don't Look Back!", "dontlookback"},
      {"Don\u2019t  Look\tBack", "dontlookback"},
      {"Café Déjà Vu", "cafedejavu"},
      {"Cafe\u0301", "cafe"},  // an accent written as a combining mark
      {"Straße Œuvre Æther Þing", "strasseoeuvreaetherthing"},
      {"Łódź Ćma", "lodzcma"},
      {"Rock & Roll", "rockandroll"},
      {"Rock and Roll", "rockandroll"},
      {"Pt. 2", "part2"},
      {"Part II", "part2"},
      {"Part Two", "part2"},
      {"Vol. IV", "volume4"},
      {"बारिश की बूँदें", "बारिशकीबूँदें"},
      {"ΑΓΆΠΗ Μου", "αγαπημου"},
      {"ЛЮБОВЬ", "любовь"},
      {"A. R. Rahman", "arrahman"},
      {"♥ ★ … — «»", ""},
      {"", ""},
      {std::string("Ab\xC3") + "\xFF" + "c", "abc"},  // bytes that are no UTF-8
  };
  for (const auto& [text, folded] : cases) EXPECT_EQ(folded_text(text), folded) << text;
  EXPECT_EQ(folded_name("A.R. Rahman"), folded_name("A. R. Rahman"));
  EXPECT_EQ(folded_name("SHANKAR-EHSAAN-LOY"), folded_name("Shankar Ehsaan Loy"));
}

TEST(SongTitles, TitlesCompare) {
  struct title_case {
    std::string track, other;
    title_match match;
  };
  const title_case cases[] = {
      {"Tum Hi Ho", "Tum Hi Ho", title_match::equal},
      {"tum hi ho!", "Tum Hi Ho", title_match::equal},
      {"Tum Hi Ho - Reprise", "Tum Hi Ho (Reprise)", title_match::equal},
      {"Tum Hi Ho", "Tum Hee Ho", title_match::spelt_alike},
      {"Qurbaan Hua", "Kurbaan Hua", title_match::spelt_alike},
      {"Dil Diyan Gallan", "Dil Diyaan Gallaan", title_match::spelt_alike},
      // Word by word: the "a" that ends a word and the "aa" that starts the next are no "aa".
      {"Bina Aankhen", "Bina Ankhen", title_match::spelt_alike},
      // Parts that keep the recording.
      {"Monsoon Heart (From \"Rain City\")", "Monsoon Heart", title_match::decorated},
      {"Monsoon Heart", "Monsoon Heart - From \"Rain City\"", title_match::decorated},
      // A guest's credit is no part of the title.
      {"Canyon (feat. Asha Rao)", "Canyon", title_match::equal},
      {"Canyon feat. Asha Rao", "Canyon [with Asha Rao]", title_match::equal},
      {"Canyon (feat. Asha Rao) - From \"Dusk\"", "Canyon", title_match::decorated},
      {"Canyon (feat. Asha Rao) [Remix]", "Canyon", title_match::different},
      {"Canyon - 2011 Remaster", "Canyon (Remastered)", title_match::decorated},
      {"Live Wire (From \"Live at Five\")", "Live Wire", title_match::decorated},
      {"Tum Hee Ho (From \"Aashiqui 2\")", "Tum Hi Ho", title_match::decorated},
      {"Canyon (Album Version)", "Canyon", title_match::decorated},
      // One title inside another is another song.
      {"Compass", "Wild Compass", title_match::different},
      {"Restless Letter", "Letter", title_match::different},
      {"Canyon", "Golden Canyon", title_match::different},
      {"Canyon", "Canyon Road", title_match::different},
      // Another version is another song, either way round.
      {"Tum Hi Ho", "Tum Hi Ho (Reprise)", title_match::different},
      {"Tum Hi Ho (Reprise)", "Tum Hi Ho", title_match::different},
      {"Tum Hi Ho", "Tum Hi Ho - Unplugged", title_match::different},
      {"Tum Hi Ho", "Tum Hi Ho (Remix)", title_match::different},
      {"Tum Hi Ho", "Tum Hi Ho - Female Version", title_match::different},
      {"Tum Hi Ho", "Tum Hi Ho (Lo-Fi)", title_match::different},
      {"Tum Hi Ho", "Tum Hi Ho (Slowed + Reverb)", title_match::different},
      {"Tum Hi Ho", "Tum Hi Ho - Radio Edit", title_match::different},
      {"Tum Hi Ho (Live)", "Tum Hi Ho (Acoustic)", title_match::different},
      {"Tum Hi Ho (Remix) [feat. X]", "Tum Hi Ho - Remix", title_match::equal},
      // Titles that fold to nothing are never the same song.
      {"!!!", "!!!", title_match::different},
      {"", "", title_match::different},
      {"♥", "Canyon", title_match::different},
      {"(Intro)", "Intro", title_match::equal},
      {"(Intro)", "(Outro)", title_match::different},
      // Other scripts compare as they are written.
      {"बारिश", "बारिश", title_match::equal},
      {"बारिश", "बादल", title_match::different},
      {"बारिश", "Baarish", title_match::different},
      {"Любовь", "ЛЮБОВЬ", title_match::equal},
  };
  for (const title_case& c : cases)
    EXPECT_EQ(static_cast<int>(compare_titles(c.track, c.other)), static_cast<int>(c.match))
        << "'" << c.track << "' against '" << c.other << "'";
}

}  // namespace
