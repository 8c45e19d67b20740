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
  jiosaavn_generator__(json_value& catalogue, unsigned long long seed)
      : catalogue_(catalogue), r_{std::mt19937_64(seed ^ 0x5AA7A5AA7A5AA7ull)} {}
  void run();

 private:
  json_value& catalogue_;
  random_source__ r_;
  json_value albums_ = json_value::array();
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
  json_value compilation_;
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
  std::string artist_names(const json_value& artists, const std::string& track_id = "") {
    std::string names;
    for (const json_value& a : artists) {
      std::string name = text_of(member_of(a, "name"));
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
  static json_value artwork_of(const json_value& spotify) {
    json_value cover;
    cover["design"] =
        member_of(spotify, "cover").contains("design") ? spotify["cover"]["design"] : spotify["id"];
    cover["variant"] = "same";
    return cover;
  }
  // A JioSaavn album; songs are added by the caller.
  json_value album(const std::string& title, const std::string& artists, const std::string& date) {
    json_value a;
    a["id"] = album_id();
    a["title"] = as_served(title);
    a["year"] = date.substr(0, 4);
    a["language"] = r_.pick(languages);
    a["primary_artists"] = artists;
    a["release_date"] = date;
    int marker = r_.below(100);
    if (marker >= 90) a["page_marker"] = marker < 97 ? "both" : marker < 99 ? "params" : "none";
    if (r_.per_mille(30)) a["site_search_only"] = true;
    a["songs"] = json_value::array();
    return a;
  }
  // The song's public link, for the truth.
  static std::string link_of(const json_value& song) {
    jiosaavn_song__ s;
    s.slug = text_of(member_of(song, "slug"));
    s.token = text_of(member_of(song, "token"));
    return jiosaavn_song_link(s);
  }
  json_value song(const std::string& title, int seconds, const std::string& singers,
                  const std::string& date) {
    json_value s;
    s["id"] = song_id();
    s["song"] = as_served(title);
    s["duration"] = seconds;
    s["singers"] = singers;
    s["release_date"] = date;
    s["slug"] = slug_of(title);
    s["token"] = token_of("generated song " + text_of(member_of(s, "id")), 11);
    return s;
  }
  // Another song with the same title, length, singers and date: one more copy of the
  // recording with this ISRC (none: a song no Spotify track is).
  json_value copy(const json_value& song_json, const std::string& isrc) {
    json_value s = song_json;
    s["id"] = song_id();
    s["token"] = token_of("generated song " + text_of(member_of(s, "id")), 11);
    if (!isrc.empty()) copies_[isrc].push_back(link_of(s));
    return s;
  }
  void causes(const json_value& spotify, const std::string& what) {
    for (const json_value& track : member_of(spotify, "tracks"))
      truth_.cause(text_of(member_of(track, "id")), what);
  }
  std::string title_on_jiosaavn(const json_value& track, const std::string& film, const std::string& id);
  json_value counterpart(json_value& spotify, const std::string& title, bool film);
  json_value look_alike(const json_value& spotify, const std::string& title);
  json_value edition(const json_value& spotify, const json_value& counterpart_album);
  std::vector<json_value> dubs(const json_value& spotify, const std::string& title);
  void add_to_compilation(json_value song);
  void spotify_causes(const json_value& spotify_albums);
  void resolve_truth(const json_value& spotify_albums);
};

// How JioSaavn titles a Spotify track: often without its guest, now and then written its
// own way ("and" for "&", no accents), a Hindi word spelt otherwise, a film's song with the
// film named.
std::string jiosaavn_generator__::title_on_jiosaavn(const json_value& track, const std::string& film,
                                                    const std::string& id) {
  std::string name = text_of(member_of(track, "name"));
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
json_value jiosaavn_generator__::counterpart(json_value& spotify, const std::string& title, bool film) {
  std::string date = full_date(text_of(member_of(spotify, "release_date")));
  if (r_.per_mille(60)) {
    date = std::to_string(std::stoi(date.substr(0, 4)) + (r_.per_mille(500) ? 1 : -1)) + date.substr(4);
    causes(spotify, "its counterpart dated a year off");
  }
  json_value a = album(title, artist_names(member_of(spotify, "artists")), date);
  // Now and then the service adds a line of text to the cover (never to a plain one).
  if (!spotify.contains("cover") && r_.per_mille(120)) {
    a["cover"]["design"] = spotify["id"];
    a["cover"]["variant"] = "text";
    causes(spotify, "a line of text on the cover");
  }
  if (a.contains("site_search_only")) causes(spotify, "found by the site search only");
  if (text_of(member_of(a, "page_marker")) == "none") causes(spotify, "album page without an id");
  for (const json_value& track : member_of(spotify, "tracks")) {
    const std::string id = text_of(member_of(track, "id"));
    const std::string isrc = text_of(member_of(track, "isrc"));
    if (r_.per_mille(80)) {
      truth_.none(id);  // a song JioSaavn lacks
      truth_.cause(id, "song not on the album's counterpart");
      continue;
    }
    int seconds = int_of(member_of(track, "duration_ms")) / 1000;
    int offset = r_.below(100);
    if (offset >= 70) {
      int size = offset < 92 ? r_.between(1, 2) : offset < 98 ? r_.between(3, 4) : r_.between(5, 8);
      seconds += r_.per_mille(500) ? size : -size;
      truth_.cause(id, size <= 4 ? "length off by 1-4 s" : "length off by 5-8 s");
    }
    const json_value& artists =
        track.contains("artists") ? member_of(track, "artists") : member_of(spotify, "artists");
    std::string singers = artist_names(artists, id);
    if (r_.per_mille(80)) {
      singers += std::string(", ") + r_.pick(other_singers);
      truth_.cause(id, "an extra singer");
    } else if (artists.size() > 1 && r_.per_mille(300)) {
      singers = text_of(artists[0]["name"]);
      truth_.cause(id, "a singer missing");
    }
    std::string name = title_on_jiosaavn(track, film ? title : "", id);
    if (r_.per_mille(50)) {
      // A version of the song beside it, of about its length.
      a["songs"].push_back(song(name + r_.pick(near_versions), seconds + r_.between(-6, 6), singers, date));
      truth_.cause(id, "another version of it beside it on JioSaavn");
    }
    if (r_.per_mille(10)) {
      // Only the radio edit: another recording, shorter.
      json_value edit = song(r_.per_mille(500) ? name + " (Radio Edit)" : name, seconds - r_.between(10, 60),
                             singers, date);
      radio_edits_[id] = link_of(edit);
      a["songs"].push_back(edit);
      truth_.none(id);
      truth_.cause(id, "only a radio edit of it on JioSaavn");
      continue;
    }
    json_value s = song(name, seconds, singers, date);
    if (r_.per_mille(10)) {
      s["duration"] = "NaN:NaN";
      truth_.cause(id, "unknown length");
    }
    truth_.set(id, link_of(s));
    copies_[isrc].push_back(link_of(s));
    isrc_of_link_[link_of(s)] = isrc;
    if (film) film_song_by_isrc_[isrc] = link_of(s);
    a["songs"].push_back(s);
    if (r_.per_mille(30)) {
      add_to_compilation(copy(s, isrc));
      truth_.cause(id, "also on a compilation");
    }
  }
  if (member_of(a, "songs").empty()) return json_value();
  spotify["jiosaavn"] = a["id"];
  return a;
}

// An album a search finds beside the right one: the same or a near title, other or
// recoloured artwork, often another year or artist, songs with the same titles; or the
// album again in another year with the same artwork.
json_value jiosaavn_generator__::look_alike(const json_value& spotify, const std::string& title) {
  std::string date = full_date(text_of(member_of(spotify, "release_date")));
  int kind = r_.below(10);
  if (kind == 2 || r_.per_mille(400)) {
    int year = std::stoi(date.substr(0, 4)) + (r_.per_mille(500) ? 1 : -1) * r_.between(1, 5);
    date = std::to_string(year) + date.substr(4);
  }
  std::string artists =
      kind == 2 || r_.per_mille(500) ? artist_names(member_of(spotify, "artists")) : r_.pick(other_singers);
  json_value a = album(title + (kind == 2 ? " (Remastered)" : r_.pick(look_alike_tails)), artists, date);
  if (kind < 3) {
    a["cover"] = artwork_of(spotify);
    a["cover"]["variant"] = kind == 0 ? "hue" : kind == 1 ? "greyscale" : "same";
  } else if (text_of(member_of(member_of(spotify, "cover"), "variant")) == "plain") {
    a["cover"]["variant"] = "plain";
    a["cover"]["colour"] = r_.per_mille(500) ? "#B91C1C" : "#F5F5F0";
  }
  causes(spotify, kind == 2 ? "re-release with the same artwork" : kind < 2 ? "look-alike, recoloured" : "look-alike");
  for (const json_value& track : member_of(spotify, "tracks"))
    if (kind == 2 || r_.per_mille(500)) {
      int seconds = int_of(member_of(track, "duration_ms")) / 1000 + (kind == 2 ? 0 : r_.between(-10, 10));
      json_value s = song(text_of(member_of(track, "name")), seconds,
                          kind == 2 ? artists : r_.pick(other_singers), date);
      // The re-release holds the same recordings.
      if (kind == 2) copies_[text_of(member_of(track, "isrc"))].push_back(link_of(s));
      a["songs"].push_back(s);
    }
  if (member_of(a, "songs").empty())
    a["songs"].push_back(song(title, r_.between(150, 300), r_.pick(other_singers), date));
  return a;
}

// A deluxe edition only JioSaavn has: the same artwork and year, the album's songs (each the
// same recording, or the same version or edit) and two more.
json_value jiosaavn_generator__::edition(const json_value& spotify, const json_value& counterpart_album) {
  json_value a = album("", text_of(member_of(counterpart_album, "primary_artists")),
                       text_of(member_of(counterpart_album, "release_date")));
  a["title"] = text_of(member_of(counterpart_album, "title")) + " (Deluxe Edition)";  // served already
  a["cover"] = artwork_of(spotify);
  for (const json_value& s : member_of(counterpart_album, "songs")) {
    auto recording = isrc_of_link_.find(link_of(s));
    a["songs"].push_back(copy(s, recording == isrc_of_link_.end() ? "" : recording->second));
  }
  for (int n = 0; n < 2; ++n)
    a["songs"].push_back(song(hindi_title(r_), r_.between(150, 300),
                              text_of(member_of(counterpart_album, "primary_artists")),
                              text_of(member_of(counterpart_album, "release_date"))));
  causes(spotify, "a deluxe edition beside it on JioSaavn");
  return a;
}

// The film's songs dubbed in other languages: the same artwork, year and composer, lengths
// within 2 seconds, other singers, other titles (now and then the same one).
std::vector<json_value> jiosaavn_generator__::dubs(const json_value& spotify, const std::string& title) {
  std::vector<json_value> made;
  const std::string date = full_date(text_of(member_of(spotify, "release_date")));
  for (int n = r_.between(1, 2); n > 0; --n) {
    const std::string language = r_.pick(dub_languages);
    json_value a = album(r_.per_mille(500) ? title : title + " (" + language + ")",
                         artist_names(member_of(spotify, "artists")), date);
    a["language"] = language;
    a["cover"] = artwork_of(spotify);
    for (const json_value& track : member_of(spotify, "tracks")) {
      if (r_.per_mille(150)) continue;
      bool same_title = r_.per_mille(200);
      if (same_title)
        truth_.cause(text_of(member_of(track, "id")), "a dub of the same title, artwork and year");
      std::string singers = dub_singer(r_);
      if (r_.per_mille(400)) {
        std::string second = dub_singer(r_);
        if (second != singers) singers += ", " + second;
      }
      a["songs"].push_back(song(same_title ? text_of(member_of(track, "name")) : dubbed_title(r_),
                                int_of(member_of(track, "duration_ms")) / 1000 + r_.between(-2, 2), singers,
                                date));
    }
    if (!member_of(a, "songs").empty()) made.push_back(a);
  }
  causes(spotify, "dubbed albums with its artwork");
  return made;
}

void jiosaavn_generator__::add_to_compilation(json_value s) {
  if (compilation_.is_null()) {
    ++compilations_;
    compilation_ = album("Bollywood Hits Vol. " + std::to_string(compilations_), "Various Artists", "2024-01-01");
    compilation_["cover"]["design"] = "jiosaavn compilation " + std::to_string(compilations_);
  }
  s["release_date"] = "2024-01-01";
  compilation_["songs"].push_back(s);
  if (member_of(compilation_, "songs").size() >= 20) {
    albums_.push_back(compilation_);
    compilation_ = json_value();
  }
}

// What the Spotify side makes hard: releases sharing one artwork (editions, clean twins, an
// album showing its single's), versions of a song on one album, guests in titles.
void jiosaavn_generator__::spotify_causes(const json_value& spotify_albums) {
  std::unordered_map<std::string, int> artworks;
  for (const json_value& spotify : spotify_albums) ++artworks[text_of(artwork_of(spotify)["design"])];
  for (const json_value& spotify : spotify_albums) {
    if (artworks[text_of(artwork_of(spotify)["design"])] > 1)
      causes(spotify, "another release with its artwork");
    const json_value& tracks = member_of(spotify, "tracks");
    for (const json_value& track : tracks) {
      const std::string name = text_of(member_of(track, "name"));
      if (name.find(" (feat. ") != std::string::npos)
        truth_.cause(text_of(member_of(track, "id")), "a guest in its title");
      for (const json_value& other : tracks) {
        const std::string other_name = text_of(member_of(other, "name"));
        if (other_name.size() > name.size() + 2 && other_name.compare(0, name.size() + 1, name + " ") == 0) {
          truth_.cause(text_of(member_of(track, "id")), "a version of it on the album");
          truth_.cause(text_of(member_of(other, "id")), "a version of another song on the album");
        }
      }
    }
  }
}

void jiosaavn_generator__::run() {
  json_value& spotify_albums = catalogue_["spotify"]["albums"];
  spotify_causes(spotify_albums);
  for (const json_value& spotify : spotify_albums)
    for (const json_value& track : member_of(spotify, "tracks")) {
      const std::string edit_of = text_of(member_of(member_of(track, "generated"), "edit_of"));
      if (edit_of.empty()) continue;
      other_edit_[edit_of] = text_of(member_of(track, "isrc"));
      other_edit_[text_of(member_of(track, "isrc"))] = edit_of;
    }
  // Films first, so that their singles find their songs.
  for (int pass = 0; pass < 2; ++pass)
    for (json_value& spotify : spotify_albums) {
      const std::string name = text_of(member_of(spotify, "name"));
      const bool soundtrack = ends_with(name, soundtrack_suffix);
      const std::size_t from = name.find(from_marker);
      if ((pass == 0) != soundtrack) continue;
      if (from != std::string::npos) {
        // A film's single: its song lives on the film's album.
        for (const json_value& track : member_of(spotify, "tracks")) {
          auto hit = film_song_by_isrc_.find(text_of(member_of(track, "isrc")));
          if (hit == film_song_by_isrc_.end())
            truth_.none(text_of(member_of(track, "id")));
          else
            truth_.set(text_of(member_of(track, "id")), hit->second);
        }
        causes(spotify, "song from a film");
        continue;
      }
      const std::string title =
          soundtrack ? name.substr(0, name.size() - soundtrack_suffix.size()) : name;
      if (!soundtrack && !spotify.contains("cover") && r_.per_mille(10)) {
        char colour[8];
        std::snprintf(colour, sizeof colour, "#%06X", static_cast<unsigned>(r_.below(1 << 24)));
        spotify["cover"]["variant"] = "plain";
        spotify["cover"]["colour"] = colour;
        causes(spotify, "a plain cover");
      }
      // A look-alike, a deluxe edition or a dub stands before or after the right album in
      // the catalogue, so that a search ranking them alike names either first.
      std::vector<json_value> before, after;
      auto beside = [&](json_value other) {
        if (other.is_null()) return;
        (r_.per_mille(500) ? before : after).push_back(std::move(other));
      };
      if (r_.per_mille(170)) beside(look_alike(spotify, title));
      const bool indian = hindi_in_latin(title) || std::any_of(title.begin(), title.end(), [](char c) {
                            return static_cast<unsigned char>(c) >= 0x80;
                          });
      if (r_.per_mille(soundtrack ? 700 : indian ? 80 : 0))
        for (json_value& dub : dubs(spotify, title)) beside(std::move(dub));
      json_value own;
      if (r_.per_mille(soundtrack ? 800 : 720)) {
        own = counterpart(spotify, title, soundtrack);
        if (!own.is_null() && r_.per_mille(40)) beside(edition(spotify, own));
      } else {
        for (const json_value& track : member_of(spotify, "tracks"))
          truth_.none(text_of(member_of(track, "id")));
        causes(spotify, "album not on JioSaavn");
      }
      for (json_value& other : before) albums_.push_back(std::move(other));
      if (!own.is_null()) albums_.push_back(own);
      for (json_value& other : after) albums_.push_back(std::move(other));
    }
  if (!compilation_.is_null()) albums_.push_back(compilation_);
  resolve_truth(spotify_albums);
  catalogue_["jiosaavn"]["albums"] = albums_;
  truth_.write(catalogue_["jiosaavn"]);
}

// Every copy of a track's recording (an edition's, a re-release's, a compilation's), and of
// its other edit, is acceptable; so is a radio edit that stands in its place. The right
// answer stays the album's own counterpart's.
void jiosaavn_generator__::resolve_truth(const json_value& spotify_albums) {
  for (const json_value& spotify : spotify_albums)
    for (const json_value& track : member_of(spotify, "tracks")) {
      const std::string id = text_of(member_of(track, "id"));
      const std::string isrc = text_of(member_of(track, "isrc"));
      for (const std::string& link : copies_[isrc]) truth_.accept(id, link);
      auto edit = other_edit_.find(isrc);
      if (edit != other_edit_.end())
        for (const std::string& link : copies_[edit->second]) truth_.accept(id, link);
      auto radio = radio_edits_.find(id);
      if (radio != radio_edits_.end()) truth_.accept(id, radio->second);
    }
}

}  // namespace

void add_jiosaavn_part(json_value& catalogue, unsigned long long seed) {
  jiosaavn_generator__ g(catalogue, seed);
  g.run();
}
