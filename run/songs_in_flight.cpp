#include "songs_in_flight.h"

#include <algorithm>
#include <chrono>
#include <map>
#include <unordered_set>

namespace {
// Held is a key press away: looked at this often while waiting.
constexpr auto poll_period = std::chrono::milliseconds(50);
}  // namespace

songs_in_flight::songs_in_flight(const std::vector<std::vector<std::string>>& keys, int jobs,
                                 std::function<void(song_work__&)> convert, std::function<bool()> held)
    : convert_(std::move(convert)),
      held_(std::move(held)),
      jobs_(static_cast<std::size_t>(std::max(jobs, 1))),
      window_(jobs > 1 ? static_cast<std::size_t>(jobs) * 16 : 1),
      started_(keys.size(), 0),
      unstarted_(keys.size()),
      done_(keys.size()) {
  std::map<std::string, std::size_t> numbers;
  for (const std::vector<std::string>& song : keys) {
    std::vector<std::size_t> own;
    for (const std::string& key : song)
      if (!key.empty()) own.push_back(numbers.emplace(key, numbers.size()).first->second);
    keys_.push_back(own);
  }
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

std::size_t songs_in_flight::startable() const {
  if (in_flight_ >= jobs_) return keys_.size();
  const std::size_t end = std::min(keys_.size(), next_ + window_);
  std::unordered_set<std::size_t> earlier;  // the keys of the songs before, not yet taken over
  for (std::size_t song = next_; song < end; ++song) {
    const std::vector<std::size_t>& own = keys_[song];
    const bool waits = std::any_of(own.begin(), own.end(), [&](std::size_t key) { return earlier.count(key) != 0; });
    if (!started_[song] && !waits) return song;
    earlier.insert(own.begin(), own.end());
  }
  return keys_.size();
}

void songs_in_flight::convert(std::unique_lock<std::mutex>& hold, std::size_t song) {
  started_[song] = 1;
  --unstarted_;
  ++in_flight_;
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
  changed_.notify_one();  // its place in flight is free again
}

void songs_in_flight::work() {
  std::unique_lock<std::mutex> hold(mutex_);
  for (;;) {
    std::size_t song = keys_.size();
    while (!stopping_ && (held_() || (song = startable()) == keys_.size())) {
      if (unstarted_ == 0) return;
      changed_.wait_for(hold, poll_period);
    }
    if (stopping_) return;
    convert(hold, song);
  }
}

std::unique_ptr<song_work__> songs_in_flight::next(const std::function<void()>& started) {
  std::unique_lock<std::mutex> hold(mutex_);
  bool told = false;
  while (next_ < keys_.size() && !done_[next_]) {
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
  if (next_ == keys_.size()) return nullptr;
  if (!told) {
    hold.unlock();
    started();
    hold.lock();
  }
  return std::move(done_[next_]);
}

void songs_in_flight::taken_over() {
  {
    std::lock_guard<std::mutex> hold(mutex_);
    ++next_;
  }
  changed_.notify_all();
}
