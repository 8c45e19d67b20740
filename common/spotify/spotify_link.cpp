#include "spotify_link.h"

#include "settings.h"

namespace {

bool base62(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

// What follows "/KIND/" in a web link on the host: right after the host, or after one
// language segment ("/intl-pt-br") that sites add for a country. Empty when absent.
std::string after_web_kind(const std::string& link, const std::string& kind) {
  const std::string host = url_host(settings().spotify_web_url) + "/";
  const std::string path = kind + "/";
  for (std::size_t at = link.find(host); at != std::string::npos; at = link.find(host, at + 1)) {
    std::size_t rest = at + host.size();
    if (link.compare(rest, 5, "intl-") == 0) {
      std::size_t slash = link.find('/', rest);
      if (slash == std::string::npos) continue;
      rest = slash + 1;
    }
    if (link.compare(rest, path.size(), path) == 0) return link.substr(rest + path.size());
  }
  return std::string();
}

}  // namespace

bool spy_id_ok(const std::string& id) {
  if (id.size() != 22) return false;
  for (char c : id)
    if (!base62(c)) return false;
  return true;
}

std::string spy_link_id(const std::string& given, const std::string& kind) {
  // Copied with the blanks and line ends that came along.
  const char* const blanks = " \t\r\n";
  std::size_t first = given.find_first_not_of(blanks);
  if (first == std::string::npos) return std::string();
  std::string link = given.substr(first, given.find_last_not_of(blanks) + 1 - first);
  const std::string uri = "spotify:" + kind + ":";
  std::size_t at = link.find(uri);
  std::string rest = at != std::string::npos ? link.substr(at + uri.size()) : after_web_kind(link, kind);
  std::string id = rest.substr(0, rest.find_first_of("/?#"));
  return spy_id_ok(id) ? id : std::string();
}
