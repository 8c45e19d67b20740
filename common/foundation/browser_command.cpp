/*
 * Builds the argument list for starting the user's browser. Splitting comes before the address is
 * put in, so blanks or quotes in the address cannot change the words.
 */
#include "browser_command.h"

#include "process.h"

std::vector<std::string> browser_command(const std::string& browser, const std::string& address) {
  if (browser.empty()) return {};
  std::vector<std::string> words;
  std::string unused;
  if (!split_command(browser.substr(0, browser.find(':')), words, unused)) return {};
  bool placed = false;
  for (std::string& word : words) {
    // The search goes on behind the inserted address, so a "%s" within the address is left alone
    // and cannot keep the loop running.
    for (std::size_t at = word.find("%s"); at != std::string::npos; at = word.find("%s", at + address.size())) {
      word.replace(at, 2, address);
      placed = true;
    }
  }
  if (!placed) words.push_back(address);
  return words;
}
