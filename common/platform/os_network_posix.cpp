// A reachability check: one TCP connection with a time-out.
#include "os_network.h"

#include <fcntl.h>
#include <netdb.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>

namespace {

// The socket is non-blocking, so connect normally returns at once with EINPROGRESS and the
// time-out is poll's to keep; a connection made immediately skips the wait. The descriptor is
// closed either way, so only the answer is left.
bool connect_one(const addrinfo* a, int timeout_ms) {
  int fd = ::socket(a->ai_family, a->ai_socktype | SOCK_NONBLOCK | SOCK_CLOEXEC, a->ai_protocol);
  if (fd < 0) return false;
  bool ok = ::connect(fd, a->ai_addr, a->ai_addrlen) == 0;
  if (!ok && errno == EINPROGRESS) {
    struct pollfd p = {fd, POLLOUT, 0};
    if (::poll(&p, 1, timeout_ms) == 1) {
      // Writable only says that the attempt has ended, refused or not; SO_ERROR tells which.
      int error = 0;
      socklen_t length = sizeof error;
      ok = ::getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &length) == 0 && error == 0;
    }
  }
  ::close(fd);
  return ok;
}

}  // namespace

bool platform_tcp_connect(const std::string& host, int port, int timeout_ms) {
  if (host.empty() || port <= 0 || port > 65535) return false;
  addrinfo hints = {};
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = SOCK_STREAM;
  addrinfo* found = nullptr;
  if (::getaddrinfo(host.c_str(), std::to_string(port).c_str(), &hints, &found) != 0) return false;
  auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
  bool ok = false;
  // The addresses share one deadline instead of getting timeout_ms each: with 3000 ms, a first
  // address that fails after 1000 leaves about 2000 for the next.
  for (addrinfo* a = found; a && !ok; a = a->ai_next) {
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) break;
    ok = connect_one(a, static_cast<int>(left.count()));
  }
  ::freeaddrinfo(found);
  return ok;
}

void platform_listener_options(int socket) {
  int yes = 1;
  ::setsockopt(socket, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
}
