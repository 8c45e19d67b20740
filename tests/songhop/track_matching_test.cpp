// Which Deezer track songhop takes for a song, as the user's run does it (the real program
// against fakeweb): by ISRC only a readable track whose title agrees, the album's one track of
// the same title and length when the album lists the song under another ISRC, the ISRC lookup
// for an album without external ids (and an album of the track's album's name learnt from the
// track found there, for its other songs), and no link at all where the answers disagree
// (tests/songhop/matching_catalogue.json).
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "sample_catalogue.h"
#include "songhop_install.h"

namespace {

struct entry_case {
  const char* track;  // Spotify track id
  long long deezer;   // the Deezer track it becomes, 0: none
  const char* why;
};

TEST(TrackMatching, EachSongGetsItsRecordingOrNoLink) {
  const entry_case cases[] = {
      {"PaperLanternsTrackAAA1", 701, "another ISRC on its album: the one track of its title within 2 s"},
      {"TwinFlameTrackAAAAAAA1", 0, "two tracks of its title within 2 s on its album: neither"},
      {"FarOffTrackAAAAAAAAAA1", 0, "its title 3 s off on its album"},
      {"NightDriveTrackAAAAAA1", 0, "only a remix of its title on its album"},
      {"LockedRoomTrackAAAAAA1", 901, "locked on its album: the readable copy the ISRC lookup gives"},
      {"TwoMixesTrackAAAAAAAA1", 708, "its ISRC on a club mix too, listed first"},
      {"QuietHoursTrackAAAAAA1", 902, "an album without external ids: by its ISRC"},
      {"BorrowedCodeTrackAAAA1", 0, "its ISRC on another song (title and length): no link"},
      {"NorthStarTrackAAAAAAA1", 801, "its album under another UPC on Deezer: by ISRC, on an album of its name"},
      {"SouthStarTrackAAAAAAA1", 802, "another ISRC on that album, now known: the one track of its title there"},
  };
  fakeweb_server server({}, MATCHING_CATALOGUE);
  ASSERT_TRUE(server.running()) << server.error_output();
  songhop_install songhop;
  program_result r = songhop.run(server, {playlist_link("MatchingPlaylistAAAAA1"), "--client", sample_client()});
  EXPECT_EQ(r.status, 0) << r.output;
  std::vector<std::string> converted, failed;
  for (const entry_case& c : cases) {
    if (c.deezer)
      converted.push_back(track_link(c.track) + "|" + deezer_track_link(c.deezer));
    else
      failed.push_back(track_link(c.track));
  }
  std::vector<std::string> got = file_lines(songhop.started("Matching_converted.txt"));
  EXPECT_EQ(got, converted);
  EXPECT_EQ(file_lines(songhop.started("Matching_failed.txt")), failed);
  for (const entry_case& c : cases) {
    bool found = std::find(got.begin(), got.end(), track_link(c.track) + "|" + deezer_track_link(c.deezer)) != got.end();
    EXPECT_EQ(found, c.deezer != 0) << c.track << ": " << c.why;
  }
}

}  // namespace
