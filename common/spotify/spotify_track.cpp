#include "spotify_track.h"

#include "json_read.h"
#include "no_answer.h"
#include "os_files.h"
#include "settings.h"
#include "spotify_link.h"
#include "spotify_request.h"
#include "text.h"

const char spy_playlist_refused_message[] =
    "\tSpotify refused to list the songs of this playlist (403 Forbidden): this access token "
    "may not read it...";
const char spy_playlist_incomplete_message[] =
    "\tPlaylist could not be read completely from Spotify, nothing converted...";
const char spy_playlist_changing_message[] =
    "\tPlaylist kept changing while it was read from Spotify, nothing converted, try again later...";

namespace {

// Both forms of each object that the entries carry: "item" is today's name, "track" the
// older one that some apps still get.
const char entries_query[] =
    "?fields=next%2Ctotal"
    "%2Citems(item(album(artists%2Ctotal_tracks%2Cname%2Cid%2Cimages%2Crelease_date)"
    "%2Cname%2Cid%2Cartists%2Cduration_ms%2Cexternal_ids%2Ctrack_number%2Ctype%2Curi)"
    "%2Ctrack(album(artists%2Ctotal_tracks%2Cname%2Cid%2Cimages%2Crelease_date)"
    "%2Cname%2Cid%2Cartists%2Cduration_ms%2Cexternal_ids%2Ctrack_number%2Ctype%2Curi))&offset=";

std::string names_joined(const json_value& artists) {
  std::string joined;
  for (std::size_t i = 0; artists.is_array() && i < artists.size(); ++i)
    joined += (i == 0 ? "" : ",") + json_text(json_member(json_element(artists, i), "name"));
  return joined;
}

std::string web_link(const char* kind, const std::string& id) {
  return id.empty() ? std::string() : settings().spotify_web_url + kind + id;
}

spy_tag__ entry_record(const json_value& entry) {
  const json_value& item = json_member(entry, "item");
  const json_value& track = item.is_object() ? item : json_member(entry, "track");
  const json_value& album = json_member(track, "album");
  spy_tag__ tag;
  tag.album = json_text(json_member(album, "name"));
  tag.album_link = web_link("/album/", json_text(json_member(album, "id")));
  const json_value& images = json_member(album, "images");
  tag.cover = json_text(json_member(json_element(images, 0), "url"));
  tag.small_cover = images.is_array() && !images.empty()
                        ? json_text(json_member(json_element(images, images.size() - 1), "url"))
                        : std::string();
  tag.release_date = json_text(json_member(album, "release_date"));
  tag.title = json_text(json_member(track, "name"));
  // An episode has its own kind of page; a local file has no id, only its URI, which is
  // still what names it in the result files.
  bool episode = json_text(json_member(track, "type")) == "episode";
  tag.link = web_link(episode ? "/episode/" : "/track/", json_text(json_member(track, "id")));
  if (tag.link.empty()) tag.link = json_text(json_member(track, "uri"));
  tag.artists = names_joined(json_member(track, "artists"));
  tag.duration = json_text(json_member(track, "duration_ms"));
  if (!is_int(tag.duration)) tag.duration = "0";
  tag.isrc = json_text(json_member(json_member(track, "external_ids"), "isrc"));
  tag.album_artists = names_joined(json_member(album, "artists"));
  tag.track_number = json_int(json_member(track, "track_number"));
  tag.total_tracks = json_int(json_member(album, "total_tracks"));
  return tag;
}

// Appends every entry of the playlist, page after page; the result says whether all came.
// spy_playlist_changing: the playlist was edited meanwhile (its total differs between pages,
// or from the entries read), so later pages are shifted against the first and entries may
// be missed; the reading stops there.
int read_pages(const std::string& id, std::vector<spy_tag__>& tracks, const std::string& token,
               const std::string& playlist, const std::string& playlist_link) {
  const std::size_t before = tracks.size();
  int total = -1;
  for (long long offset = 0;; offset += 100) {
    spotify_answer__ answer =
        spy_api_get("/v1/playlists/" + id + "/items" + entries_query + std::to_string(offset), token);
    const json_value& page = answer.json;
    if (spy_token_expired(page)) throw std::string("AccessTokenExpired");
    if (answer.http_code == 403) return spy_playlist_refused;
    const json_value& items = json_member(page, "items");
    if (answer.status != 0 || !items.is_array()) return spy_playlist_incomplete;
    const json_value& page_total = json_member(page, "total");
    if (json_is_int(page_total)) {
      if (total >= 0 && json_int(page_total) != total) return spy_playlist_changing;
      total = json_int(page_total);
    }
    std::int32_t position = 0;
    for (const json_value& entry : items) {
      spy_tag__ tag = entry_record(entry);
      tag.playlist = playlist;
      tag.playlist_link = playlist_link;
      tag.position = ++position;
      tracks.push_back(tag);
    }
    if (json_text(json_member(page, "next")).empty()) {
      bool all = total < 0 || tracks.size() - before == static_cast<std::size_t>(total);
      return all ? spy_playlist_read : spy_playlist_changing;
    }
  }
}

// A playlist edited while it is read is read again from its start, a few times at most.
int read_entries(const std::string& id, std::vector<spy_tag__>& tracks, const std::string& token,
                 const std::string& playlist, const std::string& playlist_link) {
  const std::size_t before = tracks.size();
  for (int reading = 0;; ++reading) {
    int result = read_pages(id, tracks, token, playlist, playlist_link);
    if (result != spy_playlist_changing || reading == spy_playlist_rereads) return result;
    tracks.resize(before);
  }
}

}  // namespace

int spy_pl2tags(std::string link, std::vector<spy_tag__>& tracks, std::string token,
                std::string& playlist_name, std::string name_override, std::string* title) {
  std::string id = spy_link_id(link, "playlist");
  if (id.empty()) return spy_playlist_failed;

  spotify_answer__ answer;
  try {
    answer = spy_api_get("/v1/playlists/" + id + "?fields=name", token);
  } catch (const no_answer__&) {
    return spy_playlist_incomplete;
  }
  const json_value& named = answer.json;
  if (spy_token_expired(named)) throw std::string("AccessTokenExpired");
  if (answer.http_code == 404) return spy_playlist_missing;
  if (answer.status != 0 || !named.is_object() || !named.contains("name")) return spy_playlist_failed;
  // The name becomes one file name: the system's folder separator must not split it.
  if (title) *title = json_text(json_member(named, "name"));
  playlist_name =
      validate_path(replace_string_all(json_text(json_member(named, "name")), std::string(1, path_separator), "_", 0));

  std::string playlist = name_override.empty() ? playlist_name : validate_path(name_override);
  std::string playlist_link = settings().spotify_web_url + "/playlist/" + id;
  std::size_t before = tracks.size();
  int result;
  try {
    result = read_entries(id, tracks, token, playlist, playlist_link);
  } catch (const no_answer__&) {
    result = spy_playlist_incomplete;
  } catch (...) {
    tracks.resize(before);
    throw;
  }
  if (result != spy_playlist_read) tracks.resize(before);
  return result;
}
