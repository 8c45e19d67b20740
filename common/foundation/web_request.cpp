/*
 * Puts http_exchange's result into the form callers read, decides whether a body counts as a JSON
 * answer, and tests the connection with a bare TCP connect, without sending a request.
 */
#include "web_request.h"

#include <cstdlib>
#include <utility>

#include "json_read.h"
#include "os_network.h"
#include "settings.h"

web_answer__ web_exchange(const http_request__& request) {
  http_answer__ got = http_exchange(request);
  web_answer__ answer;
  answer.status = got.arrived ? 0 : 1;
  answer.http_code = got.status;
  answer.retry_after = got.retry_after;
  answer.text = std::move(got.body);
  return answer;
}

web_answer__ web_get(const std::string& address) {
  http_request__ request;
  request.address = address;
  return web_exchange(request);
}

bool usable_json_answer(const web_answer__& answer, json_value& json) {
  json = json_value();
  // A 4xx with a JSON body still counts. The status tests come first, so a failed request's body
  // is never parsed.
  return answer.status == 0 && answer.http_code > 0 && answer.http_code < 500 &&
         str2json(answer.text, json, nullptr);
}

bool network_connection(int) {
  const std::string& address = settings().connectivity_url;
  std::string authority = url_host(address);
  std::size_t at = authority.rfind('@');
  if (at != std::string::npos) authority = authority.substr(at + 1);

  std::string host = authority;
  int port = address.compare(0, 7, "http://") == 0 ? 80 : 443;
  std::size_t colon = authority.rfind(':');
  std::size_t bracket = authority.rfind(']');
  // A colon inside brackets belongs to an IPv6 address: "[::1]" keeps the scheme's port,
  // "[::1]:8080" gives 8080.
  if (colon != std::string::npos && (bracket == std::string::npos || colon > bracket)) {
    host = authority.substr(0, colon);
    port = std::atoi(authority.substr(colon + 1).c_str());
  }
  if (host.size() >= 2 && host.front() == '[' && host.back() == ']') host = host.substr(1, host.size() - 2);
  return platform_tcp_connect(host, port, 5000);
}
