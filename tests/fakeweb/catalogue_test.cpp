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
  return "";
}

// Follows one playlist entry the way the Deezer converter does: the album's UPC without its
// leading zeros, then for a song named after a film the film's soundtrack found through the
// ISRC search, then the track by ISRC. Each Deezer track list is read whole.
class road_finder {
 public:
  road_finder(const fakeweb_server& server, std::string token)
      : spotify_(server.base() + "/spotify-api/v1"),
        deezer_(server.base() + "/deezer-api"),
        token_(std::move(token)) {}

  road follow(const Json::Value& item) const {
    if (!item.isObject() || !item["album"]["id"].isString()) return road::not_found;
    const std::string isrc = item["external_ids"]["isrc"].asString();
    Json::Value album =
        curl_get(spotify_ + "/albums/" + item["album"]["id"].asString() + "?market=IN", token_)
            .json;
    if (!album.isMember("external_ids")) return road::not_found;
    if (deezer_album_holds(album, isrc) == 1) return road::album_upc;
    const std::string name = item["album"]["name"].asString();
    const std::string marker = " (From \"";
    std::size_t at = name.find(marker);
    if (at != std::string::npos) {
      std::string film = name.substr(at + marker.size());
      film = film.substr(0, film.find('"'));
      Json::Value found =
          curl_get(spotify_ + "/search?q=isrc%3A" + isrc + "&type=track&market=IN&limit=10", token_)
              .json;
      for (const Json::Value& candidate : found["tracks"]["items"]) {
        std::string candidate_album = candidate["album"]["name"].asString();
        if (candidate_album.find(marker) != std::string::npos ||
            candidate_album.compare(0, film.size(), film) != 0)
          continue;
        Json::Value soundtrack =
            curl_get(spotify_ + "/albums/" + candidate["album"]["id"].asString() + "?market=IN",
                     token_)
                .json;
        int held = deezer_album_holds(soundtrack, isrc);
        if (held >= 0) return held == 1 ? road::soundtrack : road::not_found;
      }
    }
    return curl_call(deezer_ + "/track/isrc:" + isrc).json.isMember("link") ? road::isrc
                                                                            : road::not_found;
  }

 private:
  // -1: the album is not on Deezer; 0: it is, without the ISRC; 1: with it.
  int deezer_album_holds(const Json::Value& album, const std::string& isrc) const {
    std::string upc = album["external_ids"]["upc"].asString();
    upc.erase(0, upc.find_first_not_of('0'));
    Json::Value deezer_album = curl_call(deezer_ + "/album/upc:" + upc).json;
    if (!deezer_album.isMember("id")) return -1;
    for (std::string page = deezer_album["tracklist"].asString(); !page.empty();) {
      Json::Value list = curl_call(page).json;
      for (const Json::Value& t : list["data"])
        if (t["isrc"].asString() == isrc) return 1;
      page = list["next"].asString();
    }
    return 0;
  }

  std::string spotify_;
  std::string deezer_;
  std::string token_;
};

std::vector<road> follow_playlist(const fakeweb_server& server, const std::string& id, int count) {
  std::string token = fetch_token(server.base());
  road_finder finder(server, token);
  Json::Value page = curl_get(server.base() + "/spotify-api/v1/playlists/" + id +
                                  "/items?limit=" + std::to_string(count),
                              token)
                         .json;
  std::vector<road> roads;
  for (const Json::Value& entry : page["items"]) roads.push_back(finder.follow(entry["item"]));
  return roads;
}

std::vector<std::string> names(const std::vector<road>& roads) {
  std::vector<std::string> out;
  for (road r : roads) out.push_back(road_name(r));
  return out;
}

TEST(SampleCatalogue, EveryRoadTakesTheRoadsTheReadmePromises) {
  fakeweb_server server;
  ASSERT_TRUE(server.running()) << server.error_output();
  const road u = road::album_upc, s = road::soundtrack, i = road::isrc, n = road::not_found;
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
  const playlist_case cases[] = {{sample::long_haul, "Long Haul", 250, "fakeweb_user"},
                                 {sample::nothing_yet, "Nothing Yet", 0, "fakeweb_user"},
                                 {sample::night_day, "Night\\Day", 2, "fakeweb_user"},
                                 {sample::editorial_picks, "Editorial Picks", 5, "spotify"}};
  for (const playlist_case& c : cases) {
    Json::Value p = curl_get(server.base() + "/spotify-api/v1/playlists/" + c.id +
                                 "?fields=name,owner(id),tracks(total)",
                             token)
                        .json;
    EXPECT_EQ(p["name"].asString(), c.name);
    EXPECT_EQ(p["tracks"]["total"].asInt(), c.total) << c.name;
    EXPECT_EQ(p["owner"]["id"].asString(), c.owner) << c.name;
  }
}

std::string generate(int entries, int seed) {
  return run_program(
             {FAKEWEB_EXE, "--generate", std::to_string(entries), "--seed", std::to_string(seed)})
      .output;
}

TEST(Generator, SameSeedSameCatalogue) {
  std::string first = generate(2000, 5);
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
  int repeated_entries = 0;
  std::size_t albums_in_playlist = 0;
  int upcs_with_leading_zero_on_deezer_without = 0;
  int albums_without_external_ids = 0;
  int albums_not_on_deezer = 0;
  int isrcs_on_several_spotify_tracks = 0;
  int film_songs = 0;
};

catalogue_facts facts_of(const Json::Value& c) {
  catalogue_facts f;
  std::set<std::string> deezer_upcs;
  for (const Json::Value& a : c["deezer"]["albums"]) deezer_upcs.insert(a["upc"].asString());
  std::map<std::string, std::string> album_of_track;
  std::map<std::string, int> isrc_count;
  for (const Json::Value& a : c["spotify"]["albums"]) {
    std::string upc = a["upc"].asString();
    std::string stripped = upc.substr(std::min(upc.size(), upc.find_first_not_of('0')));
    if (!a.isMember("upc") && !a.isMember("ean")) ++f.albums_without_external_ids;
    if (!upc.empty() && upc[0] == '0' && deezer_upcs.count(stripped) && !deezer_upcs.count(upc))
      ++f.upcs_with_leading_zero_on_deezer_without;
    if (!deezer_upcs.count(stripped)) ++f.albums_not_on_deezer;
    if (a["name"].asString().find(" (From \"") != std::string::npos) ++f.film_songs;
    for (const Json::Value& t : a["tracks"]) {
      album_of_track[t["id"].asString()] = a["id"].asString();
      ++isrc_count[t["isrc"].asString()];
    }
  }
  for (const auto& [isrc, count] : isrc_count) f.isrcs_on_several_spotify_tracks += count > 1;
  std::set<std::string> seen;
  std::set<std::string> albums;
  for (const Json::Value& e : c["spotify"]["playlists"][0]["entries"]) {
    ++f.entries;
    if (e.isNull())
      ++f.null_entries;
    else if (e.isObject() && e.isMember("local"))
      ++f.local_entries;
    else if (e.isObject() && e.isMember("episode"))
      ++f.episode_entries;
    else {
      f.repeated_entries += !seen.insert(e.asString()).second;
      albums.insert(album_of_track[e.asString()]);
    }
  }
  f.albums_in_playlist = albums.size();
  return f;
}

// A generated catalogue written into the folder: its path; its JSON goes to catalogue.
std::string write_generated(const temp_folder& folder, int entries, int seed,
                            Json::Value& catalogue) {
  std::string path = folder.file("generated.json");
  std::string text = generate(entries, seed);
  std::ofstream(path) << text;
  catalogue = parse_json(text);
  return path;
}

TEST(Generator, TenThousandEntriesLoadServeAndMixEveryKind) {
  temp_folder folder;
  Json::Value catalogue;
  std::string path = write_generated(folder, 10000, 7, catalogue);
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
  std::string id = catalogue["spotify"]["playlists"][0]["id"].asString();
  std::string token = fetch_token(server.base());
  http_reply last =
      curl_get(server.base() + "/spotify-api/v1/playlists/" + id + "/items?offset=9900", token);
  ASSERT_EQ(last.status, 200);
  EXPECT_EQ(last.json["total"].asInt(), 10000);
  EXPECT_EQ(last.json["items"].size(), 100u);
  EXPECT_TRUE(last.json["next"].isNull());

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
  std::size_t truth_links = 0;
  int counterparts = 0;
  int shared_titles = 0;  // albums whose title another JioSaavn album also has
  int recoloured = 0;
  int other_year_same_artwork = 0;
  int site_only = 0;
  int plain_spotify = 0;
  int extra_singers = 0;
  int missing_singers = 0;
  int lengths_off = 0;  // by 3 s or more
  int unknown_lengths = 0;
};

jiosaavn_facts jiosaavn_facts_of(const Json::Value& c) {
  jiosaavn_facts f;
  const Json::Value& albums = c["jiosaavn"]["albums"];
  std::map<std::string, int> titles;
  std::map<std::string, const Json::Value*> by_id;
  for (const Json::Value& a : albums) {
    ++titles[a["title"].asString()];
    by_id[a["id"].asString()] = &a;
    f.site_only += a["site_search_only"].asBool();
    std::string variant = a["cover"]["variant"].asString();
    f.recoloured += variant == "hue" || variant == "greyscale";
    f.other_year_same_artwork += variant == "same";
    for (const Json::Value& s : a["songs"]) f.unknown_lengths += s["duration"] == "NaN:NaN";
  }
  for (const Json::Value& a : albums) f.shared_titles += titles[a["title"].asString()] > 1;
  f.truth = c["jiosaavn"]["truth"].size();
  for (const std::string& id : c["jiosaavn"]["truth"].getMemberNames())
    f.truth_links += c["jiosaavn"]["truth"][id].isString();
  for (const Json::Value& s : c["spotify"]["albums"]) {
    f.tracks += s["tracks"].size();
    f.plain_spotify += s["cover"]["variant"] == "plain";
    if (!s.isMember("jiosaavn")) continue;
    ++f.counterparts;
    const Json::Value& j = *by_id.at(s["jiosaavn"].asString());
    std::map<std::string, const Json::Value*> songs;
    for (const Json::Value& song : j["songs"]) songs[song["song"].asString()] = &song;
    for (const Json::Value& t : s["tracks"]) {
      auto hit = songs.find(t["name"].asString());
      if (hit == songs.end()) continue;
      const Json::Value& song = *hit->second;
      const Json::Value& artists = t.isMember("artists") ? t["artists"] : s["artists"];
      std::string singers = song["singers"].asString();
      f.extra_singers +=
          std::count(singers.begin(), singers.end(), ',') >= static_cast<long>(artists.size());
      f.missing_singers += artists.size() > 1 && singers.find(',') == std::string::npos;
      if (song["duration"].isInt())
        f.lengths_off += std::abs(song["duration"].asInt() - t["duration_ms"].asInt() / 1000) >= 3;
    }
  }
  return f;
}

TEST(Generator, JiosaavnPartMixesConfusersAndCarriesTheTruth) {
  temp_folder folder;
  Json::Value catalogue;
  std::string path = write_generated(folder, 3000, 9, catalogue);
  jiosaavn_facts f = jiosaavn_facts_of(catalogue);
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
  EXPECT_EQ(catalogue["deezer"]["truth"].size(), f.tracks) << "Deezer's truth too";

  // Served: each linked album's songs carry the links the truth names.
  fakeweb_server server({}, path);
  ASSERT_TRUE(server.running()) << server.error_output();
  const Json::Value& truth = catalogue["jiosaavn"]["truth"];
  int checked = 0;
  for (const Json::Value& s : catalogue["spotify"]["albums"]) {
    if (!s.isMember("jiosaavn") || checked == 20) continue;
    ++checked;
    Json::Value album =
        curl_call(server.base() + "/jiosaavn-api/album?id=" + s["jiosaavn"].asString()).json;
    std::set<std::string> links;
    for (const Json::Value& song : album["songs"]) links.insert(song["perma_url"].asString());
    for (const Json::Value& t : s["tracks"]) {
      const Json::Value& link = truth[t["id"].asString()];
      if (link.isString()) {
        EXPECT_EQ(links.count(link.asString()), 1u) << link;
      }
    }
  }
  EXPECT_EQ(checked, 20);
}

}  // namespace

namespace {

// The harder kinds the generator mixes in, on each side, and the alternates the truth lists.
TEST(Generator, HarderKindsAreMixedAndTheTruthListsAcceptableAlternates) {
  temp_folder folder;
  Json::Value c;
  write_generated(folder, 3000, 9, c);
  std::map<std::string, int> seen;
  for (const Json::Value& a : c["spotify"]["albums"]) {
    seen["edition"] += a["generated"].isMember("edition_of");
    seen["clean twin"] += a["generated"].isMember("twin_of");
    for (const Json::Value& t : a["tracks"]) {
      const std::string name = t["name"].asString();
      seen["version"] += name.find(" (Reprise)") != std::string::npos || name.find(" (Lofi)") != std::string::npos;
      seen["guest"] += name.find(" (feat. ") != std::string::npos;
      seen["Devanagari"] += static_cast<unsigned char>(name[0]) == 0xE0;
    }
  }
  std::map<std::string, std::set<std::string>> titles_by_isrc;
  for (const Json::Value& a : c["deezer"]["albums"])
    for (const Json::Value& t : a["tracks"]) {
      seen["locked"] += t.isMember("readable") && !t["readable"].asBool();
      titles_by_isrc[t["isrc"].asString()].insert(t["title"].asString());
    }
  for (const auto& [isrc, titles] : titles_by_isrc) seen["one ISRC, two songs"] += titles.size() > 1;
  for (const Json::Value& a : c["jiosaavn"]["albums"]) {
    const std::string title = a["title"].asString();
    seen["dub"] += a["language"] == "Tamil" && a["cover"]["variant"] == "same";
    seen["JioSaavn edition"] += title.find(" (Deluxe Edition)") != std::string::npos;
    for (const Json::Value& song : a["songs"])
      seen["radio edit"] += song["song"].asString().find("(Radio Edit)") != std::string::npos;
  }
  for (const char* part : {"deezer", "jiosaavn"}) seen[std::string(part) + " alternates"] = c[part]["alternates"].size();
  for (const auto& [kind, count] : seen) EXPECT_GT(count, 0) << kind;
}

}  // namespace
