// HTTP requests made by this process itself: the one place where a request meets the
// network. Connections are kept for the life of the process, one set per service (scheme,
// host and port), and reused by the requests that follow (keep-alive, HTTP/2 where the
// server offers it, the CA bundle loaded once per service). Requests may come from several
// threads: those that overlap get connections of their own. A connection that failed is
// never reused, so the request made again after a reset goes out on a fresh one.
//
// Every request keeps to the same bounds: it connects within 10 seconds and ends within its
// time limit, an answer that crawls is ended, a body over the size limit ends the request
// as one that got no answer, and only HTTPS and HTTP are spoken, also where redirects lead.
// No configuration file is read and nothing in an address is expanded.
#pragma once
#include <cstddef>
#include <string>
#include <vector>

struct http_request__ {
  std::string method = "GET";        // GET, or POST with the body
  std::string address;               // http:// or https://
  std::vector<std::string> headers;  // "Name: value" each
  std::string body;                  // a POST's body, sent as it stands (a form: URL-encoded)
  bool follow_redirects = false;     // then at most 5 of them
  std::string body_file;             // not empty: the answer's body is written to this file
  int time_limit_ms = 30000;         // for the whole request
  // Slower than 100 bytes a second for this long, the answer is given up; 0: no such bound,
  // for a server that works a long while before it answers.
  int slow_limit_s = 15;
  std::size_t size_limit = std::size_t{64} << 20;  // bytes of body at most
};

struct http_answer__ {
  bool arrived = false;     // a whole response came, whatever its status
  int status = 0;           // the HTTP status; 0 when no response came
  std::string retry_after;  // the Retry-After header as sent; empty without one
  std::string body;         // empty when it went to body_file or no whole response came
};

// True for an address a request can go to as it stands: http:// or https://, a host, and no
// blank, control character or NUL.
bool http_address_ok(const std::string& address);
// http_address_ok, and nothing in it but the characters an address holds as they are (RFC 3986:
// letters, digits, "-._~:/?#[]@!$&'()*+,;=" and the "%" of an encoded byte): no quote, no
// backslash, no "<>^`{|}", no byte above 0x7E. Such an address is one word wherever it goes.
bool http_address_plain(const std::string& address);
// True when the request can be sent as it stands: its address is ok, its method is GET or
// POST, and no header holds a CR, LF or NUL. http_exchange sends nothing else.
bool http_sendable(const http_request__& request);

// Makes the request and waits for its answer. A request that is not sendable, gets no
// response, is cut short, outlasts its bounds or whose body file cannot be written has not
// arrived; the body file may then hold part of a body.
http_answer__ http_exchange(const http_request__& request);
