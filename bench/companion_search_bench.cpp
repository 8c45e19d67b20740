// Times /search of the companion server, through curl, against the page's own script delay:
// the first search of a run (the driver and the browser start), then later ones.
//   companion_search_bench ROUNDS DELAY_MS...
// prints one line per delay: delay_ms first_s later_median_s later_min_s later_max_s
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "companion_process.h"
#include "search_pages.h"

namespace {

double timed_search(const companion_process& companion, const std::string& address, bool& hits) {
  auto start = std::chrono::steady_clock::now();
  http_reply reply = companion.get("/search?url=" + address);
  auto end = std::chrono::steady_clock::now();
  hits = reply.status == 200 && reply.body.find("href=\"/album/bench/") != std::string::npos;
  return std::chrono::duration<double>(end - start).count();
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: companion_search_bench ROUNDS DELAY_MS...\n");
    return 2;
  }
  int rounds = std::atoi(argv[1]);
  for (int i = 2; i < argc; ++i) {
    int delay = std::atoi(argv[i]);
    search_pages pages;
    pages.add("bench", {{{"Bench", "/album/bench/Bx1_"}}, delay, true});
    companion_start__ start;
    start.settings = {{"JIOSAAVN_WEB_URL", pages.base()}};
    companion_process companion(start);
    if (!companion.listening()) {
      std::fprintf(stderr, "companion_search_bench: the companion did not start: %s\n",
                   companion.error_output().c_str());
      return 1;
    }
    std::string address = pages.base() + "/search/album/bench";
    bool hits = false;
    double first = timed_search(companion, address, hits);
    std::vector<double> later;
    for (int r = 0; r < rounds && hits; ++r) later.push_back(timed_search(companion, address, hits));
    if (!hits) {
      std::fprintf(stderr, "companion_search_bench: a search came back without the hit\n");
      return 1;
    }
    std::sort(later.begin(), later.end());
    std::printf("%d %.3f %.3f %.3f %.3f\n", delay, first, later[later.size() / 2], later.front(), later.back());
  }
  return 0;
}
