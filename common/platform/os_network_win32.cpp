// A reachability check on Windows: one TCP connection with a time-out; and listening sockets.
#include <winsock2.h>
#include <ws2tcpip.h>

#include <chrono>

#include "os_network.h"
#include "os_winsock_win32.h"

bool winsock_ready() {
  static const bool ready = [] {
    WSADATA data;
    return WSAStartup(MAKEWORD(2, 2), &data) == 0;
  }();
  return ready;
}

namespace {

bool connect_one(const addrinfo* a, int timeout_ms) {
  SOCKET s = socket(a->ai_family, a->ai_socktype, a->ai_protocol);
  if (s == INVALID_SOCKET) return false;
  u_long non_blocking = 1;
  ioctlsocket(s, FIONBIO, &non_blocking);
  bool ok = connect(s, a->ai_addr, static_cast<int>(a->ai_addrlen)) == 0;
  if (!ok && WSAGetLastError() == WSAEWOULDBLOCK) {
    fd_set writable, failed;
    FD_ZERO(&writable);
    FD_ZERO(&failed);
    FD_SET(s, &writable);
    FD_SET(s, &failed);
    timeval wait{timeout_ms / 1000, (timeout_ms % 1000) * 1000};
    ok = select(0, nullptr, &writable, &failed, &wait) == 1 && FD_ISSET(s, &writable);
  }
  closesocket(s);
  return ok;
}

}  // namespace

bool platform_tcp_connect(const std::string& host, int port, int timeout_ms) {
  if (host.empty() || port <= 0 || port > 65535 || !winsock_ready()) return false;
  addrinfo hints = {};
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = SOCK_STREAM;
  addrinfo* found = nullptr;
  if (getaddrinfo(host.c_str(), std::to_string(port).c_str(), &hints, &found) != 0) return false;
  auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
  bool ok = false;
  for (addrinfo* a = found; a && !ok; a = a->ai_next) {
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) break;
    ok = connect_one(a, static_cast<int>(left.count()));
  }
  freeaddrinfo(found);
  return ok;
}

// Windows lets a port in TIME_WAIT be taken again as it is. SO_REUSEADDR would mean more
// here than on POSIX (another socket could take the port while we listen on it), so the
// port is held exclusively instead.
void platform_listener_options(platform_socket socket) {
  BOOL yes = TRUE;
  setsockopt(static_cast<SOCKET>(socket), SOL_SOCKET, SO_EXCLUSIVEADDRUSE, reinterpret_cast<const char*>(&yes),
             sizeof yes);
}
