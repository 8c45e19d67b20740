// A few songs converted at the same time, on worker threads and on the thread that asks for
// them (next), and handed back in playlist order. A song shares what the run keeps (the caches, what is known of an album)
// with the earlier songs of its keys (its own link, its album's link): it starts only once
// every earlier song with one of its keys has been handed back, so it finds what those left,
// as it would after them one at a time, and tracks of one album ask nothing twice. A song
// whose answer is at hand (in the song cache) is never handed to a worker: the calling thread
// converts it when it comes, in less time than waking a worker takes. With one job the songs
// go one after another, in playlist order, each once the one before is taken over, all on the
// calling thread.
#pragma once
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "song_work.h"

class songs_in_flight {
 public:
  // keys[i]: the keys of song i (empty ones count for nothing). convert runs once for each
  // song, on a worker or in next, inside its song_scope, and must not throw. While held() is
  // true no song starts. at_hand: one per song, true when the song needs nothing but what the
  // run holds (a wrong guess costs time, never a result).
  songs_in_flight(const std::vector<std::vector<std::string>>& keys, int jobs,
                  std::function<void(song_work__&)> convert, std::function<bool()> held,
                  std::vector<bool> at_hand);
  // Starts no further song and waits for those in flight.
  ~songs_in_flight();
  songs_in_flight(const songs_in_flight&) = delete;
  songs_in_flight& operator=(const songs_in_flight&) = delete;

  // The next song in playlist order once it is converted; when no worker has started it, it
  // is converted here. started runs first (on the calling thread), as soon as that song has
  // started. Null when every song was handed back, or when
  // held with no song in flight and the next one not started: the place for a pause.
  std::unique_ptr<song_work__> next(const std::function<void()>& started);
  // The song next gave is taken over (its cache lines are in the caches): the songs that
  // share a key with it may start.
  void taken_over();
  // Starts no further song, for good, and waits for the songs in flight.
  void stop();

 private:
  void work();
  // Converts the song, which may start, on this thread; hold is locked before and after.
  void convert(std::unique_lock<std::mutex>& hold, std::size_t song);
  // The first song that a worker may start now; the count of songs when none may (also when
  // jobs songs are in flight).
  std::size_t startable();
  // Wakes a worker when one may start a song.
  void wake_a_worker();

  // Per song: the last song before it with one of its keys (it waits until that one is
  // handed back), or the count of songs when there is none.
  std::vector<std::size_t> waits_for_;
  std::function<void(song_work__&)> convert_;
  std::function<bool()> held_;
  std::vector<bool> at_hand_;
  std::size_t jobs_;
  std::size_t window_;  // how far past the next song to hand back a song may start

  std::mutex mutex_;
  std::condition_variable changed_;  // for the workers: a song may start, or the end
  std::condition_variable handed_;   // for next: the next song is converted
  std::vector<char> started_;
  std::size_t unstarted_;
  std::size_t in_flight_ = 0;
  std::vector<std::unique_ptr<song_work__>> done_;
  std::size_t next_ = 0;  // the next song to hand back, until it is taken over
  std::size_t settled_ = 0;  // the songs before it are started or at hand: none is a worker's
  bool stopping_ = false;
  std::vector<std::thread> workers_;
};
