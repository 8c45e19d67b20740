// One playlist entry, and the reader that turns a Spotify playlist into entries.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

struct spy_tag__ {
  std::string album;          // album name
  std::string album_link;     // web base + "/album/" + id; empty without an id
  std::string cover;          // the album's first image
  std::string small_cover;    // its last image (Spotify lists the largest first): 64 px, for the report
  std::string release_date;   // as Spotify gives it
  std::string title;          // track name
  std::string link;           // web base + "/track/" + id; empty without an id
  std::string artists;        // track artists joined by ","
  std::string duration;       // milliseconds in digits, "0" when not a plain number
  std::string isrc;
  std::string playlist;       // the playlist's cleaned name, or the reader's override
  std::string playlist_link;  // web base + "/playlist/" + id
  std::string album_artists;  // album artists joined by ","
  std::string spare;          // never filled
  std::int32_t track_number = 0;
  std::int32_t total_tracks = 0;
  std::int32_t position = 0;  // 1-based index within the page that delivered the entry
};

// Results of spy_pl2tags. Only spy_playlist_read leaves records; every other result, and
// the "AccessTokenExpired" throw, leaves the vector as it was, so a playlist is read whole
// or not at all and a second reading after a renewal gives every entry once.
constexpr int spy_playlist_failed = 0;      // not a playlist link, or its name unreadable
constexpr int spy_playlist_read = 1;        // read whole (an empty playlist included)
constexpr int spy_playlist_refused = 2;     // Spotify refuses this token the entries (403)
constexpr int spy_playlist_incomplete = 3;  // Spotify gave no usable answer for the name or a page
constexpr int spy_playlist_changing = 4;    // edited while read, every time it was read
constexpr int spy_playlist_missing = 5;     // Spotify knows no playlist of that id (404)

// Readings again from the start, at most, of a playlist edited while it was read.
constexpr int spy_playlist_rereads = 3;

// The run frame's messages for the results that end a run besides "\tFailed...".
extern const char spy_playlist_refused_message[];
extern const char spy_playlist_incomplete_message[];
extern const char spy_playlist_changing_message[];

// link: a web link holding the web host + "/playlist/", or a "spotify:playlist:" URI;
// anything else gives spy_playlist_failed without a request. Records are appended to
// tracks, one per entry in playlist order. playlist_name is set when the name is read, made
// fit for a file name; title, when given, gets the name as Spotify gives it.
// name_override, when not empty, stands in every record's playlist field instead. A playlist
// whose total changes between its pages was edited while it was read: it is read again from
// its start, at most spy_playlist_rereads times.
// Throws std::string("AccessTokenExpired") when Spotify says the token expired.
// A 429 is waited out, or throws spotify_stop__ when it cannot be (spotify_request.h).
int spy_pl2tags(std::string link, std::vector<spy_tag__>& tracks, std::string token,
                std::string& playlist_name, std::string name_override, std::string* title = nullptr);
