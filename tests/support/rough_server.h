// A loopback HTTP server that misbehaves in one chosen way, for what a client must bound:
// fakeweb answers properly, this one does not. It reads each request's head (and a body of
// the length it announces) and then, as its mode says:
//   silent      answers nothing, the connection left open;
//   trickle     sends a head that promises a long body, then one byte every 50 ms;
//   endless     sends a head without a length, then body bytes as fast as they go, forever;
//   reset_kept  answers the first request of every connection whole (keep-alive), and the
//               second of a connection with its head and half its body, then resets it.
#pragma once
#include <atomic>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

enum class rough_mode { silent, trickle, endless, reset_kept };

class rough_server {
 public:
  // body: what reset_kept answers (as application/json).
  explicit rough_server(rough_mode mode, std::string body = "{\"id\":1}");
  ~rough_server();
  rough_server(const rough_server&) = delete;
  rough_server& operator=(const rough_server&) = delete;

  // "http://127.0.0.1:PORT"; empty when it could not listen.
  std::string base() const;
  int connections() const { return connections_; }
  int requests() const { return requests_; }

 private:
  void accept_loop();
  void serve(int fd);

  rough_mode mode_;
  std::string body_;
  int listener_ = -1;
  int port_ = 0;
  std::atomic<bool> stopping_{false};
  std::atomic<int> connections_{0};
  std::atomic<int> requests_{0};
  std::mutex mutex_;
  std::vector<int> open_;  // the connections, closed at the end
  std::vector<std::thread> threads_;
  std::thread acceptor_;
};
