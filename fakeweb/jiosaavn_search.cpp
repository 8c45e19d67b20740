/*
 * Finds candidate albums through the catalogue's word index, scores each against the set of query
 * words, sorts them and cuts the list at the limit. Only albums listed in the index under at least
 * one remaining query word are scored, so an empty query, or one made of common words alone, finds
 * nothing.
 */
#include "jiosaavn_search.h"

#include <algorithm>
#include <set>

#include "jiosaavn_text.h"

namespace {

struct scored__ {
  std::size_t album = 0;
  int score = 0;
  std::size_t extra_words = 0;  // title words not in the query
};

// Words too common to tell albums apart, left out of the query as search engines do.
bool is_common_word(const std::string& word) {
  static const std::set<std::string> common = {"a",  "an", "and", "at",  "by", "for", "from",
                                               "in", "of", "on",  "the", "to", "with"};
  return common.count(word) > 0;
}

// Counts distinct words: a title that says "love" three times scores it once.
std::size_t count_in(const std::vector<std::string>& words, const std::set<std::string>& query) {
  std::set<std::string> found;
  for (const std::string& w : words)
    if (query.count(w)) found.insert(w);
  return found.size();
}

}  // namespace

std::vector<std::size_t> search_jiosaavn_albums(const catalogue__& c, const std::string& query,
                                                search_face face, std::size_t limit) {
  std::set<std::string> words;
  for (const std::string& w : search_words(query))
    if (!is_common_word(w)) words.insert(w);
  std::set<std::size_t> candidates;
  for (const std::string& w : words) {
    auto hit = c.jiosaavn_albums_by_word.find(w);
    if (hit != c.jiosaavn_albums_by_word.end())
      candidates.insert(hit->second.begin(), hit->second.end());
  }
  std::vector<scored__> scored;
  // The set yields indices in ascending order, which is the catalogue order that the stable sort
  // keeps among equals.
  for (std::size_t index : candidates) {
    const jiosaavn_album__& a = c.jiosaavn_albums[index];
    if (a.site_search_only && face == search_face::json_api) continue;
    std::size_t title = count_in(a.title_words, words);
    std::size_t artists = count_in(a.artist_words, words);
    scored__ s;
    s.album = index;
    // Two title words, one artist word and the year give 4 * 2 + 2 * 1 + 1 = 11.
    s.score = static_cast<int>(4 * title + 2 * artists) + (words.count(a.year) ? 1 : 0);
    // Unlike count_in this counts repeats, and a common word in title_words counts too, since the
    // query set has none.
    for (const std::string& w : a.title_words) s.extra_words += words.count(w) ? 0 : 1;
    scored.push_back(s);
  }
  std::stable_sort(scored.begin(), scored.end(), [](const scored__& x, const scored__& y) {
    if (x.score != y.score) return x.score > y.score;
    return x.extra_words < y.extra_words;
  });
  std::vector<std::size_t> out;
  for (std::size_t i = 0; i < scored.size() && i < limit; ++i) out.push_back(scored[i].album);
  return out;
}
