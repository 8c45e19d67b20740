// Key combinations as a terminal delivers them. A terminal sends bytes, not key states:
// CTRL + a letter arrives as one control byte, CTRL + END as an escape sequence, and a held
// key as the same bytes repeated. Modifiers pressed alone (CTRL + SHIFT) send nothing.
#pragma once
#include <cstddef>
#include <string>
#include <utility>
#include <vector>

// Virtual-key codes that name the keys of a combination.
constexpr int key_shift = 0x10;
constexpr int key_ctrl = 0x11;
constexpr int key_end = 0x23;
constexpr int key_p = 0x50;

// The byte sequences that mean the combination (keys 0 = none); empty when a terminal
// cannot deliver it.
std::vector<std::string> key_sequences(int k1, int k2, int k3, int k4);

// Cuts the complete keys off the front of input (an escape sequence is one key, any other
// byte is one key) and leaves an unfinished escape sequence in it.
std::vector<std::string> split_keys(std::string& input);

// Presses waiting to be taken. A key that arrives again within repeat_window_ms of its last
// arrival is the terminal repeating a held key and counts as the same press.
class key_reader__ {
 public:
  static constexpr long long repeat_window_ms = 700;  // longer than the usual repeat delay
  static constexpr std::size_t kept_keys = 16;        // presses kept for a later test

  std::string unfinished;
  std::vector<std::string> keys;
  std::vector<std::pair<std::string, long long>> last_arrival;

  // Adds the bytes that arrived at now_ms.
  void feed(const std::string& bytes, long long now_ms);
  // Takes the oldest press that is one of the sequences; false when there is none.
  bool take(const std::vector<std::string>& sequences);
  // As take, and drops the presses of withdrawn that came before the one taken.
  bool take_withdrawing(const std::vector<std::string>& sequences,
                        const std::vector<std::string>& withdrawn);
};
