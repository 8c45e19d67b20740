#include "jiosaavn_generator.h"

#include <algorithm>
#include <cstdio>
#include <string>
#include <unordered_map>
#include <vector>

#include "generated_names.h"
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
const char* const dub_languages[] = {"Tamil", "Telugu"};
// Versions JioSaavn has of a song, with lengths near the original's.
const char* const near_versions[] = {" (Reprise)", " - Unplugged", " (Lofi)", " - Female Version"};

bool ends_with(const std::string& text, const std::string& tail) {
  return text.size() >= tail.size() &&
         text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

std::string full_date(const std::string& date) {
  if (date.size() == 4) return date + "-01-01";
  if (date.size() == 7) return date + "-01";
  return date;
}

// A title as the service sends it: "&", quotes and apostrophes as HTML references.
std::string as_served(const std::string& text) {
  std::string out;
  for (char c : text) {
    if (c == '&')
      out += "&amp;";
    else if (c == '"')
      out += "&quot;";
    else if (c == '\'')
      out += "&#039;";
    else
      out += c;
  }
  return out;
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
  // Every copy of a recording (by ISRC) on JioSaavn: a listener takes any of them.
  std::unordered_map<std::string, std::vector<std::string>> copies_;
  // The recording of each counterpart's song that is a Spotify track.
  std::unordered_map<std::string, std::string> isrc_of_link_;
  // A radio edit that stands for a track its album lacks: acceptable, not right.
  std::unordered_map<std::string, std::string> radio_edits_;
  // A recording's other edit (clean or explicit), both ways.
  std::unordered_map<std::string, std::string> other_edit_;
  int next_album_ = 40000000;
  int next_song_ = 0;
  int compilations_ = 0;
  Json::Value compilation_;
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
  // The names as JioSaavn lists them: now and then written its own way.
  std::string artist_names(const Json::Value& artists, const std::string& track_id = "") {
    std::string names;
    for (const Json::Value& a : artists) {
      std::string name = a["name"].asString();
      std::string other = name_written_otherwise(name);
      if (other != name && r_.per_mille(500)) {
        name = other;
        if (!track_id.empty()) truth_.cause(track_id, "an artist's name written another way");
      }
      names += (names.empty() ? "" : ", ") + name;
    }
    return names;
  }
  // The picture a Spotify album shows: its own, or the one it shares with another release.
  static Json::Value artwork_of(const Json::Value& spotify) {
    Json::Value cover;
    cover["design"] = spotify["cover"].isMember("design") ? spotify["cover"]["design"] : spotify["id"];
    cover["variant"] = "same";
    return cover;
  }
  // A JioSaavn album; songs are added by the caller.
  Json::Value album(const std::string& title, const std::string& artists, const std::string& date) {
    Json::Value a;
    a["id"] = album_id();
    a["title"] = as_served(title);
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
    s["song"] = as_served(title);
    s["duration"] = seconds;
    s["singers"] = singers;
    s["release_date"] = date;
    s["slug"] = slug_of(title);
    s["token"] = token_of("generated song " + s["id"].asString(), 11);
    return s;
  }
  // Another song with the same title, length, singers and date: one more copy of the
  // recording with this ISRC (none: a song no Spotify track is).
  Json::Value copy(const Json::Value& song_json, const std::string& isrc) {
    Json::Value s = song_json;
    s["id"] = song_id();
    s["token"] = token_of("generated song " + s["id"].asString(), 11);
    if (!isrc.empty()) copies_[isrc].push_back(link_of(s));
    return s;
  }
  void causes(const Json::Value& spotify, const std::string& what) {
    for (const Json::Value& track : spotify["tracks"]) truth_.cause(track["id"].asString(), what);
  }
  std::string title_on_jiosaavn(const Json::Value& track, const std::string& film, const std::string& id);
  Json::Value counterpart(Json::Value& spotify, const std::string& title, bool film);
  Json::Value look_alike(const Json::Value& spotify, const std::string& title);
  Json::Value edition(const Json::Value& spotify, const Json::Value& counterpart_album);
  std::vector<Json::Value> dubs(const Json::Value& spotify, const std::string& title);
  void add_to_compilation(Json::Value song);
  void spotify_causes(const Json::Value& spotify_albums);
  void resolve_truth(const Json::Value& spotify_albums);
};

// How JioSaavn titles a Spotify track: often without its guest, now and then written its
// own way ("and" for "&", no accents), a Hindi word spelt otherwise, a film's song with the
// film named.
std::string jiosaavn_generator__::title_on_jiosaavn(const Json::Value& track, const std::string& film,
                                                     const std::string& id) {
  std::string name = track["name"].asString();
  std::size_t guest = name.find(" (feat. ");
  if (guest != std::string::npos && r_.per_mille(700)) {
    name.erase(guest, name.find(')', guest) + 1 - guest);
    truth_.cause(id, "its guest left out of the title");
  }
  std::string other = written_otherwise(name);
  if (other != name && r_.per_mille(500)) {
    name = other;
    truth_.cause(id, "its title written another way");
  }
  if (r_.per_mille(150)) {
    std::string spelt = spelt_otherwise(r_, name);
    if (spelt != name) {
      name = spelt;
      truth_.cause(id, "a transliteration spelt another way");
    }
  }
  if (!film.empty() && r_.per_mille(300)) {
    name += " (From \"" + film + "\")";
    truth_.cause(id, "the film named in the title");
  }
  return name;
}

// The same album on JioSaavn: most songs, lengths near Spotify's, singers mostly the same,
// titles as JioSaavn writes them; now and then a year off, a radio edit in a song's place, or
// another version of a song beside it. Null when none of its songs is there.
Json::Value jiosaavn_generator__::counterpart(Json::Value& spotify, const std::string& title, bool film) {
  std::string date = full_date(spotify["release_date"].asString());
  if (r_.per_mille(60)) {
    date = std::to_string(std::stoi(date.substr(0, 4)) + (r_.per_mille(500) ? 1 : -1)) + date.substr(4);
    causes(spotify, "its counterpart dated a year off");
  }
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
    const std::string isrc = track["isrc"].asString();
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
    std::string singers = artist_names(artists, id);
    if (r_.per_mille(80)) {
      singers += std::string(", ") + r_.pick(other_singers);
      truth_.cause(id, "an extra singer");
    } else if (artists.size() > 1 && r_.per_mille(300)) {
      singers = artists[0]["name"].asString();
      truth_.cause(id, "a singer missing");
    }
    std::string name = title_on_jiosaavn(track, film ? title : "", id);
    if (r_.per_mille(50)) {
      // A version of the song beside it, of about its length.
      a["songs"].append(song(name + r_.pick(near_versions), seconds + r_.between(-6, 6), singers, date));
      truth_.cause(id, "another version of it beside it on JioSaavn");
    }
    if (r_.per_mille(10)) {
      // Only the radio edit: another recording, shorter.
      Json::Value edit = song(r_.per_mille(500) ? name + " (Radio Edit)" : name, seconds - r_.between(10, 60), singers,
                              date);
      radio_edits_[id] = link_of(edit);
      a["songs"].append(edit);
      truth_.none(id);
      truth_.cause(id, "only a radio edit of it on JioSaavn");
      continue;
    }
    Json::Value s = song(name, seconds, singers, date);
    if (r_.per_mille(10)) {
      s["duration"] = "NaN:NaN";
      truth_.cause(id, "unknown length");
    }
    truth_.set(id, link_of(s));
    copies_[isrc].push_back(link_of(s));
    isrc_of_link_[link_of(s)] = isrc;
    if (film) film_song_by_isrc_[isrc] = link_of(s);
    a["songs"].append(s);
    if (r_.per_mille(30)) {
      add_to_compilation(copy(s, isrc));
      truth_.cause(id, "also on a compilation");
    }
  }
  if (a["songs"].empty()) return Json::Value();
  spotify["jiosaavn"] = a["id"];
  return a;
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
    a["cover"] = artwork_of(spotify);
    a["cover"]["variant"] = kind == 0 ? "hue" : kind == 1 ? "greyscale" : "same";
  } else if (spotify["cover"].get("variant", "").asString() == "plain") {
    a["cover"]["variant"] = "plain";
    a["cover"]["colour"] = r_.per_mille(500) ? "#B91C1C" : "#F5F5F0";
  }
  causes(spotify, kind == 2 ? "re-release with the same artwork" : kind < 2 ? "look-alike, recoloured" : "look-alike");
  for (const Json::Value& track : spotify["tracks"])
    if (kind == 2 || r_.per_mille(500)) {
      int seconds = track["duration_ms"].asInt() / 1000 + (kind == 2 ? 0 : r_.between(-10, 10));
      Json::Value s = song(track["name"].asString(), seconds, kind == 2 ? artists : r_.pick(other_singers), date);
      // The re-release holds the same recordings.
      if (kind == 2) copies_[track["isrc"].asString()].push_back(link_of(s));
      a["songs"].append(s);
    }
  if (a["songs"].empty())
    a["songs"].append(song(title, r_.between(150, 300), r_.pick(other_singers), date));
  return a;
}

// A deluxe edition only JioSaavn has: the same artwork and year, the album's songs (each the
// same recording, or the same version or edit) and two more.
Json::Value jiosaavn_generator__::edition(const Json::Value& spotify, const Json::Value& counterpart_album) {
  Json::Value a = album("", counterpart_album["primary_artists"].asString(), counterpart_album["release_date"].asString());
  a["title"] = counterpart_album["title"].asString() + " (Deluxe Edition)";  // served already
  a["cover"] = artwork_of(spotify);
  for (const Json::Value& s : counterpart_album["songs"]) {
    auto recording = isrc_of_link_.find(link_of(s));
    a["songs"].append(copy(s, recording == isrc_of_link_.end() ? "" : recording->second));
  }
  for (int n = 0; n < 2; ++n)
    a["songs"].append(song(hindi_title(r_), r_.between(150, 300), counterpart_album["primary_artists"].asString(),
                           counterpart_album["release_date"].asString()));
  causes(spotify, "a deluxe edition beside it on JioSaavn");
  return a;
}

// The film's songs dubbed in other languages: the same artwork, year and composer, lengths
// within 2 seconds, other singers, other titles (now and then the same one).
std::vector<Json::Value> jiosaavn_generator__::dubs(const Json::Value& spotify, const std::string& title) {
  std::vector<Json::Value> made;
  const std::string date = full_date(spotify["release_date"].asString());
  for (int n = r_.between(1, 2); n > 0; --n) {
    const std::string language = r_.pick(dub_languages);
    Json::Value a = album(r_.per_mille(500) ? title : title + " (" + language + ")",
                          artist_names(spotify["artists"]), date);
    a["language"] = language;
    a["cover"] = artwork_of(spotify);
    for (const Json::Value& track : spotify["tracks"]) {
      if (r_.per_mille(150)) continue;
      bool same_title = r_.per_mille(200);
      if (same_title) truth_.cause(track["id"].asString(), "a dub of the same title, artwork and year");
      std::string singers = dub_singer(r_);
      if (r_.per_mille(400)) {
        std::string second = dub_singer(r_);
        if (second != singers) singers += ", " + second;
      }
      a["songs"].append(song(same_title ? track["name"].asString() : dubbed_title(r_),
                             track["duration_ms"].asInt() / 1000 + r_.between(-2, 2), singers, date));
    }
    if (!a["songs"].empty()) made.push_back(a);
  }
  causes(spotify, "dubbed albums with its artwork");
  return made;
}

void jiosaavn_generator__::add_to_compilation(Json::Value s) {
  if (compilation_.isNull()) {
    ++compilations_;
    compilation_ = album("Bollywood Hits Vol. " + std::to_string(compilations_), "Various Artists", "2024-01-01");
    compilation_["cover"]["design"] = "jiosaavn compilation " + std::to_string(compilations_);
  }
  s["release_date"] = "2024-01-01";
  compilation_["songs"].append(s);
  if (compilation_["songs"].size() >= 20) {
    albums_.append(compilation_);
    compilation_ = Json::Value();
  }
}

// What the Spotify side makes hard: releases sharing one artwork (editions, clean twins, an
// album showing its single's), versions of a song on one album, guests in titles.
void jiosaavn_generator__::spotify_causes(const Json::Value& spotify_albums) {
  std::unordered_map<std::string, int> artworks;
  for (const Json::Value& spotify : spotify_albums) ++artworks[artwork_of(spotify)["design"].asString()];
  for (const Json::Value& spotify : spotify_albums) {
    if (artworks[artwork_of(spotify)["design"].asString()] > 1) causes(spotify, "another release with its artwork");
    const Json::Value& tracks = spotify["tracks"];
    for (const Json::Value& track : tracks) {
      const std::string name = track["name"].asString();
      if (name.find(" (feat. ") != std::string::npos) truth_.cause(track["id"].asString(), "a guest in its title");
      for (const Json::Value& other : tracks) {
        const std::string other_name = other["name"].asString();
        if (other_name.size() > name.size() + 2 && other_name.compare(0, name.size() + 1, name + " ") == 0) {
          truth_.cause(track["id"].asString(), "a version of it on the album");
          truth_.cause(other["id"].asString(), "a version of another song on the album");
        }
      }
    }
  }
}

void jiosaavn_generator__::run() {
  Json::Value& spotify_albums = catalogue_["spotify"]["albums"];
  spotify_causes(spotify_albums);
  for (const Json::Value& spotify : spotify_albums)
    for (const Json::Value& track : spotify["tracks"]) {
      const std::string edit_of = track["generated"]["edit_of"].asString();
      if (edit_of.empty()) continue;
      other_edit_[edit_of] = track["isrc"].asString();
      other_edit_[track["isrc"].asString()] = edit_of;
    }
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
      if (!soundtrack && !spotify.isMember("cover") && r_.per_mille(10)) {
        char colour[8];
        std::snprintf(colour, sizeof colour, "#%06X", static_cast<unsigned>(r_.below(1 << 24)));
        spotify["cover"]["variant"] = "plain";
        spotify["cover"]["colour"] = colour;
        causes(spotify, "a plain cover");
      }
      // A look-alike, a deluxe edition or a dub stands before or after the right album in
      // the catalogue, so that a search ranking them alike names either first.
      std::vector<Json::Value> before, after;
      auto beside = [&](Json::Value other) {
        if (other.isNull()) return;
        (r_.per_mille(500) ? before : after).push_back(std::move(other));
      };
      if (r_.per_mille(170)) beside(look_alike(spotify, title));
      const bool indian = hindi_in_latin(title) || std::any_of(title.begin(), title.end(), [](char c) {
                            return static_cast<unsigned char>(c) >= 0x80;
                          });
      if (r_.per_mille(soundtrack ? 700 : indian ? 80 : 0))
        for (Json::Value& dub : dubs(spotify, title)) beside(std::move(dub));
      Json::Value own;
      if (r_.per_mille(soundtrack ? 800 : 720)) {
        own = counterpart(spotify, title, soundtrack);
        if (!own.isNull() && r_.per_mille(40)) beside(edition(spotify, own));
      } else {
        for (const Json::Value& track : spotify["tracks"]) truth_.none(track["id"].asString());
        causes(spotify, "album not on JioSaavn");
      }
      for (Json::Value& other : before) albums_.append(std::move(other));
      if (!own.isNull()) albums_.append(own);
      for (Json::Value& other : after) albums_.append(std::move(other));
    }
  if (!compilation_.isNull()) albums_.append(compilation_);
  resolve_truth(spotify_albums);
  catalogue_["jiosaavn"]["albums"] = albums_;
  truth_.write(catalogue_["jiosaavn"]);
}

// Every copy of a track's recording (an edition's, a re-release's, a compilation's), and of
// its other edit, is acceptable; so is a radio edit that stands in its place. The right
// answer stays the album's own counterpart's.
void jiosaavn_generator__::resolve_truth(const Json::Value& spotify_albums) {
  for (const Json::Value& spotify : spotify_albums)
    for (const Json::Value& track : spotify["tracks"]) {
      const std::string id = track["id"].asString();
      const std::string isrc = track["isrc"].asString();
      for (const std::string& link : copies_[isrc]) truth_.accept(id, link);
      auto edit = other_edit_.find(isrc);
      if (edit != other_edit_.end())
        for (const std::string& link : copies_[edit->second]) truth_.accept(id, link);
      auto radio = radio_edits_.find(id);
      if (radio != radio_edits_.end()) truth_.accept(id, radio->second);
    }
}

}  // namespace

void add_jiosaavn_part(Json::Value& catalogue, unsigned long long seed) {
  jiosaavn_generator__ g(catalogue, seed);
  g.run();
}
