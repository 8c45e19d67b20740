#include "deezer_matching.h"

#include "caches.h"
#include "deezer_api.h"
#include "files.h"
#include "json_read.h"
#include "platform/platform.h"
#include "run_state.h"
#include "spotify_album.h"
#include "spotify_names.h"
#include "text.h"
#include "web_request.h"

std::string dzr_dir;
std::string datjf;

void set_deezer_folders() {
  dzr_dir = sf + "deezer" + path_separator;
  datjf = dzr_dir + "json" + path_separator + "album_tracks" + path_separator;
}

namespace {

// The stored track list of a Deezer album: named after the last segment of its link.
std::string track_list_file(const std::string& album_link) {
  std::string id = replace_string_all(erase_rfind(album_link, "/"), std::string(1, path_separator), "_", 0);
  return id.empty() ? std::string() : datjf + validate_path(id) + ".json";
}

bool lacks_external_ids(const Json::Value& album) { return json_member(album, "external_ids").isNull(); }

Json::Value read_album(const std::string& link, spotify_session__& session) {
  return spy_with_renewal(session, [&](const std::string& token) { return spy_get_album_json(link, token, "IN"); });
}

// The Deezer album with the Spotify album's UPC, and its whole track list; 1 when the track
// was found in it. has_album tells whether Deezer knows the album at all.
int try_deezer_album(spy_tag__& track, const Json::Value& spotify_album, int mode, bool* has_album) {
  Json::Value album;
  deezer_album_by_upc(json_text(json_member(json_member(spotify_album, "external_ids"), "upc")), album);
  *has_album = !json_member(album, "id").isNull();
  if (!*has_album) return 0;
  std::string list = deezer_album_tracks(json_text(json_member(album, "tracklist")));
  return match_song_in_album(track, list, json_text(json_member(album, "link")), mode, "");
}

}  // namespace

int match_song_in_album(spy_tag__& track, const std::string& track_list, const std::string& album_link,
                        int mode, const std::string& link) {
  std::string deezer_link = link;
  if (deezer_link.empty()) {
    Json::Value list;
    str2json(track_list, list, nullptr);
    if (json_int(json_member(list, "total")) == 0) return 0;
    for (const Json::Value& element : json_member(list, "data")) {
      if (json_text(json_member(element, "isrc")) == track.isrc) {
        deezer_link = json_text(json_member(element, "link"));
        break;
      }
    }
    std::string file = track_list_file(album_link);
    if (mode != 0 && !file.empty()) write_to_text(file, track_list, 0, 0);
    if (mode == 2) add_album_line(track.album_link, album_link);
    if (deezer_link.empty()) return 0;
  }
  conversion[pos] = deezer_link;
  add_song_line(track.link, deezer_link);
  ++found;
  return 1;
}

void convert_track(spy_tag__& track, std::uint64_t index, spotify_session__& session) {
  (void)index;  // pos already points at the track
  // 1. Song cache: no request at all.
  std::string cached = song_cache_value(track.link);
  if (!cached.empty()) {
    conversion[pos] = cached;
    ++found;
    return;
  }

  // 2. Album cache and the stored track list.
  std::string deezer_album = album_cache_value(track.album_link);
  if (!deezer_album.empty()) {
    std::string stored = text_to_string(track_list_file(deezer_album));
    if (match_song_in_album(track, stored, deezer_album, 1, "")) return;
  }

  // 3. The track's own album, by its UPC.
  Json::Value own_album = read_album(track.album_link, session);
  if (lacks_external_ids(own_album)) return;
  bool on_deezer = false;
  if (try_deezer_album(track, own_album, 2, &on_deezer)) return;

  // 4. A song from a film or show: the soundtrack albums that hold its ISRC.
  if (valid_album_title(track.album)) {
    Json::Value search = spy_with_renewal(session, [&](const std::string& token) {
      return spy_search_isrc(track.isrc, token, "");
    });
    if (search.isMember("tracks")) {
      std::string source = extract_album(track.album);
      for (const Json::Value& item : json_member(json_member(search, "tracks"), "items")) {
        std::string name = json_text(json_member(json_member(item, "album"), "name"));
        if (valid_album_title(name) || name.size() < source.size() || name.compare(0, source.size(), source) != 0)
          continue;
        Json::Value candidate = read_album(json_text(json_member(json_member(item, "album"), "uri")), session);
        if (lacks_external_ids(candidate)) return;
        bool candidate_on_deezer = false;
        try_deezer_album(track, candidate, 0, &candidate_on_deezer);
        if (candidate_on_deezer) return;
      }
    }
  }

  // 5. The track by its ISRC.
  Json::Value deezer_track;
  std::string answer = deezer_track_by_isrc(track.isrc, deezer_track);
  std::string link = json_text(json_member(deezer_track, "link"));
  if (!link.empty()) match_song_in_album(track, answer, "", 0, link);
}
