// Service addresses, the companion's and the login's ports, the browser and the credentials
// a user may give in the environment, read once from it.
#pragma once
#include <string>

struct settings__ {
  std::string spotify_accounts_url;  // SPOTIFY_ACCOUNTS_URL
  std::string spotify_api_url;       // SPOTIFY_API_URL (paths start with /v1/)
  std::string spotify_web_url;       // SPOTIFY_WEB_URL: links the user copies
  std::string deezer_api_url;        // DEEZER_API_URL
  std::string jiosaavn_web_url;      // JIOSAAVN_WEB_URL
  std::string jiosaavn_api_url;      // JIOSAAVN_API_URL
  std::string image_proxy_url;       // IMAGE_PROXY_URL: + a cover address without its scheme; empty: direct
  std::string connectivity_url;      // CONNECTIVITY_URL, defaults to the Web API address
  std::string spotify_client;        // SPOTIFY_CLIENT: "ID:SECRET" or its Base64, for --client
  std::string spotify_token;         // SPOTIFY_TOKEN: an access token, for --token
  int companion_port;                // COMPANION_PORT
  int companion_page_wait_ms;        // COMPANION_PAGE_WAIT_MS: a browser page's load, then its list (at most 300000)
  int spotify_login_port;            // SPOTIFY_LOGIN_PORT: the login's loopback port; 0: any free one
  std::string browser;               // BROWSER: the user's browser command(s), ":"-separated
  std::string jobs;                  // CONVERSION_JOBS: songs converted at the same time, as --jobs takes it
};

const settings__& settings();
// The host of an address, with its port when one is given: "https://open.spotify.com/x"
// gives "open.spotify.com", "http://127.0.0.1:8080/x" gives "127.0.0.1:8080".
std::string url_host(const std::string& address);
