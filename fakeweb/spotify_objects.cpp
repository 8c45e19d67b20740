/*
 * Builds the JSON objects of the Web API from the catalogue, which it only reads; it keeps no
 * state of its own between calls. Small builders for links, artists, images and album summaries
 * are combined into tracks, albums and playlists. Listings go through spotify_page, which adds the
 * links to neighbouring pages, and the album and playlist objects embed their own first page this
 * way. The api base is handed down through the builders, so the href links lead back to this
 * server.
 */
#include "spotify_objects.h"

#include <algorithm>

#include "answer.h"
#include "cover_addresses.h"
#include "hashing.h"

namespace {

const std::string web = "https://open.spotify.com";

json_value external_urls(const std::string& kind, const std::string& id) {
  json_value v = json_value::object();
  v["spotify"] = web + "/" + kind + "/" + id;
  return v;
}

// The members every linked object shares: external_urls, href, id, type, uri.
void describe(json_value& v, const std::string& kind, const std::string& plural, const std::string& id,
              const std::string& api) {
  // The singular goes into the type, the uri and the public address, the plural only into the
  // href: a track with id X gets "/v1/tracks/X" and "spotify:track:X".
  v["external_urls"] = external_urls(kind, id);
  v["href"] = api + "/v1/" + plural + "/" + id;
  v["id"] = id;
  v["type"] = kind;
  v["uri"] = "spotify:" + kind + ":" + id;
}

json_value artists_json(const std::vector<spotify_artist__>& artists, const std::string& api) {
  // Starts as an explicit array so that no artists gives an empty list; a default json_value would
  // be null.
  json_value list = json_value::array();
  for (const spotify_artist__& a : artists) {
    json_value v;
    describe(v, "artist", "artists", a.id, api);
    v["name"] = a.name;
    list.push_back(v);
  }
  return list;
}

// Covers are on this server: its base is the Web API's base without "/spotify-api".
json_value images_json(const std::vector<spotify_image__>& images, const std::string& api) {
  // Cuts at the last slash, so api must not end in one: then only that slash would go and the
  // service's segment would stay in the cover addresses.
  const std::string base = api.substr(0, api.rfind('/'));
  json_value list = json_value::array();
  for (const spotify_image__& i : images) {
    json_value v;
    v["url"] = spotify_cover_address(i.url, base);
    v["height"] = i.height;
    v["width"] = i.width;
    list.push_back(v);
  }
  return list;
}

// The album as tracks show it.
json_value album_summary_json(const spotify_album__& a, const std::string& api) {
  json_value v;
  describe(v, "album", "albums", a.id, api);
  v["album_type"] = a.album_type;
  v["artists"] = artists_json(a.artists, api);
  v["images"] = images_json(a.images, api);
  v["name"] = a.name;
  v["release_date"] = a.release_date;
  v["release_date_precision"] = a.release_date_precision;
  // Counted from the album's track list, so it agrees with the total of the album's track pages.
  v["total_tracks"] = static_cast<int>(a.tracks.size());
  return v;
}

// The members a simplified (album) track and a full track share.
json_value track_common_json(const catalogue__& c, const spotify_track__& t, const std::string& api) {
  json_value v;
  describe(v, "track", "tracks", t.id, api);
  v["artists"] = artists_json(track_artists(c, t), api);
  v["disc_number"] = t.disc_number;
  v["duration_ms"] = t.duration_ms;
  v["explicit"] = t.explicit_content;
  // Fixed, because local files never come this way; local_track_json builds them.
  v["is_local"] = false;
  v["name"] = t.name;
  v["preview_url"] = json_value();
  v["track_number"] = t.track_number;
  return v;
}

// Has no display name; the playlist object adds one for its owner.
json_value user_json(const std::string& id, const std::string& api) {
  json_value v;
  describe(v, "user", "users", id, api);
  return v;
}

// A local file's entry: everything that would point into the catalogue is null or empty.
json_value local_track_json(const playlist_entry__& e) {
  // A default json_value is null, and this one serves for each member that has no value.
  json_value none;
  json_value empty_object = json_value::object();
  json_value album;
  album["album_type"] = none;
  album["artists"] = json_value::array();
  album["external_urls"] = empty_object;
  album["href"] = none;
  album["id"] = none;
  album["images"] = json_value::array();
  album["name"] = e.album;
  album["release_date"] = none;
  album["release_date_precision"] = none;
  album["type"] = "album";
  album["uri"] = none;
  json_value artist;
  artist["external_urls"] = empty_object;
  artist["href"] = none;
  artist["id"] = none;
  artist["name"] = e.artist;
  artist["type"] = "artist";
  artist["uri"] = none;
  json_value v;
  v["album"] = album;
  // The push creates the list, which is enough here because there is always exactly one artist.
  v["artists"].push_back(artist);
  v["disc_number"] = 0;
  v["duration_ms"] = e.duration_ms;
  v["episode"] = false;
  v["explicit"] = false;
  v["external_ids"] = empty_object;
  v["external_urls"] = empty_object;
  v["href"] = none;
  v["id"] = none;
  v["is_local"] = true;
  v["name"] = e.name;
  v["popularity"] = 0;
  v["preview_url"] = none;
  v["track"] = true;
  v["track_number"] = 0;
  v["type"] = "track";
  // Artist, album and name are encoded one by one and joined with colons, followed by the length
  // in whole seconds. The division cuts and does not round: 215999 ms gives 215.
  v["uri"] = "spotify:local:" + url_encode(e.artist) + ":" + url_encode(e.album) + ":" +
             url_encode(e.name) + ":" + std::to_string(e.duration_ms / 1000);
  return v;
}

// A podcast episode in a playlist, in the track-like form: its show stands as album and
// artist, and it has no ISRC.
json_value episode_json(const playlist_entry__& e, const std::string& api) {
  // An episode's entry reuses two fields of the playlist entry: artist holds the show's name and
  // album holds the show's id. The two names below keep the rest of the function readable.
  const std::string& show_name = e.artist;
  const std::string& show_id = e.album;
  json_value show;
  describe(show, "show", "shows", show_id, api);
  show["name"] = show_name;
  // A copy, so the album starts with the show's id, links and name, and its type stays "show". The
  // members added next belong to the album alone; show itself goes unchanged into both artists
  // lists.
  json_value album = show;
  album["album_type"] = "show";
  album["artists"].push_back(show);
  album["images"] = images_json({{show_cover_address(show_id), 640, 640}}, api);
  album["release_date"] = e.release_date;
  album["release_date_precision"] = "day";
  album["total_tracks"] = 0;
  json_value v;
  describe(v, "episode", "episodes", e.id, api);
  v["album"] = album;
  v["artists"].push_back(show);
  v["disc_number"] = 0;
  v["duration_ms"] = e.duration_ms;
  // Together with "track" below, this tells a client which kind of entry it has; tracks and local
  // files carry the two flags the other way round.
  v["episode"] = true;
  v["explicit"] = false;
  v["external_ids"] = json_value::object();
  v["is_local"] = false;
  v["name"] = e.name;
  v["popularity"] = 0;
  v["preview_url"] = json_value();
  v["track"] = false;
  v["track_number"] = 0;
  return v;
}

json_value entry_json(const catalogue__& c, const spotify_playlist__& p, const playlist_entry__& e,
                      const std::string& api, entry_members__ members) {
  // Stays null for a missing entry. The entry itself is still listed, so positions and the total
  // do not shift.
  json_value object;
  switch (e.kind) {
    case entry_kind::track:
      object = spotify_track_json(c, c.tracks[e.track], api);
      // Added here and not in spotify_track_json, because only tracks inside a playlist carry
      // these two flags.
      object["episode"] = false;
      object["track"] = true;
      break;
    case entry_kind::local:
      object = local_track_json(e);
      break;
    case entry_kind::episode:
      object = episode_json(e, api);
      break;
    case entry_kind::missing:
      break;
  }
  json_value v;
  v["added_at"] = e.added_at;
  // The catalogue entry's adder is not consulted: each entry is shown as added by the playlist's
  // owner.
  v["added_by"] = user_json(p.owner_id, api);
  v["is_local"] = e.kind == entry_kind::local;
  v["primary_color"] = json_value();
  v["video_thumbnail"]["url"] = json_value();
  // Both names, when asked for, hold the same object, so a client reading either one sees the same
  // track.
  if (members.item) v["item"] = object;
  if (members.track) v["track"] = object;
  return v;
}

// The lead must end in "&" when it is not empty, and the tail must begin with one. An empty lead
// with offset 50, limit 50 and the tail "&market=DE" gives "?offset=50&limit=50&market=DE".
std::string page_address(const std::string& address, const std::string& lead,
                         const std::string& tail, int offset, int limit) {
  return address + "?" + lead + "offset=" + std::to_string(offset) +
         "&limit=" + std::to_string(limit) + tail;
}

}  // namespace

// Returned as a value the caller may extend; the rate limit answer adds a reason to the inner
// object.
json_value spotify_error(int status, const std::string& message) {
  json_value v;
  v["error"]["status"] = status;
  v["error"]["message"] = message;
  return v;
}

// With a total of 120 and a limit of 50, offset 50 links to 100 and 0, and offset 100 has no next
// page because 150 is not below 120. From offset 30 the previous page starts at 0, not at -20. The
// items must already be cut to the page; nothing here checks them against the limit.
json_value spotify_page(const std::string& address, const std::string& lead, const std::string& tail,
                        int offset, int limit, int total, json_value items) {
  json_value v;
  v["href"] = page_address(address, lead, tail, offset, limit);
  v["items"] = std::move(items);
  v["limit"] = limit;
  v["next"] = offset + limit < total ? json_value(page_address(address, lead, tail, offset + limit, limit))
                                     : json_value();
  v["offset"] = offset;
  v["previous"] = offset > 0
                      ? json_value(page_address(address, lead, tail, std::max(0, offset - limit), limit))
                      : json_value();
  v["total"] = total;
  return v;
}

json_value spotify_track_json(const catalogue__& c, const spotify_track__& t, const std::string& api) {
  json_value v = track_common_json(c, t, api);
  // The track's album is an index into the catalogue's albums, so it must be in range.
  v["album"] = album_summary_json(c.albums[t.album], api);
  // Always present, and left as an empty object when the track has no ISRC.
  v["external_ids"] = json_value::object();
  if (!t.isrc.empty()) v["external_ids"]["isrc"] = t.isrc;
  v["popularity"] = t.popularity;
  return v;
}

json_value spotify_album_tracks_page(const catalogue__& c, const spotify_album__& a, const std::string& api,
                                     int offset, int limit, const std::string& tail_query) {
  json_value items = json_value::array();
  int total = static_cast<int>(a.tracks.size());
  // Stops at whichever comes first, the end of the list or of the page: with 12 tracks, offset 10
  // and limit 5 give the tracks at 10 and 11. An offset of 12 or more gives an empty list.
  for (int i = offset; i < total && i < offset + limit; ++i)
    items.push_back(track_common_json(c, c.tracks[a.tracks[i]], api));
  return spotify_page(api + "/v1/albums/" + a.id + "/tracks", "", tail_query, offset, limit, total,
                      std::move(items));
}

json_value spotify_album_json(const catalogue__& c, const spotify_album__& a, const std::string& api,
                              const std::string& market) {
  json_value v = album_summary_json(a, api);
  // Relies on the date starting with a four-digit year, which holds for year, month and day
  // precision alike.
  std::string year = a.release_date.substr(0, 4);
  json_value copyright;
  copyright["text"] = "(C) " + year + " " + a.label;
  copyright["type"] = "C";
  v["copyrights"].push_back(copyright);
  // The same object is filled again for the second notice; the list already holds its own copy of
  // the first.
  copyright["text"] = "(P) " + year + " " + a.label;
  copyright["type"] = "P";
  v["copyrights"].push_back(copyright);
  // Unlike a track, an album without such ids lacks the member altogether.
  if (a.has_external_ids()) {
    v["external_ids"] = json_value::object();
    if (!a.upc.empty()) v["external_ids"]["upc"] = a.upc;
    if (!a.ean.empty()) v["external_ids"]["ean"] = a.ean;
  }
  v["genres"] = json_value::array();
  v["label"] = a.label;
  // Derived from the id, so an album keeps the same value on each request; the remainder is at
  // most 100.
  v["popularity"] = static_cast<int>(hash_of(a.id) % 101);
  // Only the first 50 tracks are embedded. A longer album has a next link here, which leads to the
  // track pages and keeps the market.
  v["tracks"] = spotify_album_tracks_page(c, a, api, 0, 50,
                                          market.empty() ? "" : "&market=" + url_encode(market));
  return v;
}

// The address comes from the caller because the same entries are served under more than one path,
// and the page links must repeat the one in use.
json_value spotify_playlist_page(const catalogue__& c, const spotify_playlist__& p, const std::string& api,
                                 const std::string& address, int offset, int limit,
                                 const std::string& tail_query, entry_members__ members) {
  json_value items = json_value::array();
  int total = static_cast<int>(p.entries.size());
  for (int i = offset; i < total && i < offset + limit; ++i)
    items.push_back(entry_json(c, p, p.entries[i], api, members));
  return spotify_page(address, "", tail_query, offset, limit, total, std::move(items));
}

json_value spotify_playlist_json(const catalogue__& c, const spotify_playlist__& p, const std::string& api,
                                 bool entries, entry_members__ members) {
  json_value v;
  describe(v, "playlist", "playlists", p.id, api);
  v["collaborative"] = false;
  v["description"] = p.description;
  v["followers"]["href"] = json_value();
  // Made up from the id like the album's popularity, and below 5000.
  v["followers"]["total"] = static_cast<int>(hash_of(p.id) % 5000);
  v["images"] = images_json(
      {{"https://image-cdn-ak.spotifycdn.com/image/ab67706c0000da84" + hex_digest(p.id, 24), 640,
        640}},
      api);
  v["name"] = p.name;
  v["owner"] = user_json(p.owner_id, api);
  v["owner"]["display_name"] = p.owner_name;
  v["primary_color"] = json_value();
  v["public"] = true;
  v["snapshot_id"] = "AAAA" + hex_digest(p.id + p.name, 28);
  std::string address = api + "/v1/playlists/" + p.id + "/tracks";
  // Without the right to read the entries, the member still gives the address and the count but
  // has no items, so a hidden list can be told from an empty one.
  if (entries) {
    v["tracks"] = spotify_playlist_page(c, p, api, address, 0, 100, "", members);
  } else {
    v["tracks"]["href"] = address;
    v["tracks"]["total"] = static_cast<int>(p.entries.size());
  }
  return v;
}
