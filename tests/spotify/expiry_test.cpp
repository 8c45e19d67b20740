// A token that expires during the work: fakeweb lets each token answer four Web API
// requests. Built twice, with the 401 text of today and with the older one
// (LEGACY_TOKEN_TEXTS), since both must be taken as expiry.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "credential_file.h"
#include "os_files.h"
#include "spotify_album.h"
#include "spotify_environment.h"
#include "spotify_stop.h"
#include "spotify_token.h"
#include "spotify_track.h"
#include "test_catalogue.h"

namespace {

// Uses up tokens on purpose, then checks how the client carries on or stops. A session holds the
// token, the client and a flag that decides whether renewals are saved. Each album read in
// spend_requests takes two of a token's four requests, so one read leaves room for part of a
// playlist and two leave none. spy_with_renewal runs a request, renews the session's token when it
// meets an expiry and runs the request again; spy_renew_token does the renewal alone. When no
// usable token results, a spotify_stop__ is thrown.
std::vector<std::string> server_options() {
  std::vector<std::string> options = {"--token-expires-after", "4"};
  if (LEGACY_TOKEN_TEXTS) options.push_back("--legacy-token-errors");
  return options;
}

// Registered while globals are initialised, since GoogleTest needs its environments before the
// tests are run. GoogleTest owns the object and deletes it, so nothing here may.
const auto* const environment = ::testing::AddGlobalTestEnvironment(new spotify_environment(server_options()));

const std::string long_road = std::string("spotify:playlist:") + test_catalogue::long_road;

// Spends a token's requests: every album read of Fifty-One Songs costs two.
void spend_requests(const std::string& token, int album_reads) {
  // A failed ASSERT leaves only this helper, not the test that called it.
  for (int i = 0; i < album_reads; ++i)
    ASSERT_FALSE(
        spy_get_album_json(std::string("spotify:album:") + test_catalogue::fifty_one_songs, token, "")
            .is_null());
}

bool logged_with_status(const std::vector<std::string>& lines, const std::string& status) {
  // The space is compared along with the status, so "1401" does not pass for "401". The length
  // check keeps the subtraction from wrapping below zero on a short line.
  for (const std::string& line : lines)
    if (line.size() > status.size() && line.compare(line.size() - status.size() - 1, std::string::npos,
                                                    " " + status) == 0)
      return true;
  return false;
}

// The credential files of one test, in a folder of its own.
struct saved_files__ {
  temp_folder folder;
  // Points the client's shared token_file and client_file at this folder. A test creates it before
  // its session does any work, so renewals are saved here and not at paths set earlier.
  saved_files__() {
    token_file = folder.file("spotify_token");
    client_file = folder.file("spotify_client");
  }
};

TEST(Expiry, PlaylistReadMeetingAnExpiryLeavesNoRecordsAndReadsWholeWithTheNewToken) {
  saved_files__ files;
  spotify_session__ session{client_token(), encoded_client(), true};
  // Leaves the token two requests, too few for the whole playlist, so the expiry falls inside the
  // reading.
  spend_requests(session.token, 1);
  std::size_t before = spotify_requests().size();
  std::vector<spy_tag__> tracks;
  std::string name;
  try {
    spy_pl2tags(long_road, tracks, session.token, name, "");
    FAIL() << "no expiry reported";
  } catch (const std::string& marker) {
    EXPECT_EQ(marker, "AccessTokenExpired");
  }
  EXPECT_TRUE(logged_with_status(spotify_requests_since(before), "401"));
  // Pages answered before the expiry leave nothing behind, so the caller can read again into the
  // same vector without duplicates.
  EXPECT_TRUE(tracks.empty());

  // Copied because the renewal replaces session.token in place.
  std::string expired = session.token;
  spy_renew_token(session);
  EXPECT_NE(session.token, expired);
  EXPECT_EQ(read_credential(token_file), session.token);
  ASSERT_EQ(spy_pl2tags(long_road, tracks, session.token, name, ""), spy_playlist_read);
  EXPECT_EQ(tracks.size(), 250u);
}

TEST(Expiry, RequestThatMetTheExpiryIsAnsweredAfterTheRenewal) {
  saved_files__ files;
  spotify_session__ session{client_token(), plain_client(), true};
  spend_requests(session.token, 2);
  std::string expired = session.token;
  std::size_t before = spotify_requests().size();
  json_value album = spy_with_renewal(session, [](const std::string& token) {
    return spy_get_album_json(std::string("spotify:album:") + test_catalogue::fifty_songs, token, "IN");
  });
  EXPECT_EQ(json_member(json_member(album, "tracks"), "items").size(), 50u);
  EXPECT_NE(session.token, expired);
  EXPECT_EQ(read_credential(token_file), session.token);
  // The session was given the plain client, yet the file holds the encoded form.
  EXPECT_EQ(read_credential(client_file), encoded_client());

  std::vector<std::string> requests = spotify_requests_since(before);
  ASSERT_EQ(requests.size(), 3u);
  EXPECT_TRUE(logged_with_status({requests[0]}, "401")) << requests[0];
  EXPECT_EQ(requests[1], "spotify-accounts POST /api/token 200");
  // The last three characters, "401", are swapped for "200": the repeated request must equal the
  // refused one in all but its status.
  EXPECT_EQ(requests[2], requests[0].substr(0, requests[0].size() - 3) + "200");
}

TEST(Expiry, SearchAnsweredWithAnExpiryIsAnsweredAfterTheRenewal) {
  saved_files__ files;
  spotify_session__ session{client_token(), encoded_client(), false};
  spend_requests(session.token, 2);
  // The search returns its expiry as an answer instead of throwing, so spy_with_renewal has to
  // inspect results as well as catch the marker.
  json_value answer = spy_with_renewal(session, [](const std::string& token) {
    return spy_search_isrc(test_catalogue::two_voices_isrc, token, "");
  });
  EXPECT_EQ(json_int(json_member(json_member(answer, "tracks"), "total")), 2);
  // The session's last field is false, so the new token serves this run but is not written to
  // disk.
  EXPECT_FALSE(platform_exists(token_file));
}

// What the client reports when it cannot go on; the run frame ends the run with its message.
spotify_stop__ stop_of(const std::function<void()>& work) {
  try {
    work();
  } catch (const spotify_stop__& stop) {
    return stop;
  }
  // Reached only when the work ended without a stop. FAIL cannot be used in a function that
  // returns a value, so the failure is recorded and a reason no test here expects is returned.
  ADD_FAILURE() << "no stop reported";
  return spotify_stop__{spotify_stop__::rate_limited};
}

TEST(ExpiryStop, RenewalWithoutAClientStopsTheRun) {
  saved_files__ files;
  spotify_session__ session{client_token(), "", true};
  spend_requests(session.token, 2);
  spotify_stop__ stop = stop_of([&] {
    spy_with_renewal(session, [](const std::string& token) {
      return spy_get_album_json(std::string("spotify:album:") + test_catalogue::duets, token, "");
    });
  });
  EXPECT_EQ(stop.reason, spotify_stop__::expired_in_run);
  EXPECT_EQ(spotify_stop_message(stop), "\tAccess token got expired while processing...");
}

TEST(ExpiryStop, RenewalWithAClientThatGetsNoTokenStopsTheRun) {
  saved_files__ files;
  // With a client present but unknown to the service, the stop has a reason of its own and its
  // message blames the client, not the expiry.
  spotify_session__ session{"no-such-token", "unknown:client", true};
  spotify_stop__ stop = stop_of([&] { spy_renew_token(session); });
  EXPECT_EQ(stop.reason, spotify_stop__::no_token_from_client);
  EXPECT_EQ(spotify_stop_message(stop), "\tUnable to retrieve access token, ERROR with Client ID/Secret...");
}

// A request that keeps using the expired token meets the expiry again after the renewal.
TEST(ExpiryStop, ExpiryRightAfterARenewalStopsTheRun) {
  saved_files__ files;
  spotify_session__ session{client_token(), encoded_client(), false};
  spend_requests(session.token, 2);
  const std::string expired = session.token;
  int runs = 0;
  spotify_stop__ stop = stop_of([&] {
    // Ignores the renewed token it is handed and keeps using the spent one, so the second run is
    // refused as well.
    spy_with_renewal(session, [&](const std::string&) {
      ++runs;
      return spy_get_album_json(std::string("spotify:album:") + test_catalogue::duets, expired, "");
    });
  });
  EXPECT_NE(session.token, expired);
  EXPECT_EQ(stop.reason, spotify_stop__::expired_in_run);
  // One run before the renewal and one after it: a second expiry ends the work instead of renewing
  // again without end.
  EXPECT_EQ(runs, 2);
}

}  // namespace
