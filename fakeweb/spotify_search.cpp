/*
 * Answers a search over the catalogue in three steps: check the request's parameters, turn the
 * query text into a track_query__, and collect the tracks that meet it. The conditions of a
 * track_query__ are joined by "and", so each further word can only narrow the result. Just the
 * type "track" is looked up; the other known types get an empty page with total 0. Every requested
 * type adds one page to the same body, under its plural name. A bad parameter ends the search at
 * once with a 400 answer.
 */
#include "spotify_search.h"

#include <cctype>
#include <vector>

#include "answer.h"
#include "spotify_objects.h"

namespace {

std::string lower(std::string s) {
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

std::string upper(std::string s) {
  for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

// Only the haystack is lowered here, so the caller must pass a needle already in lower case, as
// read_query does. An empty needle is found in any text, so "track:" without a value excludes
// nothing.
bool contains(const std::string& haystack, const std::string& lower_needle) {
  return lower(haystack).find(lower_needle) != std::string::npos;
}

// Words separated by blanks; double quotes keep blanks inside a word and are removed.
std::vector<std::string> query_words(const std::string& q) {
  std::vector<std::string> words;
  std::string word;
  bool quoted = false;
  for (char c : q) {
    if (c == '"') {
      // A quote switches the state wherever it stands, also inside a word: album:"blue sky"
      // becomes the one word album:blue sky. A quote left open runs to the end of the query.
      quoted = !quoted;
    } else if (!quoted && std::isspace(static_cast<unsigned char>(c))) {
      if (!word.empty()) words.push_back(word);
      word.clear();
    } else {
      word += c;
    }
  }
  if (!word.empty()) words.push_back(word);
  return words;
}

struct track_query__ {
  std::string isrc;
  // Set apart from the text so that "isrc:" without a value still counts as a search by ISRC.
  bool has_isrc = false;
  int year_from = 0;
  int year_to = 9999;
  std::vector<std::string> names;    // lower case; any of track, artist or album name
  std::vector<std::string> tracks;   // lower case "track:" values
  std::vector<std::string> albums;   // lower case "album:" values
  std::vector<std::string> artists;  // lower case "artist:" values
};

// "2019" or "2018-2019"; anything else leaves the range open, as the service ignores it.
void read_years(const std::string& text, track_query__& q) {
  std::size_t dash = text.find('-');
  int from = 0;
  int to = 0;
  // Both ends go into locals first, so a bad second half, as in "2018-x", leaves the range in q
  // untouched. Without a dash, substr up to npos takes the whole text.
  if (!parse_count(text.substr(0, dash), from)) return;
  if (dash == std::string::npos)
    to = from;
  else if (!parse_count(text.substr(dash + 1), to))
    return;
  q.year_from = from;
  q.year_to = to;
}

// The first colon splits a word into field and value. A repeated "isrc:" or "year:" replaces the
// earlier one, while track, album, artist and plain words add up.
track_query__ read_query(const std::string& q) {
  track_query__ out;
  for (const std::string& word : query_words(q)) {
    std::size_t colon = word.find(':');
    std::string field = colon == std::string::npos ? "" : lower(word.substr(0, colon));
    std::string value = colon == std::string::npos ? word : word.substr(colon + 1);
    if (field == "isrc") {
      // find_tracks looks the code up by its exact text, so its case is settled here.
      out.isrc = upper(value);
      out.has_isrc = true;
    } else if (field == "year") {
      read_years(value, out);
    } else if (field == "track") {
      out.tracks.push_back(lower(value));
    } else if (field == "album") {
      out.albums.push_back(lower(value));
    } else if (field == "artist") {
      out.artists.push_back(lower(value));
    } else if (field.empty() ||
               field.find_first_not_of("abcdefghijklmnopqrstuvwxyz") != std::string::npos) {
      // A word counts as plain when the part before the colon is empty or holds something other
      // than letters: "4:33" is searched for whole. An unknown field made of letters, such as
      // "genre:rock", is dropped.
      out.names.push_back(lower(word));
    }
  }
  return out;
}

bool any_artist(const std::vector<spotify_artist__>& artists, const std::string& needle) {
  for (const spotify_artist__& a : artists)
    if (contains(a.name, needle)) return true;
  return false;
}

bool matches(const catalogue__& c, const spotify_track__& t, const track_query__& q) {
  const spotify_album__& album = c.albums[t.album];
  int year = 0;
  // The year is the first four characters of the album's release date, and both ends of the range
  // are included. A date whose year cannot be read excludes the track even when no year was asked
  // for.
  if (!parse_count(album.release_date.substr(0, 4), year) || year < q.year_from || year > q.year_to)
    return false;
  for (const std::string& n : q.tracks)
    if (!contains(t.name, n)) return false;
  for (const std::string& n : q.albums)
    if (!contains(album.name, n)) return false;
  for (const std::string& n : q.artists)
    if (!any_artist(track_artists(c, t), n)) return false;
  // Each plain word may match in a different place: of two words, one can be in the title and the
  // other in an artist's name.
  for (const std::string& n : q.names)
    if (!contains(t.name, n) && !contains(album.name, n) && !any_artist(track_artists(c, t), n))
      return false;
  return true;
}

std::vector<std::size_t> find_tracks(const catalogue__& c, const track_query__& q) {
  std::vector<std::size_t> found;
  // The index only narrows the candidates; matches still applies the year and the other conditions
  // to them. Without an ISRC the whole catalogue is scanned, in its own order.
  if (q.has_isrc) {
    auto hit = c.tracks_by_isrc.find(q.isrc);
    if (hit == c.tracks_by_isrc.end()) return found;
    for (std::size_t i : hit->second)
      if (matches(c, c.tracks[i], q)) found.push_back(i);
    return found;
  }
  for (std::size_t i = 0; i < c.tracks.size(); ++i)
    if (matches(c, c.tracks[i], q)) found.push_back(i);
  return found;
}

search_answer__ refuse(const std::string& message) { return {400, spotify_error(400, message)}; }

const char* const known_types[] = {"album", "artist",  "playlist", "track",
                                   "show",  "episode", "audiobook"};

}  // namespace

search_answer__ spotify_search(const catalogue__& c, const httplib::Request& req,
                               const std::string& api) {
  std::string q = req.get_param_value("q");
  std::string types = req.get_param_value("type");
  std::string market = req.get_param_value("market");
  if (q.empty()) return refuse("No search query");
  if (types.empty()) return refuse("Missing parameter type");
  int limit = 5;
  int offset = 0;
  if (req.has_param("limit") &&
      (!parse_count(req.get_param_value("limit"), limit) || limit < 1 || limit > 10))
    return refuse("Invalid limit");
  if (req.has_param("offset") &&
      (!parse_count(req.get_param_value("offset"), offset) || offset > 1000))
    return refuse("Invalid offset");

  // The page's links repeat the search, so lead holds its parameters and ends in "&", ready for
  // the offset and limit that spotify_page puts after it.
  std::string lead = "query=" + url_encode(q) + "&type=" + url_encode(types) + "&";
  if (!market.empty()) lead += "market=" + url_encode(market) + "&";
  std::string address = api + "/v1/search";
  search_answer__ answer;
  answer.body = json_value::object();
  std::size_t start = 0;
  // The "<=" lets a trailing comma count: "track," yields "track" and then an empty type, which is
  // refused as unknown.
  while (start <= types.size()) {
    std::size_t comma = types.find(',', start);
    if (comma == std::string::npos) comma = types.size();
    std::string type = types.substr(start, comma - start);
    start = comma + 1;
    bool known = false;
    for (const char* k : known_types) known = known || type == k;
    // Pages already built for earlier types are dropped with the answer.
    if (!known) return refuse("Bad search type field " + type);
    json_value items = json_value::array();
    int total = 0;
    if (type == "track") {
      std::vector<std::size_t> found = find_tracks(c, read_query(q));
      total = static_cast<int>(found.size());
      // total counts all matches, not those on the page: with offset 4, limit 5 and 7 matches,
      // entries 4 to 6 are listed. An offset past the end gives an empty page.
      for (int i = offset; i < total && i < offset + limit; ++i)
        items.push_back(spotify_track_json(c, c.tracks[found[i]], api));
    }
    answer.body[type + "s"] = spotify_page(address, lead, "", offset, limit, total, items);
  }
  return answer;
}
