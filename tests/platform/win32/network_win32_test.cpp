// The reachability check and listening sockets on Windows: a connection where someone
// listens, none to a closed port or an unknown host; a listening port is held exclusively,
// so no other socket takes it over, not even one that asks to share it.
#include <gtest/gtest.h>
#include <winsock2.h>
#include <ws2tcpip.h>

#include "os_network.h"

namespace {

SOCKET bound_socket(int port, bool exclusive, bool reuse) {
  SOCKET s = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
  if (exclusive) platform_listener_options(s);
  BOOL yes = TRUE;
  if (reuse) setsockopt(s, SOL_SOCKET, SO_REUSEADDR, reinterpret_cast<const char*>(&yes), sizeof yes);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(static_cast<u_short>(port));
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (bind(s, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || listen(s, 4) != 0) {
    closesocket(s);
    return INVALID_SOCKET;
  }
  return s;
}

int port_of(SOCKET s) {
  sockaddr_in address{};
  int size = sizeof address;
  getsockname(s, reinterpret_cast<sockaddr*>(&address), &size);
  return ntohs(address.sin_port);
}

TEST(network_win32, connects_only_where_someone_listens) {
  WSADATA data;
  ASSERT_EQ(WSAStartup(MAKEWORD(2, 2), &data), 0);
  SOCKET listener = bound_socket(0, true, false);
  ASSERT_NE(listener, INVALID_SOCKET);
  int port = port_of(listener);
  EXPECT_TRUE(platform_tcp_connect("127.0.0.1", port, 3000));

  // Taken exclusively: neither a plain socket nor one that asks to share gets the port.
  EXPECT_EQ(bound_socket(port, false, false), INVALID_SOCKET);
  EXPECT_EQ(bound_socket(port, false, true), INVALID_SOCKET);
  closesocket(listener);

  EXPECT_FALSE(platform_tcp_connect("127.0.0.1", port, 3000));
  EXPECT_FALSE(platform_tcp_connect("no-such-host.invalid", 443, 3000));
  EXPECT_FALSE(platform_tcp_connect("127.0.0.1", 0, 3000));
}

}  // namespace
