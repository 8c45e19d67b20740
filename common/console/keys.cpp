/*
 * Turns raw terminal bytes into presses that a caller can take by key combination. feed appends
 * bytes to the unfinished input, split_keys cuts the complete keys off it, and those that are not
 * repeats queue up until a take function removes them. The reader has no lock, so only one thread
 * may use it at a time.
 */
#include "keys.h"

#include <algorithm>

std::vector<std::string> key_sequences(int k1, int k2, int k3, int k4) {
  if (k3 != 0 || k4 != 0 || k1 != key_ctrl) return {};
  if (k2 == key_end) return {"\x1b[1;5F", "\x1b[8^"};  // xterm-like terminals, rxvt
  // CTRL keeps the low five bits of the letter: 'P' is 0x50 and arrives as 0x10.
  if (k2 >= 'A' && k2 <= 'Z') return {std::string(1, static_cast<char>(k2 & 0x1f))};
  return {};
}

std::vector<std::string> split_keys(std::string& input) {
  std::vector<std::string> keys;
  std::size_t at = 0;
  while (at < input.size()) {
    std::size_t end = at + 1;
    if (input[at] == '\x1b') {
      // Breaking before the key is stored keeps its bytes in input, so the next feed can complete
      // it.
      if (end == input.size()) break;  // perhaps the start of a sequence still on its way
      char next = input[end];
      if (next == '[') {
        // CSI: parameter and intermediate bytes, then one final byte from '@' to '~'.
        ++end;
        while (end < input.size() && (input[end] < 0x40 || input[end] > 0x7e)) ++end;
        if (end == input.size()) break;
        ++end;
      } else if (next == 'O') {
        if (++end == input.size()) break;
        ++end;
      } else if (static_cast<unsigned char>(next) >= 0x20) {
        ++end;  // ALT + key
      }         // before a control byte: ESC pressed alone
    }
    keys.push_back(input.substr(at, end - at));
    at = end;
  }
  input.erase(0, at);
  return keys;
}

void key_reader__::feed(const std::string& bytes, long long now_ms) {
  unfinished += bytes;
  last_arrival.erase(
      std::remove_if(last_arrival.begin(), last_arrival.end(),
                     [&](const auto& seen) { return now_ms - seen.second >= repeat_window_ms; }),
      last_arrival.end());
  for (const std::string& key : split_keys(unfinished)) {
    auto last = std::find_if(last_arrival.begin(), last_arrival.end(),
                             [&](const auto& seen) { return seen.first == key; });
    if (last != last_arrival.end()) {
      // Each repeat renews the window: arrivals at 0, 600 and 1200 ms are one press, and the next
      // counts as new from 1900.
      last->second = now_ms;
      continue;
    }
    last_arrival.emplace_back(key, now_ms);
    keys.push_back(key);
    // The oldest press gives way to the newest.
    if (keys.size() > kept_keys) keys.erase(keys.begin());
  }
}

bool key_reader__::take(const std::vector<std::string>& sequences) {
  return take_withdrawing(sequences, {});
}

bool key_reader__::take_withdrawing(const std::vector<std::string>& sequences,
                                    const std::vector<std::string>& withdrawn) {
  auto is_one_of = [](const std::vector<std::string>& list) {
    return [&list](const std::string& key) {
      return std::find(list.begin(), list.end(), key) != list.end();
    };
  };
  auto press = std::find_if(keys.begin(), keys.end(), is_one_of(sequences));
  if (press == keys.end()) return false;
  // Only presses before the taken one are withdrawn. With P withdrawn and END taken, the queue P,
  // x, P, END, P becomes x, P.
  auto kept = std::remove_if(keys.begin(), press, is_one_of(withdrawn));
  keys.erase(kept, press + 1);
  return true;
}
