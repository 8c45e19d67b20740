#include "songs_in_flight.h"

#include <algorithm>
#include <chrono>
#include <map>

namespace {
// Held is a key press away: looked at this often while waiting.
constexpr auto poll_period = std::chrono::milliseconds(50);
}  // namespace

songs_in_flight::songs_in_flight(const std::vector<std::vector<std::string>>& keys, int jobs,
                                 std::function<void(song_work__&)> convert, std::function<bool()> held)
    : convert_(std::move(convert)),
      held_(std::move(held)),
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
  for (int i = 0; i < std::max(jobs, 1); ++i) workers_.emplace_back([this] { work(); });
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
  const std::size_t end = std::min(keys_.size(), next_ + window_);
  for (std::size_t song = next_; song < end; ++song) {
    if (started_[song]) continue;
    bool waits = false;
    for (std::size_t earlier = next_; earlier < song && !waits; ++earlier)
      for (std::size_t key : keys_[song])
        if (std::find(keys_[earlier].begin(), keys_[earlier].end(), key) != keys_[earlier].end()) waits = true;
    if (!waits) return song;
  }
  return keys_.size();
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
    changed_.notify_all();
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
    if (!started_[next_] && in_flight_ == 0 && held_()) return nullptr;
    changed_.wait_for(hold, poll_period);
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
