// fakeweb's answers against answers recorded from the real services: every member of a
// recording appears in the matching answer with a value of the same kind, and error answers
// are the same to the letter.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <set>
#include <sstream>

#include "curl_call.h"
#include "fakeweb_server.h"
#include "sample_catalogue.h"

namespace {

// How strictly one answer is held against its recording. Shape wants every recorded member in our
// answer with a value of the same kind and lets our answer have more. Members wants the same set
// of top-level names as well, so an extra one fails. Exact wants equal JSON, values included.
enum class compare { shape, members, exact };

// The part of a reply that gets compared. The body need not be the whole reply: a request can hand
// back one element of it, as the null track row does.
struct answer {
  int status = 0;
  json_value body;
};

// One row of the table: which recording, how the server is started, what to ask it and how to
// compare. The field order matters, because row() fills the struct by position.
struct recording_case {
  const char* file;
  // The status our own answer must have. Deezer's no-data and quota errors expect 200 here, since
  // those errors are told in the body.
  int status;
  compare how;
  // Command line options for the server that is started for this row alone.
  std::vector<std::string> options;
  // Makes the request (or requests) whose answer is compared; base and a fresh token given.
  std::function<answer(const std::string&, const std::string&)> request;
  std::set<std::string> ignored;  // members of the recording that this answer has no use for
};

// Builds a row from its parts. The last argument can be left out, which leaves no member of the
// recording ignored.
recording_case row(const char* file, int status, compare how, std::vector<std::string> options,
                   std::function<answer(const std::string&, const std::string&)> request,
                   std::set<std::string> ignored = {}) {
  return {file, status, how, std::move(options), std::move(request), std::move(ignored)};
}

// Drops everything but the status and the parsed body.
answer of(const http_reply& r) { return {r.status, r.json}; }

// Integers and fractions are both "number", so 3 in a recording matches 3.5 in our answer.
// Whatever passes none of the tests is an object.
std::string kind_of(const json_value& v) {
  if (v.is_null()) return "null";
  if (v.is_boolean()) return "bool";
  if (v.is_number()) return "number";
  if (v.is_string()) return "string";
  return v.is_array() ? "array" : "object";
}

// A null in the recording stands for a value that is sometimes there, so anything matches it.
void compare_shape(const json_value& recorded, const json_value& ours, const std::string& place,
                   const std::set<std::string>& ignored, std::vector<std::string>& faults) {
  // Only the value is free. The member itself must still be there, because the caller looks for it
  // before it comes down to this level.
  if (recorded.is_null()) return;
  // The fault is noted and the descent stops, since the members or elements of two different kinds
  // cannot be paired.
  if (kind_of(recorded) != kind_of(ours)) {
    faults.push_back(place + ": " + kind_of(ours) + " where the service has " + kind_of(recorded));
    return;
  }
  // The first element speaks for the whole list, so a page of 48 entries is judged by entry 0. If
  // either list is empty there is nothing to pair and the lists match.
  if (recorded.is_array() && !recorded.empty() && !ours.empty())
    compare_shape(recorded[0], ours[0], place + "[0]", ignored, faults);
  if (!recorded.is_object()) return;
  // Walks the recording's names, not ours, so members that only fakeweb sends are no fault. The
  // place grows on the way down: "answer" becomes "answer.tracks", then "answer.tracks.items" and
  // "answer.tracks.items[0]".
  for (const std::string& member : member_names(recorded)) {
    // Matched by bare name at every depth, because the same set is handed down unchanged.
    if (ignored.count(member)) continue;
    if (!ours.contains(member))
      faults.push_back(place + "." + member + ": missing");
    else
      compare_shape(recorded[member], ours[member], place + "." + member, ignored, faults);
  }
}

// A file that cannot be opened gives an empty string and no error here; the test looks at the
// parsed result to notice it.
std::string read_text(const std::string& path) {
  std::ifstream in(path);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// The path must start with a slash, and carries its own query if it has one.
std::string spotify(const std::string& base, const std::string& path) {
  return base + "/spotify-api/v1" + path;
}
std::string deezer(const std::string& base, const std::string& path) {
  return base + "/deezer-api" + path;
}
std::string jiosaavn(const std::string& base, const std::string& path) {
  return base + "/jiosaavn-api" + path;
}
// Held as a std::string so that a string literal can be joined to it with +.
const std::string road_trip = sample::road_trip;
// The path without a query, so that rows can add "?index=25" or "?index=30" to reach later parts
// of the same list.
const std::string thirty_rooms_tracks =
    "/album/" + std::to_string(sample::thirty_rooms_deezer_id) + "/tracks";

// Builds the table without asking for anything: the requests sit in lambdas that run once the
// row's server is up. A lambda that needs no token leaves its second parameter unnamed.
std::vector<recording_case> cases() {
  using B = const std::string&;
  return {
      row("spotify_token.json", 200, compare::shape, {},
          [](B base, B) {
            // Trades the sample client's credentials for a token, so the token handed to the row
            // plays no part.
            return of(curl_call(base + "/spotify-accounts/api/token",
                                {"-X", "POST", "-H",
                                 "Authorization: Basic " +
                                     basic_credentials(sample::client_id, sample::client_secret),
                                 "-d", "grant_type=client_credentials"}));
          }),
      row("spotify_token_error_invalid_client.json", 400, compare::exact, {},
          [](B base, B) {
            // The same request as the row above but with unknown credentials, which must give 400
            // and not 401.
            return of(curl_call(base + "/spotify-accounts/api/token",
                                {"-X", "POST", "-H",
                                 "Authorization: Basic " + basic_credentials("nobody", "secret"),
                                 "-d", "grant_type=client_credentials"}));
          }),
      row("spotify_error_expired.json", 401, compare::exact,
          {"--token-expires-after", "1", "--legacy-token-errors"},
          [](B base, B token) {
            // Both calls are the same and use one token. The first reply is dropped; the second
            // must be the 401 for an expired token.
            curl_get(spotify(base, "/playlists/" + road_trip + "?fields=name"), token);
            return of(curl_get(spotify(base, "/playlists/" + road_trip + "?fields=name"), token));
          }),
      row("spotify_error_invalid_token_2026.json", 401, compare::exact, {},
          [](B base, B) { return of(curl_get(spotify(base, "/playlists/" + road_trip), "BQx")); }),
      row("spotify_error_404.json", 404, compare::exact, {},
          [](B base, B token) {
            // The token is good here, so the 404 is about the playlist id and nothing else.
            return of(curl_get(spotify(base, "/playlists/0000000000000000000000"), token));
          }),
      row("spotify_error_429.json", 429, compare::exact, {"--spotify-429-at", "1"},
          [](B base, B token) {
            // The very first playlist call must be refused, although a token was fetched before
            // it.
            return of(curl_get(spotify(base, "/playlists/" + road_trip), token));
          }),
      row("spotify_error_429_quota.json", 429, compare::exact,
          {"--spotify-429-at", "1", "--quota-exceeded"},
          [](B base, B token) {
            // The same call as in the row above; only the --quota-exceeded option makes the body
            // another one.
            return of(curl_get(spotify(base, "/playlists/" + road_trip), token));
          }),
      row("spotify_error_403.json", 403, compare::exact, {"--personal-tier"},
          [](B base, B token) {
            // With --personal-tier this path is closed with 403, while a later row gets 200 from
            // it on a server without that option.
            return of(curl_get(spotify(base, "/playlists/" + road_trip + "/tracks"), token));
          }),
      row("spotify_error_400_invalid_limit.json", 400, compare::exact, {},
          [](B base, B token) {
            // A limit of 50 must be refused for search; the search row with a limit of 10 gets
            // 200. The %3A is an encoded colon.
            return of(curl_get(spotify(base, "/search?q=isrc%3AGBLNT1900001&type=track&limit=50"),
                               token));
          }),
      row("spotify_playlist_fields_name.json", 200, compare::members, {},
          [](B base, B token) {
            // Compared by members, since a server that ignored the fields filter would send more
            // top-level names, and shape alone would let them pass.
            return of(curl_get(spotify(base, "/playlists/" + road_trip + "?fields=name"), token));
          }),
      row("spotify_playlist_items_page.json", 200, compare::shape, {},
          [](B base, B token) {
            return of(
                curl_get(spotify(base, "/playlists/" + road_trip + "/items?limit=48"), token));
          }),
      row("spotify_playlist_tracks_page.json", 200, compare::shape, {},
          [](B base, B token) {
            return of(curl_get(spotify(base, "/playlists/" + road_trip + "/tracks"), token));
          }),
      row("spotify_playlist_item_null_track.json", 200, compare::shape, {},
          [](B base, B token) {
            // Asks for a page of one entry, the fourteenth of the playlist, because offsets count
            // from 0.
            http_reply r = curl_get(spotify(base, std::string("/playlists/") + sample::every_road +
                                                      "/tracks?offset=13&limit=1"),
                                    token);
            // The recording holds a single entry and not a page, so the entry is taken out of the
            // page while the page's status is kept.
            return answer{r.status, r.json["items"][0]};
          }),
      row("spotify_album.json", 200, compare::shape, {},
          [](B base, B token) {
            return of(curl_get(
                spotify(base, std::string("/albums/") + sample::midnight_harbour + "?market=IN"),
                token));
          }),
      row("spotify_album_tracks_page.json", 200, compare::shape, {},
          [](B base, B token) {
            return of(curl_get(spotify(base, std::string("/albums/") + sample::midnight_harbour +
                                                 "/tracks?offset=0&limit=5"),
                               token));
          }),
      row("spotify_search_isrc.json", 200, compare::shape, {},
          [](B base, B token) {
            return of(curl_get(spotify(base, "/search?q=isrc%3AGBLNT1900001&type=track&limit=10"),
                               token));
          }),
      row("spotify_search_empty.json", 200, compare::shape, {},
          [](B base, B token) {
            // A search that finds nothing is still a 200 with the usual structure, not a 404.
            return of(curl_get(spotify(base, "/search?q=isrc%3AXX0000000000&type=track"), token));
          }),
      row("deezer_album_upc.json", 200, compare::shape, {},
          [](B base, B) {
            return of(curl_call(
                deezer(base, std::string("/album/upc:") + sample::thirty_rooms_deezer_upc)));
          }),
      row("deezer_album_tracks.json", 200, compare::shape, {},
          [](B base, B) { return of(curl_call(deezer(base, thirty_rooms_tracks + "?index=25"))); }),
      row("deezer_album_tracks_past_end.json", 200, compare::shape, {},
          [](B base, B) { return of(curl_call(deezer(base, thirty_rooms_tracks + "?index=30"))); }),
      // Recorded from a playlist's tracks; an album's list has no checksum.
      row("deezer_paging_next.json", 200, compare::shape, {},
          [](B base, B) { return of(curl_call(deezer(base, thirty_rooms_tracks))); }, {"checksum"}),
      row("deezer_track_isrc.json", 200, compare::shape, {},
          [](B base, B) {
            return of(curl_call(
                deezer(base, std::string("/track/isrc:") + sample::thirty_rooms_27th_isrc)));
          }),
      row("deezer_error_nodata.json", 200, compare::exact, {},
          [](B base, B) { return of(curl_call(deezer(base, "/album/upc:0000"))); }),
      row("deezer_error_quota.json", 200, compare::exact, {"--deezer-quota", "1/600"},
          [](B base, B) {
            // The first call uses up the quota and its reply is dropped. The second, equal call
            // must carry the quota error.
            curl_call(deezer(base, "/album/upc:0000"));
            return of(curl_call(deezer(base, "/album/upc:0000")));
          }),
      row("deezer_error_unknown_path.json", 404, compare::exact, {},
          [](B base, B) { return of(curl_call(deezer(base, "/no/such/path"))); }),
      row("jiosaavn_albumsearch.json", 200, compare::members, {},
          [](B base, B) {
            // The plus signs stand for spaces in the query.
            return of(curl_call(jiosaavn(base, "/albumsearch?query=Restless+Harbour+2019")));
          }),
      row("jiosaavn_album.json", 200, compare::members, {},
          [](B base, B) {
            return of(
                curl_call(jiosaavn(base, std::string("/album?id=") + sample::js_midnight_harbour)));
          }),
      row("jiosaavn_album_not_found.json", 404, compare::exact, {},
          [](B base, B) { return of(curl_call(jiosaavn(base, "/album?id=17488163"))); }),
  };
}

// Goes through the table row by row: read the recording, start a server, make the request, check
// the status, then compare bodies as strictly as the row asks.
TEST(AnswerShapes, MatchTheRecordedAnswersOfTheRealServices) {
  const std::string folder = API_SAMPLES_DIR;
  // A build without the recordings skips the test. Once the folder is there, a recording that
  // cannot be read is a failure.
  if (!std::filesystem::is_directory(folder)) GTEST_SKIP() << "no recorded answers in " << folder;
  for (const recording_case& c : cases()) {
    // Adds the recording's name to each failure below, which would otherwise not tell the row.
    SCOPED_TRACE(c.file);
    json_value recorded = parse_json(read_text(folder + "/" + c.file));
    ASSERT_FALSE(recorded.is_null()) << "cannot read the recording";
    // Every row gets its own server, because options differ and a spent quota or an expired token
    // must not reach the next row. It goes away at the end of the round, also on continue.
    fakeweb_server server(c.options);
    ASSERT_TRUE(server.running()) << server.error_output();
    // The token is fetched for every row, before the row's own request and also where the request
    // does not use it.
    answer ours = c.request(server.base(), fetch_token(server.base()));
    EXPECT_EQ(ours.status, c.status);
    // Equality covers all that the looser comparisons look for, so the rest of the round is
    // skipped.
    if (c.how == compare::exact) {
      EXPECT_EQ(ours.body, recorded);
      continue;
    }
    // Compares names at the top level only; the shape comparison below still runs and looks
    // deeper.
    if (c.how == compare::members) {
      EXPECT_EQ(member_names(ours.body), member_names(recorded));
    }
    // Faults are gathered first, so one run shows everything that is wrong with an answer and not
    // just the first mismatch.
    std::vector<std::string> faults;
    compare_shape(recorded, ours.body, "answer", c.ignored, faults);
    EXPECT_TRUE(faults.empty()) << ::testing::PrintToString(faults);
  }
}

}  // namespace
