// Every way a run fails before its loop: the message printed last, exit status 1, no result
// file, and the credential files saved or not as the failure allows.
#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "closed_port.h"
#include "sample_catalogue.h"
#include "songhop_install.h"

namespace {

// Runs songhop once per table row against a local fake server and checks that it ends in the
// expected failure. Each failure_case holds the server's options, the arguments, the closing
// message and which credential files may remain. The one TEST_P body starts the server, prepares
// the install and its surroundings, runs the program, and then compares output, files and request
// log with the row. The server has to run before the arguments are built, because some rows need a
// token from it.
struct failure_case {
  const char* name;
  std::vector<std::string> server_options;
  // A function and not a ready list: the table is built without a server, while user_token needs
  // the running one. The test calls it just before the run.
  std::function<std::vector<std::string>(const fakeweb_server&)> args;
  // Held without the line ends around it, which the test adds. The leading tab and any inner line
  // break belong to the text.
  std::string message;
  bool token_saved;
  bool client_saved;
  // The default initializers here and on the next field let a row stop after client_saved; it then
  // runs in unchanged surroundings.
  enum { as_is, work_folder_is_a_file, network_lost } surroundings = as_is;
  bool asks_nothing = false;  // ends before any request
};

// Gives a client but no token, so a run that gets far enough has to request a token itself. That
// is why rows using this expect either both credential files or neither.
std::vector<std::string> with_client(const std::string& link) { return {link, "--client", sample_client()}; }

const std::string road_trip = playlist_link(sample::road_trip);
// At namespace scope, so the captureless lambda can pass it and the expected message can quote the
// very same link.
const std::string album = "https://open.spotify.com/album/" + std::string(sample::midnight_harbour);

class Failure : public ::testing::TestWithParam<failure_case> {};

TEST_P(Failure, EndsWithItsMessageAndLeavesTheSavedStateItAllows) {
  const failure_case& c = GetParam();
  fakeweb_server server(c.server_options);
  ASSERT_TRUE(server.running()) << server.error_output();
  // A new install for each row, so a credential file found after the run was not left by another
  // row.
  songhop_install songhop;
  // We run as root, so a folder's permissions stop nothing: a file stands in the way.
  if (c.surroundings == failure_case::work_folder_is_a_file)
    std::ofstream(songhop.beside("sources_songhop")) << "a file";
  // Declared outside the condition below so that it is still alive while the program runs, though
  // only network_lost uses its port.
  closed_port offline;
  ASSERT_NE(offline.port(), 0);
  environment_list overrides;
  // Only the connectivity check is pointed at the closed port. The fake server stays up, so its
  // log can still show that no request was made.
  if (c.surroundings == failure_case::network_lost)
    overrides.emplace_back("CONNECTIVITY_URL", "http://127.0.0.1:" + std::to_string(offline.port()));

  program_result r = songhop.run(server, c.args(server), overrides);
  EXPECT_EQ(r.status, 1) << r.output;
  // The leading line break makes the message start on a line of its own. For EmptyPlaylist the
  // whole ending is a line break, a tab, "Playlist is EMPTY..." and a line break.
  std::string ending = "\n" + c.message + "\n";
  EXPECT_EQ(closing_lines(r, ending), ending) << r.output;

  // Result files go to the folder the program is started in, so it has to stay empty in every row,
  // even where part of the playlist was read.
  EXPECT_TRUE(folder_names(songhop.start_folder.path()).empty());
  // No row gets as far as looking up a song, so a single Deezer request means that the run went on
  // after its failure.
  EXPECT_TRUE(requests_of(server.log_lines(), "deezer-api").empty());
  EXPECT_FALSE(file_exists(songhop.beside("sources_songhop/songs.txt")));
  // Equality checks both directions: a missing file fails a row that expects it, and a leftover
  // file fails a row that forbids it.
  EXPECT_EQ(file_exists(songhop.beside("spotify_token")), c.token_saved);
  EXPECT_EQ(file_exists(songhop.beside("spotify_client")), c.client_saved);
  // The mode is checked only where the file is expected. 0600 keeps the token readable and
  // writable by its owner alone.
  if (c.token_saved) {
    EXPECT_EQ(file_mode(songhop.beside("spotify_token")), 0600u);
  }
  if (c.client_saved) {
    EXPECT_EQ(file_mode(songhop.beside("spotify_client")), 0600u);
  }
  // The log is read from the server's start, with no earlier mark, so a row that sets this should
  // not use args that ask the server for something themselves.
  if (c.asks_nothing) {
    EXPECT_TRUE(server.log_lines().empty());
  }
  // Both checks come before any request and before the work folder is made.
  if (c.surroundings != failure_case::as_is) {
    EXPECT_TRUE(server.log_lines().empty());
    // The exact list also rules out a new work folder or credential file. Vectors compare in
    // order, and adding sources_songhop last keeps the names alphabetical.
    std::vector<std::string> beside = {"portable", "songhop"};
    if (c.surroundings == failure_case::work_folder_is_a_file) beside.push_back("sources_songhop");
    EXPECT_EQ(folder_names(songhop.program_folder.path()), beside);
  }
}

// The saved flags follow how far a run gets. A fault at spotify-accounts leaves neither file, as
// no token was made; a fault at spotify-api comes after the token and leaves both. Row names
// become part of the test names, so they must be unique and hold only letters, digits or
// underscores.
INSTANTIATE_TEST_SUITE_P(
    Sample, Failure,
    ::testing::Values(
        // A link that is no playlist's is told before anything is asked: no token is made.
        failure_case{"NotAPlaylistLink",
                     {},
                     [](const fakeweb_server&) { return with_client(album); },
                     "\tFailed...\n\tNot a Spotify playlist link: \"" + album +
                         "\"; give the link as the Spotify app shares it (https://open.spotify.com/playlist/ID) or "
                         "its URI (spotify:playlist:ID)...",
                     false,
                     false,
                     failure_case::as_is,
                     true},
        // A token made in the run is saved when it is made.
        failure_case{"UnknownPlaylist",
                     {},
                     [](const fakeweb_server&) { return with_client(playlist_link("AAAAAAAAAAAAAAAAAAAAAA")); },
                     "\tFailed...\n\tSpotify has no playlist AAAAAAAAAAAAAAAAAAAAAA (404 Not Found): check the link; a "
                     "deleted playlist, or one of Spotify's own that apps in the personal tier may not read, is not "
                     "found either...",
                     true,
                     true},
        // A given token is saved only after a successful reading.
        failure_case{"UnknownPlaylistWithAGivenToken",
                     {},
                     [](const fakeweb_server& s) {
                       // The client is given too, yet neither file is expected: with a given
                       // token, both wait for a reading that succeeds, and this playlist is not
                       // found.
                       return std::vector<std::string>{playlist_link("AAAAAAAAAAAAAAAAAAAAAA"), "--token",
                                                       user_token(s), "--client", sample_client()};
                     },
                     "\tFailed...\n\tSpotify has no playlist AAAAAAAAAAAAAAAAAAAAAA (404 Not Found): check the link; a "
                     "deleted playlist, or one of Spotify's own that apps in the personal tier may not read, is not "
                     "found either...",
                     false,
                     false},
        failure_case{"WrongClient",
                     {},
                     [](const fakeweb_server&) {
                       // The ID is the sample's own and only the secret differs, so the refusal
                       // comes from the pair not matching. No token is made and the client is not
                       // saved.
                       return std::vector<std::string>{road_trip, "--client",
                                                       std::string(sample::client_id) + ":wrongsecret"};
                     },
                     "\tUnable to retrieve access token, ERROR with Client ID/Secret...",
                     false,
                     false},
        failure_case{"EmptyPlaylist",
                     {},
                     [](const fakeweb_server&) { return with_client(playlist_link(sample::nothing_yet)); },
                     "\tPlaylist is EMPTY...",
                     true,
                     true},
        failure_case{"EmptyPlaylistWithAGivenToken",
                     {},
                     [](const fakeweb_server& s) {
                       // An empty playlist still counts as read, so the given token is saved,
                       // unlike in the unknown playlist's row. No client is passed, so there is
                       // none to save.
                       return std::vector<std::string>{playlist_link(sample::nothing_yet), "--token", user_token(s)};
                     },
                     "\tPlaylist is EMPTY...",
                     true,
                     false},
        failure_case{"UnwritableWorkFolder", {}, [](const fakeweb_server&) { return with_client(road_trip); },
                     "\tsources_songhop/deezer/json/album_tracks/ directory is not writable...", false, false,
                     failure_case::work_folder_is_a_file},
        failure_case{"NetworkLost", {}, [](const fakeweb_server&) { return with_client(road_trip); },
                     "\tNETWORK DISCONNECTED...", false, false, failure_case::network_lost},
        failure_case{"PersonalTierRefusesTheEntries",
                     {"--personal-tier"},
                     [](const fakeweb_server&) { return with_client(road_trip); },
                     "\tSpotify refused to list the songs of this playlist (403 Forbidden): this access token may "
                     "not read it...\n\tTo read your own playlists, log in with your Spotify account: run again "
                     "with --login (first add http://127.0.0.1:8888/callback to the Redirect URIs in your app's "
                     "settings)...",
                     true,
                     true},
        // A token service that does not answer is no wrong client.
        failure_case{"TokenServiceDoesNotAnswer",
                     {"--fault-every", "spotify-accounts:503:1"},
                     [](const fakeweb_server&) { return with_client(road_trip); },
                     "\tSpotify did not answer the access token request, try again later...",
                     false,
                     false},
        // The playlist's name never comes: it is not a playlist that does not exist.
        failure_case{"PlaylistNameNeverAnswered",
                     {"--fault-every", "spotify-api:html502:1"},
                     [](const fakeweb_server&) { return with_client(road_trip); },
                     "\tPlaylist could not be read completely from Spotify, nothing converted...",
                     true,
                     true},
        // Edited between its pages at every reading: never converted with an entry skipped.
        failure_case{"PlaylistKeptChanging",
                     {"--playlist-edit-at", "3,5,7,9"},
                     [](const fakeweb_server&) { return with_client(playlist_link(sample::long_haul)); },
                     "\tPlaylist kept changing while it was read from Spotify, nothing converted, try again "
                     "later...",
                     true,
                     true},
        // The second page of three cannot be had in this run: nothing is converted.
        failure_case{"PlaylistNotReadWhole",
                     {"--spotify-429-at", "3", "--retry-after", "120"},
                     [](const fakeweb_server&) { return with_client(playlist_link(sample::long_haul)); },
                     "\tSpotify asks to wait 120 seconds (about 2 minutes) before its next answer (rate limit), "
                     "try again then...",
                     true,
                     true}),
    [](const ::testing::TestParamInfo<failure_case>& info) { return std::string(info.param.name); });

}  // namespace
