// test_system.h on Windows.
#include <winsock2.h>
#include <ws2tcpip.h>

#include "test_system.h"

bool memory_bound_enforced() {
  // wine's own function: there, a job's limits are kept but not enforced.
  return GetProcAddress(GetModuleHandleW(L"ntdll.dll"), "wine_get_version") == nullptr;
}

// Sends bytes to a port of this machine and gathers the answer until enough appears in it, the
// peer closes, a call fails or the time is up. What came so far is returned, so a failure before
// the first byte gives "".
std::string raw_exchange(int port, const std::string& bytes, int timeout_ms, const std::string& enough) {
  WSADATA data;
  if (WSAStartup(MAKEWORD(2, 2), &data) != 0) return "";
  SOCKET s = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
  std::string answer;
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(static_cast<u_short>(port));
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (s != INVALID_SOCKET && connect(s, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
      send(s, bytes.data(), static_cast<int>(bytes.size()), 0) == static_cast<int>(bytes.size())) {
    ULONGLONG deadline = GetTickCount64() + static_cast<ULONGLONG>(timeout_ms);
    // The deadline covers the whole exchange, so each wait gets only what is left: 1500 ms becomes
    // 1 s and 500000 µs.
    for (ULONGLONG now = GetTickCount64(); now < deadline; now = GetTickCount64()) {
      fd_set readable;
      FD_ZERO(&readable);
      FD_SET(s, &readable);
      ULONGLONG left = deadline - now;
      timeval wait{static_cast<long>(left / 1000), static_cast<long>(left % 1000) * 1000};
      if (select(0, &readable, nullptr, nullptr, &wait) != 1) break;
      char buffer[4096];
      int n = recv(s, buffer, sizeof buffer, 0);
      if (n <= 0) break;
      answer.append(buffer, static_cast<std::size_t>(n));
      // Searched in the whole answer, since the text may be split over two reads.
      if (!enough.empty() && answer.find(enough) != std::string::npos) break;
    }
  }
  if (s != INVALID_SOCKET) closesocket(s);
  WSACleanup();
  return answer;
}
