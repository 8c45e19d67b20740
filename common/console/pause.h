// Pausing a conversion from the keyboard. A watcher thread (pause) reads the keys from the
// controlling terminal and only records requests in atomic flags; the main thread performs
// a requested pause in resume at the top of each item, so a pause never splits an item.
// The watcher never writes into the display; its notices go to the terminal's title.
#pragma once
#include <atomic>
#include <condition_variable>
#include <future>
#include <mutex>
#include <string>

#include "keys.h"
#include "progress_bar.h"

// A terminal cannot deliver CTRL + SHIFT pressed alone, so CTRL + P pauses and resumes.
// Every text that names the pause keys uses this.
constexpr const char* pause_keys_text = "CTRL + P";

class pause_param {
 public:
  int enabled = 1;  // 0: launch, resume, terminate and the watcher do nothing
  std::future<int> watcher;
  std::atomic<int> running{0};
  std::atomic<int> stop_request{0};
  std::atomic<int> interval{50};  // ms between the watcher's passes, clamped to 20..200
  std::atomic<int> pause_request{0};
  std::atomic<int> paused{0};
  int request_notice = 0;  // set before launch: each press is answered with a notice
  int pause_keys[4] = {key_ctrl, key_p, 0, 0};
  int end_keys[2] = {key_ctrl, key_end};
  std::atomic<int> notice_shown{0};
  std::atomic<int> keys_seen{0};
  int paused_poll_period = 100;  // ms
  std::atomic<int> box_open{0};
  std::atomic<int> end_request{0};
  progress_bar_param* bar;  // the display the notice goes below; may be null
  std::string title;        // the caption of the notices; set before launch
  // The watcher's start and a stop request are told at once through these, so neither
  // launch nor terminate waits out a pass of the watcher.
  std::mutex state_lock;
  std::condition_variable state_changed;
  bool began = false;  // the watcher launched last has started (and may have ended)

  pause_param(progress_bar_param* progress_bar, const std::string& title_text);
  ~pause_param();
  pause_param(const pause_param&) = delete;
  pause_param& operator=(const pause_param&) = delete;

  // Starts the watcher unless it runs, and returns once it does.
  void launch();
  // Stops the watcher, and returns once it has stopped.
  void terminate();
  // Performs a pending pause: a notice below the display, until the pause keys are pressed
  // again. 1 when it ended through the end keys, or an end request was pending.
  int resume();
};

// The watcher's body. Returns 0.
int pause(pause_param* p);
// 1 when the combination was pressed since the last test (keys 0 = none). A held key counts
// once. Read by one thread at a time: the watcher, or resume while the watcher is stopped.
int keypress(int k1, int k2, int k3, int k4);
// Shows the notice outside the display (the terminal's title) and returns.
void message_box(const std::string& text, const std::string& caption);
