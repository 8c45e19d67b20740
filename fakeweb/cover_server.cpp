/*
 * Answers requests for covers by turning each request into a key of the catalogue's cover_by_path
 * and sending the JPEG made for that entry. The two image servers build the key from their prefix
 * and the request path, while the proxy takes it from the address in its url parameter. The shared
 * lookup leaves the response untouched when it fails, so each caller then writes its own error.
 */
#include "cover_server.h"

#include "answer.h"

namespace {

// Spotify serves its covers a little less compressed than JioSaavn.
int quality_of(const std::string& key) { return key.compare(0, 5, "scdn/") == 0 ? 85 : 75; }

// Answers the cover with this key; false when the catalogue has none there.
bool send_cover(server_state__& s, const std::string& key, httplib::Response& res) {
  auto hit = s.catalogue.cover_by_path.find(key);
  if (hit == s.catalogue.cover_by_path.end()) return false;
  std::string jpeg = s.covers.jpeg(hit->second, quality_of(key));
  if (jpeg.empty()) return false;
  res.status = 200;
  res.set_header("Cache-Control", "max-age=31536000");
  res.set_content(jpeg, "image/jpeg");
  return true;
}

void text_answer(httplib::Response& res, int status, const std::string& text) {
  res.status = status;
  res.set_content(text, "text/plain; charset=utf-8");
}

// The cover at an origin address; the proxy fetches only from this server, and takes a
// bare host/path as http://.
bool send_origin(server_state__& s, std::string origin, httplib::Response& res) {
  // At most one prefix is removed, and an address without one passes through unchanged.
  for (const char* scheme : {"http://", "https://", "//"}) {
    std::string head = scheme;
    if (origin.compare(0, head.size(), head) == 0) {
      origin.erase(0, head.size());
      break;
    }
  }
  std::size_t slash = origin.find('/');
  if (slash == std::string::npos) return false;
  std::string host = origin.substr(0, slash);
  std::string port = s.base.substr(s.base.rfind(':'));
  if (host != "127.0.0.1" + port && host != "localhost" + port) return false;
  // Keys have no leading slash, so the path starts after it.
  std::string path = origin.substr(slash + 1);
  // The path is tried as it stands first, so a key holding a literal percent sign still matches;
  // the decoded form catches addresses that were encoded twice.
  return send_cover(s, path, res) || send_cover(s, percent_decode(path), res);
}

}  // namespace

void spotify_cover_answer(server_state__& s, const httplib::Request& req, const std::string& path,
                          httplib::Response& res) {
  // The path brings its own leading slash: "/image/ab" makes the key "scdn/image/ab".
  if (req.method != "GET" || !send_cover(s, "scdn" + path, res))
    text_answer(res, 404, "Not Found\n");
}

void jiosaavn_cover_answer(server_state__& s, const httplib::Request& req, const std::string& path,
                           httplib::Response& res) {
  const std::string site = s.base + "/jiosaavn-web";
  std::string referer = req.get_header_value("Referer");
  // A request without a Referer yields an empty string and is refused too, before the cover is
  // looked up.
  if (referer.compare(0, site.size(), site) != 0) {
    res.status = 403;
    res.set_content(
        "<HTML><HEAD><TITLE>Access Denied</TITLE></HEAD><BODY><H1>Access Denied</H1>"
        "You don't have permission to access this resource.</BODY></HTML>\n",
        "text/html");
    return;
  }
  if (req.method != "GET" || !send_cover(s, "saavncdn" + path, res))
    text_answer(res, 404, "Not Found\n");
}

void image_proxy_answer(server_state__& s, const httplib::Request& req, const std::string& path,
                        httplib::Response& res) {
  // This comes before the request is checked, so even a malformed one can get the 429.
  if (wait_then_choose(s.options.proxy_latency_ms, s.proxy_failures)) {
    text_answer(res, 429, "Error 429: Too many requests, try again later.\n");
    return;
  }
  if (req.method != "GET" || (path != "/" && !path.empty())) {
    text_answer(res, 404, "Error 404: Not found.\n");
    return;
  }
  // Decoded as a query value: "+" is a blank, as the real proxy reads it.
  std::string origin = req.get_param_value("url");
  if (origin.empty()) {
    text_answer(res, 400, "Error 400: The url parameter is missing.\n");
    return;
  }
  if (!send_origin(s, origin, res))
    text_answer(res, 404, "Error 404: The image could not be loaded.\n");
}
