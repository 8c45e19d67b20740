// tracklift_figures CATALOGUE CONVERTED FAILED LOG: the figures of a tracklift run on a
// generated catalogue. Match accuracy against the catalogue's ground truth (jiosaavn.truth:
// Spotify track id -> the right JioSaavn song link, or null), and the requests per track by
// road, read from fakeweb's request log. The run is sequential, so the log splits into
// tracks: each searched track begins with its first album search (a second search follows
// the Spotify ISRC search); tracks that made no request were decided by the caches.
#include <json/json.h>

#include <cstdio>
#include <fstream>
#include <iostream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace {

// keep_empty: a result file's empty line is an entry (a track no longer available).
std::vector<std::string> lines_of(const std::string& path, bool keep_empty) {
  std::ifstream in(path);
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);)
    if (keep_empty || !line.empty()) lines.push_back(line);
  return lines;
}

std::string track_id(const std::string& link) { return link.substr(link.rfind('/') + 1); }

bool starts(const std::string& text, const std::string& start) { return text.compare(0, start.size(), start) == 0; }

struct segment__ {
  int own = 0;      // tracklift's requests (through curl)
  int browser = 0;  // the companion's browser: search pages, the site's search call, thumbnails
  bool isrc = false, site = false;
};

}  // namespace

int main(int argc, char** argv) {
  if (argc != 5) {
    std::fprintf(stderr, "usage: tracklift_figures CATALOGUE CONVERTED FAILED LOG\n");
    return 2;
  }
  Json::Value catalogue;
  std::ifstream in(argv[1]);
  Json::CharReaderBuilder builder;
  std::string errors;
  if (!Json::parseFromStream(builder, in, &catalogue, &errors)) {
    std::fprintf(stderr, "tracklift_figures: %s does not parse\n", argv[1]);
    return 1;
  }
  const Json::Value& truth = catalogue["jiosaavn"]["truth"];

  // Accuracy, per playlist entry.
  int links = 0, right = 0, expected = 0, entries = 0;
  for (const std::string& line : lines_of(argv[2], false)) {
    std::size_t bar = line.find('|');
    const Json::Value& want = truth[track_id(line.substr(0, bar))];
    ++entries;
    ++links;
    if (want.isString()) {
      ++expected;
      if (want.asString() == line.substr(bar + 1)) ++right;
    }
  }
  for (const std::string& line : lines_of(argv[3], true)) {
    ++entries;
    const Json::Value& want = truth[track_id(line)];
    if (want.isString()) ++expected;
  }

  // Requests, split into tracks.
  std::vector<segment__> segments;
  std::string previous;
  for (const std::string& line : lines_of(argv[4], false)) {
    std::istringstream words(line);
    std::string service, method, target, status, who;
    words >> service >> method >> target >> status >> who;
    bool spotify_search = service == "spotify-api" && starts(target, "/v1/search?");
    bool jiosaavn = service == "jiosaavn-api" || service == "jiosaavn-web" || service == "image-proxy" ||
                    service == "scdn" || service == "saavncdn";
    if (!spotify_search && !jiosaavn) continue;
    if (who == "browser") {
      if (!segments.empty()) {
        ++segments.back().browser;
        if (service == "jiosaavn-web" && starts(target, "/search/album/")) segments.back().site = true;
      }
      continue;
    }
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
  for (const segment__& s : segments) {
    std::string name = s.site ? (s.isrc ? "3 ISRC siblings, then the web site search" : "2 JSON API, then the web site search")
                              : (s.isrc ? "1 ISRC siblings and a second search" : "0 JSON API search only");
    road__& r = roads[name];
    ++r.tracks;
    r.own += s.own;
    r.browser += s.browser;
  }
  int total_own = 0, total_browser = 0;
  for (const auto& [name, r] : roads) {
    total_own += r.own;
    total_browser += r.browser;
  }

  std::printf("| Entries | Links made | Right | Precision | Truth is a link | Found right | Recall |\n");
  std::printf("|---:|---:|---:|---:|---:|---:|---:|\n");
  std::printf("| %d | %d | %d | %.1f %% | %d | %d | %.1f %% |\n\n", entries, links, right,
              links ? 100.0 * right / links : 0.0, expected, right, expected ? 100.0 * right / expected : 0.0);
  std::printf("| Road | Tracks | tracklift's requests per track | the browser's requests per track |\n");
  std::printf("|---|---:|---:|---:|\n");
  std::printf("| caches (song or album cache, or nothing to search) | %d | 0 | 0 |\n",
              entries - static_cast<int>(segments.size()));
  for (const auto& [name, r] : roads)
    std::printf("| %s | %d | %.2f | %.2f |\n", name.substr(2).c_str(), r.tracks, static_cast<double>(r.own) / r.tracks,
                static_cast<double>(r.browser) / r.tracks);
  std::printf("| every entry | %d | %.2f | %.2f |\n", entries, entries ? static_cast<double>(total_own) / entries : 0.0,
              entries ? static_cast<double>(total_browser) / entries : 0.0);
  return 0;
}
