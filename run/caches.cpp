#include "caches.h"

#include <mutex>

#include "files.h"
#include "psv.h"
#include "run_state.h"
#include "song_work.h"

namespace {

// Guards the caches in memory: the songs in flight read them while the run frame adds lines.
std::mutex memory;

void load(const std::string& file, std::vector<std::string>& cache, std::uint64_t& count) {
  cache.clear();
  text_to_vector(file, cache, 0, 1, 0);
  psv_sorter_vec(cache, 1, 0);
  count = cache.size();
}

std::string value_of(const std::vector<std::string>& cache, std::uint64_t count, const std::string& key) {
  std::lock_guard<std::mutex> hold(memory);
  int at = cache_lookup(cache, count, key);
  return at == -1 ? std::string() : get_column(cache[at], 2, '|');
}

// Inserting at the sorted place keeps lookups right without sorting the whole cache again.
void insert(std::vector<std::string>& cache, std::uint64_t& count, const std::string& line) {
  std::lock_guard<std::mutex> hold(memory);
  psv_insert_sorted(cache, line, 1);
  count = cache.size();
}

// A value holding "|" or a line break would make a line that reads back as other pairs:
// such a pair is refused, never written. A line that cannot be written is still used in
// this run; the run says once, at its end, that some could not be stored.
void add_line(const std::string& file, std::vector<std::string>& cache, std::uint64_t& count,
              const std::string& line) {
  if (!write_to_text(file, line, 1, 1)) cache_unwritten = true;
  insert(cache, count, line);
}

// During a song the line is kept with the song (kept), otherwise it goes to the file and the
// memory at once.
bool add_pair(const std::string& key, const std::string& value, std::vector<std::string>* kept,
              const std::string& file, std::vector<std::string>& cache, std::uint64_t& count) {
  if (!psv_value_ok(key) || !psv_value_ok(value)) return false;
  if (kept)
    kept->push_back(key + "|" + value);
  else
    add_line(file, cache, count, key + "|" + value);
  return true;
}

}  // namespace

void load_caches() {
  load(songs_file, conv_songs, vscs);
  load(albums_file, conv_albums, vsca);
}

int cache_lookup(const std::vector<std::string>& cache, std::uint64_t count, const std::string& key) {
  return binary_search_string_vec(cache, 0, static_cast<int>(count), key, 1);
}

std::string song_cache_value(const std::string& key) { return value_of(conv_songs, vscs, key); }

std::string album_cache_value(const std::string& key) { return value_of(conv_albums, vsca, key); }

bool in_song_cache(const std::string& key) {
  std::lock_guard<std::mutex> hold(memory);
  return cache_lookup(conv_songs, vscs, key) != -1;
}

bool add_song_line(const std::string& key, const std::string& value) {
  song_work__* song = song_in_progress();
  return add_pair(key, value, song ? &song->song_lines : nullptr, songs_file, conv_songs, vscs);
}

bool add_album_line(const std::string& key, const std::string& value) {
  song_work__* song = song_in_progress();
  return add_pair(key, value, song ? &song->album_lines : nullptr, albums_file, conv_albums, vsca);
}

void remember_album(const std::string& key, const std::string& value) {
  if (song_work__* song = song_in_progress())
    song->albums_kept.push_back(key + "|" + value);
  else
    insert(conv_albums, vsca, key + "|" + value);
}

void take_cache_lines(const song_work__& song) {
  for (const std::string& line : song.song_lines) add_line(songs_file, conv_songs, vscs, line);
  for (const std::string& line : song.album_lines) add_line(albums_file, conv_albums, vsca, line);
  for (const std::string& line : song.albums_kept) insert(conv_albums, vsca, line);
}
