/*
 * Builds the API's JSON objects from catalogue records. Small builders make the summary forms, and
 * the album, page and track builders start from those and add or replace members, so a member set
 * later wins over the same one set earlier. Picture hashes and preview addresses are computed from
 * ids rather than stored, which gives one id the same address wherever it appears. Albums and
 * tracks refer to each other by position in the catalogue's vectors, so those positions must be
 * valid.
 */
#include "deezer_objects.h"

#include <algorithm>

#include "hashing.h"

namespace {

const std::string web = "https://www.deezer.com";
const std::string images = "https://cdn-images.dzcdn.net/images/";

std::string id_text(long long id) { return std::to_string(id); }

std::string share_link(const std::string& link, const std::string& kind, long long id) {
  // For kind "album" and id 12 the link gains
  // "?utm_source=deezer&utm_content=album-12&utm_medium=web".
  return link + "?utm_source=deezer&utm_content=" + kind + "-" + id_text(id) + "&utm_medium=web";
}

// cover or picture, and the four sizes of it on the image server.
void pictures(json_value& v, const std::string& member, const std::string& kind,
              const std::string& api_address, const std::string& md5) {
  v[member] = api_address;
  // Each pair is a member's ending and the size in its address: member "cover" with the first pair
  // gives "cover_small", whose address ends in "/56x56-000000-80-0-0.jpg".
  const char* sizes[][2] = {
      {"_small", "56x56"}, {"_medium", "250x250"}, {"_big", "500x500"}, {"_xl", "1000x1000"}};
  for (auto& size : sizes)
    v[member + size[0]] = images + kind + "/" + md5 + "/" + size[1] + "-000000-80-0-0.jpg";
}

// The digest is taken from the id, not from the picture, so album and track answers agree on it
// without the image being made.
std::string album_md5(const deezer_album__& a) { return hex_digest("album" + id_text(a.id), 32); }

json_value artist_summary(const deezer_artist__& a, const std::string& api) {
  json_value v;
  v["id"] = static_cast<std::int64_t>(a.id);
  v["name"] = a.name;
  v["tracklist"] = api + "/artist/" + id_text(a.id) + "/top?limit=50";
  v["type"] = "artist";
  return v;
}

json_value artist_full(const deezer_artist__& a, const std::string& api) {
  json_value v = artist_summary(a, api);
  v["link"] = web + "/artist/" + id_text(a.id);
  // Reads back the link set just above, so that line has to come first.
  v["share"] = share_link(text_of(member_of(v, "link")), "artist", a.id);
  pictures(v, "picture", "artist", api + "/artist/" + id_text(a.id) + "/image",
           hex_digest("artist" + id_text(a.id), 32));
  v["radio"] = true;
  return v;
}

json_value album_summary(const deezer_album__& a, const std::string& api) {
  json_value v;
  v["id"] = static_cast<std::int64_t>(a.id);
  v["title"] = a.title;
  v["tracklist"] = api + "/album/" + id_text(a.id) + "/tracks";
  v["type"] = "album";
  return v;
}

std::string preview(const deezer_track__& t) {
  std::string h = hex_digest("preview" + id_text(t.id), 32);
  // The first four digits of the digest become four folders: one that starts with 3fa9 gives
  // "/3/f/a/9/0/" and then the whole digest.
  return "https://cdnt-preview.dzcdn.net/api/1/1/" + h.substr(0, 1) + "/" + h.substr(1, 1) + "/" +
         h.substr(2, 1) + "/" + h.substr(3, 1) + "/0/" + h + ".mp3";
}

// The members every track form shares.
json_value track_common(const catalogue__& c, const deezer_track__& t, const std::string& api) {
  json_value v;
  v["id"] = static_cast<std::int64_t>(t.id);
  v["readable"] = t.readable;
  v["title"] = t.title;
  v["title_short"] = t.title;
  v["title_version"] = "";
  v["link"] = t.link;
  v["duration"] = t.duration;
  v["rank"] = t.rank;
  v["explicit_lyrics"] = t.explicit_lyrics;
  v["explicit_content_lyrics"] = t.explicit_lyrics ? 1 : 0;
  v["explicit_content_cover"] = 0;
  v["preview"] = preview(t);
  // t.album is a position in deezer_albums, not an album id.
  v["md5_image"] = album_md5(c.deezer_albums[t.album]);
  v["artist"] = artist_summary(t.artist, api);
  v["type"] = "track";
  return v;
}

}  // namespace

json_value deezer_error(const std::string& type, const std::string& message, int code) {
  json_value v;
  v["error"]["type"] = type;
  v["error"]["message"] = message;
  v["error"]["code"] = code;
  return v;
}

json_value deezer_album_json(const catalogue__& c, const deezer_album__& a, const std::string& api) {
  json_value v = album_summary(a, api);
  std::string md5 = album_md5(a);
  v["upc"] = a.upc;
  v["link"] = a.link;
  v["share"] = share_link(a.link, "album", a.id);
  pictures(v, "cover", "cover", api + "/album/" + id_text(a.id) + "/image", md5);
  v["md5_image"] = md5;
  v["genre_id"] = a.genre_id;
  // An explicit empty array is written as [], where an untouched member would be null.
  v["genres"]["data"] = json_value::array();
  v["label"] = a.label;
  v["nb_tracks"] = static_cast<int>(a.tracks.size());
  int duration = 0;
  bool explicit_lyrics = false;
  // The album's length is the sum over its whole track list, and one explicit track makes the
  // album explicit. Both cover tracks past the 25 embedded below.
  for (std::size_t i : a.tracks) {
    duration += c.deezer_tracks[i].duration;
    explicit_lyrics = explicit_lyrics || c.deezer_tracks[i].explicit_lyrics;
  }
  v["duration"] = duration;
  v["fans"] = a.fans;
  v["release_date"] = a.release_date;
  v["record_type"] = a.record_type;
  v["available"] = true;
  v["explicit_lyrics"] = explicit_lyrics;
  v["explicit_content_lyrics"] = explicit_lyrics ? 1 : 0;
  v["explicit_content_cover"] = 0;
  json_value contributor = artist_full(a.artist, api);
  contributor["role"] = "Main";
  v["contributors"].push_back(contributor);
  v["artist"] = artist_summary(a.artist, api);
  // The pictures go straight into the summary already stored in v. This artist therefore has no
  // link, share or radio members, unlike the contributor built by artist_full.
  pictures(v["artist"], "picture", "artist", api + "/artist/" + id_text(a.artist.id) + "/image",
           hex_digest("artist" + id_text(a.artist.id), 32));
  v["tracks"]["data"] = json_value::array();
  // Only the first 25 tracks are embedded, while nb_tracks above still gives the full count: an
  // album of 30 says 30 and lists 25.
  for (std::size_t i = 0; i < a.tracks.size() && i < 25; ++i) {
    json_value t = track_common(c, c.deezer_tracks[a.tracks[i]], api);
    t["album"] = album_summary(a, api);
    v["tracks"]["data"].push_back(t);
  }
  return v;
}

json_value deezer_tracks_page(const catalogue__& c, const deezer_album__& a, const std::string& api,
                              int index, int limit, bool limit_given) {
  int total = static_cast<int>(a.tracks.size());
  std::string address = api + "/album/" + id_text(a.id) + "/tracks?";
  // The limit is repeated only when the client sent one, so that following the addresses keeps the
  // client's page size.
  if (limit_given) address += "limit=" + std::to_string(limit) + "&";
  json_value v;
  v["data"] = json_value::array();
  // An index at or past the total leaves data as an empty array, with total still set.
  for (int i = index; i < total && i < index + limit; ++i) {
    const deezer_track__& t = c.deezer_tracks[a.tracks[i]];
    json_value e = track_common(c, t, api);
    e["isrc"] = t.isrc;
    e["track_position"] = t.track_position;
    e["disk_number"] = t.disk_number;
    v["data"].push_back(e);
  }
  v["total"] = total;
  // With 60 tracks, index 50 and limit 25, the page holds positions 50 to 59, prev points to 25
  // and there is no next. With index 10, max keeps prev at 0 instead of -15.
  if (index > 0) v["prev"] = address + "index=" + std::to_string(std::max(0, index - limit));
  if (index + limit < total) v["next"] = address + "index=" + std::to_string(index + limit);
  return v;
}

json_value deezer_track_json(const catalogue__& c, const deezer_track__& t, const std::string& api) {
  const deezer_album__& a = c.deezer_albums[t.album];
  json_value v = track_common(c, t, api);
  v["isrc"] = t.isrc;
  v["share"] = share_link(t.link, "track", t.id);
  v["track_position"] = t.track_position;
  v["disk_number"] = t.disk_number;
  v["release_date"] = a.release_date;
  // Derived from the id, so a track keeps its tempo from one answer to the next. The remainder 0
  // to 1199 gives 60.0 to 179.9.
  v["bpm"] = 60 + static_cast<double>(hash_of("bpm" + id_text(t.id)) % 1200) / 10;
  // The remainder 0 to 149 gives a gain from 0 down to -14.9.
  v["gain"] = -static_cast<double>(hash_of("gain" + id_text(t.id)) % 150) / 10;
  json_value contributor = artist_full(t.artist, api);
  contributor["role"] = "Main";
  v["contributors"].push_back(contributor);
  // Replaces the short artist that track_common put in with the full form.
  v["artist"] = artist_full(t.artist, api);
  // The album here is the summary with link, cover, hash and date added, without its tracks or
  // label.
  json_value album = album_summary(a, api);
  album["link"] = a.link;
  pictures(album, "cover", "cover", api + "/album/" + id_text(a.id) + "/image", album_md5(a));
  album["md5_image"] = album_md5(a);
  album["release_date"] = a.release_date;
  v["album"] = album;
  return v;
}
