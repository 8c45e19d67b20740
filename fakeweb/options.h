// fakeweb's command line.
#pragma once
#include <map>
#include <set>
#include <string>
#include <vector>

#include "faults.h"

struct options__ {
  std::string catalogue;
  int port = 0;  // 0: any free port
  std::string public_base;  // where clients reach the server (a TLS front, a relay); empty: its own address
  std::string log_file;
  std::string wire_log_file;  // every request's headers and body, one JSON object a line
  int latency_ms = 0;
  std::map<std::string, int> service_delay_ms;  // --delay-ms SERVICE=MS, on top of latency_ms
  int token_requests = 0;  // Web API requests a token answers before it expires; 0: never
  bool legacy_token_texts = false;
  int spotify_429_every = 0;
  std::set<long> spotify_429_at;
  int retry_after = -1;         // -1: 1 second, or a day for quota answers
  bool quota_exceeded = false;  // 429 answers are quota answers
  bool personal_tier = false;
  std::vector<std::string> user_tokens;
  bool approve_at_once = false;   // /authorize redirects with a code, no approval page
  long refresh_refused_from = 0;  // refresh grants with this number and later: "revoked"; 0: none
  bool track_alias = true;  // /items entries carry "track" beside "item"
  int deezer_quota = 0;     // requests per window; 0: no quota
  int deezer_quota_seconds = 5;
  int jiosaavn_api_fail_every = 0;  // every Nth JSON API request answers 500
  std::set<long> jiosaavn_api_fail_at;
  int jiosaavn_api_latency_ms = 0;  // on top of latency_ms
  int proxy_fail_every = 0;         // every Nth image proxy request is refused
  std::set<long> proxy_fail_at;
  int proxy_latency_ms = 0;         // on top of latency_ms
  int site_search_delay_ms = 1000;  // before the search page's script shows its hits
  bool site_href_first = false;     // hit links write href before title
  std::vector<fault_rule__> faults;   // --fault-at, --fault-every
  std::set<long> playlist_edit_at;    // Web API request numbers at which playlists are edited
  int generate = -1;  // entries of a catalogue to generate; -1: serve
  unsigned long long seed = 1;
  std::string print_env_base;
  bool help = false;
};

// False with a message for an unknown option or a bad value.
bool parse_options(const std::vector<std::string>& args, options__& out, std::string& error);
extern const char* const usage_text;
