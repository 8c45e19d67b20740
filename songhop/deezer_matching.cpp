#include "deezer_matching.h"

#include <cstdlib>
#include <mutex>
#include <unordered_map>

#include "caches.h"
#include "deezer_api.h"
#include "deezer_links.h"
#include "files.h"
#include "json_read.h"
#include "no_answer.h"
#include "os_files.h"
#include "outcomes.h"
#include "run_state.h"
#include "song_work.h"
#include "spotify_album.h"
#include "song_titles.h"
#include "spotify_names.h"
#include "text.h"

std::string dzr_dir;
std::string datjf;

void set_deezer_folders() {
  dzr_dir = sf + "deezer" + path_separator;
  datjf = dzr_dir + "json" + path_separator + "album_tracks" + path_separator;
}

namespace {

// The stored track list of a Deezer album: named after the album id, the digits that end
// its link. Empty for a link that is not a Deezer album's.
std::string track_list_file(const std::string& album_link) {
  return deezer_album_link(album_link) ? datjf + erase_rfind(album_link, "/") + ".json" : std::string();
}

// A stored track list worth matching against: whole JSON that lists tracks. A missing,
// empty or unreadable file is none, and settles nothing about its album.
bool holds_tracks(const std::string& stored) {
  json_value list;
  if (!str2json(stored, list, nullptr)) return false;
  const json_value& data = json_member(list, "data");
  return json_int(json_member(list, "total")) > 0 && data.is_array() && !data.empty();
}

bool lacks_external_ids(const json_value& album) { return json_member(album, "external_ids").is_null(); }

// A track a listener here cannot play ("readable" false) is no link to give.
bool readable(const json_value& element) {
  const json_value& flag = json_member(element, "readable");
  return !flag.is_boolean() || flag.get<bool>();
}

// The track's own title: without its "From" clause, as a film's album names the song.
std::string own_title(const spy_tag__& track) {
  return valid_album_title(track.title) ? extract_title(track.title) : track.title;
}

// Seconds between the track and a Deezer element; -1 when either length is unknown.
long long seconds_apart(const spy_tag__& track, const json_value& element) {
  long long mine = is_int(track.duration) && track.duration.size() < 16 ? std::stoll(track.duration) / 1000 : 0;
  int theirs = json_int(json_member(element, "duration"));
  return mine > 0 && theirs > 0 ? std::llabs(mine - theirs) : -1;
}

// Whether an element found by the track's ISRC is the track's recording. An ISRC now and then
// stands on two recordings: when the title names another song or version and the length is
// more than 3 seconds off (or unknown), the two disagree and the element is not taken. A title
// written otherwise (another script, a shortened name) of the same length is the recording,
// and so is an element without a title.
bool same_recording(const spy_tag__& track, const json_value& element) {
  const std::string title = json_text(json_member(element, "title"));
  if (folded_text(title).empty() || compare_titles(own_title(track), title) != title_match::different) return true;
  long long apart = seconds_apart(track, element);
  return apart >= 0 && apart <= 3;
}

// The Deezer link of the track in an album's track list: the readable element with its ISRC
// that is its recording (the best title, then the nearest length, among several); else, when
// the album lists the song under another ISRC, the one readable element of the same title
// within 2 seconds (none when there are two). Empty when neither.
std::string link_in_list(const spy_tag__& track, const json_value& list) {
  const json_value& data = json_elements(json_member(list, "data"));
  std::string best;
  std::pair<int, long long> best_rank{0, 0};
  // An empty ISRC matches nothing: two unknown recordings are not the same recording.
  for (const json_value& element : data) {
    if (track.isrc.empty() || json_text(json_member(element, "isrc")) != track.isrc) continue;
    if (!readable(element) || !same_recording(track, element)) continue;
    long long apart = seconds_apart(track, element);
    std::pair<int, long long> rank{static_cast<int>(compare_titles(own_title(track), json_text(json_member(element, "title")))),
                                   apart < 0 ? 1000000 : apart};
    if (best.empty() || rank < best_rank) {
      best = json_text(json_member(element, "link"));
      best_rank = rank;
    }
  }
  if (!best.empty()) return best;
  std::string same_title;
  int count = 0;
  for (const json_value& element : data) {
    if (!readable(element) || compare_titles(own_title(track), json_text(json_member(element, "title"))) != title_match::equal)
      continue;
    long long apart = seconds_apart(track, element);
    if (apart < 0 || apart > 2) continue;
    ++count;
    same_title = json_text(json_member(element, "link"));
  }
  return count == 1 ? same_title : std::string();
}

json_value read_album(const std::string& link, spotify_session__& session) {
  return spy_with_renewal(session, [&](const std::string& token) { return spy_get_album_json(link, token, "IN"); });
}

// What Deezer said of the album with a Spotify album's UPC. When Deezer gives no usable
// answer, no_answer__ is thrown instead: nothing can be concluded then.
enum class deezer_album__ {
  song_found,  // the album's track list holds the track
  listed,      // the album exists; its track list was read and lacks the track
  unknown,     // Deezer has no album with that UPC (or the album has no UPC)
};

deezer_album__ try_deezer_album(spy_tag__& track, const json_value& spotify_album, int mode) {
  json_value album;
  deezer_album_by_upc(json_text(json_member(json_member(spotify_album, "external_ids"), "upc")), album);
  if (json_member(album, "id").is_null()) return deezer_album__::unknown;
  std::string list = deezer_album_tracks(json_text(json_member(album, "tracklist")));
  // A track list address that leads away from Deezer, or a list that breaks off, tells
  // nothing about the album.
  if (list.empty()) throw no_answer__{"Deezer"};
  return match_song_in_album(track, list, json_text(json_member(album, "link")), mode, "")
             ? deezer_album__::song_found
             : deezer_album__::listed;
}

// Notes what the album says of the track: found by its UPC, or the album lacks it. True when
// the track was found.
bool noted_road(deezer_album__ outcome) {
  if (outcome == deezer_album__::song_found) note_found(reason__::album_by_upc);
  if (outcome == deezer_album__::listed) note_miss(reason__::song_not_in_album);
  return outcome == deezer_album__::song_found;
}

// A track its album's UPC did not lead to (Deezer has the album under another UPC, or Spotify
// shows none), found by its ISRC on a Deezer album of its album's very name: that is its album.
// Its track list is stored and the album line added, as for an album found by UPC, so that its
// other songs are found there, also those Deezer lists under another ISRC. True when the track
// was found in that list; false (and nothing learnt) for an album of another name, or when the
// list cannot be had.
bool learn_album(spy_tag__& track, const json_value& album) {
  const std::string name = folded_text(json_text(json_member(album, "title")));
  if (name.empty() || name != folded_text(track.album)) return false;
  try {
    std::string list = deezer_album_tracks(json_text(json_member(album, "tracklist")));
    std::string link = json_text(json_member(album, "link"));
    return !list.empty() && match_song_in_album(track, list, link, 2, "") == 1;
  } catch (const no_answer__&) {
    return false;
  }
}

// Spotify albums whose own-album step is done for this run; its answers cannot change within
// a run, so later tracks of the album ask nothing again. true: the album has no external ids
// (its tracks go on to the ISRC lookup); false: Deezer has no album for its UPC, or the album's
// track list was read (later tracks find it through the album cache). Only answers are
// remembered: a request that got none throws before anything is kept. The songs in flight
// share it.
class own_albums__ {
 public:
  // Whether the album's step is done; no_ids then says how.
  bool done(const std::string& album_link, bool& no_ids) {
    std::lock_guard<std::mutex> hold(mutex_);
    auto at = done_.find(album_link);
    if (at == done_.end()) return false;
    no_ids = at->second;
    return true;
  }
  void set(const std::string& album_link, bool no_ids) {
    std::lock_guard<std::mutex> hold(mutex_);
    done_[album_link] = no_ids;
  }

 private:
  std::mutex mutex_;
  std::unordered_map<std::string, bool> done_;
} own_album_done;

}  // namespace

int match_song_in_album(spy_tag__& track, const std::string& track_list, const std::string& album_link,
                        int mode, const std::string& link) {
  std::string deezer_link = link;
  if (deezer_link.empty()) {
    json_value list;
    str2json(track_list, list, nullptr);
    if (json_int(json_member(list, "total")) == 0) return 0;
    deezer_link = link_in_list(track, list);
    // An album link that is not a Deezer album's names no file and goes into no cache line.
    std::string file = track_list_file(album_link);
    if (mode != 0 && !file.empty() && !write_to_text(file, track_list, 0, 0)) cache_unwritten = true;
    if (mode == 2 && !file.empty() && album_cache_value(track.album_link) != album_link)
      add_album_line(track.album_link, album_link);
    if (deezer_link.empty()) return 0;
  }
  if (!deezer_track_link(deezer_link)) return 0;
  song_found(deezer_link);
  add_song_line(track.link, deezer_link);
  return 1;
}

void convert_track(spy_tag__& track, std::uint64_t index, spotify_session__& session) {
  (void)index;  // the song in progress is the track's (song_work.h)
  // 1. Song cache: no request at all. A value that is no Deezer track link (a damaged line)
  // is no hit.
  std::string cached = song_cache_value(track.link);
  if (deezer_track_link(cached)) {
    song_found(cached);
    note_found(reason__::cache);
    return;
  }

  // 2. Album cache and the stored track list. A list that lacks the track settles its album:
  // the album is not asked about again. A list that is missing, empty or unreadable settles
  // nothing: the album's own way is taken again, even when this run took it before.
  bool album_settled = false;
  bool list_unreadable = false;
  std::string deezer_album = album_cache_value(track.album_link);
  if (deezer_album_link(deezer_album)) {
    std::string stored = text_to_string(track_list_file(deezer_album));
    if (!holds_tracks(stored)) {
      list_unreadable = true;
    } else if (match_song_in_album(track, stored, deezer_album, 1, "")) {
      note_found(reason__::cache);
      return;
    } else {
      note_miss(reason__::song_not_in_album);
      album_settled = true;
    }
  }

  // 3. The track's own album, by its UPC. An album without external ids has none: the ISRC
  // may still find the track.
  bool no_ids = false;
  if (!album_settled && own_album_done.done(track.album_link, no_ids) && !list_unreadable) {
    if (no_ids) note_miss(reason__::no_upc);
  } else if (!album_settled) {
    json_value own_album = read_album(track.album_link, session);
    if (lacks_external_ids(own_album)) {
      if (!own_album.is_null()) own_album_done.set(track.album_link, true);
      note_miss(own_album.is_null() ? reason__::unusable_answer : reason__::no_upc);
    } else {
      deezer_album__ outcome = try_deezer_album(track, own_album, 2);
      own_album_done.set(track.album_link, false);
      if (noted_road(outcome)) return;
      album_settled = outcome == deezer_album__::listed;
    }
  }

  // 4. A song from a film or show: the soundtrack albums that hold its ISRC.
  if (valid_album_title(track.album)) {
    json_value search = spy_with_renewal(
        session, [&](const std::string& token) { return spy_search_isrc(track.isrc, token, ""); });
    if (!json_member(search, "tracks").is_null()) {
      std::string source = extract_album(track.album);
      for (const json_value& item : json_elements(json_member(json_member(search, "tracks"), "items"))) {
        std::string name = json_text(json_member(json_member(item, "album"), "name"));
        if (valid_album_title(name) || name.size() < source.size() || name.compare(0, source.size(), source) != 0)
          continue;
        json_value candidate = read_album(json_text(json_member(json_member(item, "album"), "uri")), session);
        if (lacks_external_ids(candidate)) {
          note_miss(reason__::no_upc);
          continue;
        }
        deezer_album__ outcome = try_deezer_album(track, candidate, 0);
        if (noted_road(outcome) || outcome == deezer_album__::listed) return;
      }
    }
  }

  // 5. The track by its ISRC: the recording Deezer files under it, when it is the track's.
  json_value deezer_track;
  std::string answer = deezer_track_by_isrc(track.isrc, deezer_track);
  std::string link = json_text(json_member(deezer_track, "link"));
  if (link.empty() || !readable(deezer_track) || !same_recording(track, deezer_track)) return;
  // Found by its ISRC, on its album when the album is learnt.
  if ((!album_settled && learn_album(track, json_member(deezer_track, "album"))) ||
      match_song_in_album(track, answer, "", 0, link))
    note_found(reason__::isrc);
}
