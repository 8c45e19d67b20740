/*
 * Builds the JSON that the JioSaavn wrapper answers with, and the page paths and links that the
 * web pages share. An album answer follows the album's song indices into the catalogue and writes
 * a full object for each, while a search hit gives only API addresses for the same songs. Texts
 * pass through as the catalogue holds them, HTML references included, so decoding is left to the
 * reader.
 */
#include "jiosaavn_objects.h"

#include <chrono>
#include <cstdlib>

#include "cover_addresses.h"
#include "hashing.h"

namespace {

const std::string web = "https://www.jiosaavn.com";

// The members are keyed by size, "50x50", "150x150" and "500x500", and all three come from the
// same cover_file.
json_value images_json(const jiosaavn_album__& a, const std::string& base) {
  json_value v = json_value::object();
  for (int size : {50, 150, 500}) {
    std::string n = std::to_string(size);
    v[n + "x" + n] = jiosaavn_cover_address(a.cover_file, size, base);
  }
  return v;
}

std::string api_of(const std::string& base) { return base + "/jiosaavn-api"; }

// atoi gives 0 for an empty or non-numeric year, so the member is a number even then.
json_value year_number(const std::string& year) { return std::atoi(year.c_str()); }

// The folder is the part of cover_file before its first "/", or the whole name when it has none.
// The digest depends on the song id but not on the bitrate, so the addresses of one song differ
// only in their ending, such as "_96.mp4" and "_320.mp4".
std::string media_address(const jiosaavn_album__& a, const jiosaavn_song__& s, int kbps) {
  return "https://aac.saavncdn.com/" + a.cover_file.substr(0, a.cover_file.find('/')) + "/" +
         hex_digest("media" + s.id, 32) + "_" + std::to_string(kbps) + ".mp4";
}

json_value song_json(const jiosaavn_album__& a, const jiosaavn_song__& s, const std::string& base) {
  json_value v;
  v["id"] = s.id;
  v["song"] = s.song;
  v["album"] = a.title;
  v["year"] = year_number(a.year);
  v["primary_artists"] = s.primary_artists;
  v["singers"] = s.singers;
  v["image"] = jiosaavn_cover_address(a.cover_file, 500, base);
  v["images"] = images_json(a, base);
  v["duration"] = s.duration;
  v["label"] = a.label;
  v["albumid"] = a.id;
  v["language"] = a.language;
  // The sign is written as an HTML reference; decode_html_references turns it into the character
  // itself.
  v["copyright_text"] = "&copy; " + a.year + " " + a.label;
  v["has_lyrics"] = false;
  v["lyrics"] = json_value();
  v["media_url"] = media_address(a, s, 160);
  for (int kbps : {96, 160, 320})
    v["media_urls"][std::to_string(kbps) + "_KBPS"] = media_address(a, s, kbps);
  v["perma_url"] = jiosaavn_song_link(s);
  v["album_url"] = jiosaavn_album_link(a);
  v["release_date"] = s.release_date;
  v["api_url"]["song"] = api_of(base) + "/song?id=" + s.id;
  v["api_url"]["album"] = api_of(base) + "/album?id=" + a.id;
  return v;
}

}  // namespace

std::string jiosaavn_album_path(const jiosaavn_album__& a) {
  return "/album/" + a.slug + "/" + a.token;
}

std::string jiosaavn_song_path(const jiosaavn_song__& s) {
  return "/song/" + s.slug + "/" + s.token;
}

std::string jiosaavn_album_link(const jiosaavn_album__& a) { return web + jiosaavn_album_path(a); }

// A perma_url in the catalogue wins over the link made from slug and token. The path function
// ignores it, so the two can point to different pages.
std::string jiosaavn_song_link(const jiosaavn_song__& s) {
  return s.perma_url.empty() ? web + jiosaavn_song_path(s) : s.perma_url;
}

json_value jiosaavn_search_hit(const catalogue__& c, const jiosaavn_album__& a, const std::string& base) {
  json_value v;
  v["id"] = a.id;
  v["title"] = a.title;
  v["image"] = jiosaavn_cover_address(a.cover_file, 150, base);
  v["images"] = images_json(a, base);
  v["music"] = a.primary_artists;
  v["description"] = a.year + " \xC2\xB7 " + a.language + " Album \xC2\xB7 " + a.primary_artists;
  v["more_info"]["year"] = year_number(a.year);
  v["more_info"]["language"] = a.language;
  v["url"] = jiosaavn_album_link(a);
  // Set before the loop so that an album without songs still has the member, as an empty list.
  v["api_url"]["songs"] = json_value::array();
  for (std::size_t i : a.songs)
    v["api_url"]["songs"].push_back(api_of(base) + "/song?id=" + c.jiosaavn_songs[i].id);
  v["api_url"]["album"] = api_of(base) + "/album?id=" + a.id;
  return v;
}

json_value jiosaavn_album_json(const catalogue__& c, const jiosaavn_album__& a, const std::string& base) {
  json_value v;
  v["status"] = true;
  v["serverTime"] = server_time();
  v["albumid"] = a.id;
  v["title"] = a.title;
  v["name"] = a.title;
  // Text here, whereas song_json and the search hit give the year as a number.
  v["year"] = a.year;
  v["primary_artists"] = a.primary_artists;
  v["image"] = jiosaavn_cover_address(a.cover_file, 500, base);
  v["songs"] = json_value::array();
  for (std::size_t i : a.songs) v["songs"].push_back(song_json(a, c.jiosaavn_songs[i], base));
  // jiosaavn_album_link does not look at the album's perma_url, so the choice is made here.
  v["perma_url"] = a.perma_url.empty() ? jiosaavn_album_link(a) : a.perma_url;
  v["release_date"] = a.release_date;
  return v;
}

json_value jiosaavn_error(const std::string& message) {
  json_value v;
  v["statis"] = false;
  v["message"] = message;
  return v;
}

json_value server_time() {
  auto now = std::chrono::system_clock::now().time_since_epoch();
  // Milliseconds since 1970 no longer fit in 32 bits, hence the 64-bit type.
  return static_cast<std::int64_t>(std::chrono::duration_cast<std::chrono::milliseconds>(now).count());
}
