// What songhop does for one playlist track: find its Deezer link through the caches, the
// UPC of its Spotify album, a film's soundtrack album, or its ISRC.
#pragma once
#include <cstdint>
#include <string>

#include "spotify_token.h"
#include "spotify_track.h"

// The folder of stored Deezer track lists, one "<deezer album id>.json" per album; set by
// set_deezer_folders from the work folder.
extern std::string dzr_dir;
extern std::string datjf;
void set_deezer_folders();

// Converts the track of the song in progress (song_work.h): on success the song holds its link
// and (except on a song cache hit) the song cache line. May renew session.token.
// Throws spotify_stop__ when Spotify cannot answer in this run, and no_answer__ when a
// service gave no usable answer for this track: then nothing is concluded or remembered.
void convert_track(spy_tag__& track, std::uint64_t index, spotify_session__& session);

// Looks the track up in a Deezer track list answer, or records link when it is not empty: the
// readable element with the track's ISRC whose title agrees with the track's; else, when the
// album lists the song under another ISRC, its one readable element of the same title within
// 2 seconds. mode 0 stores nothing of the album, 1 stores the track list file, 2 also adds an
// album cache line unless the cache holds it already; an album link that is not a Deezer
// album's stores nothing. An empty ISRC matches no ISRC, and a link that is not a Deezer
// track's is no match. 1 when the track was found.
int match_song_in_album(spy_tag__& track, const std::string& track_list, const std::string& album_link,
                        int mode, const std::string& link);
