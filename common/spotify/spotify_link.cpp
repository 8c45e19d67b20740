#include "spotify_link.h"

#include "settings.h"
#include "text.h"

std::string spy_link_id(const std::string& link, const std::string& kind) {
  const std::string uri = "spotify:" + kind + ":";
  const std::string path = "/" + kind + "/";
  if (!str_find(link, url_host(settings().spotify_web_url) + path, 0) && !str_find(link, uri, 0))
    return std::string();
  std::string web_form = replace_string_all(link, uri, path, 0);
  std::int64_t at = str_find_index(web_form, path, 0, 0);
  if (at < 0) return std::string();
  return erase_find_found_to_end(web_form.substr(static_cast<std::size_t>(at) + path.size()), "?");
}
