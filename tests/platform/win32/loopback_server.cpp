#include "loopback_server.h"

#include <winsock2.h>
#include <ws2tcpip.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>

namespace {

bool send_all(SOCKET s, const std::string& bytes) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    int n = send(s, bytes.data() + done, static_cast<int>(bytes.size() - done), 0);
    if (n <= 0) return false;
    done += static_cast<std::size_t>(n);
  }
  return true;
}

// Waits for bytes in short steps, so that a server going away is not held up by a client
// that keeps its connection open.
int receive(SOCKET s, char* buffer, int size, const std::atomic<bool>& stopping) {
  while (!stopping) {
    fd_set readable;
    FD_ZERO(&readable);
    FD_SET(s, &readable);
    timeval step{0, 50000};
    int ready = select(0, &readable, nullptr, nullptr, &step);
    if (ready < 0) return -1;
    if (ready == 1) return recv(s, buffer, size, 0);
  }
  return -1;
}

std::string reason(int status) {
  switch (status) {
    case 200: return "OK";
    case 301: return "Moved Permanently";
    case 302: return "Found";
    case 303: return "See Other";
    case 307: return "Temporary Redirect";
    case 404: return "Not Found";
    case 429: return "Too Many Requests";
    default: return "Status";
  }
}

std::string lower(std::string text) {
  for (char& c : text) c = static_cast<char>(tolower(static_cast<unsigned char>(c)));
  return text;
}

}  // namespace

std::string served_request__::header(const std::string& name) const {
  for (const std::string& h : headers) {
    std::size_t colon = h.find(':');
    if (colon == std::string::npos || lower(h.substr(0, colon)) != lower(name)) continue;
    std::size_t value = h.find_first_not_of(' ', colon + 1);
    return value == std::string::npos ? std::string() : h.substr(value);
  }
  return std::string();
}

loopback_server::loopback_server(std::function<planned_answer__(const served_request__&)> handler)
    : handler_(std::move(handler)), listener_(INVALID_SOCKET) {
  WSADATA data;
  WSAStartup(MAKEWORD(2, 2), &data);
  SOCKET s = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  int size = sizeof address;
  if (s == INVALID_SOCKET || bind(s, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
      listen(s, 16) != 0 || getsockname(s, reinterpret_cast<sockaddr*>(&address), &size) != 0) {
    if (s != INVALID_SOCKET) closesocket(s);
    return;
  }
  listener_ = s;
  port_ = ntohs(address.sin_port);
  acceptor_ = std::thread([this] { accept_loop(); });
}

loopback_server::~loopback_server() {
  stopping_ = true;
  if (listener_ != INVALID_SOCKET) closesocket(listener_);
  if (acceptor_.joinable()) acceptor_.join();
  for (std::thread& t : threads_) t.join();
  for (std::uintptr_t s : open_) closesocket(s);
}

std::string loopback_server::base() const { return port_ ? "http://127.0.0.1:" + std::to_string(port_) : ""; }

std::vector<served_request__> loopback_server::requests() const {
  std::lock_guard<std::mutex> hold(mutex_);
  return requests_;
}

bool loopback_server::pause_50ms() {
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  return !stopping_;
}

void loopback_server::accept_loop() {
  while (!stopping_) {
    SOCKET s = accept(listener_, nullptr, nullptr);
    if (s == INVALID_SOCKET) return;
    int connection = ++connections_;
    std::lock_guard<std::mutex> hold(mutex_);
    open_.push_back(s);
    threads_.emplace_back([this, s, connection] { serve(s, connection); });
  }
}

void loopback_server::serve(std::uintptr_t socket, int connection) {
  SOCKET s = socket;
  sockaddr_in peer{};
  int size = sizeof peer;
  getpeername(s, reinterpret_cast<sockaddr*>(&peer), &size);
  std::string pending;
  char buffer[8192];
  for (int on_connection = 1; !stopping_; ++on_connection) {
    std::size_t head_end;
    while ((head_end = pending.find("\r\n\r\n")) == std::string::npos) {
      int n = receive(s, buffer, sizeof buffer, stopping_);
      if (n <= 0) return;
      pending.append(buffer, static_cast<std::size_t>(n));
    }
    served_request__ request;
    request.client_port = ntohs(peer.sin_port);
    request.connection = connection;
    request.on_connection = on_connection;
    std::string head = pending.substr(0, head_end);
    pending.erase(0, head_end + 4);
    std::size_t line_end = head.find("\r\n");
    std::string line = head.substr(0, line_end);
    request.method = line.substr(0, line.find(' '));
    request.target = line.substr(line.find(' ') + 1, line.rfind(' ') - line.find(' ') - 1);
    for (std::size_t at = line_end; at != std::string::npos && at < head.size();) {
      std::size_t next = head.find("\r\n", at + 2);
      request.headers.push_back(head.substr(at + 2, next == std::string::npos ? std::string::npos : next - at - 2));
      at = next;
    }
    std::size_t length = static_cast<std::size_t>(std::atoll(request.header("Content-Length").c_str()));
    while (pending.size() < length) {
      int n = receive(s, buffer, sizeof buffer, stopping_);
      if (n <= 0) return;
      pending.append(buffer, static_cast<std::size_t>(n));
    }
    request.body = pending.substr(0, length);
    pending.erase(0, length);
    {
      std::lock_guard<std::mutex> hold(mutex_);
      requests_.push_back(request);
    }
    planned_answer__ plan = handler_(request);
    std::string head_out = "HTTP/1.1 " + std::to_string(plan.status) + " " + reason(plan.status) + "\r\n";
    for (const std::string& h : plan.headers) head_out += h + "\r\n";
    switch (plan.way) {
      case answer_way::whole:
        if (!send_all(s, head_out + "Content-Length: " + std::to_string(plan.body.size()) + "\r\n\r\n" + plan.body))
          return;
        break;
      case answer_way::silent:
        while (pause_50ms()) {
        }
        return;
      case answer_way::trickle:
        if (!send_all(s, head_out + "Content-Length: 100000\r\n\r\n")) return;
        while (pause_50ms() && send_all(s, "x")) {
        }
        return;
      case answer_way::endless: {
        if (!send_all(s, head_out + "Connection: close\r\n\r\n")) return;
        const std::string block(64 * 1024, '7');
        while (!stopping_ && send_all(s, block)) {
        }
        return;
      }
      case answer_way::cut: {
        send_all(s, head_out + "Content-Length: " + std::to_string(plan.body.size()) + "\r\n\r\n" +
                        plan.body.substr(0, plan.body.size() / 2));
        linger reset{1, 0};  // closing now resets the connection
        setsockopt(s, SOL_SOCKET, SO_LINGER, reinterpret_cast<const char*>(&reset), sizeof reset);
        std::lock_guard<std::mutex> hold(mutex_);
        open_.erase(std::find(open_.begin(), open_.end(), socket));
        closesocket(s);
        return;
      }
    }
  }
}
