// Shows a run's progress display over a list of items, as the programs do, for the terminal
// tests and for a person to look at.
//
//   console_driver [--items N] [--delay-ms MS] [--gate FILE] [--long-item] [--wide-head]
//                  [--bottom] [--request-notice] [--pid-file FILE] [--lazy]
//
// --gate FILE: item k is done only once FILE holds a number of at least k; while it waits,
// FILE.state tells what the pause watcher has recorded, and FILE.events gets a line for
// each resume that reported the end keys. --bottom fills the window first, so
// the display begins on its last line. --long-item alternates items that wrap with short ones.
// --lazy reports the items the gate lets through at once as the programs report songs at
// hand (update_lazily), and the one it holds as a song that takes time (drawn at once).
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <string>
#include <thread>

#include "console.h"
#include "pause.h"
#include "progress_bar.h"

namespace {

struct options__ {
  int items = 120;
  int delay_ms = 0;
  std::string gate;
  bool long_item = false;
  bool wide_head = false;
  bool bottom = false;
  bool request_notice = false;
  bool lazy = false;
  std::string pid_file;
};

options__ read_options(int argc, char** argv) {
  options__ o;
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    bool valued = a == "--items" || a == "--delay-ms" || a == "--gate" || a == "--pid-file";
    if (valued && i + 1 == argc) {
      std::cerr << a << " needs a value\n";
      std::exit(2);
    }
    if (a == "--items")
      o.items = std::atoi(argv[++i]);
    else if (a == "--delay-ms")
      o.delay_ms = std::atoi(argv[++i]);
    else if (a == "--gate")
      o.gate = argv[++i];
    else if (a == "--pid-file")
      o.pid_file = argv[++i];
    else if (a == "--long-item")
      o.long_item = true;
    else if (a == "--wide-head")
      o.wide_head = true;
    else if (a == "--bottom")
      o.bottom = true;
    else if (a == "--request-notice")
      o.request_notice = true;
    else if (a == "--lazy")
      o.lazy = true;
    else {
      std::cerr << "unknown option " << a << '\n';
      std::exit(2);
    }
  }
  return o;
}

std::string item_text(const options__& o, int k) {
  std::string text = "\tTrack " + std::to_string(k) + " - Album " + std::to_string(k);
  if (o.long_item && k % 2 == 1)
    for (int i = 0; i < 12; ++i) text += " wrapping-words-" + std::to_string(i);
  return text + " <end>";
}

int gate_value(const std::string& gate) {
  std::ifstream in(gate);
  int value = 0;
  in >> value;
  return value;
}

void write_state(const std::string& gate, const std::string& state) {
  std::ofstream(gate + ".state") << state << '\n';
}

// The item's work: waits for the gate (reporting the watcher's requests) or the delay.
void convert(const options__& o, const pause_param& watch, int k) {
  if (!o.gate.empty()) {
    while (gate_value(o.gate) < k) {
      write_state(o.gate, "item " + std::to_string(k) +
                              (watch.pause_request ? " pause-requested" : "") +
                              (watch.end_request ? " end-requested" : ""));
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
  }
  std::this_thread::sleep_for(std::chrono::milliseconds(o.delay_ms));
}

pause_param* watch_for_exit = nullptr;

void exit_cleanup() {
  restore_console();
  if (watch_for_exit) watch_for_exit->stop_request = 1;
}

}  // namespace

int main(int argc, char** argv) {
  options__ o = read_options(argc, argv);
  if (!o.pid_file.empty()) std::ofstream(o.pid_file) << ::getpid() << '\n';
  guard_console();
  if (o.bottom)
    for (int i = 0, rows = get_console_rc(0); i < rows; ++i) std::cout << "filler " << i << '\n';
  std::cout << "before-display\n";

  progress_bar_param bar("");
  bar.title = o.wide_head ? "\tProcessing a list whose head line is far wider than the window "
                            "it is shown in, so it must be cut : "
                          : "\tProcessing : ";
  static pause_param watch(&bar, "");
  watch_for_exit = &watch;
  std::atexit(exit_cleanup);
  watch.title = "Console Driver";
  watch.request_notice = o.request_notice ? 1 : 0;

  watch.launch();
  bar.total = o.items;
  bar.title_width = 37;
  int found = 0;
  for (int k = 1; k <= o.items; ++k) {
    int ended = watch.resume();
    if (!o.gate.empty() && ended)
      std::ofstream(o.gate + ".events", std::ios::app) << "resume-ended " << k << '\n';
    ++bar.current;
    if (k > 1) bar.status_text = "Found : " + std::to_string(found);
    bar.item_text = item_text(o, k);
    if (o.lazy && (o.gate.empty() || gate_value(o.gate) >= k))
      bar.update_lazily();
    else
      bar.update(0);
    convert(o, watch, k);
    if (k % 3 != 0) ++found;
    if (k == o.items) {
      bar.status_text = "Found : " + std::to_string(found);
      bar.update(1);
    }
  }
  watch.terminate();
  bar.terminate();
  std::cout << "after-display\n";
  if (!o.gate.empty()) write_state(o.gate, "finished");
  return 0;
}
