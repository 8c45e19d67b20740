// The loopback server on POSIX: cpp-httplib's server, with the listener options of our own.
#include <httplib.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>

#include "os_http_server.h"
#include "os_network.h"

struct http_server::state__ {
  httplib::Server server;
  std::mutex turn;  // listen and stop, one at a time
  std::thread serving;
  std::atomic<bool> ended{false};
};

namespace {

const char any_path[] = R"([\s\S]*)";

http_served__ served_of(const httplib::Request& req) {
  http_served__ served;
  served.path = req.path;
  served.target = req.target;
  for (const auto& param : req.params) served.params.push_back(param);
  for (const auto& header : req.headers) served.headers.push_back(header);
  return served;
}

}  // namespace

http_server::http_server(http_handler handler, http_server_options__ options) : state_(new state__) {
  httplib::Server& server = state_->server;
  // Only SO_REUSEADDR: the library's default also shares the port with a live listener.
  server.set_socket_options([](socket_t socket) { platform_listener_options(socket); });
  server.set_keep_alive_max_count(static_cast<std::size_t>(options.requests_per_connection));
  const int threads = options.threads;
  server.new_task_queue = [threads] { return new httplib::ThreadPool(static_cast<std::size_t>(threads)); };
  // Other methods have no handler: the library answers them 404 (400 for the ones it does not know).
  server.Get(any_path, [handler](const httplib::Request& req, httplib::Response& res) {
    http_reply__ reply;
    handler(served_of(req), reply);
    res.status = reply.status;
    res.set_content(reply.body, reply.content_type.c_str());
  });
}

http_server::~http_server() { stop(); }

int http_server::listen(int port) {
  std::lock_guard<std::mutex> hold(state_->turn);
  httplib::Server& server = state_->server;
  if (state_->serving.joinable()) return -1;
  int bound = port > 0 ? (server.bind_to_port("127.0.0.1", port) ? port : -1) : server.bind_to_any_port("127.0.0.1");
  if (bound <= 0) return -1;
  state_->serving = std::thread([this] {
    state_->server.listen_after_bind();
    state_->ended = true;
  });
  // stop() has no effect before the server runs: it is waited for.
  while (!server.is_running() && !state_->ended) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  return state_->ended ? -1 : bound;
}

void http_server::stop() {
  std::lock_guard<std::mutex> hold(state_->turn);
  if (!state_->serving.joinable()) return;
  state_->server.stop();
  state_->serving.join();
}
