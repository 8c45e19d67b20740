#include "debug_lines.h"

#include <iostream>

#include "command_line.h"
#include "console.h"
#include "song_work.h"
#include "utf8_text.h"

bool debug_on() { return arg_find("--debug", 1) != 0 || chrome_search_on(); }

bool chrome_search_on() { return arg_find("--chrome-search", 1) != 0; }

void debug_print(const std::string& text) {
  if (!debug_on()) return;
  // A song's lines are printed by the run frame with the song, in playlist order.
  if (song_work__* song = song_in_progress())
    song->printed += text;
  else
    std::cout << text << std::flush;
}

std::string shown(const std::string& text) { return without_control_chars(text); }

std::string candidate_line(std::size_t number, const std::string& title) {
  return "\n\t" + add_gaps(std::to_string(number), 3, 1, " ") + ".  " + shown(title);
}
