// accuracy_figures PROGRAM CATALOGUE CONVERTED FAILED [LOG]: how right one program's run on a
// generated catalogue was, as Markdown tables. PROGRAM is songhop (Deezer) or tracklift
// (JioSaavn); the catalogue's part for that service holds the ground truth: "truth" (track
// id: the right link, or null), "alternates" (track id: other links a listener would accept)
// and "causes" (track id: what makes the track hard). Every playlist entry counts, a song added
// twice twice. Strict figures count only the right link as right; the others count an
// acceptable alternate as right too. With tracklift's LOG (fakeweb --log), also the requests
// per track by road: the run is sequential, so the log splits into tracks, each searched track
// beginning with its first album search (a second follows the Spotify ISRC search).

#include <cstdio>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "json_read.h"

namespace {

// keep_empty: a result file's empty line is an entry (a track no longer available). Result
// files end without a line break, so an empty last line is an entry too.
std::vector<std::string> lines_of(const std::string& path, bool keep_empty) {
  // A file that cannot be opened reads as empty, and an empty file gives no lines, even with
  // keep_empty. Otherwise "a\n\nb" gives "a", "", "b" with keep_empty and "a", "b" without.
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  const std::string all = text.str();
  std::vector<std::string> lines;
  if (all.empty()) return lines;
  for (std::size_t start = 0;;) {
    std::size_t end = all.find('\n', start);
    std::string line = all.substr(start, end == std::string::npos ? std::string::npos : end - start);
    // The carriage return goes before the test for emptiness, so a line holding nothing else
    // counts as empty.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (keep_empty || !line.empty()) lines.push_back(line);
    if (end == std::string::npos) break;
    start = end + 1;
  }
  return lines;
}

// Turns a Spotify link into the track id that keys the catalogue's maps: ".../track/abc" gives
// "abc". Without a slash, rfind returns npos, npos + 1 wraps to 0 and the whole text comes back.
std::string after_last_slash(const std::string& link) { return link.substr(link.rfind('/') + 1); }

// compare clips its range to the text's length, so a text shorter than start gives false.
bool starts(const std::string& text, const std::string& start) { return text.compare(0, start.size(), start) == 0; }

// A table cell: no "|" or line break of the catalogue's names can break the table.
std::string cell(std::string text) {
  for (char& c : text)
    if (c == '|' || c == '\n' || c == '\r') c = ' ';
  return text;
}

// Multiplying by 100.0 first makes this a floating-point division: percent(3, 8) is 37.5. A whole
// of 0, such as a run that made no links, gives 0.
double percent(int part, int whole) { return whole ? 100.0 * part / whole : 0.0; }

// What a link on the service is: the song, its album and year.
struct named__ {
  std::string song, album, year;
};

// Names for the printed tables, looked up by exact key. A link spelled differently from its key
// here shows as "(unknown)", but the counts do not change, as they compare the links themselves.
struct names__ {
  std::map<std::string, named__> by_link;           // a service link: its song
  std::map<std::string, named__> spotify_by_track;  // a Spotify track id: its song
  std::string describe(const std::map<std::string, named__>& names, const std::string& key) const {
    auto hit = names.find(key);
    if (hit == names.end()) return "(unknown)";
    return cell(hit->second.song + " (" + hit->second.album + ", " + hit->second.year + ")");
  }
};

// Fills the Spotify map for either program and by_link for the one service asked for. A key that
// occurs twice keeps the song read last. A year is the first four characters of a date, "2019"
// from "2019-05-03"; substr(0, 4) also accepts a shorter or empty text.
names__ names_of(const json_value& catalogue, bool deezer) {
  names__ n;
  for (const json_value& album : json_elements(json_member(json_member(catalogue, "spotify"), "albums")))
    for (const json_value& track : json_elements(json_member(album, "tracks")))
      n.spotify_by_track[json_text(json_member(track, "id"))] = {
          json_text(json_member(track, "name")), json_text(json_member(album, "name")),
          json_text(json_member(album, "release_date")).substr(0, 4)};
  if (deezer) {
    for (const json_value& album : json_elements(json_member(json_member(catalogue, "deezer"), "albums")))
      for (const json_value& track : json_elements(json_member(album, "tracks"))) {
        std::string link = track.contains("link")
                               ? json_text(json_member(track, "link"))
                               : "https://www.deezer.com/track/" + json_text(json_member(track, "id"));
        n.by_link[link] = {json_text(json_member(track, "title")), json_text(json_member(album, "title")),
                           json_text(json_member(album, "release_date")).substr(0, 4)};
      }
  } else {
    for (const json_value& album : json_elements(json_member(json_member(catalogue, "jiosaavn"), "albums")))
      for (const json_value& song : json_elements(json_member(album, "songs"))) {
        // A song's own release date goes before its album's year, so a song can show another year
        // than its album.
        std::string date = song.contains("release_date") ? json_text(json_member(song, "release_date"))
                                                         : json_text(json_member(album, "year"));
        n.by_link["https://www.jiosaavn.com/song/" + json_text(json_member(song, "slug")) + "/" +
                  json_text(json_member(song, "token"))] = {
            json_text(json_member(song, "song")), json_text(json_member(album, "title")), date.substr(0, 4)};
      }
  }
  return n;
}

// Within one tally, links is acceptable plus wrong, and right never exceeds acceptable. Wrong and
// missed overlap: an entry whose right link is A but which got B, not an alternate, adds one to
// both. An entry without a right link cannot be missed.
struct tally__ {
  int entries = 0, answerable = 0, links = 0, right = 0, acceptable = 0, wrong = 0, missed = 0;
};

// An empty made means no link, and an empty truth means the catalogue names no right link, so two
// empty texts must not be taken for a match.
struct outcome__ {
  std::string track, made, truth;
  std::vector<std::string> causes;
};

// Requests of tracklift's run, split into tracks.
void print_roads(const std::string& log_path, int entries) {
  struct segment__ {
    int own = 0;      // tracklift's requests (through curl)
    int browser = 0;  // the companion's browser: search pages, the site's search call, thumbnails
    bool isrc = false, site = false;
  };
  std::vector<segment__> segments;
  std::string previous;
  for (const std::string& line : lines_of(log_path, false)) {
    std::istringstream words(line);
    std::string service, method, target, status, who;
    words >> service >> method >> target >> status >> who;
    // Lines of other services, and Spotify calls other than searches, belong to no track's road
    // and are left out.
    bool spotify_search = service == "spotify-api" && starts(target, "/v1/search?");
    bool jiosaavn = service == "jiosaavn-api" || service == "jiosaavn-web" || service == "image-proxy" ||
                    service == "scdn" || service == "saavncdn";
    if (!spotify_search && !jiosaavn) continue;
    // Browser requests count for the track begun last and leave previous alone, so one that comes
    // between the ISRC search and the second album search does not split the track.
    if (who == "browser") {
      if (!segments.empty()) {
        ++segments.back().browser;
        if (service == "jiosaavn-web" && starts(target, "/search/album/")) segments.back().site = true;
      }
      continue;
    }
    // Album search, Spotify search, album search make one track with three own requests, because
    // previous is "isrc" at the second album search. The next album search finds previous at
    // "jiosaavn-api" and begins a new track.
    if (service == "jiosaavn-api" && starts(target, "/albumsearch?") && previous != "isrc") segments.emplace_back();
    if (segments.empty()) continue;
    ++segments.back().own;
    if (spotify_search) segments.back().isrc = true;
    previous = spotify_search ? "isrc" : service;
  }
  struct road__ {
    int tracks = 0, own = 0, browser = 0;
  };
  std::map<std::string, road__> roads;
  int own = 0, browser = 0;
  for (const segment__& s : segments) {
    // The digit in front keeps the rows in road order, as the map sorts by name; printing drops it
    // and the space with substr(2).
    std::string name = s.site ? (s.isrc ? "3 ISRC siblings, then the web site search" : "2 JSON API, then the web site search")
                              : (s.isrc ? "1 ISRC siblings and a second search" : "0 JSON API search only");
    road__& r = roads[name];
    ++r.tracks;
    r.own += s.own;
    r.browser += s.browser;
    own += s.own;
    browser += s.browser;
  }
  std::printf("Requests per track by road: tracklift's own (through curl) and its companion's browser's.\n\n");
  std::printf("| Road | Tracks | tracklift's requests per track | the browser's requests per track |\n");
  std::printf("|---|---:|---:|---:|\n");
  // An entry that began no album search has no segment: 10 entries and 4 segments give 6 here.
  std::printf("| caches (song or album cache, or nothing to search) | %d | 0 | 0 |\n",
              entries - static_cast<int>(segments.size()));
  // A road is in the map only when a segment fell on it, so r.tracks is at least 1 in these
  // divisions.
  for (const auto& [name, r] : roads)
    std::printf("| %s | %d | %.2f | %.2f |\n", name.substr(2).c_str(), r.tracks, static_cast<double>(r.own) / r.tracks,
                static_cast<double>(r.browser) / r.tracks);
  // The cached entries are in the divisor too: 12 requests made for 4 of 10 entries print as 1.20,
  // not 3.00.
  std::printf("| every entry | %d | %.2f | %.2f |\n\n", entries, entries ? static_cast<double>(own) / entries : 0.0,
              entries ? static_cast<double>(browser) / entries : 0.0);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 5 && argc != 6) {
    std::fprintf(stderr, "usage: accuracy_figures songhop|tracklift CATALOGUE CONVERTED FAILED [LOG]\n");
    return 2;
  }
  const std::string program = argv[1];
  if (program != "songhop" && program != "tracklift") {
    std::fprintf(stderr, "accuracy_figures: the program is songhop or tracklift\n");
    return 2;
  }
  const bool deezer = program == "songhop";
  json_value catalogue;
  std::ifstream in(argv[2], std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  if (!in || !str2json(text.str(), catalogue, nullptr)) {
    std::fprintf(stderr, "accuracy_figures: %s does not parse\n", argv[2]);
    return 1;
  }
  const json_value& part = json_member(catalogue, deezer ? "deezer" : "jiosaavn");
  const json_value& truth = json_member(part, "truth");
  const json_value& alternates = json_member(part, "alternates");
  const json_value& causes = json_member(part, "causes");
  const names__ names = names_of(catalogue, deezer);

  // Each entry: the link made (empty: none) and what the truth says of it.
  std::vector<outcome__> outcomes;
  auto add = [&](const std::string& spotify_link, const std::string& made) {
    outcome__ o;
    o.track = after_last_slash(spotify_link);
    o.made = made;
    const json_value& want = json_member(truth, o.track.c_str());
    if (want.is_string()) o.truth = json_text(want);
    for (const json_value& c : json_elements(json_member(causes, o.track.c_str())))
      o.causes.push_back(json_text(c));
    // An entry without a cause still needs a row, or the table by cause would leave it out.
    if (o.causes.empty()) o.causes.push_back("none of these");
    outcomes.push_back(o);
  };
  for (const std::string& line : lines_of(argv[3], false)) {
    // Without a bar, substr(0, npos) takes the whole line as the track's link, and the entry
    // counts as one with no link made.
    std::size_t bar = line.find('|');
    add(line.substr(0, bar), bar == std::string::npos ? "" : line.substr(bar + 1));
  }
  // An empty line adds an entry with an empty track id. It raises the number of entries, which is
  // the divisor of neither precision nor recall.
  for (const std::string& line : lines_of(argv[4], true)) add(line, "");

  auto acceptable = [&](const outcome__& o) {
    // This test comes first, since a missing link and a missing truth are both empty and would
    // compare equal below.
    if (o.made.empty()) return false;
    if (o.made == o.truth) return true;
    for (const json_value& a : json_elements(json_member(alternates, o.track.c_str())))
      if (json_text(a) == o.made) return true;
    return false;
  };

  tally__ all;
  std::map<std::string, tally__> by_cause;
  std::vector<const outcome__*> wrong, missed;
  for (const outcome__& o : outcomes) {
    // The pointers stay valid while operator[] adds further causes, because a std::map does not
    // move its elements. An entry with two causes goes into three tallies, so the rows by cause
    // can add up to more than the entries.
    std::vector<tally__*> tallies{&all};
    for (const std::string& c : o.causes) tallies.push_back(&by_cause[c]);
    const bool right = !o.made.empty() && o.made == o.truth;
    const bool fine = acceptable(o);
    for (tally__* t : tallies) {
      ++t->entries;
      t->answerable += !o.truth.empty();
      t->links += !o.made.empty();
      t->right += right;
      t->acceptable += fine;
      t->wrong += !o.made.empty() && !fine;
      t->missed += !o.truth.empty() && !fine;
    }
    // Both lists point into outcomes, which must not grow from here on, or the pointers would
    // dangle.
    if (!o.made.empty() && !fine) wrong.push_back(&o);
    if (!o.truth.empty() && !fine) missed.push_back(&o);
  }
  // Recall counts its hits among entries with a right link. An alternate accepted where the truth
  // is null helps precision but stays out here: one answerable track found plus one such entry
  // would otherwise give 2 of 1, or 200 %.
  int found_right = 0, found_acceptable = 0;
  for (const outcome__& o : outcomes)
    if (!o.truth.empty()) {
      found_right += !o.made.empty() && o.made == o.truth;
      found_acceptable += acceptable(o);
    }

  std::printf("| Program | Entries | Links made | Right | Right or acceptable | Precision, strict | Precision | "
              "With a right answer | Found right | Found right or acceptable | Recall, strict | Recall |\n");
  std::printf("|---|---:|---:|---:|---:|---:|---:|---:|---:|---:|---:|---:|\n");
  std::printf("| %s | %d | %d | %d | %d | %.2f %% | %.2f %% | %d | %d | %d | %.2f %% | %.2f %% |\n\n", program.c_str(),
              all.entries, all.links, all.right, all.acceptable, percent(all.right, all.links),
              percent(all.acceptable, all.links), all.answerable, found_right, found_acceptable,
              percent(found_right, all.answerable), percent(found_acceptable, all.answerable));

  std::printf("By cause (an entry counts under each of its causes):\n\n");
  std::printf("| Cause | Entries | With a right answer | Links made | Right | Right or acceptable | Wrong | Missed |\n");
  std::printf("|---|---:|---:|---:|---:|---:|---:|---:|\n");
  for (const auto& [cause, t] : by_cause)
    std::printf("| %s | %d | %d | %d | %d | %d | %d | %d |\n", cell(cause).c_str(), t.entries, t.answerable, t.links,
                t.right, t.acceptable, t.wrong, t.missed);
  std::printf("\n");

  auto causes_of = [](const outcome__& o) {
    std::string joined;
    for (const std::string& c : o.causes) joined += (joined.empty() ? "" : "; ") + c;
    return cell(joined);
  };
  std::printf("Wrong links: %zu.\n\n", wrong.size());
  if (!wrong.empty()) {
    std::printf("| Spotify track | Causes | Link made | Right link |\n|---|---|---|---|\n");
    for (const outcome__* o : wrong)
      std::printf("| %s | %s | %s | %s |\n", names.describe(names.spotify_by_track, o->track).c_str(),
                  causes_of(*o).c_str(), names.describe(names.by_link, o->made).c_str(),
                  o->truth.empty() ? "none" : names.describe(names.by_link, o->truth).c_str());
    std::printf("\n");
  }
  std::printf("Songs with a right answer not found: %zu.\n\n", missed.size());
  if (!missed.empty()) {
    std::printf("| Spotify track | Causes | Right link |\n|---|---|---|\n");
    for (const outcome__* o : missed)
      std::printf("| %s | %s | %s |\n", names.describe(names.spotify_by_track, o->track).c_str(), causes_of(*o).c_str(),
                  names.describe(names.by_link, o->truth).c_str());
    std::printf("\n");
  }
  if (argc == 6 && !deezer) print_roads(argv[5], all.entries);
  return 0;
}
