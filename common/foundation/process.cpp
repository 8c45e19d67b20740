/*
 * Cuts a command into words in one pass over its characters, with finish closing each word as an
 * argument or as the standard error target. If several redirections are given, the last one wins.
 */
#include "process.h"

bool split_command(const std::string& command, std::vector<std::string>& words,
                   std::string& stderr_target) {
  words.clear();
  stderr_target.clear();
  std::string word;
  bool in_word = false, quoted = false, in_quotes = false;
  auto finish = [&]() {
    if (!in_word) return;
    // Only a bare 2>... word is a redirection; a quoted one is an argument like any other.
    if (!quoted && word.size() > 2 && word.compare(0, 2, "2>") == 0)
      stderr_target = word.substr(2);
    else
      words.push_back(word);
    word.clear();
    in_word = quoted = false;
  };
  for (char c : command) {
    if (c == '"') {
      in_quotes = !in_quotes;
      // The quote itself starts a word, so "" still yields an empty argument.
      in_word = quoted = true;
    } else if (c == ' ' && !in_quotes) {
      finish();
    } else {
      word += c;
      in_word = true;
    }
  }
  if (in_quotes) {
    words.clear();
    stderr_target.clear();
    return false;
  }
  finish();
  return !words.empty();
}
