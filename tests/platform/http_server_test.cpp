// The loopback server the login and the companion serve on: what a handler is told of a
// request, what the client gets back, several requests at once, the port held as it should
// be, a stop from another thread, and requests that are broken or hostile. The same tests
// run on every system, through the system's own web requests (os_http.h).
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <stdexcept>
#include <thread>

#include "os_http.h"
#include "os_http_server.h"
#include "test_system.h"

namespace {

http_answer__ get(int port, const std::string& target, const std::vector<std::string>& headers = {}) {
  http_request__ request;
  request.address = "http://127.0.0.1:" + std::to_string(port) + target;
  request.headers = headers;
  request.time_limit_ms = 20000;
  return http_exchange(request);
}

http_reply__ reply(int status, const std::string& body) {
  http_reply__ r;
  r.status = status;
  r.body = body;
  return r;
}

// A handler that blocks on "/wait" until it is let go; it counts what reached it.
struct gate__ {
  std::mutex mutex;
  std::condition_variable changed;
  bool waiting = false;
  bool open = false;
  std::atomic<int> handled{0};

  void handle(const http_served__& req, http_reply__& res) {
    ++handled;
    if (req.path == "/throws") throw std::runtime_error("handler fault");
    if (req.path == "/wait") {
      std::unique_lock<std::mutex> lock(mutex);
      waiting = true;
      changed.notify_all();
      changed.wait(lock, [&] { return open; });
    }
    res = reply(200, "answered " + req.path);
  }
  void wait_until_waiting() {
    std::unique_lock<std::mutex> lock(mutex);
    changed.wait_for(lock, std::chrono::seconds(20), [&] { return waiting; });
  }
  void let_go() {
    std::lock_guard<std::mutex> lock(mutex);
    open = true;
    changed.notify_all();
  }
};

}  // namespace

TEST(http_server, the_handler_sees_the_path_the_query_and_the_headers) {
  std::mutex seen_mutex;
  http_served__ seen;
  http_server server(
      [&](const http_served__& req, http_reply__& res) {
        std::lock_guard<std::mutex> lock(seen_mutex);
        seen = req;
        res.status = 409;
        res.content_type = "text/html; charset=utf-8";
        res.body = "line\nbreak | \x1b[31m []{} ..\r\n";
      },
      {});
  int port = server.listen(0);
  ASSERT_GT(port, 0);
  const std::string target = "/some%20path/x%2Fy?state=a%2Bb&flag&name=two+words&state=second&empty=&utf=caf%C3%A9";
  http_answer__ answer = get(port, target, {"X-Companion-Key: k3y", "Accept: */*"});
  ASSERT_TRUE(answer.arrived);
  EXPECT_EQ(answer.status, 409);
  EXPECT_EQ(answer.body, "line\nbreak | \x1b[31m []{} ..\r\n");

  std::unique_lock<std::mutex> lock(seen_mutex);
  EXPECT_EQ(seen.path, "/some path/x/y");
  EXPECT_EQ(seen.target, target);
  EXPECT_EQ(served_param(seen, "state"), "a+b");  // the first of two
  EXPECT_EQ(served_param(seen, "name"), "two words");
  EXPECT_EQ(served_param(seen, "utf"), "caf\xC3\xA9");
  EXPECT_TRUE(served_has_param(seen, "flag"));
  EXPECT_TRUE(served_has_param(seen, "empty"));
  EXPECT_EQ(served_param(seen, "empty"), "");
  EXPECT_FALSE(served_has_param(seen, "missing"));
  EXPECT_EQ(served_header(seen, "x-companion-key"), "k3y");
  EXPECT_EQ(served_header(seen, "X-Missing"), "");
  lock.unlock();

  // The content type goes out as the handler set it.
  std::string raw = raw_exchange(port, "GET / HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n\r\n", 20000);
  EXPECT_EQ(raw.rfind("HTTP/1.1 409", 0), 0u) << raw;
  EXPECT_NE(raw.find("Content-Type: text/html; charset=utf-8\r\n"), std::string::npos) << raw;
}

TEST(http_server, a_taken_port_is_refused_and_the_port_is_free_again_once_the_server_ends) {
  auto hello = [](const http_served__&, http_reply__& res) { res = reply(200, "hello"); };
  int port = 0;
  {
    http_server first(hello, {});
    port = first.listen(0);
    ASSERT_GT(port, 0);
    // A connection that the server ended, whose port waits a while (TIME_WAIT).
    std::string closed = raw_exchange(port, "GET / HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n", 20000);
    EXPECT_NE(closed.find("hello"), std::string::npos) << closed;

    http_server second(hello, {});
    EXPECT_EQ(second.listen(port), -1);
    int other = second.listen(0);  // a failed listen may be tried again
    EXPECT_GT(other, 0);
    EXPECT_NE(other, port);
  }
  http_server again(hello, {});
  EXPECT_EQ(again.listen(port), port);
  EXPECT_EQ(get(port, "/").body, "hello");
}

TEST(http_server, a_request_waiting_in_its_handler_holds_up_no_other) {
  gate__ gate;
  http_server server([&](const http_served__& req, http_reply__& res) { gate.handle(req, res); }, {2, 1});
  int port = server.listen(0);
  ASSERT_GT(port, 0);
  http_answer__ waited;
  std::thread waiter([&] { waited = get(port, "/wait"); });
  gate.wait_until_waiting();
  http_answer__ quick = get(port, "/quick");
  EXPECT_TRUE(quick.arrived);
  EXPECT_EQ(quick.body, "answered /quick");
  gate.let_go();
  waiter.join();
  EXPECT_EQ(waited.body, "answered /wait");
}

TEST(http_server, a_stop_from_another_thread_lets_the_request_in_progress_be_answered) {
  gate__ gate;
  http_server server([&](const http_served__& req, http_reply__& res) { gate.handle(req, res); }, {});
  int port = server.listen(0);
  ASSERT_GT(port, 0);
  http_answer__ waited;
  std::thread waiter([&] { waited = get(port, "/wait"); });
  gate.wait_until_waiting();
  std::atomic<bool> stopped{false};
  std::thread stopper([&] {
    server.stop();
    stopped = true;
  });
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  EXPECT_FALSE(stopped) << "stop() returned while a request was still in its handler";
  gate.let_go();
  stopper.join();
  waiter.join();
  EXPECT_TRUE(waited.arrived);
  EXPECT_EQ(waited.body, "answered /wait");
  EXPECT_FALSE(get(port, "/after").arrived);
  server.stop();  // again: nothing happens
}

TEST(http_server, broken_and_hostile_requests_get_an_error_and_reach_no_handler) {
  gate__ gate;
  http_server server([&](const http_served__& req, http_reply__& res) { gate.handle(req, res); }, {});
  int port = server.listen(0);
  ASSERT_GT(port, 0);
  struct row { const char* name; std::string bytes; const char* status; };
  const row rows[] = {
      {"not http", "garbage\r\n\r\n", "HTTP/1.1 400"},
      {"no target", "GET\r\n\r\n", "HTTP/1.1 400"},
      {"a target too long", "GET /" + std::string(9000, 'a') + " HTTP/1.1\r\n\r\n", "HTTP/1.1 414"},
      {"a header too long", "GET / HTTP/1.1\r\nX-Long: " + std::string(20000, 'a') + "\r\n\r\n", "HTTP/1.1 4"},
      {"another method", "POST /callback HTTP/1.1\r\nContent-Length: 3\r\nConnection: close\r\n\r\nabc",
       "HTTP/1.1 404"},
      {"no method at all", "FETCH /callback HTTP/1.1\r\nConnection: close\r\n\r\n", "HTTP/1.1 400"},
  };
  for (const row& r : rows) {
    std::string answer = raw_exchange(port, r.bytes, 20000, "\r\n");
    EXPECT_EQ(answer.rfind(r.status, 0), 0u) << r.name << ": " << answer.substr(0, 100);
  }
  EXPECT_EQ(gate.handled, 0);

  // A handler that throws costs its own request, answered 500.
  EXPECT_EQ(get(port, "/throws").status, 500);
  // A head alone: the headers, without the body.
  std::string head = raw_exchange(port, "HEAD /h HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n", 20000);
  EXPECT_EQ(head.rfind("HTTP/1.1 200", 0), 0u) << head;
  EXPECT_EQ(head.find("answered"), std::string::npos) << head;
  // A client that sends half a request and stays holds one thread, not the server.
  std::thread stalled([&] { raw_exchange(port, "GET /stalled HTTP/1.1\r\nHost: x\r\n", 3000); });
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  EXPECT_EQ(get(port, "/still").body, "answered /still");
  stalled.join();
}
