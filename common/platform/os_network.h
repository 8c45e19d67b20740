// The network, as far as the programs ask it themselves besides web requests (os_http.h).
#pragma once
#include <cstdint>
#include <string>

#ifdef _WIN32
using platform_socket = std::uintptr_t;  // a SOCKET
#else
using platform_socket = int;
#endif

// True when a TCP connection to host:port opens within timeout_ms.
bool platform_tcp_connect(const std::string& host, int port, int timeout_ms);
// Options for a listening socket: its port may be taken again at once after an earlier
// listener ended (TIME_WAIT), but never shared with a listener that is still there, so a
// taken port is seen as taken (on Windows: the port is held exclusively).
void platform_listener_options(platform_socket socket);
