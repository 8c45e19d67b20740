/*
 * Turns one JSON document into a catalogue__ of Spotify, Deezer and JioSaavn records. A chain of
 * reader__ objects walks down the document, while the read functions fill records, check them,
 * derive values for what is not given and enter them in lookup maps by their index in a vector. A
 * fault makes a step return false, which ends the load with the first message kept. Order counts:
 * playlists look up tracks already read, and finish_jiosaavn runs last because it joins albums of
 * two services. After a failed load the catalogue may be partly filled.
 */
#include "catalogue.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <fstream>

#include "cover_addresses.h"
#include "hashing.h"
#include "jiosaavn_text.h"

namespace {

// Reads members of one JSON object and remembers the first fault, with its place. The place
// is spelled out only for a fault: catalogues of a million values load without it.
struct reader__ {
  // A reader__ owns nothing: the JSON value, the parent reader and the error string must all
  // outlive it.
  const json_value& value;
  const reader__* parent;  // null for the whole catalogue
  const char* member;      // where this value sits in its parent
  int index;               // its index in that member's array, or -1
  std::string* error;

  std::string place() const {
    if (!parent) return "catalogue";
    // Builds the path from the top down by recursion, for example
    // "catalogue.spotify.albums[2].tracks[0]"; fail then adds the member and what is wrong with
    // it.
    std::string p = parent->place() + "." + member;
    return index < 0 ? p : p + "[" + std::to_string(index) + "]";
  }
  // Returns false in each case, so callers can return its result directly. An empty member name
  // puts the blame on the value itself.
  bool fail(const std::string& member_name, const std::string& what) const {
    if (error->empty())
      *error = place() + (member_name.empty() ? "" : "." + member_name) + ": " + what;
    return false;
  }
  // A null member leaves out alone, so callers set the default beforehand. An optional text may be
  // empty and then replaces that default; a required one may not.
  bool text(const char* member, std::string& out, bool required) const {
    const json_value& v = member_of(value, member);
    if (v.is_null()) return required ? fail(member, "missing") : true;
    if (!v.is_string()) return fail(member, "must be a string");
    out = text_of(v);
    if (required && out.empty()) return fail(member, "must not be empty");
    return true;
  }
  // Like text, keeps the caller's default in out when an optional member is null.
  bool number(const char* member, int& out, bool required) const {
    const json_value& v = member_of(value, member);
    if (v.is_null()) return required ? fail(member, "missing") : true;
    if (!is_int(v)) return fail(member, "must be an integer");
    out = int_of(v);
    return true;
  }
  // For ids: there is no optional form, and zero and negative numbers are refused.
  bool big_number(const char* member, long long& out) const {
    const json_value& v = member_of(value, member);
    if (v.is_null()) return fail(member, "missing");
    if (!v.is_number_integer() || v.get<long long>() <= 0) return fail(member, "must be a positive integer");
    out = v.get<long long>();
    return true;
  }
  bool flag(const char* member, bool& out) const {
    const json_value& v = member_of(value, member);
    if (v.is_null()) return true;
    if (!v.is_boolean()) return fail(member, "must be true or false");
    out = v.get<bool>();
    return true;
  }
  // An optional array member; absent reads as empty.
  bool array(const char* member, const json_value*& out) const {
    // Static, because out still points at it after the return. Otherwise out points into the
    // document, so it is valid only as long as the document is.
    static const json_value empty = json_value::array();
    const json_value& v = member_of(value, member);
    if (v.is_null()) {
      out = &empty;
      return true;
    }
    if (!v.is_array()) return fail(member, "must be an array");
    out = &v;
    return true;
  }
  // An optional "cover" member: {"design": TEXT, "variant": NAME, "colour": "#RRGGBB"}.
  bool cover(cover__& out, bool& given) const {
    // A "cover" that is present but null counts as given and is then refused for not being an
    // object.
    given = value.contains("cover");
    if (!given) return true;
    // Has this reader as parent, so a fault inside is reported as "...cover.variant" and the like.
    reader__ c{member_of(value, "cover"), this, "cover", -1, error};
    std::string variant = "same";
    std::string colour;
    if (!c.is_object() || !c.text("design", out.design, false) ||
        !c.text("variant", variant, false) || !c.text("colour", colour, false))
      return false;
    if (!artwork_variant_from_name(variant, out.variant))
      return c.fail("variant", "must be same, text, banner, border, greyscale, hue or plain");
    if (!colour.empty()) {
      char* end = nullptr;
      // The text is not empty here, so + 1 is at worst its terminator. The number counts only if
      // the length is 7, the first character is "#" and strtoul stopped at the end: "#FF8000"
      // gives 0xFF8000, while "#FF80" is refused for its length.
      out.colour = static_cast<std::uint32_t>(std::strtoul(colour.c_str() + 1, &end, 16));
      if (colour.size() != 7 || colour[0] != '#' || *end != '\0')
        return c.fail("colour", "must be #RRGGBB");
    }
    return true;
  }
  // The member must be an array with more than i elements; callers loop up to the size of the list
  // that array() gave them. The new reader points back at this one.
  reader__ at(const char* name, std::size_t i) const {
    return {member_of(value, name)[i], this, name, static_cast<int>(i), error};
  }
  // Does not check the member: a null one gives a reader whose is_object() reports the fault.
  reader__ child(const char* name) const { return {member_of(value, name), this, name, -1, error}; }
  bool is_object() const { return value.is_object() ? true : fail("", "must be an object"); }
};

std::string upper(std::string s) {
  // The cast to unsigned char is needed because toupper is undefined for negative values, which a
  // plain char may hold.
  for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

// An empty text is not a number here; leading zeros are fine, as the text is kept as text.
bool all_digits(const std::string& s) {
  if (s.empty()) return false;
  for (char c : s)
    if (c < '0' || c > '9') return false;
  return true;
}

// Appends to out in the document's order. No list at all is accepted here; an album checks
// afterwards that it got at least one artist, while a track without any falls back on its album's.
bool read_spotify_artists(const reader__& r, const char* member,
                          std::vector<spotify_artist__>& out) {
  const json_value* list = nullptr;
  if (!r.array(member, list)) return false;
  for (std::size_t i = 0; i < list->size(); ++i) {
    reader__ a = r.at(member, i);
    spotify_artist__ artist;
    if (!a.is_object() || !a.text("id", artist.id, true) || !a.text("name", artist.name, true))
      return false;
    if (!is_base62_id(artist.id)) return a.fail("id", "must be a 22-character base62 id");
    out.push_back(artist);
  }
  return true;
}

// Spotify shows three sizes of every cover.
std::vector<spotify_image__> default_images(const std::string& album_id) {
  // One digest serves all three addresses; only the part before it differs with the size.
  std::string digest = hex_digest(album_id, 24);
  return {{"https://i.scdn.co/image/ab67616d0000b273" + digest, 640, 640},
          {"https://i.scdn.co/image/ab67616d00001e02" + digest, 300, 300},
          {"https://i.scdn.co/image/ab67616d00004851" + digest, 64, 64}};
}

// Goes by length alone: "2019" is a year, "2019-10" a month and whatever else a day.
std::string precision_of(const std::string& date) {
  if (date.size() == 4) return "year";
  if (date.size() == 7) return "month";
  return "day";
}

// album_index is the place the album will take in c.albums, where it is added only after its
// tracks. position becomes the track number unless the document gives another.
bool read_spotify_track(const reader__& r, std::size_t album_index, int position, catalogue__& c) {
  spotify_track__ t;
  t.album = album_index;
  t.track_number = position;
  if (!r.is_object() || !r.text("id", t.id, true) || !r.text("name", t.name, true) ||
      !r.text("isrc", t.isrc, false) || !r.number("duration_ms", t.duration_ms, true) ||
      !r.number("track_number", t.track_number, false) ||
      !r.number("disc_number", t.disc_number, false) ||
      !r.number("popularity", t.popularity, false) || !r.flag("explicit", t.explicit_content) ||
      !read_spotify_artists(r, "artists", t.artists))
    return false;
  if (!is_base62_id(t.id)) return r.fail("id", "must be a 22-character base62 id");
  // Both indexes store c.tracks.size(), the place t is about to take, and both read t, so they
  // have to come before the move into c.tracks.
  if (!c.track_by_id.emplace(t.id, c.tracks.size()).second) return r.fail("id", "used twice");
  // Several tracks may share one ISRC, hence a list. The key is in capitals, so a search has to
  // use capitals too.
  if (!t.isrc.empty()) c.tracks_by_isrc[upper(t.isrc)].push_back(c.tracks.size());
  c.tracks.push_back(std::move(t));
  return true;
}

bool read_spotify_album(const reader__& r, catalogue__& c) {
  spotify_album__ a;
  const json_value* images = nullptr;
  const json_value* tracks = nullptr;
  if (!r.is_object() || !r.text("id", a.id, true) || !r.text("name", a.name, true) ||
      !r.text("album_type", a.album_type, false) || !r.text("upc", a.upc, false) ||
      !r.text("ean", a.ean, false) || !r.text("release_date", a.release_date, true) ||
      !r.text("release_date_precision", a.release_date_precision, false) ||
      !r.text("label", a.label, false) || !r.array("images", images) ||
      !read_spotify_artists(r, "artists", a.artists) || !r.array("tracks", tracks) ||
      !r.text("jiosaavn", a.jiosaavn_album, false))
    return false;
  bool cover_given = false;
  if (!r.cover(a.cover, cover_given)) return false;
  // Without a design the album's own id serves as one. This has to be settled before the cover is
  // copied into cover_by_path below.
  if (a.cover.design.empty()) a.cover.design = a.id;
  if (!is_base62_id(a.id)) return r.fail("id", "must be a 22-character base62 id");
  if (a.artists.empty()) return r.fail("artists", "needs at least one artist");
  if (tracks->empty()) return r.fail("tracks", "needs at least one track");
  for (std::size_t i = 0; i < images->size(); ++i) {
    reader__ ir = r.at("images", i);
    spotify_image__ image;
    if (!ir.is_object() || !ir.text("url", image.url, true) ||
        !ir.number("height", image.height, true) || !ir.number("width", image.width, true))
      return false;
    a.images.push_back(image);
  }
  // Comes before the loop that indexes the addresses, so the derived images are found there like
  // given ones.
  if (images->empty()) a.images = default_images(a.id);
  for (const spotify_image__& image : a.images) {
    std::string key = spotify_cover_key(image.url);
    // Lets a request for the image address find the design and the width to draw. An address that
    // yields no key is not indexed, and a later album with the same key replaces the earlier one.
    if (!key.empty()) c.cover_by_path[key] = {a.cover, image.width};
  }
  // Three tracks make a single, four an album.
  if (a.album_type.empty()) a.album_type = tracks->size() <= 3 ? "single" : "album";
  if (a.release_date_precision.empty()) a.release_date_precision = precision_of(a.release_date);
  // artists[0] exists because an empty list was refused above.
  if (a.label.empty()) a.label = a.artists[0].name;
  std::size_t index = c.albums.size();
  // The index is the album's future place: its tracks refer to it already, though the album is
  // added to c.albums last.
  if (!c.album_by_id.emplace(a.id, index).second) return r.fail("id", "used twice");
  for (std::size_t i = 0; i < tracks->size(); ++i) {
    // Noted before the call, as reading the track adds it to c.tracks at just this index.
    a.tracks.push_back(c.tracks.size());
    if (!read_spotify_track(r.at("tracks", i), index, static_cast<int>(i) + 1, c)) return false;
  }
  c.albums.push_back(std::move(a));
  return true;
}

// An entry is null, a track id, or an object. In an object "local", "episode" and "missing" are
// looked for in that order before "track", so the first one present decides the kind.
bool read_entry(const reader__& r, const std::string& default_added_at, catalogue__& c,
                playlist_entry__& e) {
  e.added_at = default_added_at;
  // A null entry keeps its place in the playlist as a missing item instead of being a fault.
  if (r.value.is_null()) {
    e.kind = entry_kind::missing;
    return true;
  }
  std::string track_id;
  if (r.value.is_string()) {
    track_id = text_of(r.value);
  } else {
    if (!r.is_object() || !r.text("added_at", e.added_at, false)) return false;
    if (r.value.contains("local")) {
      reader__ l = r.child("local");
      e.kind = entry_kind::local;
      return l.is_object() && l.text("name", e.name, true) && l.text("artist", e.artist, false) &&
             l.text("album", e.album, false) && l.number("duration_ms", e.duration_ms, true);
    }
    if (r.value.contains("episode")) {
      reader__ p = r.child("episode");
      e.kind = entry_kind::episode;
      // Episodes reuse the fields of a local file: artist holds the show's name and album its id.
      if (!p.is_object() || !p.text("id", e.id, true) || !p.text("name", e.name, true) ||
          !p.text("show", e.artist, true) || !p.text("show_id", e.album, true) ||
          !p.text("release_date", e.release_date, true) ||
          !p.number("duration_ms", e.duration_ms, true))
        return false;
      if (!is_base62_id(e.id) || !is_base62_id(e.album))
        return p.fail("id", "episode and show ids must be 22-character base62 ids");
      cover__ show_cover;
      show_cover.design = e.album;
      // The show's id is the design of its cover, so episodes of one show write the same entry
      // again without harm.
      c.cover_by_path[spotify_cover_key(show_cover_address(e.album))] = {show_cover, 640};
      return true;
    }
    if (r.value.contains("missing")) {
      e.kind = entry_kind::missing;
      return true;
    }
    if (!r.text("track", track_id, true)) return false;
  }
  // Finds only tracks read before, which is why the albums have to be loaded ahead of the
  // playlists.
  auto found = c.track_by_id.find(track_id);
  if (found == c.track_by_id.end()) return r.fail("", "unknown track " + track_id);
  e.kind = entry_kind::track;
  e.track = found->second;
  return true;
}

bool read_playlist(const reader__& r, catalogue__& c) {
  spotify_playlist__ p;
  // Applies to the whole playlist unless it has its own "added_at"; an entry given as an object
  // can in turn replace that.
  std::string added_at = "2025-01-01T12:00:00Z";
  const json_value* entries = nullptr;
  p.owner_id = "fakeweb_user";
  p.owner_name = "fakeweb user";
  if (!r.is_object() || !r.text("id", p.id, true) || !r.text("name", p.name, true) ||
      !r.text("description", p.description, false) || !r.text("added_at", added_at, false) ||
      !r.array("entries", entries))
    return false;
  // The owner is optional as a whole, but once given it needs both id and name, which replace the
  // defaults set above.
  if (r.value.contains("owner")) {
    reader__ o = r.child("owner");
    if (!o.is_object() || !o.text("id", p.owner_id, true) ||
        !o.text("display_name", p.owner_name, true))
      return false;
  }
  if (!is_base62_id(p.id)) return r.fail("id", "must be a 22-character base62 id");
  // Sized first and filled by index, so entry i of the document is entry i of the playlist.
  p.entries.resize(entries->size());
  for (std::size_t i = 0; i < entries->size(); ++i)
    if (!read_entry(r.at("entries", i), added_at, c, p.entries[i])) return false;
  if (!c.playlist_by_id.emplace(p.id, c.playlists.size()).second) return r.fail("id", "used twice");
  c.playlists.push_back(std::move(p));
  return true;
}

bool read_deezer_artist(const reader__& r, deezer_artist__& out) {
  return r.is_object() && r.big_number("id", out.id) && r.text("name", out.name, true);
}

// Starts with the album's artist, which "artist" in the track replaces. album is the caller's
// local record, not yet in c.deezer_albums, so adding to the vectors cannot move it.
bool read_deezer_track(const reader__& r, const deezer_album__& album, std::size_t album_index,
                       int position, catalogue__& c) {
  deezer_track__ t;
  t.album = album_index;
  t.track_position = position;
  t.artist = album.artist;
  if (!r.is_object() || !r.big_number("id", t.id) || !r.text("title", t.title, true) ||
      !r.text("isrc", t.isrc, true) || !r.text("link", t.link, false) ||
      !r.number("duration", t.duration, true) ||
      !r.number("track_position", t.track_position, false) ||
      !r.number("disk_number", t.disk_number, false) || !r.number("rank", t.rank, false) ||
      !r.flag("explicit_lyrics", t.explicit_lyrics) || !r.flag("readable", t.readable))
    return false;
  if (r.value.contains("artist") && !read_deezer_artist(r.child("artist"), t.artist)) return false;
  if (t.link.empty()) t.link = "https://www.deezer.com/track/" + std::to_string(t.id);
  // A rank of 0 counts as not given and is derived from the id, from 100000 to 899999.
  if (t.rank == 0) t.rank = 100000 + static_cast<int>(hash_of(std::to_string(t.id)) % 800000);
  if (!c.deezer_track_by_id.emplace(t.id, c.deezer_tracks.size()).second)
    return r.fail("id", "used twice");
  // The first track with an ISRC keeps it, unless that track is not readable and this one is. If
  // track 4 is not readable and track 9 is, the entry moves from 4 to 9, and further readable
  // tracks leave it there.
  auto first = c.deezer_track_by_isrc.emplace(upper(t.isrc), c.deezer_tracks.size());
  if (!first.second && !c.deezer_tracks[first.first->second].readable && t.readable)
    first.first->second = c.deezer_tracks.size();
  c.deezer_tracks.push_back(std::move(t));
  return true;
}

bool read_deezer_album(const reader__& r, catalogue__& c) {
  deezer_album__ a;
  const json_value* tracks = nullptr;
  if (!r.is_object() || !r.big_number("id", a.id) || !r.text("title", a.title, true) ||
      !r.text("upc", a.upc, false) || !r.text("link", a.link, false) ||
      !r.text("release_date", a.release_date, true) ||
      !r.text("record_type", a.record_type, false) || !r.text("label", a.label, false) ||
      !r.number("genre_id", a.genre_id, false) || !r.number("fans", a.fans, false) ||
      !read_deezer_artist(r.child("artist"), a.artist) || !r.array("tracks", tracks))
    return false;
  if (!a.upc.empty() && !all_digits(a.upc)) return r.fail("upc", "must be digits");
  if (tracks->empty()) return r.fail("tracks", "needs at least one track");
  if (a.link.empty()) a.link = "https://www.deezer.com/album/" + std::to_string(a.id);
  // Up to 3 tracks make a single, 4 to 6 an ep and 7 or more an album.
  if (a.record_type.empty())
    a.record_type = tracks->size() <= 3 ? "single" : tracks->size() <= 6 ? "ep" : "album";
  if (a.label.empty()) a.label = a.artist.name;
  std::size_t index = c.deezer_albums.size();
  if (!c.deezer_album_by_id.emplace(a.id, index).second) return r.fail("id", "used twice");
  // An album without a UPC is simply not in this index; two albums may not share one.
  if (!a.upc.empty() && !c.deezer_album_by_upc.emplace(a.upc, index).second)
    return r.fail("upc", "used twice");
  for (std::size_t i = 0; i < tracks->size(); ++i) {
    a.tracks.push_back(c.deezer_tracks.size());
    if (!read_deezer_track(r.at("tracks", i), a, index, static_cast<int>(i) + 1, c)) return false;
  }
  c.deezer_albums.push_back(std::move(a));
  return true;
}

// "m:ss" style text as served; a number of seconds is written that way.
bool read_duration(const reader__& r, std::string& out) {
  // A text is taken as it stands, without a check of its form; a number must be a whole one, 0 or
  // more.
  const json_value& v = member_of(r.value, "duration");
  if (v.is_string()) {
    out = text_of(v);
    return !out.empty() || r.fail("duration", "must not be empty");
  }
  // Also catches an absent duration, since a null value is neither a text nor an integer.
  if (!is_int(v) || int_of(v) < 0) return r.fail("duration", "must be seconds or a text");
  out = duration_text(int_of(v));
  return true;
}

bool read_jiosaavn_song(const reader__& r, const jiosaavn_album__& album, std::size_t album_index,
                        catalogue__& c) {
  jiosaavn_song__ s;
  s.album = album_index;
  if (!r.is_object() || !r.text("id", s.id, true) || !r.text("song", s.song, true) ||
      !read_duration(r, s.duration) || !r.text("singers", s.singers, false) ||
      !r.text("primary_artists", s.primary_artists, false) ||
      !r.text("release_date", s.release_date, false) || !r.text("slug", s.slug, false) ||
      !r.text("token", s.token, false) || !r.text("perma_url", s.perma_url, false))
    return false;
  // The order matters: singers falls back on the album's artists first, then primary_artists on
  // the singers, so a song that names neither gets the album's artists in both.
  if (s.singers.empty()) s.singers = album.primary_artists;
  if (s.primary_artists.empty()) s.primary_artists = s.singers;
  // The caller has already filled in the album's date, so this is not empty even when the document
  // gives neither date.
  if (s.release_date.empty()) s.release_date = album.release_date;
  if (s.slug.empty()) s.slug = slug_of(s.song);
  // Derived from the song's id, so two songs with the same id and no token of their own are meant
  // to collide here and be refused.
  if (s.token.empty()) s.token = token_of("song" + s.id, 11);
  if (!c.jiosaavn_song_by_token.emplace(s.token, c.jiosaavn_songs.size()).second)
    return r.fail("token", "used twice");
  c.jiosaavn_songs.push_back(std::move(s));
  return true;
}

// "622/Drive-Hindi-2019-20191014095305": a folder of three digits, then the title's words,
// language, year and a time stamp of the release day.
std::string default_cover_file(const jiosaavn_album__& a) {
  std::string name;
  for (unsigned char ch : decode_html_references(a.title)) {
    // Each run of other characters becomes a single hyphen, with none at the start or end: "Drive
    // (Remix)" gives "Drive-Remix". Bytes of 0x80 and above count as separators.
    if (std::isalnum(ch) && ch < 0x80)
      name += static_cast<char>(ch);
    else if (!name.empty() && name.back() != '-')
      name += '-';
  }
  while (!name.empty() && name.back() == '-') name.pop_back();
  std::string stamp;
  for (char ch : a.release_date)
    if (ch >= '0' && ch <= '9') stamp += ch;
  // The hash of the id stands in for a time of day: hours from h % 24, then minutes and seconds
  // from the quotients by 24 and 24 * 60 = 1440. Two digits each make six characters plus the
  // terminator, which fits clock.
  std::uint64_t h = hash_of(a.id);
  char clock[8];
  std::snprintf(clock, sizeof clock, "%02d%02d%02d", static_cast<int>(h % 24),
                static_cast<int>(h / 24 % 60), static_cast<int>(h / 1440 % 60));
  // Padding and cutting always leave room for a full date: "2019" gives "20190101", while
  // "20191014" followed by "0101" is cut back to "20191014".
  stamp = (stamp + "0101").substr(0, 8) + clock;
  // The folder lies between 100 and 999, so it has three digits.
  return std::to_string(100 + hash_of("folder" + a.id) % 900) + "/" +
         (name.empty() ? "Album" : name) + "-" + a.language + "-" + a.year + "-" + stamp;
}

bool read_jiosaavn_album(const reader__& r, catalogue__& c) {
  jiosaavn_album__ a;
  const json_value* songs = nullptr;
  // The marker is read as a name and turned into the enum below; absent, it counts as "album_id".
  std::string marker = "album_id";
  a.language = "Hindi";
  if (!r.is_object() || !r.text("id", a.id, true) || !r.text("title", a.title, true) ||
      !r.text("slug", a.slug, false) || !r.text("token", a.token, false) ||
      !r.text("perma_url", a.perma_url, false) ||
      !r.text("year", a.year, true) || !r.text("language", a.language, false) ||
      !r.text("primary_artists", a.primary_artists, true) ||
      !r.text("release_date", a.release_date, false) || !r.text("label", a.label, false) ||
      !r.text("cover_file", a.cover_file, false) || !r.text("page_marker", marker, false) ||
      !r.flag("site_search_only", a.site_search_only) || !r.array("songs", songs))
    return false;
  bool cover_given = false;
  if (!r.cover(a.cover, cover_given)) return false;
  // Without a cover of its own the album shows the cover of the Spotify album that links
  // to it (filled in once every album is read).
  if (a.cover.design.empty() && cover_given) a.cover.design = "jiosaavn:" + a.id;
  // Only digits are allowed, but the id stays a text, and that text is the key in
  // jiosaavn_album_by_id.
  if (!all_digits(a.id)) return r.fail("id", "must be digits");
  if (a.language.empty()) return r.fail("language", "must not be empty");
  static const struct {
    const char* name;
    album_page_marker marker;
  } markers[] = {{"album_id", album_page_marker::album_id},
                 {"params", album_page_marker::params},
                 {"both", album_page_marker::both},
                 {"none", album_page_marker::none}};
  bool known_marker = false;
  for (const auto& m : markers)
    if (marker == m.name) {
      a.page_marker = m.marker;
      known_marker = true;
    }
  if (!known_marker) return r.fail("page_marker", "must be album_id, params, both or none");
  if (a.slug.empty()) a.slug = slug_of(a.title);
  if (a.token.empty()) a.token = token_of("album" + a.id, 12);
  // The steps from here on depend on order: the cover file name uses the release date and the
  // language, and the songs read afterwards take over the date and the artists.
  if (a.release_date.empty()) a.release_date = a.year + "-01-01";
  // The artists are one text with commas between them; the label is the part before the first
  // comma, or the whole text when there is none.
  if (a.label.empty()) a.label = a.primary_artists.substr(0, a.primary_artists.find(','));
  if (a.cover_file.empty()) a.cover_file = default_cover_file(a);
  std::size_t index = c.jiosaavn_albums.size();
  // The id and the token each have to be unique, since an album can be looked up by either.
  if (!c.jiosaavn_album_by_id.emplace(a.id, index).second) return r.fail("id", "used twice");
  if (!c.jiosaavn_album_by_token.emplace(a.token, index).second)
    return r.fail("token", "used twice");
  // Unlike the albums of the other two services, one without songs is accepted.
  for (std::size_t i = 0; i < songs->size(); ++i) {
    a.songs.push_back(c.jiosaavn_songs.size());
    if (!read_jiosaavn_song(r.at("songs", i), a, index, c)) return false;
  }
  c.jiosaavn_albums.push_back(std::move(a));
  return true;
}

// Checks each Spotify album's link to JioSaavn, gives JioSaavn albums without a cover of
// their own their covers, and indexes the JioSaavn covers and search words.
bool finish_jiosaavn(catalogue__& c, std::string& error) {
  // Runs over the Spotify albums in their order, so when several link to one JioSaavn album, the
  // first gives it its cover; after that the design is no longer empty.
  for (std::size_t i = 0; i < c.albums.size(); ++i) {
    const spotify_album__& s = c.albums[i];
    if (s.jiosaavn_album.empty()) continue;
    auto hit = c.jiosaavn_album_by_id.find(s.jiosaavn_album);
    if (hit == c.jiosaavn_album_by_id.end()) {
      error = "catalogue.spotify.albums[" + std::to_string(i) +
              "].jiosaavn: unknown JioSaavn album " + s.jiosaavn_album;
      return false;
    }
    jiosaavn_album__& j = c.jiosaavn_albums[hit->second];
    if (j.cover.design.empty()) j.cover = s.cover;
  }
  for (std::size_t i = 0; i < c.jiosaavn_albums.size(); ++i) {
    jiosaavn_album__& j = c.jiosaavn_albums[i];
    // For albums that no Spotify album links to. From here on each JioSaavn album has a design.
    if (j.cover.design.empty()) j.cover.design = "jiosaavn:" + j.id;
    j.title_words = search_words(j.title);
    j.artist_words = search_words(j.primary_artists);
    // Title and artists may share words; sorting and dropping repeats puts the album only once in
    // each word's list, and the lists stay in ascending order.
    std::vector<std::string> words = j.title_words;
    words.insert(words.end(), j.artist_words.begin(), j.artist_words.end());
    std::sort(words.begin(), words.end());
    words.erase(std::unique(words.begin(), words.end()), words.end());
    for (const std::string& w : words) c.jiosaavn_albums_by_word[w].push_back(i);
    // One entry for each size of the cover file. Since emplace does not overwrite, a second album
    // with the same file is reported instead of taking over the first one's picture.
    for (int size : {50, 150, 500})
      if (!c.cover_by_path
               .emplace(jiosaavn_cover_key(j.cover_file, size), cover_image__{j.cover, size})
               .second) {
        error = "catalogue.jiosaavn.albums[" + std::to_string(i) + "].cover_file: used twice";
        return false;
      }
  }
  return true;
}

// Reads the elements in order and stops at the first one refused; those already read stay in c.
bool read_list(const reader__& r, const char* member,
               bool (*read_one)(const reader__&, catalogue__&), catalogue__& c) {
  const json_value* list = nullptr;
  if (!r.array(member, list)) return false;
  for (std::size_t i = 0; i < list->size(); ++i)
    if (!read_one(r.at(member, i), c)) return false;
  return true;
}

bool read_client(const reader__& r, catalogue__& c) {
  spotify_client__ client;
  if (!r.is_object() || !r.text("id", client.id, true) || !r.text("secret", client.secret, true))
    return false;
  if (r.value.contains("redirect_uris")) {
    const json_value& uris = member_of(r.value, "redirect_uris");
    if (!uris.is_array()) return r.fail("redirect_uris", "is not a list");
    // The document's list replaces the list a new client starts with, even when it is empty;
    // without the member that list stays.
    client.redirect_uris.clear();
    for (const json_value& uri : uris) {
      if (!uri.is_string()) return r.fail("redirect_uris", "holds a value that is not a text");
      client.redirect_uris.push_back(text_of(uri));
    }
  }
  // The id is entered with the index the client takes on the next step, so nothing may be added to
  // c.clients in between.
  if (!c.client_by_id.emplace(client.id, c.clients.size()).second)
    return r.fail("id", "used twice");
  c.clients.push_back(client);
  return true;
}

// Runs before the document is checked, so whatever is not an array counts as no tracks; the
// readers report such faults later.
std::size_t count_tracks(const json_value& albums) {
  std::size_t n = 0;
  if (albums.is_array())
    for (const json_value& a : albums)
      if (member_of(a, "tracks").is_array()) n += member_of(a, "tracks").size();
  return n;
}

// Large catalogues load much faster when nothing grows while it is read.
void reserve(const reader__& spotify, const reader__& deezer, catalogue__& c) {
  // Only sets sizes aside and adds no records. A count that turns out wrong costs time or memory
  // but does not change the result.
  const json_value& albums = member_of(spotify.value, "albums");
  const json_value& deezer_albums = member_of(deezer.value, "albums");
  std::size_t tracks = count_tracks(albums);
  std::size_t deezer_tracks = count_tracks(deezer_albums);
  std::size_t album_count = albums.is_array() ? albums.size() : 0;
  std::size_t deezer_album_count = deezer_albums.is_array() ? deezer_albums.size() : 0;
  c.albums.reserve(album_count);
  c.album_by_id.reserve(album_count);
  c.tracks.reserve(tracks);
  c.track_by_id.reserve(tracks);
  c.tracks_by_isrc.reserve(tracks);
  c.deezer_albums.reserve(deezer_album_count);
  c.deezer_album_by_id.reserve(deezer_album_count);
  c.deezer_album_by_upc.reserve(deezer_album_count);
  c.deezer_tracks.reserve(deezer_tracks);
  c.deezer_track_by_id.reserve(deezer_tracks);
  c.deezer_track_by_isrc.reserve(deezer_tracks);
}

}  // namespace

// A track without artists of its own uses its album's, so t.album must already be in c.albums,
// which holds once loading is done. The result refers into c or t and must not outlive them.
const std::vector<spotify_artist__>& track_artists(const catalogue__& c, const spotify_track__& t) {
  return t.artists.empty() ? c.albums[t.album].artists : t.artists;
}

bool is_base62_id(const std::string& id) {
  // Checks length and characters only; whether a record with that id exists is a separate
  // question.
  if (id.size() != 22) return false;
  for (char ch : id)
    if (!std::isalnum(static_cast<unsigned char>(ch))) return false;
  return true;
}

bool catalogue_from_json(const json_value& root, catalogue__& out, std::string& error) {
  error.clear();
  // Starts from an empty catalogue, so nothing from an earlier load remains, even when this one
  // fails.
  out = catalogue__();
  // The parent of the three readers below; it has to stay in place while they are used, since
  // fault messages are built through it.
  reader__ top{root, nullptr, "", -1, &error};
  if (!top.is_object()) return false;
  reader__ spotify = top.child("spotify");
  reader__ deezer = top.child("deezer");
  reader__ jiosaavn = top.child("jiosaavn");
  if (!spotify.is_object() || !deezer.is_object()) return false;
  // The JioSaavn part came later: catalogues without one serve no JioSaavn album.
  if (!jiosaavn.value.is_null() && !jiosaavn.is_object()) return false;
  reserve(spotify, deezer, out);
  // Albums first: playlists name their tracks.
  return read_list(spotify, "clients", read_client, out) &&
         read_list(spotify, "albums", read_spotify_album, out) &&
         read_list(spotify, "playlists", read_playlist, out) &&
         read_list(deezer, "albums", read_deezer_album, out) &&
         read_list(jiosaavn, "albums", read_jiosaavn_album, out) && finish_jiosaavn(out, error);
}

bool load_catalogue(const std::string& path, catalogue__& out, std::string& error) {
  // Opened at its end, so tellg gives the size and the text can be read in one go into a string of
  // that length.
  std::ifstream in(path, std::ios::binary | std::ios::ate);
  std::string content(in ? static_cast<std::size_t>(in.tellg()) : 0, '\0');
  // Checks opening, going back to the start and reading the full length together. An empty file
  // passes here and is refused by the parser.
  if (!in || !in.seekg(0) || !in.read(&content[0], static_cast<std::streamsize>(content.size()))) {
    error = "cannot read " + path;
    return false;
  }
  json_value root;
  try {
    // No callback; the first true makes the parser throw on bad input, which the catch below turns
    // into a message.
    root = json_value::parse(content, nullptr, true, true);  // comments allowed
  } catch (const json_value::exception& refused) {
    error = path + ": not JSON: " + refused.what();
    return false;
  }
  if (!catalogue_from_json(root, out, error)) {
    // Puts the file's name in front of the place, for example "PATH:
    // catalogue.spotify.albums[0].id: missing".
    error = path + ": " + error;
    return false;
  }
  return true;
}
