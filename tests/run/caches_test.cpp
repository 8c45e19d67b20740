/*
 * Checks the song and album caches, both as files and as sorted lines in memory. A work_folder
 * comes first in each test, then load_caches reads the files, and lookups go by the text before
 * the bar. Lines added later must be found without another load.
 */
#include <gtest/gtest.h>

#include <fstream>

#include "caches.h"
#include "files.h"
#include "run_state.h"
#include "temp_folder.h"

namespace {
struct work_folder : current_temp_folder {
  work_folder() {
    set_work_folder("sources_test");
    md_if(sf);
  }
};
}  // namespace

TEST(caches, missing_files_give_empty_caches) {
  work_folder dir;
  load_caches();
  EXPECT_EQ(vscs, 0u);
  EXPECT_EQ(vsca, 0u);
  EXPECT_EQ(song_cache_value("https://open.spotify.com/track/x"), "");
}

TEST(caches, files_load_sorted_with_either_line_end) {
  work_folder dir;
  // The temporary stream closes at the end of the statement, so the text is on disk before
  // load_caches reads it.
  std::ofstream(songs_file, std::ios::binary) << "t/3|d3\r\nt/1|d1\r\nt/2|d2\r\n";
  std::ofstream(albums_file, std::ios::binary) << "a/2|x2\na/1|x1";
  load_caches();
  EXPECT_EQ(conv_songs, (std::vector<std::string>{"t/1|d1", "t/2|d2", "t/3|d3"}));
  EXPECT_EQ(vscs, 3u);
  EXPECT_EQ(vsca, 2u);
  EXPECT_EQ(song_cache_value("t/2"), "d2");
  EXPECT_EQ(album_cache_value("a/2"), "x2");
  EXPECT_EQ(song_cache_value("t/4"), "");
}

TEST(caches, added_lines_are_found_at_once_and_kept_in_the_file) {
  work_folder dir;
  load_caches();
  add_song_line("t/b", "deezer/b");
  // Added after t/b though it sorts before it: lookups must find both, while the file keeps the
  // order of arrival.
  add_song_line("t/a", "deezer/a");
  add_album_line("a/1", "deezer/album/1");
  // Kept in memory only: the file does not get this pair, and the second load_caches forgets it.
  remember_album("a/2", "deezer/album/2");
  EXPECT_EQ(song_cache_value("t/a"), "deezer/a");
  EXPECT_EQ(song_cache_value("t/b"), "deezer/b");
  EXPECT_EQ(album_cache_value("a/2"), "deezer/album/2");
  EXPECT_EQ(text_to_string(songs_file), "t/b|deezer/b\nt/a|deezer/a");
  EXPECT_EQ(text_to_string(albums_file), "a/1|deezer/album/1");
  load_caches();
  EXPECT_EQ(album_cache_value("a/2"), "");
  EXPECT_EQ(song_cache_value("t/b"), "deezer/b");
}

TEST(caches, a_hundred_thousand_lines_load_and_grow_correctly) {
  work_folder dir;
  {
    std::ofstream out(songs_file, std::ios::binary);
    // 7919 shares no factor with 100000, so each number comes up once, out of order: 0, 7919,
    // 15838 and so on.
    for (int i = 0; i < 100000; ++i) out << (i ? "\n" : "") << "https://open.spotify.com/track/" << (i * 7919 % 100000) << "|d" << i;
  }
  load_caches();
  ASSERT_EQ(vscs, 100000u);
  for (int i = 0; i < 100000; i += 997)
    EXPECT_EQ(song_cache_value("https://open.spotify.com/track/" + std::to_string(i * 7919 % 100000)), "d" + std::to_string(i));
  for (int i = 0; i < 200; ++i) add_song_line("https://open.spotify.com/track/new" + std::to_string(i), "n" + std::to_string(i));
  EXPECT_EQ(vscs, 100200u);
  for (int i = 0; i < 200; ++i) EXPECT_EQ(song_cache_value("https://open.spotify.com/track/new" + std::to_string(i)), "n" + std::to_string(i));
  // Only the keys are compared. Whole lines would order differently: "1|" sorts after "10|",
  // because the bar comes after the digits.
  EXPECT_TRUE(std::is_sorted(conv_songs.begin(), conv_songs.end(), [](const std::string& a, const std::string& b) {
    return a.substr(0, a.find('|')) < b.substr(0, b.find('|'));
  }));
}
