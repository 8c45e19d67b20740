// The network, as far as the programs ask it themselves (requests go through curl).
#pragma once
#include <string>

// True when a TCP connection to host:port opens within timeout_ms.
bool platform_tcp_connect(const std::string& host, int port, int timeout_ms);
