/*
 * Decides whether a text is the link of a JioSaavn song or album page by matching the whole of it.
 * page_link takes a site address from site_bases off the front, and page_path matches the rest;
 * jiosaavn_album_path uses page_path alone, for a path with no site before it.
 */
#include "jiosaavn_links.h"

#include <vector>

#include "settings.h"

namespace {

const char public_site[] = "https://www.jiosaavn.com";

bool of_alphabet(const std::string& text, const std::string& extra, std::size_t longest) {
  if (text.empty() || text.size() > longest) return false;
  for (char c : text) {
    bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '_';
    if (!plain && extra.find(c) == std::string::npos) return false;
  }
  return true;
}

// kind + "<slug>/<id>", nothing before or after.
bool page_path(const std::string& path, const std::string& kind) {
  if (path.compare(0, kind.size(), kind) != 0) return false;
  // The slug ends at the first slash after kind. Neither part may hold a slash, so "/album/a/b/c"
  // fails on the id "b/c", and "/album//b" on its empty slug.
  std::size_t slash = path.find('/', kind.size());
  if (slash == std::string::npos) return false;
  return of_alphabet(path.substr(kind.size(), slash - kind.size()), "", 1024) &&
         of_alphabet(path.substr(slash + 1), ",", 64);
}

std::vector<std::string> site_bases() {
  // Trailing slashes go because kind starts with one: with a slash left on the base, the rest of a
  // link would begin at "album/" and never match.
  std::string configured = settings().jiosaavn_web_url;
  while (!configured.empty() && configured.back() == '/') configured.pop_back();
  std::vector<std::string> bases = {public_site};
  if (!configured.empty() && configured != public_site) bases.push_back(configured);
  return bases;
}

bool page_link(const std::string& link, const std::string& kind) {
  for (const std::string& base : site_bases())
    if (link.compare(0, base.size(), base) == 0 && page_path(link.substr(base.size()), kind)) return true;
  return false;
}

}  // namespace

bool jiosaavn_song_link(const std::string& link) { return page_link(link, "/song/"); }

bool jiosaavn_album_link(const std::string& link) { return page_link(link, "/album/"); }

bool jiosaavn_album_path(const std::string& path) { return page_path(path, "/album/"); }
