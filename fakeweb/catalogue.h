// The data fakeweb serves: Spotify clients, albums, tracks and playlists, Deezer albums and
// tracks, JioSaavn albums and songs, and every cover's picture, read from one JSON file
// (format in README.md) and indexed for lookups.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "artwork.h"
#include "fake_json.h"

// Which made-up picture a cover shows (see artwork.h).
struct cover__ {
  std::string design;
  artwork_variant variant = artwork_variant::same;
  std::uint32_t colour = 0;  // 0xRRGGBB, for plain covers
};

struct spotify_client__ {
  std::string id;
  std::string secret;
  // The app's registered redirect URIs, for the login (spotify_login.h).
  std::vector<std::string> redirect_uris{"http://127.0.0.1:8888/callback"};
};

struct spotify_artist__ {
  std::string id;
  std::string name;
};

struct spotify_image__ {
  std::string url;
  int height = 0;
  int width = 0;
};

struct spotify_track__ {
  std::string id;
  std::string name;
  std::string isrc;                       // empty: the track carries no ISRC
  std::vector<spotify_artist__> artists;  // empty: the album's artists
  int duration_ms = 0;
  int track_number = 0;
  int disc_number = 1;
  int popularity = 0;
  bool explicit_content = false;
  std::size_t album = 0;  // index in catalogue__::albums
};

struct spotify_album__ {
  std::string id;
  std::string name;
  std::string album_type;
  std::string upc;  // external_ids/upc; empty when absent
  std::string ean;  // external_ids/ean; empty when absent
  std::string release_date;
  std::string release_date_precision;
  std::string label;
  std::vector<spotify_image__> images;
  std::vector<spotify_artist__> artists;
  std::vector<std::size_t> tracks;  // indices in catalogue__::tracks, album order
  cover__ cover;                    // design: the album id unless the catalogue names one
  std::string jiosaavn_album;       // id of the same album on JioSaavn; empty: none
  // The album answer has no external_ids member when neither UPC nor EAN is known.
  bool has_external_ids() const { return !upc.empty() || !ean.empty(); }
};

enum class entry_kind { track, missing, local, episode };

struct playlist_entry__ {
  entry_kind kind = entry_kind::track;
  std::size_t track = 0;  // kind track: index in catalogue__::tracks
  std::string added_at;
  // kind local and episode: what the entry shows of itself
  std::string id;  // episode id
  std::string name;
  std::string artist;  // local file's artist; episode's show name
  std::string album;   // local file's album; episode's show id
  std::string release_date;
  int duration_ms = 0;
};

struct spotify_playlist__ {
  std::string id;
  std::string name;
  std::string description;
  std::string owner_id;
  std::string owner_name;
  std::vector<playlist_entry__> entries;
};

struct deezer_artist__ {
  long long id = 0;
  std::string name;
};

struct deezer_track__ {
  long long id = 0;
  std::string title;
  std::string isrc;
  std::string link;
  int duration = 0;  // seconds
  int track_position = 0;
  int disk_number = 1;
  int rank = 0;
  bool explicit_lyrics = false;
  bool readable = true;  // false: locked in the listener's region
  deezer_artist__ artist;
  std::size_t album = 0;  // index in catalogue__::deezer_albums
};

struct deezer_album__ {
  long long id = 0;
  std::string title;
  std::string upc;  // empty: not reachable by UPC
  std::string link;
  std::string release_date;
  std::string record_type;
  std::string label;
  int genre_id = 0;
  int fans = 0;
  deezer_artist__ artist;
  std::vector<std::size_t> tracks;  // indices in catalogue__::deezer_tracks
};

struct jiosaavn_song__ {
  std::string id;               // 8 characters, such as "hotE59KE"
  std::string song;             // the title as the service sends it, HTML references kept
  std::string duration;         // as served: "3:03", "1:02:05", "NaN:NaN"
  std::string singers;          // "A, B, C"
  std::string primary_artists;  // default: the singers
  std::string release_date;     // default: the album's
  std::string slug;             // of its page /song/<slug>/<token>
  std::string token;
  std::string perma_url;        // served as written instead of the page's link; default: none
  std::size_t album = 0;  // index in catalogue__::jiosaavn_albums
};

// Which id markers an album's web page carries in its page state.
enum class album_page_marker { album_id, params, both, none };

struct jiosaavn_album__ {
  std::string id;     // digits
  std::string title;  // as the service sends it, HTML references kept
  std::string slug;   // of its page /album/<slug>/<token>
  std::string token;
  std::string perma_url;  // served as written as the album answer's "perma_url"; default: the page's link
  std::string year;
  std::string language;
  std::string primary_artists;
  std::string release_date;
  std::string label;
  // The cover's place on the image server without the size: "622/Drive-Hindi-2019-20191014095305"
  // serves "...-50x50.jpg", "...-150x150.jpg" and "...-500x500.jpg".
  std::string cover_file;
  cover__ cover;
  album_page_marker page_marker = album_page_marker::album_id;
  bool site_search_only = false;   // the JSON API's search does not find it; the site's does
  std::vector<std::size_t> songs;  // indices in catalogue__::jiosaavn_songs, album order
  // What a search compares (search_words of the title and of the primary artists).
  std::vector<std::string> title_words;
  std::vector<std::string> artist_words;
};

// A picture some answer points at, in one size.
struct cover_image__ {
  cover__ cover;
  int size = 0;
};

struct catalogue__ {
  std::vector<spotify_client__> clients;
  std::vector<spotify_album__> albums;
  std::vector<spotify_track__> tracks;
  std::vector<spotify_playlist__> playlists;
  std::vector<deezer_album__> deezer_albums;
  std::vector<deezer_track__> deezer_tracks;

  std::unordered_map<std::string, std::size_t> client_by_id;
  std::unordered_map<std::string, std::size_t> album_by_id;
  std::unordered_map<std::string, std::size_t> track_by_id;
  std::unordered_map<std::string, std::size_t> playlist_by_id;
  // Upper-case ISRC to every Spotify track that carries it, in catalogue order.
  std::unordered_map<std::string, std::vector<std::size_t>> tracks_by_isrc;
  std::unordered_map<long long, std::size_t> deezer_album_by_id;
  std::unordered_map<std::string, std::size_t> deezer_album_by_upc;
  std::unordered_map<long long, std::size_t> deezer_track_by_id;
  // Upper-case ISRC to the first readable Deezer track that carries it (else the first).
  std::unordered_map<std::string, std::size_t> deezer_track_by_isrc;
  std::vector<jiosaavn_album__> jiosaavn_albums;
  std::vector<jiosaavn_song__> jiosaavn_songs;
  std::unordered_map<std::string, std::size_t> jiosaavn_album_by_id;
  std::unordered_map<std::string, std::size_t> jiosaavn_album_by_token;
  std::unordered_map<std::string, std::size_t> jiosaavn_song_by_token;
  // A title or artist word to the albums that hold it, in catalogue order.
  std::unordered_map<std::string, std::vector<std::size_t>> jiosaavn_albums_by_word;
  // Covers by their place on the image servers: "scdn/image/ab67...", for Spotify's
  // i.scdn.co, and "saavncdn/622/Drive-...-500x500.jpg", for JioSaavn's c.saavncdn.com.
  std::unordered_map<std::string, cover_image__> cover_by_path;
};

// The track's own artists, or else its album's.
const std::vector<spotify_artist__>& track_artists(const catalogue__& c, const spotify_track__& t);

// Fills the catalogue from its JSON form. False with a message naming the faulty member.
bool catalogue_from_json(const json_value& root, catalogue__& out, std::string& error);
// Reads and parses the file, then catalogue_from_json.
bool load_catalogue(const std::string& path, catalogue__& out, std::string& error);

// A Spotify id: 22 characters of 0-9, A-Z, a-z.
bool is_base62_id(const std::string& id);
