#include "songs_in_flight.h"

#include <algorithm>
#include <chrono>
#include <unordered_map>

namespace {
// Held is a key press away: looked at this often while waiting.
constexpr auto poll_period = std::chrono::milliseconds(50);

// Per song: the last song before it with one of its keys, or the count of songs when none has.
std::vector<std::size_t> last_sharing_a_key(const std::vector<std::vector<std::string>>& keys) {
  std::vector<std::size_t> last(keys.size(), keys.size());
  std::unordered_map<std::string, std::size_t> last_with;  // the last song so far with the key
  last_with.reserve(keys.size() * 2);
  for (std::size_t song = 0; song < keys.size(); ++song) {
    for (const std::string& key : keys[song]) {
      if (key.empty()) continue;
      auto [at, first] = last_with.emplace(key, song);
      if (first) continue;
      if (last[song] == keys.size() || at->second > last[song]) last[song] = at->second;
      at->second = song;
    }
  }
  return last;
}
}  // namespace

songs_in_flight::songs_in_flight(const std::vector<std::vector<std::string>>& keys, int jobs,
                                 std::function<void(song_work__&)> convert, std::function<bool()> held,
                                 std::vector<bool> at_hand)
    : waits_for_(keys.size(), keys.size()),
      convert_(std::move(convert)),
      held_(std::move(held)),
      at_hand_(std::move(at_hand)),
      jobs_(static_cast<std::size_t>(std::max(jobs, 1))),
      window_(jobs > 1 ? static_cast<std::size_t>(jobs) * 16 : 1),
      started_(keys.size(), 0),
      unstarted_(keys.size()),
      done_(keys.size()) {
  // One job takes each song once the one before is taken over: no song waits for another.
  if (jobs_ > 1) waits_for_ = last_sharing_a_key(keys);
  // The calling thread converts too (next), so one worker fewer keeps jobs songs at most.
  for (std::size_t i = 1; i < jobs_; ++i) workers_.emplace_back([this] { work(); });
}

songs_in_flight::~songs_in_flight() { stop(); }

void songs_in_flight::stop() {
  {
    std::lock_guard<std::mutex> hold(mutex_);
    stopping_ = true;
  }
  changed_.notify_all();
  for (std::thread& worker : workers_)
    if (worker.joinable()) worker.join();
}

std::size_t songs_in_flight::startable() {
  const std::size_t count = waits_for_.size();
  if (in_flight_ >= jobs_) return count;
  const std::size_t end = std::min(count, next_ + window_);
  settled_ = std::max(settled_, next_);
  for (std::size_t song = settled_; song < end; ++song) {
    // The songs before next_ are handed back: a song waits while the last one with its keys is not.
    if (!started_[song] && !at_hand_[song] && !(waits_for_[song] != count && waits_for_[song] >= next_))
      return song;
    if (song == settled_ && (started_[song] || at_hand_[song])) ++settled_;
  }
  return count;
}

void songs_in_flight::wake_a_worker() {
  if (!workers_.empty() && startable() != waits_for_.size()) changed_.notify_one();
}

void songs_in_flight::convert(std::unique_lock<std::mutex>& hold, std::size_t song) {
  started_[song] = 1;
  --unstarted_;
  ++in_flight_;
  wake_a_worker();  // songs that may start wake the workers one after another
  hold.unlock();
  auto result = std::make_unique<song_work__>();
  result->index = song;
  {
    song_scope scope(*result);
    convert_(*result);
  }
  hold.lock();
  done_[song] = std::move(result);
  --in_flight_;
  if (song == next_) handed_.notify_one();
  wake_a_worker();  // its place in flight is free again
}

void songs_in_flight::work() {
  std::unique_lock<std::mutex> hold(mutex_);
  for (;;) {
    std::size_t song = waits_for_.size();
    while (!stopping_ && (held_() || (song = startable()) == waits_for_.size())) {
      if (unstarted_ == 0) return;
      changed_.wait_for(hold, poll_period);
    }
    if (stopping_) return;
    convert(hold, song);
  }
}

std::unique_ptr<song_work__> songs_in_flight::next(const std::function<void()>& started) {
  std::unique_lock<std::mutex> hold(mutex_);
  const std::size_t count = waits_for_.size();
  bool told = false;
  while (next_ < count && !done_[next_]) {
    if (started_[next_] && !told) {
      hold.unlock();
      started();
      told = true;
      hold.lock();
      continue;
    }
    if (!started_[next_]) {
      if (held_()) {
        if (in_flight_ == 0) return nullptr;
      } else if (in_flight_ < jobs_) {
        // The next song is this thread's own: no hand-over between threads for it.
        hold.unlock();
        started();
        told = true;
        hold.lock();
        if (!started_[next_]) convert(hold, next_);
        continue;
      }
    }
    handed_.wait_for(hold, poll_period);
  }
  if (next_ == count) return nullptr;
  if (!told) {
    hold.unlock();
    started();
    hold.lock();
  }
  return std::move(done_[next_]);
}

void songs_in_flight::taken_over() {
  std::lock_guard<std::mutex> hold(mutex_);
  ++next_;
  wake_a_worker();  // the songs that waited for it, and one more in the window
}
