// The reachability check: no connection to a port nobody listens on, nor to a host that
// does not resolve.
#include <gtest/gtest.h>

#include "closed_port.h"
#include "os_network.h"

TEST(tcp_connect, fails_for_a_closed_port_and_an_unknown_host) {
  closed_port closed;
  ASSERT_NE(closed.port(), 0);
  EXPECT_FALSE(platform_tcp_connect("127.0.0.1", closed.port(), 3000));
  EXPECT_FALSE(platform_tcp_connect("no-such-host.invalid", 443, 3000));
}
