// A loopback HTTP/1.1 server for the Windows tests (Winsock): each request goes to the
// handler, whose plan says what to answer and how, well or badly. Connections are kept
// between requests, so tests can see which requests shared one.
#pragma once
#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

struct served_request__ {
  std::string method;
  std::string target;
  std::vector<std::string> headers;  // "Name: value" as received
  std::string body;
  int client_port = 0;
  int connection = 0;        // 1 for the first connection, and so on
  int on_connection = 0;     // 1 for the first request of its connection
  std::string header(const std::string& name) const;  // the value, empty when absent
};

enum class answer_way {
  whole,     // status, headers and body, with its length; the connection kept
  silent,    // nothing, the connection left open
  trickle,   // a head that promises 100000 bytes, then one byte every 50 ms
  endless,   // a head without a length, then bytes as fast as they go, forever
  cut,       // the head and half the body, then the connection reset
};

struct planned_answer__ {
  int status = 200;
  std::vector<std::string> headers;
  std::string body;
  answer_way way = answer_way::whole;
};

class loopback_server {
 public:
  explicit loopback_server(std::function<planned_answer__(const served_request__&)> handler);
  ~loopback_server();
  loopback_server(const loopback_server&) = delete;
  loopback_server& operator=(const loopback_server&) = delete;

  // "http://127.0.0.1:PORT"; empty when it could not listen.
  std::string base() const;
  std::vector<served_request__> requests() const;
  int connections() const { return connections_; }

 private:
  void accept_loop();
  void serve(std::uintptr_t socket, int connection);
  bool pause_50ms();

  std::function<planned_answer__(const served_request__&)> handler_;
  std::uintptr_t listener_;
  int port_ = 0;
  std::atomic<bool> stopping_{false};
  std::atomic<int> connections_{0};
  mutable std::mutex mutex_;
  std::vector<served_request__> requests_;
  std::vector<std::uintptr_t> open_;
  std::vector<std::thread> threads_;
  std::thread acceptor_;
};
