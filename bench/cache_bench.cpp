// The song and album caches at scale: loading them, adding a line, looking a song up, for
// caches of 10,000 and 100,000 song lines (and one album line for every five songs, the
// proportion of a generated playlist's run). Lines look like the real ones: Spotify web
// links with 22-character ids, Deezer links with 9 to 10 digits.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "caches.h"
#include "files.h"
#include "run_state.h"

namespace {

const char base62[] = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";

std::string spotify_link(const char* kind, std::mt19937& random) {
  std::string id(22, '0');
  for (char& c : id) c = base62[random() % 62];
  return std::string("https://open.spotify.com/") + kind + id;
}

std::string deezer_link(const char* kind, std::mt19937& random) {
  return std::string("https://www.deezer.com/") + kind + std::to_string(100000000 + random() % 1900000000);
}

// A fresh folder holding a song cache of songs lines and an album cache of songs / 5 lines,
// made the run's cache files. Returns the keys of the song cache, in file order.
std::vector<std::string> make_caches(int songs) {
  char folder[] = "/tmp/tunebridge-cache-bench-XXXXXX";
  if (!::mkdtemp(folder)) std::abort();
  songs_file = std::string(folder) + "/songs.txt";
  albums_file = std::string(folder) + "/albums.txt";
  std::mt19937 random(7);
  std::vector<std::string> keys;
  std::ofstream song_lines(songs_file, std::ios::binary);
  for (int i = 0; i < songs; ++i) {
    keys.push_back(spotify_link("track/", random));
    song_lines << (i == 0 ? "" : "\n") << keys.back() << '|' << deezer_link("track/", random);
  }
  std::ofstream album_lines(albums_file, std::ios::binary);
  for (int i = 0; i < songs / 5; ++i)
    album_lines << (i == 0 ? "" : "\n") << spotify_link("album/", random) << '|' << deezer_link("album/", random);
  return keys;
}

void remove_caches() {
  std::string folder = ext_dn(songs_file);
  del_file(songs_file);
  del_file(albums_file);
  std::remove(folder.c_str());
}

void load(benchmark::State& state) {
  make_caches(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    // A run loads its caches once, into empty ones: freeing the last iteration's is not timed.
    state.PauseTiming();
    conv_songs = std::vector<std::string>();
    conv_albums = std::vector<std::string>();
    state.ResumeTiming();
    load_caches();
    benchmark::DoNotOptimize(conv_songs.data());
  }
  state.counters["lines"] = static_cast<double>(vscs + vsca);
  remove_caches();
}

// Each iteration appends a new song to the file and inserts it in memory, as a finding
// does; the fixed number of iterations keeps the cache near its nominal size.
void add(benchmark::State& state) {
  make_caches(static_cast<int>(state.range(0)));
  load_caches();
  std::mt19937 random(11);
  std::vector<std::string> keys, values;
  for (benchmark::IterationCount i = 0; i < state.max_iterations; ++i) {
    keys.push_back(spotify_link("track/", random));
    values.push_back(deezer_link("track/", random));
  }
  std::size_t next = 0;
  for (auto _ : state) {
    add_song_line(keys[next], values[next]);
    ++next;
  }
  remove_caches();
}

// Looks up songs that are in the cache, in an order unrelated to the sorted one.
void lookup(benchmark::State& state) {
  std::vector<std::string> keys = make_caches(static_cast<int>(state.range(0)));
  load_caches();
  std::shuffle(keys.begin(), keys.end(), std::mt19937(13));
  std::size_t next = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(song_cache_value(keys[next]));
    next = next + 1 == keys.size() ? 0 : next + 1;
  }
  remove_caches();
}

}  // namespace

BENCHMARK(load)->Name("load_caches")->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(add)->Name("add_song_line")->Arg(10000)->Arg(100000)->Iterations(1000)->Unit(benchmark::kMicrosecond);
BENCHMARK(lookup)->Name("song_cache_value")->Arg(10000)->Arg(100000)->Unit(benchmark::kNanosecond);

BENCHMARK_MAIN();
