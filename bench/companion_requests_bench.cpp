// Times requests to the companion server as tracklift makes them, each through a curl process:
// /img-compare of a Spotify-sized and a JioSaavn-sized cover, and /search against the page's
// own script delay, the first search of a run (the browser starts) apart.
//   companion_requests_bench ROUNDS DELAY_MS...
// prints "compare median_ms min_ms max_ms", "floor ..." (the same for "/"), then one line per delay:
// "search delay_ms first_s later_median_s later_min_s later_max_s"
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "artwork.h"
#include "companion_process.h"
#include "search_pages.h"

namespace {

double seconds_since(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

double timed_search(const companion_process& companion, const std::string& address, bool& hits) {
  auto start = std::chrono::steady_clock::now();
  http_reply reply = companion.get("/search?url=" + address);
  hits = reply.status == 200 && reply.body.find("href=\"/album/bench/") != std::string::npos;
  return seconds_since(start);
}

bool time_comparisons(int rounds) {
  companion_process companion;
  if (!companion.listening()) return false;
  std::ofstream(companion.folder().file("spotify.jpg"), std::ios::binary)
      << artwork_jpeg("album-1", artwork_variant::same, 640, 90);
  std::ofstream(companion.folder().file("jiosaavn.jpg"), std::ios::binary)
      << artwork_jpeg("album-1", artwork_variant::text_line, 500, 80);
  // Taken in turns with "/", the floor: the same curl process and round trip, no work.
  std::vector<double> compare, floor;
  for (int r = 0; r < rounds; ++r) {
    auto start = std::chrono::steady_clock::now();
    http_reply reply = companion.get("/img-compare?paths=spotify.jpg|jiosaavn.jpg");
    compare.push_back(seconds_since(start) * 1000);
    if (reply.body != "SUCCESS|0") return false;
    start = std::chrono::steady_clock::now();
    companion.get("/");
    floor.push_back(seconds_since(start) * 1000);
  }
  std::sort(compare.begin(), compare.end());
  std::sort(floor.begin(), floor.end());
  std::printf("compare %.2f %.2f %.2f\n", compare[compare.size() / 2], compare.front(), compare.back());
  std::printf("floor %.2f %.2f %.2f\n", floor[floor.size() / 2], floor.front(), floor.back());
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: companion_requests_bench ROUNDS DELAY_MS...\n");
    return 2;
  }
  int rounds = std::max(1, std::atoi(argv[1]));
  if (!time_comparisons(rounds * 10)) {
    std::fprintf(stderr, "companion_requests_bench: the comparison did not answer SUCCESS|0\n");
    return 1;
  }
  for (int i = 2; i < argc; ++i) {
    int delay = std::atoi(argv[i]);
    search_pages pages;
    pages.add("bench", {{{"Bench", "/album/bench/Bx1_"}}, delay, true});
    companion_start__ start;
    start.settings = {{"JIOSAAVN_WEB_URL", pages.base()}};
    companion_process companion(start);
    if (!companion.listening()) {
      std::fprintf(stderr, "companion_requests_bench: the companion did not start: %s\n",
                   companion.error_output().c_str());
      return 1;
    }
    std::string address = pages.base() + "/search/album/bench";
    bool hits = false;
    double first = timed_search(companion, address, hits);
    std::vector<double> later;
    for (int r = 0; r < rounds && hits; ++r) later.push_back(timed_search(companion, address, hits));
    if (!hits) {
      std::fprintf(stderr, "companion_requests_bench: a search came back without the hit\n");
      return 1;
    }
    std::sort(later.begin(), later.end());
    std::printf("search %d %.3f %.3f %.3f %.3f\n", delay, first, later[later.size() / 2], later.front(), later.back());
  }
  return 0;
}
