/*
 * Turns a base address into shell lines, one for each setting, after dropping trailing slashes so
 * that the paths appended do not start with two.
 */
#include "environment.h"

std::string export_lines(std::string base) {
  while (!base.empty() && base.back() == '/') base.pop_back();
  // The length of the scheme, 0 when there is neither; a base that is only a scheme is refused
  // too.
  const std::size_t scheme = base.compare(0, 7, "http://") == 0 ? 7 : base.compare(0, 8, "https://") == 0 ? 8 : 0;
  if (scheme == 0 || base.size() == scheme) return "";
  for (char c : base)
    if (c == '\'' || c == '\\' || static_cast<unsigned char>(c) <= ' ') return "";
  const char* settings[][2] = {
      {"SPOTIFY_ACCOUNTS_URL", "/spotify-accounts"},
      {"SPOTIFY_API_URL", "/spotify-api"},
      {"DEEZER_API_URL", "/deezer-api"},
      {"JIOSAAVN_API_URL", "/jiosaavn-api"},
      {"JIOSAAVN_WEB_URL", "/jiosaavn-web"},
      {"IMAGE_PROXY_URL", "/image-proxy/?url="},
      {"CONNECTIVITY_URL", ""},
  };
  std::string out;
  for (auto& s : settings) out += std::string("export ") + s[0] + "='" + base + s[1] + "'\n";
  return out;
}
