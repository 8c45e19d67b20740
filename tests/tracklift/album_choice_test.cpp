// Which JioSaavn album tracklift takes a song from, as the user's run does it (the real
// program, fakeweb, the companion and Chromium): the release of the track's year over a
// re-release with the same artwork that the JSON API gives first, the re-release only for a
// song the original lacks (and then not kept as the album's), and never a dub whose artwork,
// year, titles and lengths are the same but whose singers are other people.
#include <gtest/gtest.h>

#include "curl_call.h"
#include "sample_catalogue.h"
#include "tracklift_install.h"

namespace {

const std::string catalogue = std::string(TRACKLIFT_FIXTURES) + "/years_and_dubs.json";

std::string album_link(const fakeweb_server& server, const std::string& album_id) {
  return json_text(curl_call(server.base() + "/jiosaavn-api/album?id=" + album_id).json["perma_url"]);
}

TEST(tracklift_album_choice, the_track_s_year_first_another_year_only_for_what_it_lacks_and_never_a_dub) {
  fakeweb_server server({}, catalogue);
  ASSERT_TRUE(server.running()) << server.error_output();
  tracklift_install install;
  program_result r = install.run(server, {playlist_link("YearsAndDubsPlaylist01"), "--client", sample_client()});
  EXPECT_EQ(r.status, 0) << r.output;
  EXPECT_EQ(closing_lines(r), "\n\t3 of 4 songs converted...\n") << output_end(r, 300);

  const std::vector<std::string> tracks = playlist_track_links(server, "YearsAndDubsPlaylist01");
  const std::vector<std::string> remastered = album_song_links(server, "30200001");
  EXPECT_EQ(file_lines(install.started("Years and Dubs_converted.txt")),
            (std::vector<std::string>{
                // The 2019 album, which only the site search finds, over the 2024 re-release.
                tracks[0] + "|" + album_song_links(server, "30200002")[0],
                // The 2019 album lacks it: the re-release, after every road was searched.
                tracks[1] + "|" + remastered[1],
                // The film's own album, not the dub of the same title, artwork and year listed first.
                tracks[2] + "|" + album_song_links(server, "30200004")[0],
            }));
  // Only the dub has "Nazar": no link rather than a wrong one.
  EXPECT_EQ(file_lines(install.started("Years and Dubs_failed.txt")), std::vector<std::string>{tracks[3]});

  // The re-release is no album of the track's year: its album line is not kept, so later
  // songs of the album are not looked for in it.
  const std::string spotify_album = "https://open.spotify.com/album/";
  EXPECT_EQ(file_lines(install.beside("sources_tracklift/albums.txt")),
            (std::vector<std::string>{spotify_album + "VelvetHarbour2019Album|" + album_link(server, "30200002"),
                                      spotify_album + "RangSoundtrack2021Alb0|" + album_link(server, "30200004")}));
  EXPECT_EQ(install.leftovers(), std::vector<std::string>{});
}

}  // namespace
