// latency_relay PORT TARGET_HOST TARGET_PORT DELAY_MS
//
// A TCP relay on 127.0.0.1:PORT to TARGET_HOST:TARGET_PORT that holds every segment it
// carries DELAY_MS milliseconds in each direction: a service far away, for a kernel without
// netem. A new connection also costs the round trip its handshake would: what the client
// sends goes on no earlier than two delays after it connected. The order of the bytes is
// kept; a side that closes is closed on the other after the delay. Writes "listening" on
// standard output once it accepts connections; ends on SIGTERM or SIGINT.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

namespace {

using clock_type = std::chrono::steady_clock;

struct segment {
  clock_type::time_point due;
  std::string bytes;  // empty: the sending side closed
};

// One direction of one connection: a reader that stamps what arrives and a writer that
// sends each segment when it is due.
class pipe_line {
 public:
  pipe_line(int from, int to, std::chrono::milliseconds delay, clock_type::time_point not_before)
      : from_(from), to_(to), delay_(delay), not_before_(not_before) {}

  void run() {
    std::thread writer([this] { write_loop(); });
    char buffer[65536];
    for (;;) {
      ssize_t got = ::read(from_, buffer, sizeof buffer);
      auto now = clock_type::now();
      push({std::max(now, not_before_) + delay_, got > 0 ? std::string(buffer, static_cast<std::size_t>(got)) : ""});
      if (got <= 0) break;
    }
    writer.join();
  }

 private:
  void push(segment s) {
    std::lock_guard<std::mutex> hold(mutex_);
    queue_.push_back(std::move(s));
    ready_.notify_one();
  }

  void write_loop() {
    for (;;) {
      segment s;
      {
        std::unique_lock<std::mutex> hold(mutex_);
        ready_.wait(hold, [this] { return !queue_.empty(); });
        s = std::move(queue_.front());
        queue_.pop_front();
      }
      std::this_thread::sleep_until(s.due);
      if (s.bytes.empty()) {
        ::shutdown(to_, SHUT_WR);
        return;
      }
      std::size_t sent = 0;
      while (sent < s.bytes.size()) {
        ssize_t n = ::send(to_, s.bytes.data() + sent, s.bytes.size() - sent, MSG_NOSIGNAL);
        if (n <= 0) {
          ::shutdown(from_, SHUT_RD);  // the reader ends too
          return;
        }
        sent += static_cast<std::size_t>(n);
      }
    }
  }

  int from_, to_;
  std::chrono::milliseconds delay_;
  clock_type::time_point not_before_;
  std::mutex mutex_;
  std::condition_variable ready_;
  std::deque<segment> queue_;
};

void no_delay(int fd) {
  int on = 1;
  ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
}

void carry(int client, const sockaddr_in target, std::chrono::milliseconds delay) {
  const auto accepted = clock_type::now();
  int server = ::socket(AF_INET, SOCK_STREAM, 0);
  if (server < 0 || ::connect(server, reinterpret_cast<const sockaddr*>(&target), sizeof target) != 0) {
    ::close(client);
    if (server >= 0) ::close(server);
    return;
  }
  no_delay(client);
  no_delay(server);
  pipe_line up(client, server, delay, accepted + 2 * delay);
  pipe_line down(server, client, delay, accepted);
  std::thread upward([&] { up.run(); });
  down.run();
  upward.join();
  ::close(client);
  ::close(server);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 5) {
    std::fprintf(stderr, "usage: latency_relay PORT TARGET_HOST TARGET_PORT DELAY_MS\n");
    return 2;
  }
  const int port = std::atoi(argv[1]);
  sockaddr_in target{};
  target.sin_family = AF_INET;
  target.sin_port = htons(static_cast<uint16_t>(std::atoi(argv[3])));
  if (::inet_pton(AF_INET, argv[2], &target.sin_addr) != 1) {
    std::fprintf(stderr, "latency_relay: not an IPv4 address: %s\n", argv[2]);
    return 2;
  }
  const std::chrono::milliseconds delay(std::atoi(argv[4]));

  int listener = ::socket(AF_INET, SOCK_STREAM, 0);
  int on = 1;
  ::setsockopt(listener, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
  sockaddr_in local{};
  local.sin_family = AF_INET;
  local.sin_port = htons(static_cast<uint16_t>(port));
  local.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (::bind(listener, reinterpret_cast<sockaddr*>(&local), sizeof local) != 0 || ::listen(listener, 128) != 0) {
    std::perror("latency_relay: listen");
    return 1;
  }
  std::printf("listening\n");
  std::fflush(stdout);
  for (;;) {
    int client = ::accept(listener, nullptr, nullptr);
    if (client < 0) continue;
    std::thread(carry, client, target, delay).detach();
  }
}
