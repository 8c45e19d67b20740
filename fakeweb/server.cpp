#include "server.h"

#include <httplib.h>
#include <pthread.h>
#include <signal.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <thread>

#include "cover_server.h"
#include "deezer_api.h"
#include "jiosaavn_api.h"
#include "jiosaavn_web.h"
#include "server_state.h"
#include "spotify_accounts.h"
#include "spotify_api.h"

namespace {

struct service__ {
  const char* name;  // also the path prefix, after "/"
  void (*answer)(server_state__&, const httplib::Request&, const std::string&, httplib::Response&);
  bool log_agent;  // its log lines say who asked: a browser or curl
};

const service__ services[] = {
    {"spotify-accounts", spotify_accounts_answer, false},
    {"spotify-api", spotify_api_answer, false},
    {"deezer-api", deezer_api_answer, false},
    {"jiosaavn-api", jiosaavn_api_answer, true},
    {"jiosaavn-web", jiosaavn_web_answer, true},
    {"image-proxy", image_proxy_answer, true},
    {"scdn", spotify_cover_answer, true},
    {"saavncdn", jiosaavn_cover_answer, true},
};

void wait_ms(int ms) {
  if (ms > 0) std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

void dispatch(server_state__& s, const httplib::Request& req, httplib::Response& res) {
  wait_ms(s.options.latency_ms);
  for (const service__& service : services) {
    std::string prefix = std::string("/") + service.name;
    if (req.path.compare(0, prefix.size(), prefix) != 0 ||
        (req.path.size() > prefix.size() && req.path[prefix.size()] != '/'))
      continue;
    s.wire_log.write(service.name, req);
    auto delay = s.options.service_delay_ms.find(service.name);
    if (delay != s.options.service_delay_ms.end()) wait_ms(delay->second);
    service.answer(s, req, req.path.substr(prefix.size()), res);
    int status = s.faults.apply(service.name, s.base + req.target, res);
    s.log.write(service.name, req.method, req.target.substr(prefix.size()), status,
                service.log_agent ? agent_kind(req.get_header_value("User-Agent")) : "");
    return;
  }
  s.wire_log.write("fakeweb", req);
  // The root answers, so that a connectivity check pointed here succeeds.
  res.status = req.path == "/" ? 200 : 404;
  res.set_content(req.path == "/" ? "fakeweb\n" : "Not Found\n", "text/plain");
  s.log.write("fakeweb", req.method, req.target, res.status);
}

}  // namespace

bool service_named(const std::string& name) {
  for (const service__& service : services)
    if (name == service.name) return true;
  return false;
}

int run_server(const catalogue__& c, const options__& o) {
  server_state__ state(c, o);
  if (!o.log_file.empty() && !state.log.open(o.log_file)) {
    std::fprintf(stderr, "fakeweb: cannot open the log file %s\n", o.log_file.c_str());
    return 1;
  }
  if (!o.wire_log_file.empty() && !state.wire_log.open(o.wire_log_file)) {
    std::fprintf(stderr, "fakeweb: cannot open the log file %s\n", o.wire_log_file.c_str());
    return 1;
  }
  // The signals are taken by sigwait below; every thread started from here inherits the mask.
  sigset_t stop_signals;
  sigemptyset(&stop_signals);
  sigaddset(&stop_signals, SIGTERM);
  sigaddset(&stop_signals, SIGINT);
  pthread_sigmask(SIG_BLOCK, &stop_signals, nullptr);
  signal(SIGPIPE, SIG_IGN);

  httplib::Server server;
  server.new_task_queue = [] { return new httplib::ThreadPool(16); };
  server.set_payload_max_length(1 << 20);
  server.set_keep_alive_timeout(2);
  // The services' own fronts keep a connection for hundreds of requests; the library's default
  // of 5 would cost a client a new connection (and TLS handshake, behind a front) every fifth one.
  server.set_keep_alive_max_count(1000);
  // An answer's head and body go out in separate writes: without this the body would wait
  // for the client's delayed acknowledgement (about 40 ms) on every kept connection.
  server.set_tcp_nodelay(true);
  auto handler = [&state](const httplib::Request& req, httplib::Response& res) {
    dispatch(state, req, res);
  };
  // A request without Content-Length or chunked body has an empty body; the library would
  // refuse such a POST before it reaches a handler.
  server.set_pre_routing_handler([&state](const httplib::Request& req, httplib::Response& res) {
    bool bodyless = !req.has_header("Content-Length") && !req.has_header("Transfer-Encoding");
    if (!bodyless || req.method == "GET" || req.method == "HEAD" || req.method == "OPTIONS")
      return httplib::Server::HandlerResponse::Unhandled;
    dispatch(state, req, res);
    return httplib::Server::HandlerResponse::Handled;
  });
  // Every path, also one holding a line break (%0A), which "." would not match.
  const char* every_path = R"([\s\S]*)";
  server.Get(every_path, handler);
  server.Post(every_path, handler);
  server.Put(every_path, handler);
  server.Patch(every_path, handler);
  server.Delete(every_path, handler);
  server.Options(every_path, handler);

  int port = o.port == 0 ? server.bind_to_any_port("127.0.0.1")
                         : (server.bind_to_port("127.0.0.1", o.port) ? o.port : -1);
  if (port <= 0) {
    std::fprintf(stderr, "fakeweb: cannot listen on 127.0.0.1:%d\n", o.port);
    return 1;
  }
  state.base = o.public_base.empty() ? "http://127.0.0.1:" + std::to_string(port) : o.public_base;

  std::atomic<bool> listen_ended{false};
  pthread_t main_thread = pthread_self();
  std::thread listener([&] {
    server.listen_after_bind();
    listen_ended = true;
    pthread_kill(main_thread, SIGTERM);  // wakes the sigwait below
  });
  while (!server.is_running() && !listen_ended)
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  bool failed = listen_ended;
  if (!failed) {
    std::printf("%s\n", state.base.c_str());
    std::fflush(stdout);
    int signal_number = 0;
    sigwait(&stop_signals, &signal_number);
    failed = listen_ended;
  }
  server.stop();
  listener.join();
  if (failed) std::fprintf(stderr, "fakeweb: the server stopped on its own\n");
  return failed ? 1 : 0;
}
