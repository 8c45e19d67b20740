#include "spotify_objects.h"

#include <algorithm>

#include "answer.h"
#include "cover_addresses.h"
#include "hashing.h"

namespace {

const std::string web = "https://open.spotify.com";

Json::Value external_urls(const std::string& kind, const std::string& id) {
  Json::Value v(Json::objectValue);
  v["spotify"] = web + "/" + kind + "/" + id;
  return v;
}

// The members every linked object shares: external_urls, href, id, type, uri.
void describe(Json::Value& v, const std::string& kind, const std::string& plural,
              const std::string& id, const std::string& api) {
  v["external_urls"] = external_urls(kind, id);
  v["href"] = api + "/v1/" + plural + "/" + id;
  v["id"] = id;
  v["type"] = kind;
  v["uri"] = "spotify:" + kind + ":" + id;
}

Json::Value artists_json(const std::vector<spotify_artist__>& artists, const std::string& api) {
  Json::Value list(Json::arrayValue);
  for (const spotify_artist__& a : artists) {
    Json::Value v;
    describe(v, "artist", "artists", a.id, api);
    v["name"] = a.name;
    list.append(v);
  }
  return list;
}

// Covers are on this server: its base is the Web API's base without "/spotify-api".
Json::Value images_json(const std::vector<spotify_image__>& images, const std::string& api) {
  const std::string base = api.substr(0, api.rfind('/'));
  Json::Value list(Json::arrayValue);
  for (const spotify_image__& i : images) {
    Json::Value v;
    v["url"] = spotify_cover_address(i.url, base);
    v["height"] = i.height;
    v["width"] = i.width;
    list.append(v);
  }
  return list;
}

// The album as tracks show it.
Json::Value album_summary_json(const spotify_album__& a, const std::string& api) {
  Json::Value v;
  describe(v, "album", "albums", a.id, api);
  v["album_type"] = a.album_type;
  v["artists"] = artists_json(a.artists, api);
  v["images"] = images_json(a.images, api);
  v["name"] = a.name;
  v["release_date"] = a.release_date;
  v["release_date_precision"] = a.release_date_precision;
  v["total_tracks"] = static_cast<int>(a.tracks.size());
  return v;
}

// The members a simplified (album) track and a full track share.
Json::Value track_common_json(const catalogue__& c, const spotify_track__& t,
                              const std::string& api) {
  Json::Value v;
  describe(v, "track", "tracks", t.id, api);
  v["artists"] = artists_json(track_artists(c, t), api);
  v["disc_number"] = t.disc_number;
  v["duration_ms"] = t.duration_ms;
  v["explicit"] = t.explicit_content;
  v["is_local"] = false;
  v["name"] = t.name;
  v["preview_url"] = Json::Value();
  v["track_number"] = t.track_number;
  return v;
}

Json::Value user_json(const std::string& id, const std::string& api) {
  Json::Value v;
  describe(v, "user", "users", id, api);
  return v;
}

// A local file's entry: everything that would point into the catalogue is null or empty.
Json::Value local_track_json(const playlist_entry__& e) {
  Json::Value none;
  Json::Value empty_object(Json::objectValue);
  Json::Value album;
  album["album_type"] = none;
  album["artists"] = Json::Value(Json::arrayValue);
  album["external_urls"] = empty_object;
  album["href"] = none;
  album["id"] = none;
  album["images"] = Json::Value(Json::arrayValue);
  album["name"] = e.album;
  album["release_date"] = none;
  album["release_date_precision"] = none;
  album["type"] = "album";
  album["uri"] = none;
  Json::Value artist;
  artist["external_urls"] = empty_object;
  artist["href"] = none;
  artist["id"] = none;
  artist["name"] = e.artist;
  artist["type"] = "artist";
  artist["uri"] = none;
  Json::Value v;
  v["album"] = album;
  v["artists"].append(artist);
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
  v["uri"] = "spotify:local:" + url_encode(e.artist) + ":" + url_encode(e.album) + ":" +
             url_encode(e.name) + ":" + std::to_string(e.duration_ms / 1000);
  return v;
}

// A podcast episode in a playlist, in the track-like form: its show stands as album and
// artist, and it has no ISRC.
Json::Value episode_json(const playlist_entry__& e, const std::string& api) {
  const std::string& show_name = e.artist;
  const std::string& show_id = e.album;
  Json::Value show;
  describe(show, "show", "shows", show_id, api);
  show["name"] = show_name;
  Json::Value album = show;
  album["album_type"] = "show";
  album["artists"].append(show);
  album["images"] = images_json({{show_cover_address(show_id), 640, 640}}, api);
  album["release_date"] = e.release_date;
  album["release_date_precision"] = "day";
  album["total_tracks"] = 0;
  Json::Value v;
  describe(v, "episode", "episodes", e.id, api);
  v["album"] = album;
  v["artists"].append(show);
  v["disc_number"] = 0;
  v["duration_ms"] = e.duration_ms;
  v["episode"] = true;
  v["explicit"] = false;
  v["external_ids"] = Json::Value(Json::objectValue);
  v["is_local"] = false;
  v["name"] = e.name;
  v["popularity"] = 0;
  v["preview_url"] = Json::Value();
  v["track"] = false;
  v["track_number"] = 0;
  return v;
}

Json::Value entry_json(const catalogue__& c, const spotify_playlist__& p, const playlist_entry__& e,
                       const std::string& api, entry_members__ members) {
  Json::Value object;
  switch (e.kind) {
    case entry_kind::track:
      object = spotify_track_json(c, c.tracks[e.track], api);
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
  Json::Value v;
  v["added_at"] = e.added_at;
  v["added_by"] = user_json(p.owner_id, api);
  v["is_local"] = e.kind == entry_kind::local;
  v["primary_color"] = Json::Value();
  v["video_thumbnail"]["url"] = Json::Value();
  if (members.item) v["item"] = object;
  if (members.track) v["track"] = object;
  return v;
}

std::string page_address(const std::string& address, const std::string& lead,
                         const std::string& tail, int offset, int limit) {
  return address + "?" + lead + "offset=" + std::to_string(offset) +
         "&limit=" + std::to_string(limit) + tail;
}

}  // namespace

Json::Value spotify_error(int status, const std::string& message) {
  Json::Value v;
  v["error"]["status"] = status;
  v["error"]["message"] = message;
  return v;
}

Json::Value spotify_page(const std::string& address, const std::string& lead,
                         const std::string& tail, int offset, int limit, int total,
                         Json::Value items) {
  Json::Value v;
  v["href"] = page_address(address, lead, tail, offset, limit);
  v["items"] = std::move(items);
  v["limit"] = limit;
  v["next"] = offset + limit < total
                  ? Json::Value(page_address(address, lead, tail, offset + limit, limit))
                  : Json::Value();
  v["offset"] = offset;
  v["previous"] =
      offset > 0
          ? Json::Value(page_address(address, lead, tail, std::max(0, offset - limit), limit))
          : Json::Value();
  v["total"] = total;
  return v;
}

Json::Value spotify_track_json(const catalogue__& c, const spotify_track__& t,
                               const std::string& api) {
  Json::Value v = track_common_json(c, t, api);
  v["album"] = album_summary_json(c.albums[t.album], api);
  v["external_ids"] = Json::Value(Json::objectValue);
  if (!t.isrc.empty()) v["external_ids"]["isrc"] = t.isrc;
  v["popularity"] = t.popularity;
  return v;
}

Json::Value spotify_album_tracks_page(const catalogue__& c, const spotify_album__& a,
                                      const std::string& api, int offset, int limit,
                                      const std::string& tail_query) {
  Json::Value items(Json::arrayValue);
  int total = static_cast<int>(a.tracks.size());
  for (int i = offset; i < total && i < offset + limit; ++i)
    items.append(track_common_json(c, c.tracks[a.tracks[i]], api));
  return spotify_page(api + "/v1/albums/" + a.id + "/tracks", "", tail_query, offset, limit, total,
                      std::move(items));
}

Json::Value spotify_album_json(const catalogue__& c, const spotify_album__& a,
                               const std::string& api, const std::string& market) {
  Json::Value v = album_summary_json(a, api);
  std::string year = a.release_date.substr(0, 4);
  Json::Value copyright;
  copyright["text"] = "(C) " + year + " " + a.label;
  copyright["type"] = "C";
  v["copyrights"].append(copyright);
  copyright["text"] = "(P) " + year + " " + a.label;
  copyright["type"] = "P";
  v["copyrights"].append(copyright);
  if (a.has_external_ids()) {
    v["external_ids"] = Json::Value(Json::objectValue);
    if (!a.upc.empty()) v["external_ids"]["upc"] = a.upc;
    if (!a.ean.empty()) v["external_ids"]["ean"] = a.ean;
  }
  v["genres"] = Json::Value(Json::arrayValue);
  v["label"] = a.label;
  v["popularity"] = static_cast<int>(hash_of(a.id) % 101);
  v["tracks"] = spotify_album_tracks_page(c, a, api, 0, 50,
                                          market.empty() ? "" : "&market=" + url_encode(market));
  return v;
}

Json::Value spotify_playlist_page(const catalogue__& c, const spotify_playlist__& p,
                                  const std::string& api, const std::string& address, int offset,
                                  int limit, const std::string& tail_query,
                                  entry_members__ members) {
  Json::Value items(Json::arrayValue);
  int total = static_cast<int>(p.entries.size());
  for (int i = offset; i < total && i < offset + limit; ++i)
    items.append(entry_json(c, p, p.entries[i], api, members));
  return spotify_page(address, "", tail_query, offset, limit, total, std::move(items));
}

Json::Value spotify_playlist_json(const catalogue__& c, const spotify_playlist__& p,
                                  const std::string& api, bool entries, entry_members__ members) {
  Json::Value v;
  describe(v, "playlist", "playlists", p.id, api);
  v["collaborative"] = false;
  v["description"] = p.description;
  v["followers"]["href"] = Json::Value();
  v["followers"]["total"] = static_cast<int>(hash_of(p.id) % 5000);
  v["images"] = images_json(
      {{"https://image-cdn-ak.spotifycdn.com/image/ab67706c0000da84" + hex_digest(p.id, 24), 640,
        640}},
      api);
  v["name"] = p.name;
  v["owner"] = user_json(p.owner_id, api);
  v["owner"]["display_name"] = p.owner_name;
  v["primary_color"] = Json::Value();
  v["public"] = true;
  v["snapshot_id"] = "AAAA" + hex_digest(p.id + p.name, 28);
  std::string address = api + "/v1/playlists/" + p.id + "/tracks";
  if (entries) {
    v["tracks"] = spotify_playlist_page(c, p, api, address, 0, 100, "", members);
  } else {
    v["tracks"]["href"] = address;
    v["tracks"]["total"] = static_cast<int>(p.entries.size());
  }
  return v;
}
