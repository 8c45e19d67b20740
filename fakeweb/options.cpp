/*
 * Turns the argument list into an options__ in one pass from left to right. Plain switches are
 * handled first; any other option must be in a table of those that take a value, and the next
 * argument is then converted by a small parser for its form: a count, a number list, a SERVICE=MS
 * pair, a quota or a fault rule. The first problem ends the pass with a message, leaving the
 * options read so far filled in. Options are checked one at a time, not against each other, so
 * what a run needs as a whole is left to the caller.
 */
#include "options.h"

#include <cstdlib>

#include "answer.h"
#include "server.h"

// The defaults quoted in this text are kept by hand and must follow the initialisers in options__.
// The parser does not read it, so a new option has to be added here as well.
const char* const usage_text =
    "usage: fakeweb --catalogue FILE [options]   serve the catalogue on 127.0.0.1\n"
    "       fakeweb --generate N [--seed S]        write a catalogue of N playlist entries\n"
    "       fakeweb --print-env BASE               export lines pointing the settings at BASE\n"
    "\n"
    "The first line written to standard output is the base address, once connections are\n"
    "accepted. SIGTERM or SIGINT stops the server.\n"
    "\n"
    "  --port N                  port to listen on (default 0: any free port)\n"
    "  --public-base URL         the address clients reach the server at (a TLS front), in answers\n"
    "  --log FILE                append one line per request: SERVICE METHOD TARGET STATUS\n"
    "  --wire-log FILE           append every request's headers and body, a JSON object a line\n"
    "  --latency MS              wait MS milliseconds before every answer\n"
    "  --delay-ms SERVICE=MS     that service's answers wait MS milliseconds more, as a round\n"
    "                            trip to it would (repeatable; e.g. deezer-api=100)\n"
    "  --token-expires-after N   a token answers N Web API requests, then 401\n"
    "  --legacy-token-errors     the older 401 texts (\"The access token expired\")\n"
    "  --spotify-429-every N     every Nth Web API request gets 429\n"
    "  --spotify-429-at LIST     Web API requests with these numbers get 429 (e.g. 3,7)\n"
    "  --retry-after S           Retry-After of the 429 answers (default 1)\n"
    "  --quota-exceeded          429 answers are quota answers (default Retry-After 86400)\n"
    "  --personal-tier           /tracks answers 403; /items 403 for client tokens\n"
    "  --user-token TEXT         a valid token of the owner of every playlist (repeatable)\n"
    "  --approve-at-once         /authorize approves the login at once (302 with a code)\n"
    "  --revoke-refresh-from N   refresh grants from the Nth on are refused as revoked\n"
    "  --no-track-alias          /items entries carry \"item\" only\n"
    "  --deezer-quota N/S        at most N Deezer requests in any S seconds (real: 50/5)\n"
    "  --jiosaavn-api-fail-every N   every Nth JioSaavn JSON API request answers 500\n"
    "  --jiosaavn-api-fail-at LIST   JSON API requests with these numbers answer 500\n"
    "  --jiosaavn-api-latency MS     JSON API answers wait MS milliseconds more\n"
    "  --proxy-fail-every N      every Nth image proxy request is refused (429)\n"
    "  --proxy-fail-at LIST      image proxy requests with these numbers are refused\n"
    "  --proxy-latency MS        image proxy answers wait MS milliseconds more\n"
    "  --site-search-delay MS    the search page shows its hits after MS ms (default 1000)\n"
    "  --site-href-first         search hit links write href before title\n"
    "  --fault-at SERVICE:KIND:LIST   requests of the service with these numbers get a\n"
    "                            broken answer; KIND: 500-599, 429, html, html502, empty,\n"
    "                            cut, drop, busy, deep, redirect, redirect-file\n"
    "                            (repeatable; e.g. deezer-api:busy:2,3)\n"
    "  --fault-every SERVICE:KIND:N   every Nth request of the service gets it\n"
    "  --playlist-edit-at LIST   Web API requests with these numbers find every playlist\n"
    "                            edited: one more of its first entries gone\n"
    "  --seed S                  generator seed (default 1)\n";

namespace {

// Reads through an int, so the accepted range is that of parse_count although the result is a
// long. The output is untouched on failure.
bool parse_long(const std::string& text, long& out) {
  int value = 0;
  if (!parse_count(text, value)) return false;
  out = value;
  return true;
}

// Splits at commas and adds each number to the set. For "3,7" the first piece is "3", start moves
// to 2, the second piece runs to the end, and start becomes 4, past the size of 3, which ends the
// loop. Repeated numbers collapse, and numbers ahead of a bad one stay in the set when this
// returns false.
bool parse_number_list(const std::string& text, std::set<long>& out) {
  std::size_t start = 0;
  // The comparison includes the size itself, so the empty piece after a trailing comma, or an
  // empty text, is still handed to the parser instead of being skipped.
  while (start <= text.size()) {
    std::size_t comma = text.find(',', start);
    if (comma == std::string::npos) comma = text.size();
    long n = 0;
    // Requests are numbered from 1, so a 0 in the list could never match and is refused.
    if (!parse_long(text.substr(start, comma - start), n) || n == 0) return false;
    out.insert(n);
    start = comma + 1;
  }
  return true;
}

// "SERVICE=MS", SERVICE one of the server's (a path prefix such as deezer-api).
bool parse_delay(const std::string& text, std::map<std::string, int>& out) {
  // For "deezer-api=100" the sign is at 10: the ten characters before it are the service and "100"
  // is the delay.
  std::size_t equals = text.find('=');
  int ms = 0;
  // The missing sign is tested first, because npos + 1 wraps to 0 and the whole text would be read
  // as the number.
  if (equals == std::string::npos || !service_named(text.substr(0, equals)) ||
      !parse_count(text.substr(equals + 1), ms))
    return false;
  // Written only after both halves passed; a second delay for the same service replaces the first.
  out[text.substr(0, equals)] = ms;
  return true;
}

// "50/5" gives 50 requests and 5 seconds. Both must be above 0, so running without a quota means
// leaving the option out. The outputs may already be changed when this returns false.
bool parse_quota(const std::string& text, int& requests, int& seconds) {
  std::size_t slash = text.find('/');
  return slash != std::string::npos && parse_count(text.substr(0, slash), requests) &&
         parse_count(text.substr(slash + 1), seconds) && requests > 0 && seconds > 0;
}

}  // namespace

// When an option is repeated, single values keep the last one given, while number lists, user
// tokens and fault rules accumulate. The output should be used only after a true result, since a
// failure leaves it partly filled.
bool parse_options(const std::vector<std::string>& args, options__& out, std::string& error) {
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    if (a == "--help" || a == "-h") {
      // Parsing goes on after this, so a mistake later in the line still fails the call.
      out.help = true;
      continue;
    }
    if (a == "--legacy-token-errors") {
      out.legacy_token_texts = true;
      continue;
    }
    if (a == "--quota-exceeded") {
      out.quota_exceeded = true;
      continue;
    }
    if (a == "--personal-tier") {
      out.personal_tier = true;
      continue;
    }
    if (a == "--approve-at-once") {
      out.approve_at_once = true;
      continue;
    }
    if (a == "--no-track-alias") {
      out.track_alias = false;
      continue;
    }
    if (a == "--site-href-first") {
      out.site_href_first = true;
      continue;
    }
    // Must agree with the chain of branches below: an option missing here is reported as unknown
    // before its branch is reached, and one listed here without a branch would swallow its value
    // and do nothing.
    static const std::set<std::string> with_value = {"--catalogue",
                                                     "--port",
                                                     "--public-base",
                                                     "--log",
                                                     "--wire-log",
                                                     "--latency",
                                                     "--delay-ms",
                                                     "--token-expires-after",
                                                     "--spotify-429-every",
                                                     "--spotify-429-at",
                                                     "--retry-after",
                                                     "--user-token",
                                                     "--revoke-refresh-from",
                                                     "--deezer-quota",
                                                     "--jiosaavn-api-fail-every",
                                                     "--jiosaavn-api-fail-at",
                                                     "--jiosaavn-api-latency",
                                                     "--proxy-fail-every",
                                                     "--proxy-fail-at",
                                                     "--proxy-latency",
                                                     "--site-search-delay",
                                                     "--fault-at",
                                                     "--fault-every",
                                                     "--playlist-edit-at",
                                                     "--generate",
                                                     "--seed",
                                                     "--print-env"};
    if (!with_value.count(a)) {
      error = "unknown option " + a;
      return false;
    }
    // Only the presence of a next argument is checked, not its look: in "--log --seed" the file
    // name becomes "--seed".
    if (i + 1 >= args.size()) {
      error = a + " needs a value";
      return false;
    }
    // Moves the index onto the value, so that the loop's own increment goes on to the next option.
    const std::string& v = args[++i];
    bool ok = true;
    if (a == "--catalogue") {
      out.catalogue = v;
    } else if (a == "--port") {
      // 65535 is the highest TCP port; 0 passes and asks for any free one.
      ok = parse_count(v, out.port) && out.port <= 65535;
    } else if (a == "--public-base") {
      out.public_base = v;
      // The final character is read only after a scheme has matched, so the text cannot be empty
      // there. A trailing slash is refused because request targets, which start with one, are
      // appended to this base.
      ok = (v.compare(0, 7, "http://") == 0 || v.compare(0, 8, "https://") == 0) && v.back() != '/';
    } else if (a == "--log") {
      out.log_file = v;
    } else if (a == "--wire-log") {
      out.wire_log_file = v;
    } else if (a == "--latency") {
      ok = parse_count(v, out.latency_ms);
    } else if (a == "--delay-ms") {
      ok = parse_delay(v, out.service_delay_ms);
    } else if (a == "--token-expires-after") {
      ok = parse_count(v, out.token_requests);
    } else if (a == "--spotify-429-every") {
      ok = parse_count(v, out.spotify_429_every);
    } else if (a == "--spotify-429-at") {
      ok = parse_number_list(v, out.spotify_429_at);
    } else if (a == "--retry-after") {
      // At least 1 is required, which also keeps a given value apart from the default of -1,
      // meaning that none was given.
      ok = parse_count(v, out.retry_after) && out.retry_after > 0;
    } else if (a == "--user-token") {
      ok = !v.empty();
      // An empty token is added too, but the parse then fails, so it does not reach a successful
      // result.
      out.user_tokens.push_back(v);
    } else if (a == "--revoke-refresh-from") {
      int from = 0;
      // 0 is refused because in the field it stands for no refusals at all.
      ok = parse_count(v, from) && from > 0;
      out.refresh_refused_from = from;
    } else if (a == "--deezer-quota") {
      ok = parse_quota(v, out.deezer_quota, out.deezer_quota_seconds);
    } else if (a == "--jiosaavn-api-fail-every") {
      ok = parse_count(v, out.jiosaavn_api_fail_every);
    } else if (a == "--jiosaavn-api-fail-at") {
      ok = parse_number_list(v, out.jiosaavn_api_fail_at);
    } else if (a == "--jiosaavn-api-latency") {
      ok = parse_count(v, out.jiosaavn_api_latency_ms);
    } else if (a == "--proxy-fail-every") {
      ok = parse_count(v, out.proxy_fail_every);
    } else if (a == "--proxy-fail-at") {
      ok = parse_number_list(v, out.proxy_fail_at);
    } else if (a == "--proxy-latency") {
      ok = parse_count(v, out.proxy_latency_ms);
    } else if (a == "--site-search-delay") {
      ok = parse_count(v, out.site_search_delay_ms);
    } else if (a == "--fault-at" || a == "--fault-every") {
      fault_rule__ rule;
      // Returns directly, so that the general message at the end of the loop does not replace what
      // was put in error. The flag tells the two forms apart: a list of numbers or every Nth
      // request.
      if (!parse_fault(v, a == "--fault-every", rule, error)) return false;
      out.faults.push_back(rule);
    } else if (a == "--playlist-edit-at") {
      ok = parse_number_list(v, out.playlist_edit_at);
    } else if (a == "--generate") {
      ok = parse_count(v, out.generate);
    } else if (a == "--seed") {
      char* end = nullptr;
      // The seed is wider than an int, so it is read here and not with parse_count.
      out.seed = std::strtoull(v.c_str(), &end, 10);
      // strtoull itself would skip leading spaces and accept a sign, turning "-1" into a huge
      // number, so the first character must be a digit. The end check refuses leftovers, as in
      // "12x".
      ok = !v.empty() && v[0] >= '0' && v[0] <= '9' && *end == '\0';
    } else if (a == "--print-env") {
      out.print_env_base = v;
    }
    // One shared message for the branches above that only set the flag.
    if (!ok) {
      error = "bad value for " + a + ": " + v;
      return false;
    }
  }
  return true;
}
