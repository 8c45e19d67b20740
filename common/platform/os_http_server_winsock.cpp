// The loopback server on Windows, over Winsock: one thread takes the connections and a fixed
// number of threads serve them, a connection at a time each. Every wait is made in short
// steps, so that stop() is never held up by a client that keeps its connection open.
#include <winsock2.h>
#include <ws2tcpip.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

#include "os_http_server.h"
#include "os_network.h"
#include "os_winsock_win32.h"

namespace {

constexpr std::size_t head_max = 16384;            // the request line and the headers
constexpr std::size_t target_max = 8192;           // the request line alone
constexpr std::size_t discarded_body_max = 65536;  // a body sent with a GET, read and dropped
constexpr int byte_wait_ms = 5000;                 // between pieces of a request, and between requests
constexpr int step_ms = 50;

struct parsed__ {
  int status = 0;  // not 0: the request cannot be served, and this is its answer
  std::string method;
  std::string target;
  bool http10 = false;
  std::vector<std::pair<std::string, std::string>> headers;
};

const char* reason(int status) {
  switch (status) {
    case 200: return "OK";
    case 400: return "Bad Request";
    case 403: return "Forbidden";
    case 404: return "Not Found";
    case 409: return "Conflict";
    case 413: return "Payload Too Large";
    case 414: return "URI Too Long";
    case 431: return "Request Header Fields Too Large";
    case 500: return "Internal Server Error";
    case 502: return "Bad Gateway";
    case 503: return "Service Unavailable";
    case 504: return "Gateway Timeout";
    default: return status < 300 ? "OK" : status < 400 ? "Redirect" : status < 500 ? "Client Error" : "Server Error";
  }
}

// A character of a method or header name (RFC 9110's token).
bool token_char(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
         std::string("!#$%&'*+-.^_`|~").find(c) != std::string::npos;
}

bool token(const std::string& text) {
  if (text.empty()) return false;
  for (char c : text)
    if (!token_char(c)) return false;
  return true;
}

std::string lower(std::string text) {
  for (char& c : text)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return text;
}

std::string trimmed(const std::string& text) {
  std::size_t first = text.find_first_not_of(" \t");
  if (first == std::string::npos) return std::string();
  return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

// The head as sent, up to (not with) the empty line that ends it.
parsed__ parse_head(const std::string& head) {
  parsed__ p;
  p.status = 400;
  std::vector<std::string> lines;
  for (std::size_t start = 0; start <= head.size();) {
    std::size_t end = head.find('\n', start);
    if (end == std::string::npos) end = head.size();
    std::string line = head.substr(start, end - start);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
    start = end + 1;
  }
  const std::string& first = lines[0];
  if (first.size() > target_max) {
    p.status = 414;
    return p;
  }
  std::size_t space1 = first.find(' '), space2 = first.rfind(' ');
  if (space1 == std::string::npos || space1 == space2) return p;
  p.method = first.substr(0, space1);
  p.target = first.substr(space1 + 1, space2 - space1 - 1);
  std::string version = first.substr(space2 + 1);
  if (!token(p.method) || p.target.empty() || p.target[0] != '/' || (version != "HTTP/1.1" && version != "HTTP/1.0"))
    return p;
  for (unsigned char c : p.target)
    if (c <= ' ' || c == 0x7f) return p;
  p.http10 = version == "HTTP/1.0";
  for (std::size_t i = 1; i < lines.size(); ++i) {
    const std::string& line = lines[i];
    std::size_t colon = line.find(':');
    // No folded lines (a line that begins with a blank), no blank before the colon.
    if (colon == std::string::npos || !token(line.substr(0, colon))) return p;
    std::string value = trimmed(line.substr(colon + 1));
    for (unsigned char c : value)
      if ((c < ' ' && c != '\t') || c == 0x7f) return p;
    p.headers.emplace_back(line.substr(0, colon), value);
  }
  p.status = 0;
  return p;
}

std::string header_value(const parsed__& p, const std::string& name) {
  for (const auto& header : p.headers)
    if (lower(header.first) == name) return header.second;
  return std::string();
}

bool has_header(const parsed__& p, const std::string& name) {
  for (const auto& header : p.headers)
    if (lower(header.first) == name) return true;
  return false;
}

// The path decoded, and the query's pairs, as http_served__ holds them.
http_served__ served_of(const parsed__& p) {
  http_served__ served;
  served.target = p.target;
  served.headers = p.headers;
  std::size_t question = p.target.find('?');
  served.path = http_decode_url(p.target.substr(0, question), false);
  if (question == std::string::npos) return served;
  const std::string query = p.target.substr(question + 1);
  for (std::size_t start = 0; start <= query.size();) {
    std::size_t end = query.find('&', start);
    if (end == std::string::npos) end = query.size();
    std::string pair = query.substr(start, end - start);
    if (!pair.empty()) {
      std::size_t equals = pair.find('=');
      served.params.emplace_back(http_decode_url(pair.substr(0, equals), true),
                                 equals == std::string::npos ? std::string() : http_decode_url(pair.substr(equals + 1), true));
    }
    start = end + 1;
  }
  return served;
}

// One client's connection, and what it sent beyond the request being read.
struct connection__ {
  SOCKET socket;
  const std::atomic<bool>& stopping;
  std::string pending;

  // 1: bytes came (appended to pending); 0: the client closed or failed; -1: no byte within
  // the wait, or the server stops.
  int receive(int wait_ms) {
    for (int waited = 0; waited < wait_ms && !stopping; waited += step_ms) {
      fd_set readable;
      FD_ZERO(&readable);
      FD_SET(socket, &readable);
      timeval step{0, step_ms * 1000};
      int ready = select(0, &readable, nullptr, nullptr, &step);
      if (ready < 0) return 0;
      if (ready == 0) continue;
      char buffer[4096];
      int n = recv(socket, buffer, sizeof buffer, 0);
      if (n <= 0) return 0;
      pending.append(buffer, static_cast<std::size_t>(n));
      return 1;
    }
    return -1;
  }

  bool send_all(const std::string& bytes) {
    for (std::size_t done = 0; done < bytes.size();) {
      int n = send(socket, bytes.data() + done, static_cast<int>(std::min<std::size_t>(bytes.size() - done, 1 << 20)), 0);
      if (n <= 0) return false;
      done += static_cast<std::size_t>(n);
    }
    return true;
  }
};

// Where the head in pending ends (after its empty line); 0 while it has not come whole.
std::size_t head_end(const std::string& pending, std::size_t* head_length) {
  for (std::size_t at = pending.find('\n'); at != std::string::npos; at = pending.find('\n', at + 1)) {
    if (at + 1 < pending.size() && pending[at + 1] == '\n') {
      *head_length = at;
      return at + 2;
    }
    if (at + 2 < pending.size() && pending[at + 1] == '\r' && pending[at + 2] == '\n') {
      *head_length = at > 0 && pending[at - 1] == '\r' ? at - 1 : at;
      return at + 3;
    }
  }
  return 0;
}

std::string reply_bytes(const http_reply__& reply, bool head_only, bool keep) {
  std::string bytes = "HTTP/1.1 " + std::to_string(reply.status) + " " + reason(reply.status) + "\r\n";
  bytes += "Content-Type: " + reply.content_type + "\r\n";
  bytes += "Content-Length: " + std::to_string(reply.body.size()) + "\r\n";
  bytes += keep ? "Connection: keep-alive\r\n\r\n" : "Connection: close\r\n\r\n";
  if (!head_only) bytes += reply.body;
  return bytes;
}

http_reply__ plain_reply(int status, const std::string& text) {
  http_reply__ reply;
  reply.status = status;
  reply.body = text;
  return reply;
}

// Sends its last bytes, then reads what the client still sends for a moment, so that the
// system does not reset the connection (and drop the answer) for unread bytes.
void close_gently(SOCKET socket) {
  shutdown(socket, SD_SEND);
  char scratch[4096];
  for (int waited = 0; waited < 1000; waited += step_ms) {
    fd_set readable;
    FD_ZERO(&readable);
    FD_SET(socket, &readable);
    timeval step{0, step_ms * 1000};
    if (select(0, &readable, nullptr, nullptr, &step) != 0 && recv(socket, scratch, sizeof scratch, 0) <= 0) break;
  }
  closesocket(socket);
}

}  // namespace

struct http_server::state__ {
  http_handler handler;
  http_server_options__ options;
  std::mutex turn;  // listen and stop, one at a time
  SOCKET listener = INVALID_SOCKET;
  std::atomic<bool> stopping{false};
  std::thread acceptor;
  std::vector<std::thread> workers;
  std::mutex queue_mutex;
  std::condition_variable queued;
  std::deque<SOCKET> waiting;

  void accept_loop() {
    while (!stopping) {
      fd_set readable;
      FD_ZERO(&readable);
      FD_SET(listener, &readable);
      timeval step{0, step_ms * 1000};
      if (select(0, &readable, nullptr, nullptr, &step) != 1) continue;
      SOCKET client = accept(listener, nullptr, nullptr);
      if (client == INVALID_SOCKET) continue;
      SetHandleInformation(reinterpret_cast<HANDLE>(client), HANDLE_FLAG_INHERIT, 0);
      DWORD send_wait = byte_wait_ms;
      setsockopt(client, SOL_SOCKET, SO_SNDTIMEO, reinterpret_cast<const char*>(&send_wait), sizeof send_wait);
      std::lock_guard<std::mutex> hold(queue_mutex);
      waiting.push_back(client);
      queued.notify_one();
    }
  }

  void work_loop() {
    while (true) {
      SOCKET client;
      {
        std::unique_lock<std::mutex> hold(queue_mutex);
        queued.wait(hold, [&] { return stopping || !waiting.empty(); });
        if (stopping) return;
        client = waiting.front();
        waiting.pop_front();
      }
      serve(client);
      close_gently(client);
    }
  }

  // Reads the next request's head and drops its body: 0, with the request in p; the status of
  // the answer when it cannot be read (the connection goes after it); -1 when the connection
  // ended, went quiet or the server stops.
  static int next_request(connection__& c, parsed__& p) {
    std::size_t head_length = 0, end = 0;
    while (true) {
      // Empty lines before a request are let go, as the protocol allows.
      while (!c.pending.empty() && (c.pending[0] == '\r' || c.pending[0] == '\n')) c.pending.erase(0, 1);
      if ((end = head_end(c.pending, &head_length)) != 0) break;
      if (c.pending.size() > head_max) return 431;
      if (c.receive(byte_wait_ms) != 1) return -1;
    }
    if (head_length > head_max) return 431;
    p = parse_head(c.pending.substr(0, head_length));
    c.pending.erase(0, end);
    if (p.status != 0) return p.status;
    // A body sent in chunks, or too long to be read and dropped, is not taken.
    std::string length = header_value(p, "content-length");
    if (has_header(p, "transfer-encoding") ||
        (!length.empty() && (length.find_first_not_of("0123456789") != std::string::npos || length.size() > 9)))
      return 400;
    std::size_t body = length.empty() ? 0 : std::stoul(length);
    if (body > discarded_body_max) return 413;
    while (c.pending.size() < body)
      if (c.receive(byte_wait_ms) != 1) return -1;
    c.pending.erase(0, body);
    return 0;
  }

  void serve(SOCKET client) {
    connection__ c{client, stopping, std::string()};
    for (int served = 0; served < options.requests_per_connection;) {
      parsed__ p;
      int refused = next_request(c, p);
      if (refused < 0) return;
      if (refused > 0) {
        c.send_all(reply_bytes(plain_reply(refused, "the request cannot be read"), false, false));
        return;
      }
      ++served;
      bool keep = !p.http10 && lower(header_value(p, "connection")) != "close" &&
                  served < options.requests_per_connection;
      bool head_only = p.method == "HEAD";
      http_reply__ reply;
      if (p.method == "GET" || head_only) {
        try {
          handler(served_of(p), reply);
        } catch (...) {
          reply = plain_reply(500, "the request could not be served");
        }
      } else if (p.method == "POST" || p.method == "PUT" || p.method == "PATCH" || p.method == "DELETE" ||
                 p.method == "OPTIONS") {
        reply = plain_reply(404, "");  // the methods a server may be sent find no page here
      } else {
        reply = plain_reply(400, "the request cannot be read");
        keep = false;
      }
      keep = keep && !stopping;
      if (!c.send_all(reply_bytes(reply, head_only, keep)) || !keep) return;
    }
  }
};

http_server::http_server(http_handler handler, http_server_options__ options) : state_(new state__) {
  state_->handler = std::move(handler);
  state_->options = options;
  if (state_->options.threads < 1) state_->options.threads = 1;
  if (state_->options.requests_per_connection < 1) state_->options.requests_per_connection = 1;
}

http_server::~http_server() { stop(); }

int http_server::listen(int port) {
  std::lock_guard<std::mutex> hold(state_->turn);
  if (state_->listener != INVALID_SOCKET || state_->stopping || !winsock_ready()) return -1;
  SOCKET listener = WSASocketW(AF_INET, SOCK_STREAM, IPPROTO_TCP, nullptr, 0, WSA_FLAG_NO_HANDLE_INHERIT);
  if (listener == INVALID_SOCKET) return -1;
  platform_listener_options(listener);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  address.sin_port = htons(static_cast<u_short>(port));
  int length = sizeof address;
  if (port < 0 || port > 65535 || bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
      ::listen(listener, SOMAXCONN) != 0 || getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
    closesocket(listener);
    return -1;
  }
  state_->listener = listener;
  state_->acceptor = std::thread([this] { state_->accept_loop(); });
  for (int i = 0; i < state_->options.threads; ++i) state_->workers.emplace_back([this] { state_->work_loop(); });
  return ntohs(address.sin_port);
}

void http_server::stop() {
  std::lock_guard<std::mutex> hold(state_->turn);
  {
    std::lock_guard<std::mutex> queue(state_->queue_mutex);
    state_->stopping = true;
    state_->queued.notify_all();
  }
  if (state_->acceptor.joinable()) state_->acceptor.join();
  for (std::thread& worker : state_->workers) worker.join();
  state_->workers.clear();
  for (SOCKET client : state_->waiting) closesocket(client);
  state_->waiting.clear();
  if (state_->listener != INVALID_SOCKET) closesocket(state_->listener);
  state_->listener = INVALID_SOCKET;
}
