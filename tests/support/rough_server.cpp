/*
 * Listens on a loopback port and answers HTTP requests badly on purpose. One thread accepts
 * connections and starts a further thread for each, which reads whole requests and then acts by
 * mode_. The mutex guards open_, the descriptors the destructor must shut down and close;
 * stopping_ ends the loops, which wait in steps of about 50 ms to notice it.
 */
#include "rough_server.h"

#include <netinet/in.h>
#include <poll.h>
#include <strings.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>

namespace {

// send may take only part of the bytes, hence the loop. MSG_NOSIGNAL turns a connection closed by
// the client into a false result instead of a SIGPIPE that would end the test program.
bool send_all(int fd, const std::string& bytes) {
  for (std::size_t sent = 0; sent < bytes.size();) {
    ssize_t n = ::send(fd, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
    if (n <= 0) return false;
    sent += static_cast<std::size_t>(n);
  }
  return true;
}

// The value of the Content-Length header in a request head; 0 without one.
std::size_t content_length(const std::string& head) {
  const std::string name = "\r\ncontent-length:";
  // Compares at every line break, ignoring case. The name starts with CR LF, so it matches only at
  // the start of a header line.
  for (std::size_t at = head.find("\r\n"); at != std::string::npos; at = head.find("\r\n", at + 2))
    if (strncasecmp(head.c_str() + at, name.c_str(), name.size()) == 0)
      return std::strtoul(head.c_str() + at + name.size(), nullptr, 10);
  return 0;
}

}  // namespace

rough_server::rough_server(rough_mode mode, std::string body) : mode_(mode), body_(std::move(body)) {
  listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  // The port is left at 0, so the system picks a free one; getsockname reads it back. On failure
  // port_ stays 0 and no thread starts.
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof address;
  if (listener_ < 0 || ::bind(listener_, reinterpret_cast<sockaddr*>(&address), length) != 0 ||
      ::listen(listener_, 16) != 0 || ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length) != 0)
    return;
  port_ = ntohs(address.sin_port);
  acceptor_ = std::thread([this] { accept_loop(); });
}

// The order matters. Once the acceptor is joined, no connection or thread is added; shutdown then
// wakes threads blocked in send. The lock is released before joining, since reset_kept takes it
// too, and descriptors are closed last so that no running thread sees its number reused.
rough_server::~rough_server() {
  stopping_ = true;
  if (acceptor_.joinable()) acceptor_.join();
  if (listener_ >= 0) ::close(listener_);
  {
    std::lock_guard<std::mutex> hold(mutex_);
    for (int fd : open_) ::shutdown(fd, SHUT_RDWR);
  }
  for (std::thread& t : threads_) t.join();
  for (int fd : open_) ::close(fd);
}

std::string rough_server::base() const {
  return port_ == 0 ? std::string() : "http://127.0.0.1:" + std::to_string(port_);
}

void rough_server::accept_loop() {
  while (!stopping_) {
    pollfd p{listener_, POLLIN, 0};
    if (::poll(&p, 1, 50) != 1) continue;
    int fd = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
    if (fd < 0) continue;
    ++connections_;
    std::lock_guard<std::mutex> hold(mutex_);
    open_.push_back(fd);
    threads_.emplace_back([this, fd] { serve(fd); });
  }
}

void rough_server::serve(int fd) {
  std::string received;
  auto pause_50ms = [] { std::this_thread::sleep_for(std::chrono::milliseconds(50)); };
  for (int on_this_connection = 1; !stopping_; ++on_this_connection) {
    // The request: its head, then the body it announces.
    std::size_t head_end;
    // With the blank line found at 100 and a Content-Length of 5, the request is complete at 100 +
    // 4 + 5 = 109 bytes. Bytes beyond that stay in received for the next request.
    while ((head_end = received.find("\r\n\r\n")) == std::string::npos ||
           received.size() < head_end + 4 + content_length(received.substr(0, head_end))) {
      pollfd p{fd, POLLIN, 0};
      if (stopping_) return;
      if (::poll(&p, 1, 50) != 1) continue;
      char buffer[4096];
      ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
      if (n <= 0) return;
      received.append(buffer, static_cast<std::size_t>(n));
    }
    received.erase(0, head_end + 4 + content_length(received.substr(0, head_end)));
    ++requests_;

    switch (mode_) {
      case rough_mode::silent:
        while (!stopping_) pause_50ms();
        return;
      case rough_mode::trickle:
        // At one byte per 50 ms the promised 100000 bytes would take about 5000 seconds.
        if (!send_all(fd, "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Length: 100000\r\n\r\n"))
          return;
        while (!stopping_ && send_all(fd, "x")) pause_50ms();
        return;
      case rough_mode::endless: {
        // With no length given, the client can tell the end of the body only by the connection
        // closing.
        if (!send_all(fd, "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nConnection: close\r\n\r\n")) return;
        const std::string block(64 * 1024, '7');
        while (!stopping_ && send_all(fd, block)) {
        }
        return;
      }
      case rough_mode::reset_kept: {
        std::string head = "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Length: " +
                           std::to_string(body_.size()) + "\r\n\r\n";
        if (on_this_connection == 1) {
          if (!send_all(fd, head + body_)) return;
          break;
        }
        // The head announces the full size: the default body has 8 bytes, of which 4 are sent.
        send_all(fd, head + body_.substr(0, body_.size() / 2));
        std::this_thread::sleep_for(std::chrono::milliseconds(20));  // the half arrives first
        linger reset{1, 0};  // closing now sends a reset, not an orderly end
        ::setsockopt(fd, SOL_SOCKET, SO_LINGER, &reset, sizeof reset);
        {
          // Taken off the list before it is closed, so the destructor cannot touch a later
          // descriptor with the same number.
          std::lock_guard<std::mutex> hold(mutex_);
          open_.erase(std::find(open_.begin(), open_.end(), fd));
        }
        ::close(fd);
        return;
      }
    }
  }
}
