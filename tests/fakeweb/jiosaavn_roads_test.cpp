// The sample catalogue's JioSaavn playlists walk the roads fakeweb/README.md promises. A
// follower takes each entry the way the JioSaavn converter does (caches, the JSON API
// searches widened by the ISRC siblings, the cover check, the song inside the album, then
// the site search), with the programs' own encoders, and writes down each step; covers are
// compared as a careful comparison would (cover_checks.h), and the site's hits are those
// its search call gives the page.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>
#include <set>
#include <tuple>

#include "cover_checks.h"
#include "curl_call.h"
#include "encoders.h"
#include "fakeweb_server.h"
#include "sample_catalogue.h"
#include "text.h"

namespace {

// Only the length of this prefix is used: cutting that many characters off a JioSaavn link leaves
// the path that the fake site is asked for, so the links cut must begin with it.
const std::string public_site = "https://www.jiosaavn.com";

// Names are compared in this reduced form: "Don't Look Back" becomes "dontlookback". Bytes from
// 0x80 up are dropped, so a title wholly in another script becomes empty. The unsigned char keeps
// the argument of std::isalnum in its legal range.
std::string letters_and_digits(const std::string& text) {
  std::string out;
  for (unsigned char c : text)
    if (std::isalnum(c) && c < 0x80) out += static_cast<char>(std::tolower(c));
  return out;
}

// Lets an album called "Name (OST)" meet one called "Name (Original Motion Picture Soundtrack)":
// both come down to "Name". Each suffix includes its leading blank, so none is left behind.
std::string without_suffixes(std::string name) {
  for (const char* suffix : {" (Original Motion Picture Soundtrack)", " - Single", " (OST)"})
    name = replace_string_all(name, suffix, "", 0);
  return name;
}

// The From clause: " (From \"Film\")" and its five other forms.
struct from_clause {
  // Where the marker begins; npos means that the name has no From clause, and the other two
  // members then mean nothing.
  std::size_t at = std::string::npos;
  // The first character after the opening quote.
  std::size_t start = 0;
  char quote = '"';
};

// Markers are tried in the order of the array, not of their place in the name. For Rain (From
// "Film") the marker is found at 4 and is 8 characters long, so start is 12 and quote is the
// marker's last character.
from_clause find_from(const std::string& name) {
  static const char* markers[] = {" - From \"", " - From '", " (From \"",
                                  " (From '",   " [From \"", " [From '"};
  for (const char* m : markers) {
    std::size_t at = name.find(m);
    if (at != std::string::npos) {
      std::string marker = m;
      return {at, at + marker.size(), marker.back()};
    }
  }
  return {};
}

// Stricter than find_from: the text after the opening quote may hold at most one double quote when
// the clause uses those, and at most one single quote in either form. Film") passes, while A" and
// "B") has three and is refused.
bool has_from(const std::string& name) {
  from_clause f = find_from(name);
  if (f.at == std::string::npos) return false;
  std::string rest = name.substr(f.start);
  if (f.quote == '"' && std::count(rest.begin(), rest.end(), '"') >= 2) return false;
  return std::count(rest.begin(), rest.end(), '\'') < 2;
}

// The text between the opening quote and the last quote of the same kind. A name without a clause
// comes back whole. Without a closing quote rfind lands on the opening one, just before start, and
// the result is empty.
std::string from_source(const std::string& name) {
  from_clause f = find_from(name);
  if (f.at == std::string::npos) return name;
  std::size_t last = name.rfind(f.quote);
  return last < f.start ? "" : name.substr(f.start, last - f.start);
}

// The part before the clause, or the whole name if there is none. The markers start with a blank,
// so no blank trails the result.
std::string from_title(const std::string& name) {
  from_clause f = find_from(name);
  return f.at == std::string::npos ? name : name.substr(0, f.at);
}

// "m:ss" or "h:mm:ss"; -1 for anything else ("NaN:NaN").
int seconds_of(const std::string& text) {
  int total = 0;
  std::size_t start = 0;
  bool any = false;
  // The bound includes the end of the text so that a trailing colon yields an empty part and is
  // refused.
  while (start <= text.size()) {
    std::size_t colon = text.find(':', start);
    std::string part =
        text.substr(start, colon == std::string::npos ? std::string::npos : colon - start);
    if (part.empty() || part.find_first_not_of("0123456789") != std::string::npos) return -1;
    // Each further part shifts the sum by a factor of 60: "1:02:05" goes 1, 62, 3725.
    total = total * 60 + std::stoi(part);
    any = true;
    if (colon == std::string::npos) break;
    start = colon + 1;
  }
  // A bare number without a colon is not a length either.
  return any && text.find(':') != std::string::npos ? total : -1;
}

// One playlist entry flattened from the Spotify answer. The artists are joined by commas, which
// song_in splits again, and the first of them serves as a search word.
struct track__ {
  std::string id, title, album, album_id, artists, release_date, isrc, cover;
  // Stays -1 when the entry has no item, which follow takes as the sign not to search.
  int seconds = -1;
};

// A hit of either search. The JSON API's hits hold the full link and the large cover; the site's
// hold only the path in url, with image and id empty until the album is read.
struct candidate__ {
  std::string title, url, image, id;  // id: known for the JSON API's hits only
};

struct outcome__ {
  std::vector<std::string> steps;
  std::string link;  // the JioSaavn song link, empty when not found
};

// The two caches live as long as the object, so the outcome of an entry depends on those followed
// before it, also across playlists. A test that needs empty caches must make a new follower.
class follower__ {
 public:
  follower__(const fakeweb_server& server, bool chrome_search)
      : base_(server.base()), token_(fetch_token(server.base())), chrome_search_(chrome_search) {}

  // Gives one outcome per item of the answer, unavailable ones included, so that positions agree
  // with the playlist's entries.
  std::vector<outcome__> follow_playlist(const std::string& id) {
    http_reply r = curl_get(base_ + "/spotify-api/v1/playlists/" + id + "/items", token_);
    std::vector<outcome__> out;
    for (const json_value& entry : json_member(r.json, "items"))
      out.push_back(follow(record_of(entry["item"])));
    return out;
  }

 private:
  static track__ record_of(const json_value& item) {
    track__ t;
    // The default record keeps seconds at -1, and follow then writes "not searched".
    if (!item.is_object()) return t;
    t.id = json_text(json_member(item, "id"));
    t.title = json_text(json_member(item, "name"));
    t.album = json_text(json_member(json_member(item, "album"), "name"));
    t.album_id = json_text(json_member(json_member(item, "album"), "id"));
    for (const json_value& a : json_member(item, "artists"))
      t.artists += (t.artists.empty() ? "" : ",") + json_text(json_member(a, "name"));
    t.release_date = json_text(json_member(json_member(item, "album"), "release_date"));
    t.isrc = json_text(json_member(json_member(item, "external_ids"), "isrc"));
    t.cover = json_text(item["album"]["images"][0]["url"]);
    // Whole seconds, the fraction cut off: 218900 ms gives 218, the unit in which the album's song
    // lengths are compared.
    t.seconds = json_int(json_member(item, "duration_ms")) / 1000;
    return t;
  }

  json_value api_search(const std::string& query) {
    http_reply r = curl_call(base_ + "/jiosaavn-api/albumsearch?query=" + url_encoder(query));
    // References decoded, a quote escaped so that the JSON stays whole.
    return parse_json(decode_html_chars(r.body, 1));
  }

  // Decoded the way the search answer is: the songs' titles carry references too.
  json_value album_read(const std::string& id) {
    http_reply r = curl_call(base_ + "/jiosaavn-api/album?id=" + id);
    json_value album = r.json;
    // Decoded in place, so the titles song_in compares, and those kept in the album cache, are
    // plain text.
    for (json_value& song : album["songs"])
      song["song"] = decode_html_chars(json_text(json_member(song, "song")), 0);
    return album;
  }

  std::string download(const std::string& address, bool through_proxy) {
    if (!through_proxy) return curl_call(address).body;
    // The proxy is given host and path without the scheme, so the address must contain "//".
    std::string origin = address.substr(address.find("//") + 2);
    return curl_call(base_ + "/image-proxy/?url=" + url_encoder(origin)).body;
  }

  // The position (1-based) of the first Spotify cover the JioSaavn cover matches, or 0.
  int cover_match(const std::vector<std::string>& covers, const std::string& jiosaavn_image) {
    // The JioSaavn cover is fetched once; the Spotify covers are fetched one at a time, and none
    // after the first match.
    std::string theirs = download(jiosaavn_image, true);
    for (std::size_t i = 0; i < covers.size(); ++i)
      if (same_cover(download(covers[i], false), theirs)) return static_cast<int>(i) + 1;
    return 0;
  }

  std::string album_id_from_page(const std::string& path) {
    std::string page = curl_call(base_ + "/jiosaavn-web" + path).body;
    // The markers are tried in this order, and the id runs up to the next quote. An empty result
    // means that neither is on the page.
    for (const std::string marker : {"\"params\":{\"albumid\":\"", "\"album_id\":\""}) {
      std::size_t at = page.find(marker);
      if (at != std::string::npos) {
        at += marker.size();
        return page.substr(at, page.find('"', at) - at);
      }
    }
    return "";
  }

  // The song inside the album: the same title (letters and digits alike), within 8 seconds or
  // of unknown length, naming one of the artists among its singers; all of them first, then the
  // nearest length. Records the result.
  bool match_song(const track__& t, const json_value& album, outcome__& out, bool store_album) {
    // A miss leaves the link and both caches as they were, so the caller can go on to the next
    // album.
    std::string link = song_in(t, album);
    out.steps.push_back(link.empty() ? "song missing" : "song found");
    if (link.empty()) return false;
    out.link = link;
    songs_[t.id] = link;
    // Off when the album came out of the cache already.
    if (store_album) albums_[t.album_id] = album;
    return true;
  }

  // Picks the best song of one album without recording anything, so follow can look before it
  // decides. An empty string means that no song fits.
  static std::string song_in(const track__& t, const json_value& album) {
    bool from = has_from(t.album);
    // For an album named by a From clause the wanted title is the part of the album's name before
    // the clause, not the track's own title.
    std::string wanted = letters_and_digits(from ? from_title(t.album) : t.title);
    std::vector<std::string> names = split(t.artists, ",");
    std::string result;
    std::tuple<bool, bool, int> best{};
    for (const json_value& song : json_member(album, "songs")) {
      std::string name = json_text(json_member(song, "song"));
      if (from && has_from(name)) name = from_title(name);
      int length = seconds_of(json_text(json_member(song, "duration")));
      // The limit is inclusive: for a track of 200 s a song of 208 s passes and one of 209 s does
      // not. An unknown length passes here and is ranked last below.
      if (letters_and_digits(name) != wanted || (length >= 0 && std::abs(length - t.seconds) > 8)) continue;
      std::size_t present = 0;
      for (const std::string& singer : split(json_text(json_member(song, "singers")), ", "))
        present += std::count(names.begin(), names.end(), singer) > 0;
      if (present == 0) continue;
      // Tuples compare from the left and false sorts before true: a known length wins over an
      // unknown one, then all artists present over some missing, then the smaller gap. So (false,
      // false, 3) beats (false, true, 0).
      std::tuple<bool, bool, int> rank{length < 0, present < names.size(), std::abs(length - t.seconds)};
      // The strict comparison keeps the earlier song on a tie.
      if (result.empty() || rank < best) {
        best = rank;
        result = json_text(json_member(song, "perma_url"));
      }
    }
    return result;
  }

  // Keeps empty parts, and an empty text gives one empty part. The separator must not be empty, or
  // the loop would not advance.
  static std::vector<std::string> split(const std::string& text, const std::string& sep) {
    std::vector<std::string> parts;
    for (std::size_t s = 0, e; s <= text.size(); s = e + sep.size()) {
      e = text.find(sep, s);
      if (e == std::string::npos) e = text.size();
      parts.push_back(text.substr(s, e - s));
    }
    return parts;
  }

  // Finds the song again by its link and takes its date up to the first hyphen: "2014-11-14" gives
  // "2014". The result is empty when no song has the link.
  static std::string year_of_song(const json_value& album, const std::string& link) {
    for (const json_value& song : json_member(album, "songs"))
      if (json_text(json_member(song, "perma_url")) == link) {
        std::string date = json_text(json_member(song, "release_date"));
        return date.substr(0, date.find('-'));
      }
    return "";
  }

  // Goes from the cheapest source to the dearest and returns at the first song found; the link
  // stays empty when all fail. The order of the steps is what the tests compare, so moving a step
  // changes their expectations.
  outcome__ follow(const track__& t) {
    outcome__ out;
    if (t.seconds < 0) {
      out.steps.push_back("not searched");
      return out;
    }
    // Holds successes only, so a track that was not found is searched again when it is repeated.
    if (songs_.count(t.id)) {
      out.steps.push_back("song cache");
      out.link = songs_[t.id];
      return out;
    }
    // An album in the album cache that lacks the song leaves the track to the searches.
    if (albums_.count(t.album_id)) {
      out.steps.push_back("album cache");
      if (match_song(t, albums_[t.album_id], out, false)) return out;
    }
    std::string album = without_suffixes(t.album), title = t.title, primary = title, secondary;
    std::string first_artist = t.artists.substr(0, t.artists.find(','));
    std::string year = t.release_date.substr(0, t.release_date.find('-'));
    // If title and album are the same once suffixes are gone, the album adds nothing to the query
    // and the first artist takes its place. If the album merely continues a title with " - ", the
    // longer album name replaces the title. Otherwise title and album are both used.
    if (letters_and_digits(album) == letters_and_digits(title)) {
      secondary = first_artist;
    } else if (title.find(" - ") != std::string::npos &&
               album.compare(0, title.size(), title) == 0) {
      primary = album;
      secondary = first_artist;
    } else {
      secondary = album;
    }
    // Built before the From branch rewrites title and album, so the site search keeps the clause
    // in its words. Title and album go in as quoted phrases, followed by the bare year.
    std::string site_query = "\"" + primary + "\" \"" + secondary + "\" " + year;
    out.steps.push_back("api search");
    json_value results = api_search(primary + "+" + secondary + "+" + year)["results"];
    // The track's own cover stays first, so "cover 1" in a step means it, and a higher number
    // means a sibling's cover.
    std::vector<std::string> covers = {t.cover};
    std::vector<std::string> years = {year};
    // Both names must carry a clause; one alone leaves the track on the ordinary road.
    bool from = has_from(album) && has_from(title);
    if (from) {
      out.steps.push_back("sibling search");
      // From here on album means the film and title the bare song name; the sibling tests, the
      // second search and name_fits rely on that.
      album = from_source(t.album);
      title = from_title(t.title);
      int y = std::atoi(year.c_str());
      // Looks for the same recording on other albums from the release year or the one before: 2019
      // asks for 2018-2019.
      json_value found =
          curl_get(base_ + "/spotify-api/v1/search?q=" +
                       url_encoder("isrc:" + t.isrc + " year:" + std::to_string(y - 1) + "-" + year) +
                       "&type=track&market=IN&limit=10",
                   token_)
              .json;
      // A single hit is taken to be the track itself, which has no sibling to offer.
      if (json_int(json_member(json_member(found, "tracks"), "total")) != 1)
        for (const json_value& item : json_member(json_member(found, "tracks"), "items")) {
          std::string item_album = json_text(json_member(json_member(item, "album"), "name"));
          // A sibling must have no clause in either name, sit on an album that begins with the
          // film's name, and have the song's name in its title. These comparisons are exact in
          // case and punctuation, so they must run before both names are reduced below.
          if (has_from(item_album) || has_from(json_text(json_member(item, "name")))) continue;
          if (item_album.compare(0, album.size(), album) != 0) continue;
          if (json_text(json_member(item, "name")).find(title) == std::string::npos) continue;
          covers.push_back(json_text(item["album"]["images"][0]["url"]));
          std::string date = json_text(json_member(json_member(item, "album"), "release_date"));
          // The sibling's year becomes acceptable too, because the film's album may be dated
          // differently from the track's.
          years.push_back(date.substr(0, date.find('-')));
        }
      std::string second = album == title ? first_artist : album;
      if (!second.empty()) second += "+";
      out.steps.push_back("api search 2");
      // Appended after the first search's hits, so those are examined first and the numbering runs
      // on. An album that both searches find is listed twice.
      for (const json_value& hit : api_search(title + "+" + second + "+" + year)["results"])
        results.push_back(hit);
    }
    title = letters_and_digits(title);
    album = letters_and_digits(album);
    std::vector<candidate__> candidates;
    for (const json_value& hit : results)
      candidates.push_back(
          {json_text(json_member(hit, "title")), json_text(json_member(hit, "url")),
           replace_string_all(json_text(json_member(hit, "image")), "150x150.jpg", "500x500.jpg", 0),
           json_text(json_member(hit, "id"))});
    // Containment either way is enough: "citysounds" fits "citysoundsdeluxe" and the reverse. A
    // name without ASCII letters or digits is empty and fits everything, which leaves the decision
    // to the cover and the song.
    auto name_fits = [&](const std::string& candidate_title) {
      std::string name = without_suffixes(candidate_title);
      if (from) name = from_source(name);
      name = letters_and_digits(name);
      return name.find(album) != std::string::npos || album.find(name) != std::string::npos;
    };
    for (std::size_t i = 0; i < candidates.size(); ++i) {
      const candidate__& c = candidates[i];
      std::string number = "api " + std::to_string(i + 1);
      if (!name_fits(c.title)) {
        out.steps.push_back(number + " skipped");
        continue;
      }
      // The cover is checked before the album is read, so a rejected look-alike costs no album
      // request.
      int matched = cover_match(covers, c.image);
      if (!matched) {
        out.steps.push_back(number + " cover rejected");
        continue;
      }
      out.steps.push_back(number + " cover " + std::to_string(matched));
      // Only an album of the track's years is taken at once (the sample has no other).
      if (match_song(t, album_read(c.id), out, true)) return out;
    }
    // The site search, as the browser shows it.
    std::set<std::string> tried;
    // Takes in every API candidate, skipped ones too.
    for (const candidate__& c : candidates) tried.insert(c.url.substr(public_site.size()));
    out.steps.push_back("browser search");
    http_reply site = curl_call(
        base_ + "/jiosaavn-web/api.php?__call=search.getAlbumResults&q=" + url_encoder(site_query));
    std::vector<candidate__> hits;
    for (const json_value& hit : json_member(site.json, "results")) {
      std::string path = json_text(json_member(hit, "perma_url")).substr(public_site.size());
      // Dropped before numbering, so left-out albums take no number. With chrome_search_ set they
      // stay in and are examined a second time.
      if (!chrome_search_ && tried.count(path)) continue;
      hits.push_back({decode_html_chars(json_text(json_member(hit, "title")), 0), path, "", ""});
    }
    // Hits of the album's very name first.
    std::stable_partition(hits.begin(), hits.end(), [&](const candidate__& c) {
      return letters_and_digits(without_suffixes(from ? from_source(c.title) : c.title)) == album;
    });
    for (std::size_t j = 0; j < hits.size(); ++j) {
      // Counts on from the API candidates: after two of them the first site hit is "browser 3".
      std::string number = "browser " + std::to_string(candidates.size() + j + 1);
      if (!name_fits(hits[j].title)) {
        out.steps.push_back(number + " skipped");
        continue;
      }
      std::string id = album_id_from_page(hits[j].url);
      if (id.empty()) {
        out.steps.push_back(number + " no album id");
        // Ends the whole search for this track, while the other refusals in this loop move on to
        // the next hit.
        return out;
      }
      json_value a = album_read(id);
      // Uses song_in rather than match_song, since nothing may reach the caches until year and
      // cover have passed too.
      std::string link = song_in(t, a);
      if (link.empty()) {
        out.steps.push_back(number + " no song");
        continue;
      }
      if (!std::count(years.begin(), years.end(), year_of_song(a, link))) {
        // Taken only when no album of the track's years turns up (the sample has one).
        out.steps.push_back(number + " another year");
        continue;
      }
      // Site hits carry no cover, so the one in the album read is compared.
      int matched = cover_match(covers, json_text(json_member(a, "image")));
      if (!matched) {
        out.steps.push_back(number + " cover rejected");
        continue;
      }
      out.steps.push_back(number + " cover " + std::to_string(matched));
      // Repeats the choice made above on the same data, this time adding the "song found" step and
      // filling the link and both caches.
      match_song(t, a, out, true);
      return out;
    }
    return out;
  }

  std::string base_;
  std::string token_;
  bool chrome_search_;
  // Spotify track id to JioSaavn song link.
  std::map<std::string, std::string> songs_;
  // Spotify album id to the JioSaavn album as album_read returned it; the key is not the JioSaavn
  // id.
  std::map<std::string, json_value> albums_;
};

using steps = std::vector<std::string>;

const steps found_first = {"api search", "api 1 cover 1", "song found"};

TEST(JiosaavnRoads, EverySaavnRoadTakesTheRoadsTheReadmePromises) {
  fakeweb_server server;
  ASSERT_TRUE(server.running()) << server.error_output();
  follower__ follower(server, false);
  std::vector<outcome__> got = follower.follow_playlist(sample::every_saavn_road);
  const std::vector<steps> expected = {
      /* 1 first search */ found_first,
      /* 2 album cache */ {"album cache", "song found"},
      /* 3 song cache */ {"song cache"},
      /* 4 soundtrack name, a line of text on the cover */ found_first,
      /* 5 " - Single": title + first artist */ found_first,
      /* 6 " (OST)" against a soundtrack title */ found_first,
      /* 7 " - " title on an album that begins with it */ found_first,
      /* 8 From clause: the sibling's cover matches */
      {"api search", "sibling search", "api search 2", "api 1 cover 2", "song found"},
      /* 9 a recoloured look-alike first */
      {"api search", "api 1 cover rejected", "api 2 cover 1", "song found"},
      /* 10 two plain covers */
      {"api search", "api 1 cover rejected", "api 2 cover 1", "song found"},
      /* 11 9 s longer: the site search too */
      {"api search", "api 1 cover 1", "song missing", "browser search", "browser 2 skipped"},
      /* 12 4 s longer */ found_first,
      /* 13 extra and missing singers, a reprise */ found_first,
      /* 14 a missing singer, album cache */ {"album cache", "song found"},
      /* 15 1:02:05 */ found_first,
      /* 16 NaN:NaN, album cache */ {"album cache", "song found"},
      /* 17 non-Latin titles */ found_first,
      /* 18 site search only */
      {"api search", "api 1 skipped", "api 2 skipped", "browser search", "browser 3 cover 1",
       "song found"},
      /* 19 three API look-alikes, another year, then the album */
      {"api search", "api 1 cover rejected", "api 2 cover rejected", "api 3 cover rejected",
       "browser search", "browser 4 cover 1", "song found"},
      /* 20 nowhere */ {"api search", "browser search"},
      /* 21 a greyscale look-alike only */ {"api search", "api 1 cover rejected", "browser search"},
      /* 22 an album page without id */ {"api search", "browser search", "browser 1 no album id"},
      /* 23 HTML references */ found_first,
      /* 24 a track no longer available */ {"not searched"},
  };
  // Must stop the test on a mismatch, because the loop and the fixed positions below index both
  // lists.
  ASSERT_EQ(got.size(), expected.size());
  for (std::size_t i = 0; i < got.size(); ++i)
    EXPECT_EQ(got[i].steps, expected[i]) << "entry " << i + 1;
  // Where several songs could be taken, the right one is.
  json_value twin = curl_call(server.base() + "/jiosaavn-api/album?id=30100011").json;
  // Positions count from 0, so got[12] is entry 13 of the table.
  EXPECT_EQ(got[12].link, json_text(twin["songs"][0]["perma_url"]))
      << "the song of the title, not its reprise";
  EXPECT_EQ(got[13].link, json_text(twin["songs"][2]["perma_url"]));
  json_value paper = curl_call(server.base() + "/jiosaavn-api/album?id=30100019").json;
  EXPECT_EQ(got[18].link, json_text(paper["songs"][0]["perma_url"])) << "the album of the year";
}

TEST(JiosaavnRoads, ChromeSearchExaminesTriedAlbumsAgain) {
  fakeweb_server server;
  ASSERT_TRUE(server.running()) << server.error_output();
  follower__ follower(server, true);
  std::vector<outcome__> got = follower.follow_playlist(sample::every_saavn_road);
  ASSERT_EQ(got.size(), 24u);
  // Entry 21 again: its one API candidate comes back from the site search as number 2 and fails on
  // the same cover, where the default follower stops after "browser search".
  EXPECT_EQ(got[20].steps, (steps{"api search", "api 1 cover rejected", "browser search",
                                  "browser 2 cover rejected"}));
  EXPECT_EQ(got[18].steps.back(), "song found");
}

TEST(JiosaavnRoads, SaavnTripAndOddNames) {
  fakeweb_server server;
  ASSERT_TRUE(server.running()) << server.error_output();
  follower__ follower(server, false);
  std::vector<outcome__> trip = follower.follow_playlist(sample::saavn_trip);
  const std::vector<steps> expected = {
      found_first,
      found_first,
      {"api search", "sibling search", "api search 2", "api 1 cover 2", "song found"},
      {"api search", "api 1 cover rejected", "api 2 cover 1", "song found"},
      {"api search", "api 1 skipped", "api 2 skipped", "browser search", "browser 3 cover 1",
       "song found"},
      {"api search", "browser search"},
      {"album cache", "song found"},
  };
  ASSERT_EQ(trip.size(), expected.size());
  for (std::size_t i = 0; i < trip.size(); ++i) EXPECT_EQ(trip[i].steps, expected[i]) << i + 1;
  // The same follower goes on with the trip's caches filled; expecting found_first shows that
  // neither entry is answered from them.
  std::vector<outcome__> odd = follower.follow_playlist(sample::odd_names);
  ASSERT_EQ(odd.size(), 2u);
  for (const outcome__& o : odd) EXPECT_EQ(o.steps, found_first);
}

}  // namespace
