/*
 * Builds a made-up music catalogue as one JSON value: Spotify albums and a playlist, a Deezer
 * catalogue that matches them imperfectly, and the Deezer links that count as right. One generator
 * object holds all state and draws its choices from one seeded random source, so an added or
 * dropped draw shifts the choices after it. Artists are made first; then albums are made whenever
 * too few tracks wait for the playlist, and each album brings its Deezer copies with it. Every
 * copy is noted under the ISRC the Spotify track was made with, not the one Deezer shows. The
 * right links are worked out from these notes at the end, when no more copies can come.
 */
#include "generator.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <deque>
#include <random>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "generated_names.h"
#include "ground_truth.h"
#include "jiosaavn_generator.h"
#include "random_source.h"

// catalogue() writes this pair into the result as the one Spotify client.
const char* const demo_client_id = "0f4e5a7c9b2d4e1fa3c6b8d0e2f41357";
const char* const demo_client_secret = "7df8d4fb77ab0429c4f1f90d3350e787";

namespace {

// The length and order of these lists decide which name a draw gives, so a change here also
// changes the catalogue of an existing seed.
const char* const first_names[] = {"Asha", "Leo",  "Maya",   "Arjun", "Nina",  "Tomas", "Ines",
                                   "Kofi", "Yuki", "Rafael", "Priya", "Jonas", "Lena",  "Omar",
                                   "Sara", "Dev",  "Clara",  "Mateo", "Aisha", "Felix"};
const char* const last_names[] = {"Rao",    "Moreau", "Okafor", "Lindqvist", "Tanaka", "Silva",
                                  "Kapoor", "Novak",  "Haddad", "Becker",    "Costa",  "Iyer",
                                  "Larsen", "Mendes", "Sato",   "Khan",      "Weber",  "Das"};
// Two letters each: they open a registrant, which isrc() relies on for codes of twelve characters.
const char* const countries[] = {"US", "GB", "DE", "FR", "SE", "IN", "JP", "BR",
                                 "CA", "AU", "NL", "IT", "ES", "KR", "NG", "MX"};
// The order matters: digits and capitals fill the first 36 places, so below(36) leaves out the
// small letters while below(62) takes in the whole set.
const char* const base62 = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";

struct artist__ {
  std::string id;
  std::string name;
  long long deezer_id = 0;
  std::string registrant;   // country and registrant code of its ISRCs
  // Null until the artist has an album of exactly one track; a newer single replaces it.
  json_value last_single;   // a single's track that a later album may hold again
  std::string last_single_album;
};

// What the later steps need of a Spotify track. A vector of these runs parallel to the album's
// "tracks" array, so made[i] and album["tracks"][i] are the same song; code that adds to one must
// add to the other.
struct made_track__ {
  std::string id;
  std::string name;
  std::string isrc;
  int duration_ms = 0;
};

// A copy of a recording on Deezer: on the Deezer album of a Spotify album, or on a
// compilation (album empty).
struct deezer_copy__ {
  // Compared with truth_entry__::album to find the copy on the track's own album; an empty one
  // matches no album and serves only as a fallback.
  std::string album;
  std::string link;
};

// A Spotify track, its album and its recording (the ISRC it was made with).
struct truth_entry__ {
  std::string track;
  std::string album;
  // Key into deezer_copies_ and other_edit_; tracks on several albums share it when they are one
  // recording.
  std::string recording;
};

class generator__ {
 public:
  // Both Deezer counters start at a random point and only grow, by at least 1 per use, so neither
  // hands out an id twice.
  explicit generator__(unsigned long long seed) : r_{std::mt19937_64(seed)}, seed_(seed) {
    next_deezer_album_ = 100000000 + r_.below(100000000);
    next_deezer_track_ = 1000000000 + r_.below(1000000000);
  }

  // Meant for one call per generator: the albums, waiting tracks and truth gathered on the way are
  // not reset.
  json_value catalogue(int entries, std::string& playlist_id);

 private:
  random_source__ r_;
  unsigned long long seed_;
  // Filled by make_artists() before any album is made and not grown afterwards, since artist()
  // hands out references into it that a reallocation would break.
  std::vector<artist__> artists_;
  json_value spotify_albums_ = json_value::array();
  json_value deezer_albums_ = json_value::array();
  // Null while none is open.
  json_value compilation_;  // open Deezer album of tracks known there only by ISRC
  // Uploads that carry another recording's ISRC, listed first on Deezer.
  json_value misfiled_;
  int compilations_ = 0;
  long long next_deezer_album_ = 0;
  long long next_deezer_track_ = 0;
  // The UPCs handed out so far, without the leading zeros Spotify may show.
  std::unordered_set<std::string> upcs_;
  // The last number used per registrant and two-digit year. Artists who happen to share a
  // registrant share the count too, which keeps their codes apart.
  std::unordered_map<std::string, int> isrc_numbers_;
  // catalogue() keeps at least six here before it takes one.
  std::deque<std::string> pending_;  // track ids waiting for their place in the playlist
  // Deezer's ground truth: every copy of each recording, and every Spotify track.
  std::unordered_map<std::string, std::vector<deezer_copy__>> deezer_copies_;
  // A recording's other edit (clean or explicit), both ways.
  std::unordered_map<std::string, std::string> other_edit_;
  int indian_artists_ = 0;
  std::vector<truth_entry__> entries_;
  ground_truth__ deezer_truth_;

  std::string id() {
    // There are 62^22 possible ids, so a repeat is too unlikely to be looked for.
    std::string s;
    for (int i = 0; i < 22; ++i) s += base62[r_.below(62)];
    return s;
  }
  std::string digits(int count) {
    // The first digit is 1 to 9, so the number has no leading zero of its own; the zeros in front
    // of a UPC are put there by the callers.
    std::string s(1, static_cast<char>('1' + r_.below(9)));
    while (static_cast<int>(s.size()) < count) s += static_cast<char>('0' + r_.below(10));
    return s;
  }
  std::string unique_upc(int count) {
    std::string upc;
    // insert() reports false for a UPC already handed out, and then another is drawn.
    do upc = digits(count);
    while (!upcs_.insert(upc).second);
    return upc;
  }
  std::string title() { return generated_title(r_); }
  std::string isrc(const artist__& a, int year) {
    // A new key starts at 0, so the first recording gets number 1: registrant "GBA1Z" in 2007
    // gives "GBA1Z0700001". The text is 12 characters and its end mark, which fits the buffer of
    // 16.
    int& number = isrc_numbers_[a.registrant + std::to_string(year % 100)];
    ++number;
    char text[16];
    std::snprintf(text, sizeof text, "%s%02d%05d", a.registrant.c_str(), year % 100,
                  number % 100000);
    return text;
  }
  // Needs a filled artists_. The reference is not const because make_album() stores the artist's
  // latest single through it.
  artist__& artist() { return artists_[r_.below(static_cast<int>(artists_.size()))]; }
  json_value artist_json(const artist__& a) {
    json_value v;
    v["id"] = a.id;
    v["name"] = a.name;
    return v;
  }
  json_value deezer_artist_json(const artist__& a) {
    json_value v;
    v["id"] = static_cast<std::int64_t>(a.deezer_id);
    v["name"] = a.name;
    return v;
  }

  void make_artists(int count);
  // Release date as Spotify shows it and as Deezer does (always a whole day).
  void release_date(int year, std::string& spotify, std::string& deezer);
  // A new track appended to spotify_tracks, its title neither the start of another's there nor
  // starting with one (two songs of one title on one album are rare).
  made_track__ make_track(const artist__& a, int year, json_value& spotify_tracks);
  json_value deezer_track(const made_track__& t, const std::string& isrc);
  void add_deezer_album(const json_value& spotify_album, const std::string& upc, const json_value& artist,
                        const std::string& date, json_value tracks);
  void add_to_compilation(json_value track);
  // Notes a Deezer track as a copy of the recording; album: the Spotify album it stands for.
  json_value copy_of(const std::string& recording, const std::string& album, json_value track) {
    // The link is built from the track's id, so the id must be set before the call. The order of
    // the copies counts: resolve_deezer_truth() falls back on the first. A track that must not
    // count as right is added to Deezer without passing through here.
    deezer_copies_[recording].push_back(
        {album, "https://www.deezer.com/track/" + text_of(member_of(track, "id"))});
    return track;
  }
  void causes(const std::vector<made_track__>& made, const std::string& what) {
    for (const made_track__& t : made) deezer_truth_.cause(t.id, what);
  }
  void resolve_deezer_truth();
  // The album's tracks on Deezer: now and then under another ISRC, locked in the region, or
  // with their ISRC on another upload too; true when Deezer has the album.
  bool deezer_counterpart(const json_value& album, const artist__& a, int year, const std::string& upc,
                          const std::string& date, const std::vector<made_track__>& made, int per_mille);
  void add_versions(const artist__& a, int year, json_value& album, std::vector<made_track__>& made);
  json_value same_artwork(const json_value& album, const char* relation);
  void make_edition(const json_value& album, const artist__& a, int year,
                    const std::vector<made_track__>& made);
  void make_twin(json_value& album, const artist__& a, int year, const std::vector<made_track__>& made);
  void place(const std::vector<made_track__>& made, int at_most);
  void make_album();
  void make_film_song();
  json_value episode();
  json_value local_file();
};

void generator__::make_artists(int count) {
  for (int i = 0; i < count; ++i) {
    artist__ a;
    a.id = id();
    // Under 250 the artist takes an Indian film name until 20 are used up; after that the same
    // rolls fall through to the next test and give a first and last name, as 250 to 599 do. From
    // 600 on the name is an English title, like a band's.
    int kind = r_.below(1000);
    if (kind < 250 && indian_artists_ < 20)
      a.name = indian_artist(indian_artists_++);
    else
      a.name = kind < 600 ? std::string(r_.pick(first_names)) + " " + r_.pick(last_names) : english_title(r_);
    // Each artist has a block of ten ids, so two never share one: i = 3 gives 1030 to 1039.
    a.deezer_id = 1000 + i * 10 + r_.below(10);
    a.registrant = r_.pick(countries);
    // Two letters of country and three capitals or digits make the five characters that isrc()
    // puts in front.
    for (int k = 0; k < 3; ++k) a.registrant += base62[r_.below(36)];
    artists_.push_back(a);
  }
}

// In 92 % both services get the same day. With "1998-07-14", a roll of 95 gives Spotify "1998" and
// Deezer "1998-01-01"; a roll of 99 gives Spotify "1998-07" and leaves Deezer the full day.
void generator__::release_date(int year, std::string& spotify, std::string& deezer) {
  char text[16];
  // Days stop at 28 so that the date exists in every month.
  std::snprintf(text, sizeof text, "%04d-%02d-%02d", year, r_.between(1, 12), r_.between(1, 28));
  deezer = text;
  int kind = r_.below(100);
  spotify = kind < 92 ? deezer : kind < 98 ? deezer.substr(0, 4) : deezer.substr(0, 7);
  if (kind >= 92 && kind < 98) deezer = spotify + "-01-01";
}

made_track__ generator__::make_track(const artist__& a, int year, json_value& spotify_tracks) {
  made_track__ t{id(), song_title(r_), isrc(a, year), r_.between(90, 420) * 1000 + r_.below(1000)};
  // Compares both ways: "Stay" is refused beside "Stay Tonight" and the other way round, and equal
  // titles are refused too. On an empty list nothing is taken.
  auto taken = [&](const std::string& name) {
    for (const json_value& other : spotify_tracks) {
      const std::string other_name = text_of(member_of(other, "name"));
      if (other_name.compare(0, name.size(), name) == 0 || name.compare(0, other_name.size(), other_name) == 0)
        return true;
    }
    return false;
  };
  while (taken(t.name)) t.name = song_title(r_);
  json_value v;
  if (r_.per_mille(40)) {
    const artist__& guest = artist();
    // When the guest drawn is the artist himself, the track stays a plain one, with no suffix and
    // no artists of its own.
    if (guest.id != a.id) {
      // The suffix comes after the title check without upsetting it: if neither title starts the
      // other, lengthening one cannot change that.
      t.name += " (feat. " + guest.name + ")";
      v["artists"].push_back(artist_json(a));
      v["artists"].push_back(artist_json(guest));
    }
  } else if (r_.per_mille(150)) {
    v["artists"].push_back(artist_json(a));
    v["artists"].push_back(artist_json(artist()));
  }
  v["id"] = t.id;
  v["name"] = t.name;
  v["isrc"] = t.isrc;
  v["duration_ms"] = t.duration_ms;
  if (r_.per_mille(100)) v["explicit"] = true;
  spotify_tracks.push_back(v);
  return t;
}

// The ISRC is passed apart from the track because Deezer may carry the recording under another
// one.
json_value generator__::deezer_track(const made_track__& t, const std::string& isrc) {
  json_value v;
  v["id"] = static_cast<std::int64_t>(next_deezer_track_);
  next_deezer_track_ += 1 + r_.below(40);
  v["title"] = t.name;
  v["isrc"] = isrc;
  // Whole seconds, rounded down: 215999 ms becomes 215.
  v["duration"] = t.duration_ms / 1000;
  return v;
}

// The UPC comes separately because the Spotify album may write it with zeros in front or not show
// it.
void generator__::add_deezer_album(const json_value& spotify_album, const std::string& upc,
                                   const json_value& artist, const std::string& date, json_value tracks) {
  json_value v;
  v["id"] = static_cast<std::int64_t>(next_deezer_album_);
  next_deezer_album_ += 1 + r_.below(5000);
  v["title"] = spotify_album["name"];
  v["upc"] = upc;
  v["release_date"] = date;
  v["artist"] = artist;
  v["tracks"] = std::move(tracks);
  deezer_albums_.push_back(std::move(v));
}

// Opens a compilation when none is open and closes it at 20 tracks. The last one usually stays
// short of that, and catalogue() adds it at the end.
void generator__::add_to_compilation(json_value track) {
  if (compilation_.is_null()) {
    ++compilations_;
    compilation_["id"] = static_cast<std::int64_t>(next_deezer_album_);
    next_deezer_album_ += 1 + r_.below(5000);
    compilation_["title"] = "Hits Collection Vol. " + std::to_string(compilations_);
    compilation_["upc"] = unique_upc(13);
    compilation_["release_date"] = "2024-06-01";
    compilation_["record_type"] = "compile";
    compilation_["artist"]["id"] = 5080;
    compilation_["artist"]["name"] = "Various Artists";
  }
  compilation_["tracks"].push_back(std::move(track));
  if (member_of(compilation_, "tracks").size() >= 20) {
    deezer_albums_.push_back(compilation_);
    // Back to null, so that the next track opens a new volume with its own id and UPC.
    compilation_ = json_value();
  }
}

// per_mille is the chance that Deezer has the album at all. The tracks in made keep their Spotify
// ISRCs whatever Deezer is given, which lets the truth find the copies later.
bool generator__::deezer_counterpart(const json_value& album, const artist__& a, int year,
                                     const std::string& upc, const std::string& date,
                                     const std::vector<made_track__>& made, int per_mille) {
  const std::string album_id = text_of(member_of(album, "id"));
  if (!r_.per_mille(per_mille)) {
    // Without the album, each track has an even chance of a copy on a compilation; those left out
    // may end with no right link.
    causes(made, "album not on Deezer");
    for (const made_track__& t : made)
      if (r_.per_mille(500)) add_to_compilation(copy_of(t.isrc, "", deezer_track(t, t.isrc)));
    return false;
  }
  json_value deezer_tracks = json_value::array();
  for (const made_track__& t : made) {
    // A few recordings carry another ISRC on Deezer (a remaster, a re-release).
    bool other = r_.per_mille(40);
    json_value track = deezer_track(t, other ? isrc(a, year) : t.isrc);
    if (other) deezer_truth_.cause(t.id, "another ISRC on the album");
    if (r_.per_mille(15)) {
      // Locked in the listener's region: no link to give; a compilation may have it.
      track["readable"] = false;
      deezer_truth_.cause(t.id, "locked in the region on its album");
      // Added without copy_of(), so the locked track is never given as a right link; the copy on a
      // compilation can be.
      deezer_tracks.push_back(track);
      if (r_.per_mille(600)) add_to_compilation(copy_of(t.isrc, "", deezer_track(t, t.isrc)));
      continue;
    }
    // Noted under t.isrc even when Deezer shows another ISRC: it is still the same recording and
    // the preferred answer for this album.
    deezer_tracks.push_back(copy_of(t.isrc, album_id, track));
    if (other && r_.per_mille(500)) add_to_compilation(copy_of(t.isrc, "", deezer_track(t, t.isrc)));
    if (!other && r_.per_mille(10)) {
      // Another song uploaded under the same ISRC.
      made_track__ stranger{"", song_title(r_), t.isrc, r_.between(90, 420) * 1000};
      misfiled_["tracks"].push_back(deezer_track(stranger, t.isrc));
      deezer_truth_.cause(t.id, "its ISRC on another recording too");
    }
  }
  std::string deezer_upc = upc;
  if (r_.per_mille(30)) {
    // A lookup by the Spotify album's UPC now misses this album, while its tracks remain the right
    // answers.
    deezer_upc = unique_upc(13);
    causes(made, "another UPC on Deezer");
  }
  add_deezer_album(album, deezer_upc, deezer_artist_json(a), date, deezer_tracks);
  return true;
}

// Other versions of a few songs on the album: lengths near the original's (a reprise, an
// unplugged or female version) or further off (a remix, lofi, slowed).
void generator__::add_versions(const artist__& a, int year, json_value& album,
                               std::vector<made_track__>& made) {
  static const char* const near_kinds[] = {" (Reprise)", " - Unplugged", " - Female Version", " (Acoustic)"};
  static const char* const far_kinds[] = {" (Remix)", " (Lofi)", " (Slowed + Reverb)", " - Club Mix"};
  // Taken before the loop adds to made, so that a version is always based on an original and not
  // on another version.
  const std::size_t originals = made.size();
  for (int n = r_.between(1, 2); n > 0; --n) {
    const int at = r_.below(static_cast<int>(originals));
    // A copy, not a reference: the push_back below may move the elements of made.
    const made_track__ original = made[static_cast<std::size_t>(at)];
    const json_value original_json = album["tracks"][static_cast<std::size_t>(at)];
    bool near = r_.per_mille(500);
    // In seconds: within 8 either way for a near version, 20 to 60 for a far one, which is longer
    // in 70 % of cases.
    int offset = near ? r_.between(-8, 8) : r_.between(20, 60) * (r_.per_mille(700) ? 1 : -1);
    // The name starts with the original's, which make_track() would refuse; here the likeness is
    // the point. Length has a floor of one minute: a song of 95 s with an offset of -50 would come
    // to 45 s and is set to 60 s.
    made_track__ v{id(), original.name + (near ? r_.pick(near_kinds) : r_.pick(far_kinds)), isrc(a, year),
                   std::max(60000, original.duration_ms + offset * 1000)};
    json_value track;
    track["id"] = v.id;
    track["name"] = v.name;
    track["isrc"] = v.isrc;
    track["duration_ms"] = v.duration_ms;
    if (original_json.contains("artists")) track["artists"] = original_json["artists"];
    album["tracks"].push_back(track);
    made.push_back(v);
    deezer_truth_.cause(v.id, "a version of another song on the album");
    deezer_truth_.cause(original.id, "a version of it on the album");
  }
}

// Another release of the album with its artwork, its name, date and artists; relation
// (edition_of, twin_of) names the album in its generated member. No UPC or tracks yet.
json_value generator__::same_artwork(const json_value& album, const char* relation) {
  json_value release;
  release["id"] = id();
  release["name"] = album["name"];
  release["release_date"] = album["release_date"];
  release["artists"] = album["artists"];
  release["cover"]["design"] = album["id"];
  release["generated"][relation] = album["id"];
  return release;
}

// The album again with the same artwork: a deluxe edition (its songs and a few more) in the
// same year, or an anniversary edition years later.
void generator__::make_edition(const json_value& album, const artist__& a, int year,
                               const std::vector<made_track__>& made) {
  static const int anniversaries[] = {10, 20, 25};
  bool anniversary = r_.per_mille(300);
  int years = anniversaries[r_.below(3)];
  // An anniversary after 2025 turns into a deluxe edition: an album of 2010 may have its 10th, in
  // 2020, but not its 20th.
  if (anniversary && year + years > 2025) anniversary = false;
  json_value edition = same_artwork(album, "edition_of");
  edition["name"] =
      text_of(member_of(album, "name")) +
      (anniversary ? " (" + std::to_string(years) + "th Anniversary Edition)" : " (Deluxe Edition)");
  std::string spotify_date = text_of(member_of(edition, "release_date"));
  // Deezer needs a whole day, so a shorter date is cut to its year: "2004-07" gives "2004-01-01".
  std::string deezer_date = spotify_date.size() == 10 ? spotify_date : spotify_date.substr(0, 4) + "-01-01";
  if (anniversary) release_date(year + years, spotify_date, deezer_date);
  edition["release_date"] = spotify_date;
  edition["upc"] = unique_upc(12);
  std::vector<made_track__> songs;
  for (std::size_t i = 0; i < made.size(); ++i) {
    json_value track = album["tracks"][i];
    // Only the id is new. The ISRC stays, so the copies of the album and of the edition land in
    // one list, and each is acceptable for the other's tracks.
    track["id"] = id();
    edition["tracks"].push_back(track);
    songs.push_back({text_of(member_of(track, "id")), made[i].name, made[i].isrc, made[i].duration_ms});
  }
  // Adding straight to the edition's tracks checks the new titles against the songs copied above.
  // Their ISRCs use the album's year, on an anniversary edition too.
  for (int n = r_.between(2, 4); n > 0; --n) songs.push_back(make_track(a, year, edition["tracks"]));
  const std::string edition_id = text_of(member_of(edition, "id"));
  for (const made_track__& t : songs) entries_.push_back({t.id, edition_id, t.isrc});
  causes(made, "an edition of the album with the same artwork");
  causes(songs, "on an edition of an album, with its artwork");
  deezer_counterpart(edition, a, year, text_of(member_of(edition, "upc")), deezer_date, songs, 800);
  spotify_albums_.push_back(edition);
  place(songs, 3);
}

// The album's clean twin: the same name and artwork, its songs in clean edits (each an
// ISRC of its own), which a listener takes for the explicit ones and back.
void generator__::make_twin(json_value& album, const artist__& a, int year,
                            const std::vector<made_track__>& made) {
  json_value twin = same_artwork(album, "twin_of");
  twin["upc"] = unique_upc(12);
  std::vector<made_track__> edits;
  for (std::size_t i = 0; i < made.size(); ++i) {
    // Changes the caller's album, which is why make_album() stores it only after this call.
    album["tracks"][i]["explicit"] = true;
    json_value track = album["tracks"][i];
    track["id"] = id();
    // A clean edit is a recording of its own, so its Deezer copies are listed apart from the
    // explicit song's; other_edit_ is what joins the two lists.
    track["isrc"] = isrc(a, year);
    track["explicit"] = false;
    track["duration_ms"] = made[i].duration_ms + r_.between(-1000, 1000);
    track["generated"]["edit_of"] = made[i].isrc;
    twin["tracks"].push_back(track);
    edits.push_back({text_of(member_of(track, "id")), made[i].name, text_of(member_of(track, "isrc")),
                     int_of(member_of(track, "duration_ms"))});
    other_edit_[made[i].isrc] = text_of(member_of(track, "isrc"));
    other_edit_[text_of(member_of(track, "isrc"))] = made[i].isrc;
  }
  const std::string twin_id = text_of(member_of(twin, "id"));
  for (const made_track__& t : edits) entries_.push_back({t.id, twin_id, t.isrc});
  causes(made, "a clean twin of the album");
  causes(edits, "a clean twin of an album");
  std::string spotify_date = text_of(member_of(twin, "release_date"));
  deezer_counterpart(twin, a, year, text_of(member_of(twin, "upc")),
                     spotify_date.size() == 10 ? spotify_date : spotify_date.substr(0, 4) + "-01-01", edits,
                     800);
  spotify_albums_.push_back(twin);
  place(edits, 2);
}

// About half of the tracks (at most at_most, 0: no limit) wait for their place in the playlist.
void generator__::place(const std::vector<made_track__>& made, int at_most) {
  const int size = static_cast<int>(made.size());
  std::vector<int> order(made.size());
  for (int i = 0; i < size; ++i) order[static_cast<std::size_t>(i)] = i;
  int chosen = 1 + r_.below(size);
  if (at_most > 0) chosen = std::min(chosen, at_most);
  for (int i = 0; i < chosen; ++i) {
    std::swap(order[static_cast<std::size_t>(i)], order[static_cast<std::size_t>(i + r_.below(size - i))]);
    pending_.push_back(made[static_cast<std::size_t>(order[static_cast<std::size_t>(i)])].id);
  }
}

void generator__::make_album() {
  artist__& a = artist();
  int kind = r_.below(100);
  // Of 100 albums about 30 are singles (24 of them with one track), 15 have 4 to 6 tracks, 48 have
  // 8 to 18 and 7 have 26 to 60.
  int size = kind < 30   ? (r_.per_mille(800) ? 1 : r_.between(2, 3))
             : kind < 45 ? r_.between(4, 6)
             : kind < 93 ? r_.between(8, 18)
                         : r_.between(26, 60);
  int year = r_.between(1965, 2025);
  std::string spotify_date, deezer_date;
  release_date(year, spotify_date, deezer_date);

  json_value album;
  album["id"] = id();
  album["name"] = title();
  album["release_date"] = spotify_date;
  album["artists"].push_back(artist_json(a));
  // How the UPC is written on Spotify, and the same UPC as Deezer stores it.
  std::string deezer_upc;
  const char* upc_cause = nullptr;
  // In thousandths: 540 show the 12 digits as Deezer has them, 250 put one 0 in front, 30 put two
  // in front of 11 digits, 150 show 13 digits, 15 show nothing and 15 only an EAN. Deezer's UPC is
  // drawn in each case, so its album has one even where Spotify shows none.
  int upc_kind = r_.below(1000);
  if (upc_kind < 540) {
    deezer_upc = unique_upc(12);
    album["upc"] = deezer_upc;
  } else if (upc_kind < 790) {
    deezer_upc = unique_upc(12);
    album["upc"] = "0" + deezer_upc;
    upc_cause = "UPC with a leading 0";
  } else if (upc_kind < 820) {
    deezer_upc = unique_upc(11);
    album["upc"] = "00" + deezer_upc;
    upc_cause = "UPC with two leading 0s";
  } else if (upc_kind < 970) {
    deezer_upc = unique_upc(13);
    album["upc"] = deezer_upc;
  } else if (upc_kind < 985) {
    deezer_upc = unique_upc(12);  // Spotify shows no external_ids at all
    upc_cause = "album without external_ids";
  } else {
    deezer_upc = unique_upc(12);
    // Drawn by itself: it is not the number Deezer's album gets.
    album["ean"] = digits(13);
    upc_cause = "album with an EAN only";
  }

  json_value spotify_tracks = json_value::array();
  std::vector<made_track__> made;
  // Only for an album of 8 tracks or more whose artist already has a single; the single then takes
  // the last place.
  bool again = size >= 8 && !a.last_single.is_null() && r_.per_mille(250);
  for (int i = 0; i < size; ++i) {
    if (again && i == size - 1) {
      // The earlier single, again on the album: one ISRC, two Spotify tracks.
      json_value repeat = a.last_single;
      // The new id makes it a second Spotify track, while the ISRC it keeps gives both tracks the
      // same list of Deezer copies.
      repeat["id"] = id();
      spotify_tracks.push_back(repeat);
      made.push_back({text_of(member_of(repeat, "id")), text_of(member_of(repeat, "name")),
                      text_of(member_of(repeat, "isrc")), int_of(member_of(repeat, "duration_ms"))});
      deezer_truth_.cause(text_of(member_of(repeat, "id")), "a single again on a later album");
      deezer_truth_.cause(text_of(member_of(a.last_single, "id")), "a single again on a later album");
      continue;
    }
    made.push_back(make_track(a, year, spotify_tracks));
  }
  album["tracks"] = spotify_tracks;
  if (again && r_.per_mille(500)) {
    // The album shows the single's artwork.
    album["cover"]["design"] = a.last_single_album;
    causes(made, "the album shows its single's artwork");
  }
  // Must come after the tracks are set, which it adds to, and before the truth entries and the
  // Deezer album below, which have to include the versions.
  if (size >= 4 && r_.per_mille(150)) add_versions(a, year, album, made);
  if (size == 1) {
    a.last_single = album["tracks"][0];
    a.last_single_album = text_of(member_of(album, "id"));
  }
  const std::string album_id = text_of(member_of(album, "id"));
  for (const made_track__& t : made) entries_.push_back({t.id, album_id, t.isrc});
  if (upc_cause) causes(made, upc_cause);
  deezer_counterpart(album, a, year, deezer_upc, deezer_date, made, 720);
  if (size >= 4 && r_.per_mille(40)) make_edition(album, a, year, made);
  if (r_.per_mille(25)) make_twin(album, a, year, made);
  spotify_albums_.push_back(album);
  place(made, 0);
}

// Makes a soundtrack and a single that share one ISRC. Only the single goes to the playlist, and
// its right link can only come from the soundtrack, which Deezer has in 80 % of cases; otherwise
// there is none.
void generator__::make_film_song() {
  std::string film = title();
  artist__& composer = artist();
  int year = r_.between(1990, 2025);
  std::string spotify_date, deezer_date;
  release_date(year, spotify_date, deezer_date);
  // Both services show a whole day here, unlike the dates of ordinary albums.
  spotify_date = deezer_date;

  json_value soundtrack;
  soundtrack["id"] = id();
  soundtrack["name"] = film + " (Original Motion Picture Soundtrack)";
  soundtrack["release_date"] = spotify_date;
  soundtrack["upc"] = "0" + unique_upc(12);
  soundtrack["artists"].push_back(artist_json(composer));
  int size = r_.between(6, 14);
  std::vector<made_track__> made;
  json_value tracks = json_value::array();
  // Each song has its own performer, whose registrant goes into the ISRC, while the album is
  // credited to the composer.
  for (int i = 0; i < size; ++i) made.push_back(make_track(artist(), year, tracks));
  soundtrack["tracks"] = tracks;
  spotify_albums_.push_back(soundtrack);
  const std::string soundtrack_id = text_of(member_of(soundtrack, "id"));
  for (const made_track__& t : made) entries_.push_back({t.id, soundtrack_id, t.isrc});
  if (r_.per_mille(800)) {
    json_value deezer_tracks = json_value::array();
    for (const made_track__& t : made)
      deezer_tracks.push_back(copy_of(t.isrc, soundtrack_id, deezer_track(t, t.isrc)));
    // Drops the 0 put in front above, leaving the 12 digits.
    add_deezer_album(soundtrack, text_of(member_of(soundtrack, "upc")).substr(1),
                     deezer_artist_json(composer), deezer_date, deezer_tracks);
  }

  // The song's own single, named after the film; Deezer does not have it by its UPC.
  const made_track__& song = made[r_.below(size)];
  json_value single;
  single["id"] = id();
  single["name"] = song.name + " (From \"" + film + "\")";
  single["release_date"] = spotify_date;
  single["upc"] = unique_upc(12);
  single["artists"].push_back(artist_json(composer));
  json_value track;
  track["id"] = id();
  track["name"] = single["name"];
  track["isrc"] = song.isrc;
  track["duration_ms"] = song.duration_ms;
  single["tracks"].push_back(track);
  spotify_albums_.push_back(single);
  pending_.push_back(text_of(member_of(track, "id")));
  entries_.push_back({text_of(member_of(track, "id")), text_of(member_of(single, "id")), song.isrc});
  deezer_truth_.cause(text_of(member_of(track, "id")), "song from a film");
}

json_value generator__::episode() {
  json_value v;
  v["id"] = id();
  v["name"] = title();
  v["show"] = "The " + english_title(r_) + " Podcast";
  v["show_id"] = id();
  // A month from 01 to 09 and a day from 10 to 19, so the date is valid without a check: 3 and 7
  // give "2025-03-17".
  v["release_date"] =
      "2025-0" + std::to_string(r_.between(1, 9)) + "-1" + std::to_string(r_.below(10));
  v["duration_ms"] = r_.between(20, 90) * 60000;
  json_value entry;
  entry["episode"] = v;
  return entry;
}

// Has no id, so nothing about it goes into the Deezer truth.
json_value generator__::local_file() {
  json_value v;
  v["name"] = title();
  v["artist"] = artist().name;
  v["album"] = title();
  v["duration_ms"] = r_.between(90, 420) * 1000;
  json_value entry;
  entry["local"] = v;
  return entry;
}

json_value generator__::catalogue(int entries, std::string& playlist_id) {
  // Comes first because each album draws its artist from this list. The 10 on top keeps it from
  // being empty: 300 entries give 30 artists, 5 entries give 10.
  make_artists(entries / 15 + 10);
  playlist_id = id();
  json_value list = json_value::array();
  std::vector<std::string> placed;
  while (static_cast<int>(list.size()) < entries) {
    // The pick below takes one of the first six, so there must be six. A film song adds a single
    // track, so several rounds may be needed.
    while (pending_.size() < 6) {
      if (r_.per_mille(25))
        make_film_song();
      else
        make_album();
    }
    // Of 1000 entries about 5 are null, 5 local files, 5 episodes and 25 repeats; the rest are new
    // tracks. While nothing has been placed yet, a roll for a repeat gives a new track instead.
    int roll = r_.below(1000);
    if (roll < 5) {
      list.push_back(json_value());  // a track no longer available
    } else if (roll < 10) {
      list.push_back(local_file());
    } else if (roll < 15) {
      list.push_back(episode());
    } else if (roll < 40 && !placed.empty()) {
      list.push_back(placed[r_.below(static_cast<int>(placed.size()))]);  // added twice
    } else {
      // Tracks of one album land near each other, not always side by side.
      std::size_t at = static_cast<std::size_t>(r_.below(6));
      // Stored in placed before the erase, which destroys the waiting string.
      placed.push_back(pending_[at]);
      pending_.erase(pending_.begin() + static_cast<long>(at));
      list.push_back(placed.back());
    }
  }
  if (!compilation_.is_null()) deezer_albums_.push_back(compilation_);
  // Null when no recording had its ISRC on a stranger's upload; then no such album is made.
  if (!misfiled_.is_null()) {
    misfiled_["id"] = static_cast<std::int64_t>(next_deezer_album_);
    misfiled_["title"] = "Uploads";
    misfiled_["upc"] = unique_upc(13);
    misfiled_["release_date"] = "2023-01-01";
    misfiled_["artist"]["id"] = 5081;
    misfiled_["artist"]["name"] = "Various Artists";
    // First in the catalogue: the ISRC lookup gives it before the right recording.
    json_value albums = json_value::array();
    albums.push_back(misfiled_);
    for (const json_value& album : deezer_albums_) albums.push_back(album);
    deezer_albums_ = albums;
  }

  json_value playlist;
  playlist["id"] = playlist_id;
  playlist["name"] = "Generated " + std::to_string(entries);
  playlist["entries"] = list;
  json_value root;
  json_value client;
  client["id"] = demo_client_id;
  client["secret"] = demo_client_secret;
  root["spotify"]["clients"].push_back(client);
  root["spotify"]["albums"] = spotify_albums_;
  root["spotify"]["playlists"].push_back(playlist);
  root["deezer"]["albums"] = deezer_albums_;
  // Only now are all the copies known, those on albums made after a track included.
  resolve_deezer_truth();
  deezer_truth_.write(root["deezer"]);
  add_jiosaavn_part(root, seed_);
  return root;
}

// The right Deezer link of a track is the readable copy on its own album's Deezer counterpart,
// else the first other readable copy of the recording (a compilation's, a soundtrack's,
// another album's); every other copy of the same recording, and of its other edit (clean or
// explicit), is acceptable too.
void generator__::resolve_deezer_truth() {
  for (const truth_entry__& e : entries_) {
    // A recording without copies gets an empty list here, which leads to none() below.
    const std::vector<deezer_copy__>& copies = deezer_copies_[e.recording];
    const deezer_copy__* best = nullptr;
    for (const deezer_copy__& c : copies)
      if (c.album == e.album) {
        best = &c;
        break;
      }
    // For example, a song whose edition is missing on Deezer but whose first album is there gets
    // the first album's link.
    if (!best && !copies.empty()) best = &copies.front();
    if (best)
      deezer_truth_.set(e.track, best->link);
    else
      deezer_truth_.none(e.track);
    for (const deezer_copy__& c : copies) deezer_truth_.accept(e.track, c.link);
    // Looked up even when the track has no copy of its own: it is then noted as having no link,
    // and the other edit's copies are still accepted.
    auto edit = other_edit_.find(e.recording);
    if (edit != other_edit_.end())
      for (const deezer_copy__& c : deezer_copies_[edit->second]) deezer_truth_.accept(e.track, c.link);
  }
}

}  // namespace

// Each call has its own generator, so nothing carries over between catalogues; playlist_id
// receives the id of the playlist made.
json_value generate_catalogue(int entries, unsigned long long seed, std::string& playlist_id) {
  generator__ g(seed);
  return g.catalogue(entries, playlist_id);
}
