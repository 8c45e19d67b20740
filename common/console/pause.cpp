#include "pause.h"

#include <chrono>
#include <iostream>
#include <thread>

#include "console.h"
#include "os_terminal.h"

namespace {

// Keys read but not yet taken. Only one thread reads keys at a time: the watcher, or resume
// while the watcher is stopped; the running flag hands it over.
key_reader__ reader;

long long now_ms() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

void sleep_ms(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

// Writes the notice below the display (or below the cursor when no display is shown, or the
// shell wrote below the display during a stop) and returns how to come back: the line breaks
// written and the column the cursor stood in.
std::pair<int, int> show_notice(const progress_bar_param* bar) {
  if (!console_is_terminal()) {
    std::cout << "\t   Paused...  \n" << std::flush;
    return {0, 0};
  }
  int row = 0;
  int column = 0;
  if (bar && bar->drawn != 0 && bar->continues == platform_continue_count())
    column = bar->end_column;
  else
    current_console_cursor(row, column, 0);
  int breaks = column == 0 ? 1 : 2;
  std::cout << std::string(static_cast<std::size_t>(breaks), '\n') << '\t' << std::flush;
  setConsoleColor(notice_color);
  std::cout << "   Paused...  " << std::flush;
  setConsoleColor(normal_color);
  return {breaks, column};
}

// CTRL + END, which also withdraws the pause presses typed before it.
bool end_pressed(const pause_param& p) {
  reader.feed(platform_keyboard_read(), now_ms());
  return reader.take_withdrawing(key_sequences(p.end_keys[0], p.end_keys[1], 0, 0),
                                 key_sequences(p.pause_keys[0], p.pause_keys[1],
                                               p.pause_keys[2], p.pause_keys[3]));
}

}  // namespace

pause_param::pause_param(progress_bar_param* progress_bar, const std::string& title_text)
    : bar(progress_bar), title(title_text) {}

pause_param::~pause_param() {
  {
    std::lock_guard<std::mutex> hold(state_lock);
    stop_request = 1;
  }
  state_changed.notify_all();
  if (watcher.valid()) watcher.wait();
}

void pause_param::launch() {
  if (enabled == 0 || running != 0) return;
  if (watcher.valid()) watcher.wait();
  {
    std::lock_guard<std::mutex> hold(state_lock);
    began = false;
  }
  watcher = std::async(std::launch::async, pause, this);
  // A watcher that met a stop request raised before it started ends at once.
  std::unique_lock<std::mutex> hold(state_lock);
  state_changed.wait(hold, [this] { return began; });
}

void pause_param::terminate() {
  std::cout.flush();
  if (enabled == 0 || running == 0) return;
  {
    std::lock_guard<std::mutex> hold(state_lock);
    stop_request = 1;
  }
  state_changed.notify_all();
  watcher.wait();
}

int pause_param::resume() {
  if (enabled == 0 || (pause_request == 0 && end_request == 0)) return 0;
  // Keeps typed keys off the screen from here to the end of the pause, and keeps the keyboard
  // open while the watcher hands it over.
  bool keyboard = platform_keyboard_open();
  // An end press typed in the same song as the pause press may not have been read yet: the
  // watcher is stopped and the waiting keys looked at before the pause begins.
  if (end_request == 0) {
    terminate();
    if (end_pressed(*this)) end_request = 1;
  }
  paused = 1;
  notice_shown = 0;
  keys_seen = 0;
  int result = 0;
  bool ending = end_request != 0;
  std::pair<int, int> notice{0, 0};
  // Counted before the notice is drawn: a stop that comes while the watcher is being ended
  // must still bring the notice back after fg.
  int continues = platform_continue_count();
  if (!ending) {
    notice = show_notice(bar);
    while (box_open != 0) sleep_ms(paused_poll_period);
  }
  terminate();
  platform_clear_notice();
  if (!ending) {
    for (;;) {
      if (keypress(end_keys[0], end_keys[1], 0, 0) != 0) {
        result = 1;
        break;
      }
      if (keypress(pause_keys[0], pause_keys[1], pause_keys[2], pause_keys[3]) != 0) break;
      // Stopped and continued: the shell's lines now stand below the notice, so it is shown
      // again below them.
      if (continues != platform_continue_count()) {
        continues = platform_continue_count();
        notice = show_notice(nullptr);
      }
      sleep_ms(paused_poll_period);
    }
  }
  launch();
  if (keyboard) platform_keyboard_close();
  if (!ending) {
    write_console(cursor_up_to_column(notice.first, notice.second) + erase_below());
  } else {
    end_request = 0;
    result = 1;
  }
  pause_request = 0;
  paused = 0;
  std::cout.flush();
  return result;
}

int pause(pause_param* p) {
  if (p->enabled == 0) return 0;
  bool keyboard = platform_keyboard_open();
  if (p->interval > 200) p->interval = 200;
  if (p->interval < 20) p->interval = 20;
  p->running = 1;
  {
    std::lock_guard<std::mutex> hold(p->state_lock);
    p->began = true;
  }
  p->state_changed.notify_all();
  while (p->stop_request == 0) {
    if (p->paused == 0 && p->end_request == 0) {
      if (end_pressed(*p)) {
        p->end_request = 1;
      } else {
        p->keys_seen =
            keypress(p->pause_keys[0], p->pause_keys[1], p->pause_keys[2], p->pause_keys[3]);
        if (p->keys_seen != 0) p->pause_request = 1;
        if (p->pause_request == 0) p->keys_seen = p->notice_shown = 0;
        if (p->request_notice != 0 && p->keys_seen != 0) {
          if (p->notice_shown == 0) {
            p->box_open = 1;
            message_box("Pause request...\n\n", p->title);
            p->box_open = 0;
            p->keys_seen = 0;
            p->notice_shown = 1;
          } else {
            p->pause_request = 0;
            message_box("Resume Request...\n\nEarliar Pause request dismissed", p->title);
            p->keys_seen = p->notice_shown = 0;
          }
        }
      }
    }
    std::unique_lock<std::mutex> hold(p->state_lock);
    p->state_changed.wait_for(hold, std::chrono::milliseconds(p->interval), [p] { return p->stop_request != 0; });
  }
  p->stop_request = 0;
  if (keyboard) platform_keyboard_close();
  p->running = 0;
  return 0;
}

int keypress(int k1, int k2, int k3, int k4) {
  reader.feed(platform_keyboard_read(), now_ms());
  return reader.take(key_sequences(k1, k2, k3, k4)) ? 1 : 0;
}

void message_box(const std::string& text, const std::string& caption) {
  platform_notice(caption.empty() ? text : caption + " - " + text);
}
