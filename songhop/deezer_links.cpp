/*
 * Both checks share one test, differing only in kind.
 */
#include "deezer_links.h"

#include "text.h"

namespace {

bool page_link(const std::string& link, const std::string& kind) {
  const std::string head = "https://www.deezer.com/" + kind + "/";
  // A link shorter than head fails the compare first, so substr cannot throw.
  return link.compare(0, head.size(), head) == 0 && is_int(link.substr(head.size()));
}

}  // namespace

bool deezer_track_link(const std::string& link) { return page_link(link, "track"); }

bool deezer_album_link(const std::string& link) { return page_link(link, "album"); }
