#include "settings.h"

#include <algorithm>
#include <cstdlib>

#include "os_process.h"

namespace {

std::string from_environment(const char* name, const std::string& fallback) {
  const char* value = std::getenv(name);
  return value && *value ? std::string(value) : fallback;
}

// For a setting whose empty value means something: only an unset variable takes the default.
std::string from_environment_or_empty(const char* name, const std::string& fallback) {
  const char* value = std::getenv(name);
  return value ? std::string(value) : fallback;
}

settings__ read_settings() {
  settings__ s;
  s.spotify_accounts_url = from_environment("SPOTIFY_ACCOUNTS_URL", "https://accounts.spotify.com");
  s.spotify_api_url = from_environment("SPOTIFY_API_URL", "https://api.spotify.com");
  s.spotify_web_url = from_environment("SPOTIFY_WEB_URL", "https://open.spotify.com");
  s.deezer_api_url = from_environment("DEEZER_API_URL", "https://api.deezer.com");
  s.jiosaavn_web_url = from_environment("JIOSAAVN_WEB_URL", "https://www.jiosaavn.com");
  s.jiosaavn_api_url = from_environment("JIOSAAVN_API_URL", "https://jiosaavn-api.vercel.app");
  s.image_proxy_url = from_environment_or_empty("IMAGE_PROXY_URL", "https://wsrv.nl/?url=");
  s.connectivity_url = from_environment("CONNECTIVITY_URL", s.spotify_api_url);
  s.spotify_client = from_environment("SPOTIFY_CLIENT", "");
  s.spotify_token = from_environment("SPOTIFY_TOKEN", "");
  // Secrets: kept here, and no longer there for the programs a run starts (a browser, the
  // companion server and its browser).
  platform_forget_environment("SPOTIFY_CLIENT");
  platform_forget_environment("SPOTIFY_TOKEN");
  s.companion_port = std::atoi(from_environment("COMPANION_PORT", "45632").c_str());
  // Read wide and bounded: a wait of days is no wait the companion can keep, and times
  // derived from it must not overflow.
  long long page_wait = std::strtoll(from_environment("COMPANION_PAGE_WAIT_MS", "10000").c_str(), nullptr, 10);
  s.companion_page_wait_ms = page_wait <= 0 ? 10000 : static_cast<int>(std::min(page_wait, 300000LL));
  s.spotify_login_port = std::atoi(from_environment("SPOTIFY_LOGIN_PORT", "8888").c_str());
  if (s.spotify_login_port < 0 || s.spotify_login_port > 65535) s.spotify_login_port = 8888;
  s.browser = from_environment("BROWSER", "");
  s.jobs = from_environment("CONVERSION_JOBS", "4");
  return s;
}

}  // namespace

const settings__& settings() {
  static const settings__ values = read_settings();
  return values;
}

std::string url_host(const std::string& address) {
  std::size_t start = address.find("://");
  start = start == std::string::npos ? 0 : start + 3;
  std::size_t end = address.find_first_of("/?#", start);
  return address.substr(start, end == std::string::npos ? std::string::npos : end - start);
}
