// Where the client and the token travel: in the Authorization header of the requests that
// need them, and nowhere else the server sees (an address, a body, another header).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "spotify_album.h"
#include "spotify_environment.h"
#include "spotify_token.h"
#include "spotify_track.h"
#include "temp_folder.h"
#include "test_catalogue.h"

namespace {

TEST(SecretsInTransit, TheClientAndTheTokenTravelInTheAuthorizationHeaderOnly) {
  // The log belongs to the whole test program, so its length is noted first and the entries of
  // earlier tests are cut off again below.
  std::size_t before = spotify_wire_log().size();
  temp_folder saved;
  std::string token = generate_and_save_spy_token(saved.file("spotify_token"), saved.file("spotify_client"),
                                                  plain_client(), true);
  // An empty token has to stop the test here: an empty text is found in every string, so the
  // search at the end would fail for the wrong reason.
  ASSERT_FALSE(token.empty());
  std::vector<spy_tag__> tracks;
  std::string name;
  ASSERT_EQ(spy_pl2tags(std::string("spotify:playlist:") + test_catalogue::mixed_bag, tracks, token, name, ""),
            spy_playlist_read);
  ASSERT_FALSE(
      spy_get_album_json(std::string("spotify:album:") + test_catalogue::fifty_one_songs, token, "IN")
          .is_null());
  ASSERT_TRUE(spy_search_isrc(test_catalogue::two_voices_isrc, token, "").contains("tracks"));

  std::vector<json_value> requests = spotify_wire_log();
  requests.erase(requests.begin(), requests.begin() + static_cast<std::ptrdiff_t>(before));
  // An exact count, so that a request too many or too few is noticed before the credentials are
  // looked at.
  ASSERT_EQ(requests.size(), 6u);
  for (std::size_t i = 0; i < requests.size(); ++i) {
    const json_value& request = requests[i];
    SCOPED_TRACE(request.dump(2));
    // The first request fetches the token and carries the client as Basic. The ones after it carry
    // that token as Bearer.
    std::string authorization = i == 0 ? "Authorization: Basic " + encoded_client() : "Authorization: Bearer " + token;
    std::vector<std::string> elsewhere = {json_text(json_member(request, "target")),
                                          json_text(json_member(request, "body"))};
    bool authorized = false;
    // A header counts as the right one only when its whole line matches. Others, even an
    // Authorization line with another value, join the places that are searched.
    for (const json_value& header : json_member(request, "headers")) {
      if (json_text(header) == authorization)
        authorized = true;
      else
        elsewhere.push_back(json_text(header));
    }
    EXPECT_TRUE(authorized);
    // The id and the secret are also searched for singly, since a place could hold one of them
    // without the Base64 pair.
    for (const std::string& secret : {token, encoded_client(), std::string(test_catalogue::client_id),
                                      std::string(test_catalogue::client_secret)})
      for (const std::string& place : elsewhere) EXPECT_EQ(place.find(secret), std::string::npos) << place;
  }
}

}  // namespace
