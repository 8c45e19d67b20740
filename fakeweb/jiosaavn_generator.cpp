#include "jiosaavn_generator.h"

#include <cstdio>
#include <string>
#include <unordered_map>
#include <vector>

#include "ground_truth.h"
#include "jiosaavn_objects.h"
#include "jiosaavn_text.h"
#include "random_source.h"

namespace {

const std::string soundtrack_suffix = " (Original Motion Picture Soundtrack)";
const std::string from_marker = " (From \"";
const char* const languages[] = {"Hindi", "Hindi", "English", "Punjabi", "Tamil", "Telugu"};
const char* const other_singers[] = {"Arijit Singh",   "Shreya Ghoshal", "Sunidhi Chauhan",
                                     "Jubin Nautiyal", "Neha Kakkar",    "Armaan Malik"};
const char* const look_alike_tails[] = {"", "", " (Live)", " Reloaded", " (Deluxe Edition)"};

bool ends_with(const std::string& text, const std::string& tail) {
  return text.size() >= tail.size() &&
         text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

std::string full_date(const std::string& date) {
  if (date.size() == 4) return date + "-01-01";
  if (date.size() == 7) return date + "-01";
  return date;
}

class jiosaavn_generator__ {
 public:
  jiosaavn_generator__(Json::Value& catalogue, unsigned long long seed)
      : catalogue_(catalogue), r_{std::mt19937_64(seed ^ 0x5AA7A5AA7A5AA7ull)} {}
  void run();

 private:
  Json::Value& catalogue_;
  random_source__ r_;
  Json::Value albums_{Json::arrayValue};
  ground_truth__ truth_;
  // Copies of a recording (by ISRC) on albums that show the Spotify album's artwork in another
  // year (re-releases), with their year.
  std::unordered_map<std::string, std::vector<std::pair<int, std::string>>> same_artwork_copies_;
  int next_album_ = 40000000;
  int next_song_ = 0;
  // The JioSaavn song of each recording on a film's album, for the film's singles.
  std::unordered_map<std::string, std::string> film_song_by_isrc_;

  std::string song_id() {
    static const char base62[] = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
    std::string id;
    for (int n = next_song_++, i = 0; i < 3; ++i, n /= 62) id += base62[n % 62];
    while (id.size() < 8) id += base62[r_.below(62)];
    return id;
  }
  std::string album_id() {
    next_album_ += 1 + r_.below(40);
    return std::to_string(next_album_);
  }
  static std::string artist_names(const Json::Value& artists) {
    std::string names;
    for (const Json::Value& a : artists)
      names += (names.empty() ? "" : ", ") + a["name"].asString();
    return names;
  }
  // A JioSaavn album; songs are added by the caller.
  Json::Value album(const std::string& title, const std::string& artists, const std::string& date) {
    Json::Value a;
    a["id"] = album_id();
    a["title"] = title;
    a["year"] = date.substr(0, 4);
    a["language"] = r_.pick(languages);
    a["primary_artists"] = artists;
    a["release_date"] = date;
    int marker = r_.below(100);
    if (marker >= 90) a["page_marker"] = marker < 97 ? "both" : marker < 99 ? "params" : "none";
    if (r_.per_mille(30)) a["site_search_only"] = true;
    a["songs"] = Json::Value(Json::arrayValue);
    return a;
  }
  // The song's public link, for the truth.
  static std::string link_of(const Json::Value& song) {
    jiosaavn_song__ s;
    s.slug = song["slug"].asString();
    s.token = song["token"].asString();
    return jiosaavn_song_link(s);
  }
  Json::Value song(const std::string& title, int seconds, const std::string& singers,
                   const std::string& date) {
    Json::Value s;
    s["id"] = song_id();
    s["song"] = title;
    s["duration"] = seconds;
    s["singers"] = singers;
    s["release_date"] = date;
    s["slug"] = slug_of(title);
    s["token"] = token_of("generated song " + s["id"].asString(), 11);
    return s;
  }
  void counterpart(Json::Value& spotify, const std::string& title, bool film);
  Json::Value look_alike(const Json::Value& spotify, const std::string& title);
  void causes(const Json::Value& spotify, const std::string& what) {
    for (const Json::Value& track : spotify["tracks"]) truth_.cause(track["id"].asString(), what);
  }
  void resolve_truth(const Json::Value& spotify_albums);
};

// The same album on JioSaavn: most songs, lengths near Spotify's, singers mostly the same.
void jiosaavn_generator__::counterpart(Json::Value& spotify, const std::string& title, bool film) {
  const std::string date = full_date(spotify["release_date"].asString());
  Json::Value a = album(title, artist_names(spotify["artists"]), date);
  // Now and then the service adds a line of text to the cover (never to a plain one).
  if (!spotify.isMember("cover") && r_.per_mille(120)) {
    a["cover"]["design"] = spotify["id"];
    a["cover"]["variant"] = "text";
    causes(spotify, "a line of text on the cover");
  }
  if (a.isMember("site_search_only")) causes(spotify, "found by the site search only");
  if (a.get("page_marker", "").asString() == "none") causes(spotify, "album page without an id");
  for (const Json::Value& track : spotify["tracks"]) {
    const std::string id = track["id"].asString();
    if (r_.per_mille(80)) {
      truth_.none(id);  // a song JioSaavn lacks
      truth_.cause(id, "song not on the album's counterpart");
      continue;
    }
    int seconds = track["duration_ms"].asInt() / 1000;
    int offset = r_.below(100);
    if (offset >= 70) {
      int size = offset < 92 ? r_.between(1, 2) : offset < 98 ? r_.between(3, 4) : r_.between(5, 8);
      seconds += r_.per_mille(500) ? size : -size;
      truth_.cause(id, size <= 4 ? "length off by 1-4 s" : "length off by 5-8 s");
    }
    const Json::Value& artists = track.isMember("artists") ? track["artists"] : spotify["artists"];
    std::string singers = artist_names(artists);
    if (r_.per_mille(80)) {
      singers += std::string(", ") + r_.pick(other_singers);
      truth_.cause(id, "an extra singer");
    } else if (artists.size() > 1 && r_.per_mille(300)) {
      singers = artists[0]["name"].asString();
      truth_.cause(id, "a singer missing");
    }
    Json::Value s = song(track["name"].asString(), seconds, singers, date);
    if (r_.per_mille(10)) {
      s["duration"] = "NaN:NaN";
      truth_.cause(id, "unknown length");
    }
    truth_.set(id, link_of(s));
    if (film) film_song_by_isrc_[track["isrc"].asString()] = link_of(s);
    a["songs"].append(s);
  }
  if (a["songs"].empty()) return;
  spotify["jiosaavn"] = a["id"];
  albums_.append(a);
}

// An album a search finds beside the right one: the same or a near title, other or
// recoloured artwork, often another year or artist, songs with the same titles; or the
// album again in another year with the same artwork.
Json::Value jiosaavn_generator__::look_alike(const Json::Value& spotify, const std::string& title) {
  std::string date = full_date(spotify["release_date"].asString());
  int kind = r_.below(10);
  if (kind == 2 || r_.per_mille(400)) {
    int year = std::stoi(date.substr(0, 4)) + (r_.per_mille(500) ? 1 : -1) * r_.between(1, 5);
    date = std::to_string(year) + date.substr(4);
  }
  std::string artists =
      kind == 2 || r_.per_mille(500) ? artist_names(spotify["artists"]) : r_.pick(other_singers);
  Json::Value a =
      album(title + (kind == 2 ? " (Remastered)" : r_.pick(look_alike_tails)), artists, date);
  if (kind < 3) {
    a["cover"]["design"] = spotify["id"];
    a["cover"]["variant"] = kind == 0 ? "hue" : kind == 1 ? "greyscale" : "same";
  } else if (spotify.isMember("cover")) {
    a["cover"]["variant"] = "plain";
    a["cover"]["colour"] = r_.per_mille(500) ? "#B91C1C" : "#F5F5F0";
  }
  causes(spotify, kind == 2 ? "re-release with the same artwork" : kind < 2 ? "look-alike, recoloured" : "look-alike");
  for (const Json::Value& track : spotify["tracks"])
    if (kind == 2 || r_.per_mille(500)) {
      int seconds = track["duration_ms"].asInt() / 1000 + (kind == 2 ? 0 : r_.between(-10, 10));
      a["songs"].append(song(track["name"].asString(), seconds,
                             kind == 2 ? artists : r_.pick(other_singers), date));
      // The re-release holds the same recordings.
      if (kind == 2)
        same_artwork_copies_[track["isrc"].asString()].push_back(
            {std::stoi(date.substr(0, 4)), link_of(a["songs"][a["songs"].size() - 1])});
    }
  if (a["songs"].empty())
    a["songs"].append(song(title, r_.between(150, 300), r_.pick(other_singers), date));
  return a;
}

void jiosaavn_generator__::run() {
  Json::Value& spotify_albums = catalogue_["spotify"]["albums"];
  // Films first, so that their singles find their songs.
  for (int pass = 0; pass < 2; ++pass)
    for (Json::Value& spotify : spotify_albums) {
      const std::string name = spotify["name"].asString();
      const bool soundtrack = ends_with(name, soundtrack_suffix);
      const std::size_t from = name.find(from_marker);
      if ((pass == 0) != soundtrack) continue;
      if (from != std::string::npos) {
        // A film's single: its song lives on the film's album.
        for (const Json::Value& track : spotify["tracks"]) {
          auto hit = film_song_by_isrc_.find(track["isrc"].asString());
          if (hit == film_song_by_isrc_.end())
            truth_.none(track["id"].asString());
          else
            truth_.set(track["id"].asString(), hit->second);
        }
        causes(spotify, "song from a film");
        continue;
      }
      const std::string title =
          soundtrack ? name.substr(0, name.size() - soundtrack_suffix.size()) : name;
      if (!soundtrack && r_.per_mille(10)) {
        char colour[8];
        std::snprintf(colour, sizeof colour, "#%06X", static_cast<unsigned>(r_.below(1 << 24)));
        spotify["cover"]["variant"] = "plain";
        spotify["cover"]["colour"] = colour;
        causes(spotify, "a plain cover");
      }
      // A look-alike stands before or after the right album in the catalogue, so that a
      // search ranking them alike names either first.
      Json::Value other = r_.per_mille(170) ? look_alike(spotify, title) : Json::Value();
      bool other_first = r_.per_mille(500);
      if (!other.isNull() && other_first) albums_.append(other);
      if (r_.per_mille(soundtrack ? 800 : 720)) {
        counterpart(spotify, title, soundtrack);
      } else {
        for (const Json::Value& track : spotify["tracks"]) truth_.none(track["id"].asString());
        causes(spotify, "album not on JioSaavn");
      }
      if (!other.isNull() && !other_first) albums_.append(other);
    }
  resolve_truth(spotify_albums);
  catalogue_["jiosaavn"]["albums"] = albums_;
  truth_.write(catalogue_["jiosaavn"]);
}

// A re-release with the same artwork holds the same recordings: a listener takes its song as a
// second best, but the right answer is the album's own counterpart's (none when it lacks it).
void jiosaavn_generator__::resolve_truth(const Json::Value& spotify_albums) {
  for (const Json::Value& spotify : spotify_albums)
    for (const Json::Value& track : spotify["tracks"]) {
      auto copies = same_artwork_copies_.find(track["isrc"].asString());
      if (copies == same_artwork_copies_.end()) continue;
      for (const auto& c : copies->second) truth_.accept(track["id"].asString(), c.second);
    }
}

}  // namespace

void add_jiosaavn_part(Json::Value& catalogue, unsigned long long seed) {
  jiosaavn_generator__ g(catalogue, seed);
  g.run();
}
