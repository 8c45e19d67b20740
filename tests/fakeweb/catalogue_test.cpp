// The catalogues: the sample keeps the promise its README makes for every playlist entry,
// and the generator's catalogues are deterministic, realistic in shape, and load and serve.
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <set>
#include <sstream>

#include "curl_call.h"
#include "fakeweb_server.h"
#include "run_program.h"
#include "sample_catalogue.h"
#include "temp_folder.h"

namespace {

// The ways a playlist entry can end: found on Deezer through its album, through a film's
// soundtrack or through its ISRC, or not found at all.
enum class road { album_upc, soundtrack, isrc, not_found };

const char* road_name(road r) {
  switch (r) {
    case road::album_upc:
      return "album UPC";
    case road::soundtrack:
      return "soundtrack";
    case road::isrc:
      return "ISRC";
    case road::not_found:
      return "not found";
  }
  // Reached only by a value outside the enumerators; the function has to return something on every
  // path.
  return "";
}

// Follows one playlist entry the way the Deezer converter does: the album's UPC without its
// leading zeros, then for a song named after a film the film's soundtrack found through the
// ISRC search, then the track by ISRC. Each Deezer track list is read whole.
class road_finder {
 public:
  // Takes only the base address from the server and keeps no reference to it, so the server must
  // stay up as long as follow() is used.
  road_finder(const fakeweb_server& server, std::string token)
      : spotify_(server.base() + "/spotify-api/v1"),
        deezer_(server.base() + "/deezer-api"),
        token_(std::move(token)) {}

  // Tries the roads in order and stops at the first that decides. The order shows in the result: a
  // song that both its album and its ISRC would find counts as album UPC.
  road follow(const json_value& item) const {
    // Null entries, and entries whose album has no id in text form, end here before any request is
    // made.
    if (!item.is_object() || !json_member(json_member(item, "album"), "id").is_string())
      return road::not_found;
    const std::string isrc = json_text(json_member(json_member(item, "external_ids"), "isrc"));
    json_value album = curl_get(spotify_ + "/albums/" +
                                    json_text(json_member(json_member(item, "album"), "id")) + "?market=IN",
                                token_)
                           .json;
    // An error answer has no external_ids either, so a failed album request also ends as not
    // found, without a try by ISRC.
    if (!album.contains("external_ids")) return road::not_found;
    // An album that is not on Deezer (-1) and one that lacks the song (0) both go on to the next
    // road.
    if (deezer_album_holds(album, isrc) == 1) return road::album_upc;
    const std::string name = json_text(json_member(json_member(item, "album"), "name"));
    // For an album named Drive (From "Rain City") the text after the marker is Rain City") and the
    // cut at the next quote leaves Rain City.
    const std::string marker = " (From \"";
    std::size_t at = name.find(marker);
    if (at != std::string::npos) {
      std::string film = name.substr(at + marker.size());
      film = film.substr(0, film.find('"'));
      json_value found =
          curl_get(spotify_ + "/search?q=isrc%3A" + isrc + "&type=track&market=IN&limit=10", token_).json;
      for (const json_value& candidate : json_member(json_member(found, "tracks"), "items")) {
        std::string candidate_album = json_text(json_member(json_member(candidate, "album"), "name"));
        // Passes over other singles from a film, which carry the marker themselves, and albums
        // whose name does not begin with the film's. "Rain City (Original Soundtrack)" would be
        // kept.
        if (candidate_album.find(marker) != std::string::npos ||
            candidate_album.compare(0, film.size(), film) != 0)
          continue;
        json_value soundtrack =
            curl_get(spotify_ + "/albums/" + json_text(json_member(json_member(candidate, "album"), "id")) +
                         "?market=IN",
                     token_)
                .json;
        int held = deezer_album_holds(soundtrack, isrc);
        // The first soundtrack that Deezer has decides, even when it lacks the song: that is not
        // found, with no try by ISRC. With -1 the next candidate gets its turn, and if none is on
        // Deezer the ISRC road follows.
        if (held >= 0) return held == 1 ? road::soundtrack : road::not_found;
      }
    }
    // Looks for a member of the body and not at the status, because Deezer sends its no-data error
    // with status 200.
    return curl_call(deezer_ + "/track/isrc:" + isrc).json.contains("link") ? road::isrc : road::not_found;
  }

 private:
  // -1: the album is not on Deezer; 0: it is, without the ISRC; 1: with it.
  int deezer_album_holds(const json_value& album, const std::string& isrc) const {
    std::string upc = json_text(json_member(json_member(album, "external_ids"), "upc"));
    // "0012" becomes "12". For a UPC of zeros only, or an empty one, nothing is found and erase
    // takes the whole text.
    upc.erase(0, upc.find_first_not_of('0'));
    json_value deezer_album = curl_call(deezer_ + "/album/upc:" + upc).json;
    if (!deezer_album.contains("id")) return -1;
    // Starts at the address the album gives for its tracks and goes from page to page through
    // "next", until a page names no further one. The search stops early once the ISRC turns up.
    for (std::string page = json_text(json_member(deezer_album, "tracklist")); !page.empty();) {
      json_value list = curl_call(page).json;
      for (const json_value& t : json_member(list, "data"))
        if (json_text(json_member(t, "isrc")) == isrc) return 1;
      page = json_text(json_member(list, "next"));
    }
    return 0;
  }

  // Both roots end without a slash, so every path added to them starts with one.
  std::string spotify_;
  std::string deezer_;
  // Sent with the Spotify requests only; the Deezer ones go without it.
  std::string token_;
};

// Gives one road per entry, in playlist order. It reads a single page and does not follow "next",
// so count is also bound by what one page can hold.
std::vector<road> follow_playlist(const fakeweb_server& server, const std::string& id, int count) {
  std::string token = fetch_token(server.base());
  road_finder finder(server, token);
  json_value page =
      curl_get(server.base() + "/spotify-api/v1/playlists/" + id + "/items?limit=" + std::to_string(count),
               token)
          .json;
  std::vector<road> roads;
  for (const json_value& entry : json_member(page, "items")) roads.push_back(finder.follow(entry["item"]));
  return roads;
}

// Turns roads into words so that a failed comparison prints "soundtrack" and not a bare enum
// value.
std::vector<std::string> names(const std::vector<road>& roads) {
  std::vector<std::string> out;
  for (road r : roads) out.push_back(road_name(r));
  return out;
}

TEST(SampleCatalogue, EveryRoadTakesTheRoadsTheReadmePromises) {
  fakeweb_server server;
  ASSERT_TRUE(server.running()) << server.error_output();
  // One-letter names keep the expected lists below short enough to be read against the playlist.
  const road u = road::album_upc, s = road::soundtrack, i = road::isrc, n = road::not_found;
  // The limit of 100 is well above the 18 roads listed, so an entry too many in the playlist fails
  // as well as a wrong road.
  EXPECT_EQ(names(follow_playlist(server, sample::every_road, 100)),
            names({u, u, u, u, s, n, i, i, n, u, u, n, i, n, n, n, u, u}));
  EXPECT_EQ(names(follow_playlist(server, sample::road_trip, 100)),
            names({u, u, s, u, n, i, u, n, u}));
}

TEST(SampleCatalogue, SpecialPlaylistsAreThere) {
  fakeweb_server server;
  ASSERT_TRUE(server.running()) << server.error_output();
  std::string token = fetch_token(server.base());
  struct playlist_case {
    const char* id;
    const char* name;
    int total;
    const char* owner;
  };
  // The cases cover a playlist longer than one page of 100, an empty one, a name with a backslash
  // (written twice here, once in the name) and one with another owner.
  const playlist_case cases[] = {{sample::long_haul, "Long Haul", 250, "fakeweb_user"},
                                 {sample::nothing_yet, "Nothing Yet", 0, "fakeweb_user"},
                                 {sample::night_day, "Night\\Day", 2, "fakeweb_user"},
                                 {sample::editorial_picks, "Editorial Picks", 5, "spotify"}};
  for (const playlist_case& c : cases) {
    // The fields filter keeps the answer small: the total is read from the playlist itself, so the
    // 250 entries need not be paged through.
    json_value p =
        curl_get(server.base() + "/spotify-api/v1/playlists/" + c.id + "?fields=name,owner(id),tracks(total)",
                 token)
            .json;
    EXPECT_EQ(json_text(json_member(p, "name")), c.name);
    EXPECT_EQ(json_int(json_member(json_member(p, "tracks"), "total")), c.total) << c.name;
    EXPECT_EQ(json_text(json_member(json_member(p, "owner"), "id")), c.owner) << c.name;
  }
}

// Runs the program and gives back what it prints, which is the catalogue as JSON text.
std::string generate(int entries, int seed) {
  return run_program(
             {FAKEWEB_EXE, "--generate", std::to_string(entries), "--seed", std::to_string(seed)})
      .output;
}

TEST(Generator, SameSeedSameCatalogue) {
  std::string first = generate(2000, 5);
  // Without this check, two runs that both printed nothing would pass as equal.
  EXPECT_FALSE(first.empty());
  EXPECT_EQ(first, generate(2000, 5));
  EXPECT_NE(first, generate(2000, 6));
}

// Counts the kinds of data a realistic catalogue must mix.
struct catalogue_facts {
  int entries = 0;
  int null_entries = 0;
  int local_entries = 0;
  int episode_entries = 0;
  // Counts the second and later appearances of a track, so a track that is there three times adds
  // 2.
  int repeated_entries = 0;
  // How many different albums the playlist's tracks come from.
  std::size_t albums_in_playlist = 0;
  int upcs_with_leading_zero_on_deezer_without = 0;
  int albums_without_external_ids = 0;
  int albums_not_on_deezer = 0;
  // Counts ISRCs, not tracks: one ISRC shared by three tracks adds 1.
  int isrcs_on_several_spotify_tracks = 0;
  // Counted by album name, so it is the number of albums with the (From " marker, not of their
  // tracks.
  int film_songs = 0;
};

// Works in an order it depends on: Deezer's UPCs first, then the Spotify albums that are checked
// against them, and last the playlist, whose tracks are looked up in the map the albums filled.
catalogue_facts facts_of(const json_value& c) {
  catalogue_facts f;
  std::set<std::string> deezer_upcs;
  for (const json_value& a : json_member(json_member(c, "deezer"), "albums"))
    deezer_upcs.insert(json_text(json_member(a, "upc")));
  std::map<std::string, std::string> album_of_track;
  std::map<std::string, int> isrc_count;
  for (const json_value& a : json_member(json_member(c, "spotify"), "albums")) {
    std::string upc = json_text(json_member(a, "upc"));
    // When no character other than a zero is found the position is npos, which substr would answer
    // with an exception. The smaller of the two is then the length, and the result is an empty
    // string.
    std::string stripped = upc.substr(std::min(upc.size(), upc.find_first_not_of('0')));
    if (!a.contains("upc") && !a.contains("ean")) ++f.albums_without_external_ids;
    // Counts a Spotify UPC such as "0123" when Deezer has "123" but not "0123": the albums that
    // are found only after the zeros are taken off.
    if (!upc.empty() && upc[0] == '0' && deezer_upcs.count(stripped) && !deezer_upcs.count(upc))
      ++f.upcs_with_leading_zero_on_deezer_without;
    if (!deezer_upcs.count(stripped)) ++f.albums_not_on_deezer;
    if (json_text(json_member(a, "name")).find(" (From \"") != std::string::npos) ++f.film_songs;
    for (const json_value& t : json_member(a, "tracks")) {
      // Playlist entries are bare track ids, so this map is the way back from an entry to its
      // album.
      album_of_track[json_text(json_member(t, "id"))] = json_text(json_member(a, "id"));
      ++isrc_count[json_text(json_member(t, "isrc"))];
    }
  }
  for (const auto& [isrc, count] : isrc_count) f.isrcs_on_several_spotify_tracks += count > 1;
  std::set<std::string> seen;
  std::set<std::string> albums;
  // Only the first playlist is looked at.
  for (const json_value& e : c["spotify"]["playlists"][0]["entries"]) {
    ++f.entries;
    // Null is tested first, then the two kinds of object. What is left is taken as the text of a
    // track id.
    if (e.is_null())
      ++f.null_entries;
    else if (e.is_object() && e.contains("local"))
      ++f.local_entries;
    else if (e.is_object() && e.contains("episode"))
      ++f.episode_entries;
    else {
      // insert() tells whether the id was new; the ! turns a repeat into 1. For the ids a, b, a
      // the sum is 1.
      f.repeated_entries += !seen.insert(json_text(e)).second;
      albums.insert(album_of_track[json_text(e)]);
    }
  }
  f.albums_in_playlist = albums.size();
  return f;
}

// A generated catalogue written into the folder: its path; its JSON goes to catalogue.
std::string write_generated(const temp_folder& folder, int entries, int seed, json_value& catalogue) {
  // The file lies in the caller's folder, so the folder object has to live as long as the path is
  // used.
  std::string path = folder.file("generated.json");
  std::string text = generate(entries, seed);
  // The stream is a temporary that closes at the end of this statement, so the file is complete
  // before a server is pointed at it.
  std::ofstream(path) << text;
  catalogue = parse_json(text);
  return path;
}

TEST(Generator, TenThousandEntriesLoadServeAndMixEveryKind) {
  temp_folder folder;
  json_value catalogue;
  std::string path = write_generated(folder, 10000, 7, catalogue);
  // Counts from the generated text itself; what the server makes of the same catalogue is tested
  // further down.
  catalogue_facts f = facts_of(catalogue);
  EXPECT_EQ(f.entries, 10000);
  EXPECT_GT(f.null_entries, 0);
  EXPECT_GT(f.local_entries, 0);
  EXPECT_GT(f.episode_entries, 0);
  EXPECT_GT(f.repeated_entries, 0);
  EXPECT_LT(f.albums_in_playlist, 10000u / 2) << "several entries come from one album";
  EXPECT_GT(f.upcs_with_leading_zero_on_deezer_without, 0);
  EXPECT_GT(f.albums_without_external_ids, 0);
  EXPECT_GT(f.albums_not_on_deezer, 0);
  EXPECT_GT(f.isrcs_on_several_spotify_tracks, 0);
  EXPECT_GT(f.film_songs, 0);

  fakeweb_server server({}, path);
  ASSERT_TRUE(server.running()) << server.error_output();
  std::string id = json_text(catalogue["spotify"]["playlists"][0]["id"]);
  std::string token = fetch_token(server.base());
  // Offset 9900 of 10000 entries, with no limit given, must return the last 100. As 9900 + 100
  // reaches the total, there is no next page.
  http_reply last =
      curl_get(server.base() + "/spotify-api/v1/playlists/" + id + "/items?offset=9900", token);
  ASSERT_EQ(last.status, 200);
  EXPECT_EQ(json_int(json_member(last.json, "total")), 10000);
  EXPECT_EQ(json_member(last.json, "items").size(), 100u);
  EXPECT_TRUE(json_member(last.json, "next").is_null());

  // Each entry followed costs several requests, so only the first 40 are taken. They need to show
  // both an album found and a song not found.
  std::vector<road> roads = follow_playlist(server, id, 40);
  std::multiset<road> kinds(roads.begin(), roads.end());
  EXPECT_GT(kinds.count(road::album_upc), 0u);
  EXPECT_GT(kinds.count(road::not_found), 0u);
}

}  // namespace

namespace {

// What the JioSaavn part of a generated catalogue mixes, counted against its Spotify part.
struct jiosaavn_facts {
  std::size_t tracks = 0;
  std::size_t truth = 0;
  // Those entries of the truth that name a link; the others say that the song has no match.
  std::size_t truth_links = 0;
  // Spotify albums that name a JioSaavn album as theirs.
  int counterparts = 0;
  int shared_titles = 0;  // albums whose title another JioSaavn album also has
  int recoloured = 0;
  // Counts by the cover's variant alone, "same"; the years are not compared here.
  int other_year_same_artwork = 0;
  int site_only = 0;
  int plain_spotify = 0;
  int extra_singers = 0;
  int missing_singers = 0;
  int lengths_off = 0;  // by 3 s or more
  int unknown_lengths = 0;
};

// The JioSaavn albums are read first, because the Spotify pass looks up each linked album by its
// id.
jiosaavn_facts jiosaavn_facts_of(const json_value& c) {
  jiosaavn_facts f;
  const json_value& albums = json_member(json_member(c, "jiosaavn"), "albums");
  std::map<std::string, int> titles;
  // Points into the catalogue and copies nothing, so it holds only while c stays unchanged.
  std::map<std::string, const json_value*> by_id;
  for (const json_value& a : albums) {
    ++titles[json_text(json_member(a, "title"))];
    by_id[json_text(json_member(a, "id"))] = &a;
    // Compared with true and not read as a bool, so an album without this member simply adds 0.
    f.site_only += (json_member(a, "site_search_only") == true);
    std::string variant = json_text(json_member(json_member(a, "cover"), "variant"));
    f.recoloured += variant == "hue" || variant == "greyscale";
    f.other_year_same_artwork += variant == "same";
    for (const json_value& s : json_member(a, "songs"))
      f.unknown_lengths += json_member(s, "duration") == "NaN:NaN";
  }
  // Needs a second pass, as a title is known to be shared only after all albums are counted. Two
  // albums with one title add 2.
  for (const json_value& a : albums) f.shared_titles += titles[json_text(json_member(a, "title"))] > 1;
  f.truth = json_member(json_member(c, "jiosaavn"), "truth").size();
  for (const std::string& id : member_names(json_member(json_member(c, "jiosaavn"), "truth")))
    f.truth_links += c["jiosaavn"]["truth"][id].is_string();
  for (const json_value& s : json_member(json_member(c, "spotify"), "albums")) {
    f.tracks += json_member(s, "tracks").size();
    f.plain_spotify += json_member(json_member(s, "cover"), "variant") == "plain";
    if (!s.contains("jiosaavn")) continue;
    ++f.counterparts;
    // at() throws when the id is unknown, so a link to an album that is not in the catalogue stops
    // the test and is not counted quietly.
    const json_value& j = *by_id.at(json_text(json_member(s, "jiosaavn")));
    // Songs are paired by title. If an album has one title twice, the later song is the one kept.
    std::map<std::string, const json_value*> songs;
    for (const json_value& song : json_member(j, "songs"))
      songs[json_text(json_member(song, "song"))] = &song;
    for (const json_value& t : json_member(s, "tracks")) {
      auto hit = songs.find(json_text(json_member(t, "name")));
      // A song with another title on JioSaavn cannot be paired this way and is left out of the
      // counts below.
      if (hit == songs.end()) continue;
      const json_value& song = *hit->second;
      // A track without artists of its own takes those of its album.
      const json_value& artists = t.contains("artists") ? t["artists"] : s["artists"];
      std::string singers = json_text(json_member(song, "singers"));
      // One comma more than none means two names, so as many commas as artists means one name too
      // many: "A, B, C" has 2 commas and counts for a track with 2 artists.
      f.extra_singers +=
          std::count(singers.begin(), singers.end(), ',') >= static_cast<long>(artists.size());
      // Several artists on Spotify but no comma on JioSaavn, which means a single name is given.
      f.missing_singers += artists.size() > 1 && singers.find(',') == std::string::npos;
      // Unknown lengths are the text "NaN:NaN" and are passed over. JioSaavn has whole seconds,
      // Spotify milliseconds cut down to seconds: 203 against 200900 is 203 - 200 = 3 and counts.
      if (json_is_int(json_member(song, "duration")))
        f.lengths_off += std::abs(json_int(json_member(song, "duration")) -
                                  json_int(json_member(t, "duration_ms")) / 1000) >= 3;
    }
  }
  return f;
}

TEST(Generator, JiosaavnPartMixesConfusersAndCarriesTheTruth) {
  temp_folder folder;
  json_value catalogue;
  std::string path = write_generated(folder, 3000, 9, catalogue);
  jiosaavn_facts f = jiosaavn_facts_of(catalogue);
  // The sizes can only agree if every track id is different, as the truth is keyed by id.
  EXPECT_EQ(f.truth, f.tracks) << "a truth for every Spotify track";
  EXPECT_GT(f.truth_links, f.truth / 2);
  EXPECT_LT(f.truth_links, f.truth) << "some songs are not on JioSaavn";
  EXPECT_GT(f.counterparts, 0);
  EXPECT_GT(f.shared_titles, 0);
  EXPECT_GT(f.recoloured, 0);
  EXPECT_GT(f.other_year_same_artwork, 0);
  EXPECT_GT(f.site_only, 0);
  EXPECT_GT(f.plain_spotify, 0);
  EXPECT_GT(f.extra_singers, 0);
  EXPECT_GT(f.missing_singers, 0);
  EXPECT_GT(f.lengths_off, 0);
  EXPECT_GT(f.unknown_lengths, 0);
  EXPECT_EQ(json_member(json_member(catalogue, "deezer"), "truth").size(), f.tracks) << "Deezer's truth too";

  // Served: each linked album's songs carry the links the truth names.
  fakeweb_server server({}, path);
  ASSERT_TRUE(server.running()) << server.error_output();
  const json_value& truth = json_member(json_member(catalogue, "jiosaavn"), "truth");
  int checked = 0;
  for (const json_value& s : json_member(json_member(catalogue, "spotify"), "albums")) {
    // Every linked album costs a request, so the first 20 are enough.
    if (!s.contains("jiosaavn") || checked == 20) continue;
    ++checked;
    json_value album =
        curl_call(server.base() + "/jiosaavn-api/album?id=" + json_text(json_member(s, "jiosaavn"))).json;
    // All links the served album has, to be searched by the truth of each of its Spotify tracks.
    std::set<std::string> links;
    for (const json_value& song : json_member(album, "songs"))
      links.insert(json_text(json_member(song, "perma_url")));
    for (const json_value& t : json_member(s, "tracks")) {
      const json_value& link = truth[json_text(json_member(t, "id"))];
      // Tracks whose truth names no link have nothing to look for.
      if (link.is_string()) {
        EXPECT_EQ(links.count(json_text(link)), 1u) << link;
      }
    }
  }
  // Shows that the loop really had 20 albums to check; with no linked albums it would pass without
  // testing anything.
  EXPECT_EQ(checked, 20);
}

}  // namespace

namespace {

// The harder kinds the generator mixes in, on each side, and the alternates the truth lists.
TEST(Generator, HarderKindsAreMixedAndTheTruthListsAcceptableAlternates) {
  temp_folder folder;
  json_value c;
  write_generated(folder, 3000, 9, c);
  // Counts by a label that is also the failure message. Adding false still creates the label with
  // 0, so a kind that is looked for and never found fails at the end.
  std::map<std::string, int> seen;
  for (const json_value& a : json_member(json_member(c, "spotify"), "albums")) {
    seen["edition"] += json_member(a, "generated").contains("edition_of");
    seen["clean twin"] += json_member(a, "generated").contains("twin_of");
    for (const json_value& t : json_member(a, "tracks")) {
      const std::string name = json_text(json_member(t, "name"));
      seen["version"] += name.find(" (Reprise)") != std::string::npos || name.find(" (Lofi)") != std::string::npos;
      seen["guest"] += name.find(" (feat. ") != std::string::npos;
      // In UTF-8 every Devanagari letter starts with the byte E0, so the first byte of the name is
      // enough. The cast is needed because a plain char may be negative.
      seen["Devanagari"] += static_cast<unsigned char>(name[0]) == 0xE0;
    }
  }
  std::map<std::string, std::set<std::string>> titles_by_isrc;
  for (const json_value& a : json_member(json_member(c, "deezer"), "albums"))
    for (const json_value& t : json_member(a, "tracks")) {
      // A track counts as locked only when it says so; one without the member does not count.
      seen["locked"] += t.contains("readable") && !(json_member(t, "readable") == true);
      titles_by_isrc[json_text(json_member(t, "isrc"))].insert(json_text(json_member(t, "title")));
    }
  // Titles are kept as a set, so the same song on several albums stays one title and only
  // differing titles under one ISRC count.
  for (const auto& [isrc, titles] : titles_by_isrc) seen["one ISRC, two songs"] += titles.size() > 1;
  for (const json_value& a : json_member(json_member(c, "jiosaavn"), "albums")) {
    const std::string title = json_text(json_member(a, "title"));
    // A Tamil album whose cover is marked as the same picture as another's is taken for a dub.
    seen["dub"] +=
        json_member(a, "language") == "Tamil" && json_member(json_member(a, "cover"), "variant") == "same";
    seen["JioSaavn edition"] += title.find(" (Deluxe Edition)") != std::string::npos;
    for (const json_value& song : json_member(a, "songs"))
      seen["radio edit"] += json_text(json_member(song, "song")).find("(Radio Edit)") != std::string::npos;
  }
  // These two are plain sizes and not sums: each service must list at least one alternate.
  for (const char* part : {"deezer", "jiosaavn"}) seen[std::string(part) + " alternates"] = c[part]["alternates"].size();
  for (const auto& [kind, count] : seen) EXPECT_GT(count, 0) << kind;
}

}  // namespace
