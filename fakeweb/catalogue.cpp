#include "catalogue.h"

#include <cctype>
#include <fstream>

#include "hashing.h"

namespace {

// Reads members of one JSON object and remembers the first fault, with its place. The place
// is spelled out only for a fault: catalogues of a million values load without it.
struct reader__ {
  const Json::Value& value;
  const reader__* parent;  // null for the whole catalogue
  const char* member;      // where this value sits in its parent
  int index;               // its index in that member's array, or -1
  std::string* error;

  std::string place() const {
    if (!parent) return "catalogue";
    std::string p = parent->place() + "." + member;
    return index < 0 ? p : p + "[" + std::to_string(index) + "]";
  }
  bool fail(const std::string& member_name, const std::string& what) const {
    if (error->empty())
      *error = place() + (member_name.empty() ? "" : "." + member_name) + ": " + what;
    return false;
  }
  bool text(const char* member, std::string& out, bool required) const {
    const Json::Value& v = value[member];
    if (v.isNull()) return required ? fail(member, "missing") : true;
    if (!v.isString()) return fail(member, "must be a string");
    out = v.asString();
    if (required && out.empty()) return fail(member, "must not be empty");
    return true;
  }
  bool number(const char* member, int& out, bool required) const {
    const Json::Value& v = value[member];
    if (v.isNull()) return required ? fail(member, "missing") : true;
    if (!v.isInt()) return fail(member, "must be an integer");
    out = v.asInt();
    return true;
  }
  bool big_number(const char* member, long long& out) const {
    const Json::Value& v = value[member];
    if (v.isNull()) return fail(member, "missing");
    if (!v.isInt64() || v.asInt64() <= 0) return fail(member, "must be a positive integer");
    out = v.asInt64();
    return true;
  }
  bool flag(const char* member, bool& out) const {
    const Json::Value& v = value[member];
    if (v.isNull()) return true;
    if (!v.isBool()) return fail(member, "must be true or false");
    out = v.asBool();
    return true;
  }
  // An optional array member; absent reads as empty.
  bool array(const char* member, const Json::Value*& out) const {
    static const Json::Value empty(Json::arrayValue);
    const Json::Value& v = value[member];
    if (v.isNull()) {
      out = &empty;
      return true;
    }
    if (!v.isArray()) return fail(member, "must be an array");
    out = &v;
    return true;
  }
  reader__ at(const char* name, Json::ArrayIndex i) const {
    return {value[name][i], this, name, static_cast<int>(i), error};
  }
  reader__ child(const char* name) const { return {value[name], this, name, -1, error}; }
  bool is_object() const { return value.isObject() ? true : fail("", "must be an object"); }
};

std::string upper(std::string s) {
  for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

bool all_digits(const std::string& s) {
  if (s.empty()) return false;
  for (char c : s)
    if (c < '0' || c > '9') return false;
  return true;
}

bool read_spotify_artists(const reader__& r, const char* member,
                          std::vector<spotify_artist__>& out) {
  const Json::Value* list = nullptr;
  if (!r.array(member, list)) return false;
  for (Json::ArrayIndex i = 0; i < list->size(); ++i) {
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
  std::string digest = hex_digest(album_id, 24);
  return {{"https://i.scdn.co/image/ab67616d0000b273" + digest, 640, 640},
          {"https://i.scdn.co/image/ab67616d00001e02" + digest, 300, 300},
          {"https://i.scdn.co/image/ab67616d00004851" + digest, 64, 64}};
}

std::string precision_of(const std::string& date) {
  if (date.size() == 4) return "year";
  if (date.size() == 7) return "month";
  return "day";
}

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
  if (!c.track_by_id.emplace(t.id, c.tracks.size()).second) return r.fail("id", "used twice");
  if (!t.isrc.empty()) c.tracks_by_isrc[upper(t.isrc)].push_back(c.tracks.size());
  c.tracks.push_back(std::move(t));
  return true;
}

bool read_spotify_album(const reader__& r, catalogue__& c) {
  spotify_album__ a;
  const Json::Value* images = nullptr;
  const Json::Value* tracks = nullptr;
  if (!r.is_object() || !r.text("id", a.id, true) || !r.text("name", a.name, true) ||
      !r.text("album_type", a.album_type, false) || !r.text("upc", a.upc, false) ||
      !r.text("ean", a.ean, false) || !r.text("release_date", a.release_date, true) ||
      !r.text("release_date_precision", a.release_date_precision, false) ||
      !r.text("label", a.label, false) || !r.array("images", images) ||
      !read_spotify_artists(r, "artists", a.artists) || !r.array("tracks", tracks))
    return false;
  if (!is_base62_id(a.id)) return r.fail("id", "must be a 22-character base62 id");
  if (a.artists.empty()) return r.fail("artists", "needs at least one artist");
  if (tracks->empty()) return r.fail("tracks", "needs at least one track");
  for (Json::ArrayIndex i = 0; i < images->size(); ++i) {
    reader__ ir = r.at("images", i);
    spotify_image__ image;
    if (!ir.is_object() || !ir.text("url", image.url, true) ||
        !ir.number("height", image.height, true) || !ir.number("width", image.width, true))
      return false;
    a.images.push_back(image);
  }
  if (images->empty()) a.images = default_images(a.id);
  if (a.album_type.empty()) a.album_type = tracks->size() <= 3 ? "single" : "album";
  if (a.release_date_precision.empty()) a.release_date_precision = precision_of(a.release_date);
  if (a.label.empty()) a.label = a.artists[0].name;
  std::size_t index = c.albums.size();
  if (!c.album_by_id.emplace(a.id, index).second) return r.fail("id", "used twice");
  for (Json::ArrayIndex i = 0; i < tracks->size(); ++i) {
    a.tracks.push_back(c.tracks.size());
    if (!read_spotify_track(r.at("tracks", i), index, static_cast<int>(i) + 1, c)) return false;
  }
  c.albums.push_back(std::move(a));
  return true;
}

bool read_entry(const reader__& r, const std::string& default_added_at, catalogue__& c,
                playlist_entry__& e) {
  e.added_at = default_added_at;
  if (r.value.isNull()) {
    e.kind = entry_kind::missing;
    return true;
  }
  std::string track_id;
  if (r.value.isString()) {
    track_id = r.value.asString();
  } else {
    if (!r.is_object() || !r.text("added_at", e.added_at, false)) return false;
    if (r.value.isMember("local")) {
      reader__ l = r.child("local");
      e.kind = entry_kind::local;
      return l.is_object() && l.text("name", e.name, true) && l.text("artist", e.artist, false) &&
             l.text("album", e.album, false) && l.number("duration_ms", e.duration_ms, true);
    }
    if (r.value.isMember("episode")) {
      reader__ p = r.child("episode");
      e.kind = entry_kind::episode;
      if (!p.is_object() || !p.text("id", e.id, true) || !p.text("name", e.name, true) ||
          !p.text("show", e.artist, true) || !p.text("show_id", e.album, true) ||
          !p.text("release_date", e.release_date, true) ||
          !p.number("duration_ms", e.duration_ms, true))
        return false;
      if (!is_base62_id(e.id) || !is_base62_id(e.album))
        return p.fail("id", "episode and show ids must be 22-character base62 ids");
      return true;
    }
    if (r.value.isMember("missing")) {
      e.kind = entry_kind::missing;
      return true;
    }
    if (!r.text("track", track_id, true)) return false;
  }
  auto found = c.track_by_id.find(track_id);
  if (found == c.track_by_id.end()) return r.fail("", "unknown track " + track_id);
  e.kind = entry_kind::track;
  e.track = found->second;
  return true;
}

bool read_playlist(const reader__& r, catalogue__& c) {
  spotify_playlist__ p;
  std::string added_at = "2025-01-01T12:00:00Z";
  const Json::Value* entries = nullptr;
  p.owner_id = "fakeweb_user";
  p.owner_name = "fakeweb user";
  if (!r.is_object() || !r.text("id", p.id, true) || !r.text("name", p.name, true) ||
      !r.text("description", p.description, false) || !r.text("added_at", added_at, false) ||
      !r.array("entries", entries))
    return false;
  if (r.value.isMember("owner")) {
    reader__ o = r.child("owner");
    if (!o.is_object() || !o.text("id", p.owner_id, true) ||
        !o.text("display_name", p.owner_name, true))
      return false;
  }
  if (!is_base62_id(p.id)) return r.fail("id", "must be a 22-character base62 id");
  p.entries.resize(entries->size());
  for (Json::ArrayIndex i = 0; i < entries->size(); ++i)
    if (!read_entry(r.at("entries", i), added_at, c, p.entries[i])) return false;
  if (!c.playlist_by_id.emplace(p.id, c.playlists.size()).second) return r.fail("id", "used twice");
  c.playlists.push_back(std::move(p));
  return true;
}

bool read_deezer_artist(const reader__& r, deezer_artist__& out) {
  return r.is_object() && r.big_number("id", out.id) && r.text("name", out.name, true);
}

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
      !r.flag("explicit_lyrics", t.explicit_lyrics))
    return false;
  if (r.value.isMember("artist") && !read_deezer_artist(r.child("artist"), t.artist)) return false;
  if (t.link.empty()) t.link = "https://www.deezer.com/track/" + std::to_string(t.id);
  if (t.rank == 0) t.rank = 100000 + static_cast<int>(hash_of(std::to_string(t.id)) % 800000);
  if (!c.deezer_track_by_id.emplace(t.id, c.deezer_tracks.size()).second)
    return r.fail("id", "used twice");
  c.deezer_track_by_isrc.emplace(upper(t.isrc), c.deezer_tracks.size());
  c.deezer_tracks.push_back(std::move(t));
  return true;
}

bool read_deezer_album(const reader__& r, catalogue__& c) {
  deezer_album__ a;
  const Json::Value* tracks = nullptr;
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
  if (a.record_type.empty())
    a.record_type = tracks->size() <= 3 ? "single" : tracks->size() <= 6 ? "ep" : "album";
  if (a.label.empty()) a.label = a.artist.name;
  std::size_t index = c.deezer_albums.size();
  if (!c.deezer_album_by_id.emplace(a.id, index).second) return r.fail("id", "used twice");
  if (!a.upc.empty() && !c.deezer_album_by_upc.emplace(a.upc, index).second)
    return r.fail("upc", "used twice");
  for (Json::ArrayIndex i = 0; i < tracks->size(); ++i) {
    a.tracks.push_back(c.deezer_tracks.size());
    if (!read_deezer_track(r.at("tracks", i), a, index, static_cast<int>(i) + 1, c)) return false;
  }
  c.deezer_albums.push_back(std::move(a));
  return true;
}

bool read_list(const reader__& r, const char* member,
               bool (*read_one)(const reader__&, catalogue__&), catalogue__& c) {
  const Json::Value* list = nullptr;
  if (!r.array(member, list)) return false;
  for (Json::ArrayIndex i = 0; i < list->size(); ++i)
    if (!read_one(r.at(member, i), c)) return false;
  return true;
}

bool read_client(const reader__& r, catalogue__& c) {
  spotify_client__ client;
  if (!r.is_object() || !r.text("id", client.id, true) || !r.text("secret", client.secret, true))
    return false;
  if (!c.client_by_id.emplace(client.id, c.clients.size()).second)
    return r.fail("id", "used twice");
  c.clients.push_back(client);
  return true;
}

std::size_t count_tracks(const Json::Value& albums) {
  std::size_t n = 0;
  if (albums.isArray())
    for (const Json::Value& a : albums)
      if (a.isObject() && a["tracks"].isArray()) n += a["tracks"].size();
  return n;
}

// Large catalogues load much faster when nothing grows while it is read.
void reserve(const reader__& spotify, const reader__& deezer, catalogue__& c) {
  const Json::Value& albums = spotify.value["albums"];
  const Json::Value& deezer_albums = deezer.value["albums"];
  std::size_t tracks = count_tracks(albums);
  std::size_t deezer_tracks = count_tracks(deezer_albums);
  std::size_t album_count = albums.isArray() ? albums.size() : 0;
  std::size_t deezer_album_count = deezer_albums.isArray() ? deezer_albums.size() : 0;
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

const std::vector<spotify_artist__>& track_artists(const catalogue__& c, const spotify_track__& t) {
  return t.artists.empty() ? c.albums[t.album].artists : t.artists;
}

bool is_base62_id(const std::string& id) {
  if (id.size() != 22) return false;
  for (char ch : id)
    if (!std::isalnum(static_cast<unsigned char>(ch))) return false;
  return true;
}

bool catalogue_from_json(const Json::Value& root, catalogue__& out, std::string& error) {
  error.clear();
  out = catalogue__();
  reader__ top{root, nullptr, "", -1, &error};
  if (!top.is_object()) return false;
  reader__ spotify = top.child("spotify");
  reader__ deezer = top.child("deezer");
  if (!spotify.is_object() || !deezer.is_object()) return false;
  reserve(spotify, deezer, out);
  // Albums first: playlists name their tracks.
  return read_list(spotify, "clients", read_client, out) &&
         read_list(spotify, "albums", read_spotify_album, out) &&
         read_list(spotify, "playlists", read_playlist, out) &&
         read_list(deezer, "albums", read_deezer_album, out);
}

bool load_catalogue(const std::string& path, catalogue__& out, std::string& error) {
  std::ifstream in(path, std::ios::binary | std::ios::ate);
  std::string content(in ? static_cast<std::size_t>(in.tellg()) : 0, '\0');
  if (!in || !in.seekg(0) || !in.read(&content[0], static_cast<std::streamsize>(content.size()))) {
    error = "cannot read " + path;
    return false;
  }
  Json::CharReaderBuilder builder;
  builder["collectComments"] = false;
  std::unique_ptr<Json::CharReader> parser(builder.newCharReader());
  Json::Value root;
  std::string parse_error;
  if (!parser->parse(content.data(), content.data() + content.size(), &root, &parse_error)) {
    error = path + ": not JSON: " + parse_error;
    return false;
  }
  if (!catalogue_from_json(root, out, error)) {
    error = path + ": " + error;
    return false;
  }
  return true;
}
