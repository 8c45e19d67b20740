/*
 * Reads album candidates out of the HTML of the site's search page. js_ate finds the markup that
 * closes the hit list, then steps from one album link to the next before it, has read_tag take the
 * surrounding tag apart, and appends a js_tag__ to the caller's list for each link that passes.
 * Such a candidate has no cover and no id, just a title and a page address.
 */
#include "site_search_page.h"

#include <map>

#include "encoders.h"
#include "jiosaavn_links.h"
#include "settings.h"

const char* const hit_list_end = "</span></p></div></article></div></li></ol>";

namespace {

const std::string link_start = "href=\"/album/";

bool blank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f'; }

// The attributes of the tag that begins at page[open] ("<"), read up to its ">" (a ">" inside
// a quoted value does not end it), which must come before limit.
bool read_tag(const std::string& page, std::size_t open, std::size_t limit,
              std::map<std::string, std::string>& attributes) {
  std::size_t i = open + 1;
  while (i < limit && !blank(page[i]) && page[i] != '>' && page[i] != '/') ++i;
  while (i < limit) {
    while (i < limit && (blank(page[i]) || page[i] == '/')) ++i;
    if (i >= limit) return false;
    if (page[i] == '>') return true;
    std::size_t name_start = i;
    while (i < limit && !blank(page[i]) && page[i] != '=' && page[i] != '>') ++i;
    std::string name = page.substr(name_start, i - name_start);
    std::string value;
    if (i < limit && page[i] == '=') {
      ++i;
      if (i < limit && (page[i] == '"' || page[i] == '\'')) {
        std::size_t close = page.find(page[i], i + 1);
        if (close == std::string::npos || close >= limit) return false;
        value = page.substr(i + 1, close - i - 1);
        i = close + 1;
      } else {
        // A "/" does not end an unquoted value, so an unquoted path stays in one piece.
        std::size_t start = i;
        while (i < limit && !blank(page[i]) && page[i] != '>') ++i;
        value = page.substr(start, i - start);
      }
    }
    // emplace keeps the first value when a name is repeated, as HTML parsers do.
    attributes.emplace(name, value);
  }
  return false;
}

}  // namespace

void js_ate(const std::string& page, std::vector<js_tag__>& list) {
  // A page without this exact markup adds nothing to list, and links after it are not read.
  const std::size_t end = page.find(hit_list_end);
  if (end == std::string::npos) return;
  std::string previous;
  for (std::size_t p = page.find(link_start); p != std::string::npos && p < end; p = page.find(link_start, p + 1)) {
    // The match lies inside a tag, so reading starts again from its "<"; that way a title standing
    // before the href is found too.
    std::size_t open = page.rfind('<', p);
    std::map<std::string, std::string> attributes;
    if (open == std::string::npos || !read_tag(page, open, end, attributes)) continue;
    // Tested again below because link_start also matches the end of a longer name such as
    // data-href. Without a real href this is an empty string, which fails that test.
    const std::string& link = attributes["href"];
    auto title = attributes.find("title");
    // Neighbouring links to one album count once, but the same link after a different one is added
    // again. As previous is set after this test, a link without a title does not hide a titled one
    // that follows.
    if (link.compare(0, 7, "/album/") != 0 || link == previous || title == attributes.end()) continue;
    previous = link;
    // The page is asked for: only an album page's path may follow the site's address.
    std::string path = decode_html_chars(link, 0);
    if (!jiosaavn_album_path(path)) continue;
    list.push_back({"", decode_html_chars(title->second, 0), settings().jiosaavn_web_url + path, ""});
  }
}

// Cuts at the first "/album/", so the site's address before it plays no part; whatever follows the
// path is kept.
std::string album_path(const std::string& address) {
  std::size_t at = address.find("/album/");
  return at == std::string::npos ? std::string() : address.substr(at);
}
