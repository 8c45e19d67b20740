// A small HTTP/1.1 server on the loopback address (127.0.0.1) for the programs' own pages:
// the login's one redirect and tracklift's companion. It hands GET requests to its handler
// (HEAD too, answered without the body); it answers POST, PUT, PATCH, DELETE and OPTIONS 404,
// as a path it does not serve, and a request it cannot read 400 (414 for a target too long,
// a 4xx status for a head too long). The port is held as
// platform_listener_options says: taken again at once after an earlier listener, never
// shared with one that is still there.
#pragma once
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

struct http_served__ {
  std::string path;    // decoded ("%2F" is "/"), without the query
  std::string target;  // as sent: the path and the query, still encoded
  // The query's name=value pairs, decoded ("+" is a blank); a name's values in the order sent.
  std::vector<std::pair<std::string, std::string>> params;
  std::vector<std::pair<std::string, std::string>> headers;  // names and values as sent
};

// The first value of the query parameter; empty when there is none.
std::string served_param(const http_served__& request, const std::string& name);
bool served_has_param(const http_served__& request, const std::string& name);
// The first value of the header (its name in any case); empty when there is none.
std::string served_header(const http_served__& request, const std::string& name);

struct http_reply__ {
  int status = 200;
  std::string content_type = "text/plain; charset=utf-8";
  std::string body;
};

// Called on the server's threads, several at once up to its thread count. One that throws
// gets its request answered 500.
using http_handler = std::function<void(const http_served__& request, http_reply__& reply)>;

struct http_server_options__ {
  int threads = 4;                  // requests handled at once
  int requests_per_connection = 5;  // then the connection is closed
};

// Percent-decoding as the server decodes paths and query values: "%XX" is the byte, "%uXXXX"
// the character in UTF-8, and with plus_is_blank "+" a blank; a "%" without its digits stays.
std::string http_decode_url(const std::string& text, bool plus_is_blank);

class http_server {
 public:
  http_server(http_handler handler, http_server_options__ options);
  ~http_server();  // stops it
  http_server(const http_server&) = delete;
  http_server& operator=(const http_server&) = delete;

  // Listens on 127.0.0.1 at port (0: a free one) and serves on threads of its own. The port
  // it listens on; -1 when it cannot listen there (the port is taken), and it may try again.
  int listen(int port);
  // Takes no more requests and returns once the ones in progress were answered. From any
  // thread but the handler's, any number of times.
  void stop();

 private:
  struct state__;
  std::unique_ptr<state__> state_;
};
