// Broken answers, as behaviour knobs: chosen requests of a service get a server error, an
// HTML page, an empty or cut body, a "busy" error, a dropped connection, a JSON text nested
// deeper than parsers go, a 429 or a redirect instead of their own answer; and a playlist can be edited between the pages of its reading. Together they
// make a service that fails once and answers the next time, or keeps failing.
#pragma once
#include <httplib.h>

#include <atomic>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "catalogue.h"

// What a faulted request gets.
enum class fault_kind {
  server_error,  // the HTTP status given (500-599) with a JSON error body
  html,          // 200 with an HTML page
  html_502,      // 502 with an HTML page
  empty,         // 200 with an empty body
  cut,           // the service's own answer, cut after half its bytes
  drop,          // the status line and headers, then the connection closes: no body
  stall,         // the status line and headers, then nothing for 20 s: the body never comes
  busy,          // 200 with Deezer's {"error":{"type":"Exception","message":"Service busy","code":700}}
  deep,          // 200 with a JSON text of arrays nested 100,000 deep
  too_many,      // 429 with a Retry-After header
  redirect,      // 301 to the request's own address
  redirect_file, // 302 to file:///etc/passwd
};

struct fault_rule__ {
  std::string service;  // the path prefix: "spotify-accounts", "spotify-api", "deezer-api"
  fault_kind kind = fault_kind::server_error;
  int status = 0;       // server_error: the status
  std::set<long> at;    // the service's request numbers that get the fault
  long every = 0;       // or every Nth request of the service
};

// "SERVICE:KIND:3,4" (every false: at these request numbers) or "SERVICE:KIND:N" (every
// true: every Nth request). KIND: a status 500-599, 429, html, html502, empty, cut, drop,
// stall, busy, deep, redirect, redirect-file.
// False with a message when the text is not such a rule.
bool parse_fault(const std::string& text, bool every, fault_rule__& out, std::string& error);

class answer_faults__ {
 public:
  // retry_after: the seconds a 429 asks to wait.
  answer_faults__(const std::vector<fault_rule__>& rules, int retry_after);
  // Numbers the request among its service's requests (from 1, in the order they arrive) and,
  // when a rule takes that number, breaks the answer the service made. address: the
  // request's own, where a redirect leads back to. The status to log: 0 for a dropped
  // connection.
  int apply(const std::string& service, const std::string& address, httplib::Response& res);

 private:
  std::vector<fault_rule__> rules_;
  int retry_after_;
  std::map<std::string, std::atomic<long>> counts_;  // per service named in a rule
};

// How often the playlists were edited up to this Web API request: the listed request
// numbers at or below it. Each edit takes a playlist's first entry away.
std::size_t playlist_edits(const std::set<long>& edit_at, long request_number);
// The playlist as it stands after the edits.
spotify_playlist__ edited_playlist(const spotify_playlist__& p, std::size_t edits);
