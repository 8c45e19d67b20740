#include "companion_client.h"

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "covers.h"
#include "encoders.h"
#include "files.h"
#include "no_answer.h"
#include "os_process.h"
#include "os_crypto.h"
#include "run_stop.h"
#include "settings.h"
#include "text.h"
#include "tracklift_folders.h"
#include "web_request.h"

std::string chrome_exe;

namespace {

// The companion of this run, and the key that it answers to. Its session is ended, and then
// the companion collected, only by end_companion: until then no other process can take its
// id, so ending its session ends only what it started.
session_process__ companion;
std::string companion_key;
// Why the companion could not be started; the run ends with it, and no other song tries again.
std::string start_failure;
// Guards the two above: the songs in flight share the companion. Its requests themselves go
// out at once; the companion takes comparisons and pages one at a time.
std::recursive_mutex companion_mutex;
// A start begun in the background (start_in_background) and not yet over: the songs that need
// the companion wait for it.
std::mutex background_mutex;
std::condition_variable background_over;
bool background_pending = false;

void wait_for_background_start() {
  std::unique_lock<std::mutex> hold(background_mutex);
  background_over.wait(hold, [] { return !background_pending; });
}

// A first browser start, a loaded machine: the companion answers in well under this.
constexpr int start_deadline_ms = 20000;
constexpr int ending_grace_ms = 5000;

std::string base() { return "http://127.0.0.1:" + std::to_string(settings().companion_port); }

web_answer__ companion_answer(const std::string& target) {
  http_request__ request;
  request.address = base() + target;
  {
    std::lock_guard<std::recursive_mutex> hold(companion_mutex);
    request.headers = {"X-Companion-Key: " + companion_key};
  }
  request.slow_limit_s = 0;  // it answers once the comparison or the browser's page is done
  return web_exchange(request);
}

// The answer's body; empty when no answer came or it was an error answer.
std::string companion_get(const std::string& target) {
  web_answer__ answer = companion_answer(target);
  return answer.status == 0 && answer.http_code == 200 ? answer.text : std::string();
}

void end_companion() {
  std::lock_guard<std::recursive_mutex> hold(companion_mutex);
  platform_end_session(companion, 1000);
  companion_key.clear();
}

bool companion_running() {
  std::lock_guard<std::recursive_mutex> hold(companion_mutex);
  return platform_session_running(companion);
}

// A companion that gave no answer says nothing about the covers or the page: the song is
// not checked. One that ended is started again for the next song, what it left ended.
[[noreturn]] void no_companion_answer() {
  {
    std::lock_guard<std::recursive_mutex> hold(companion_mutex);
    if (!platform_session_running(companion)) end_companion();
  }
  throw no_answer__{"companion"};
}

// An answer counts only while our companion runs: once it is gone, another program may hold
// its port.
web_answer__ own_companion_answer(const std::string& target) {
  web_answer__ answer = companion_answer(target);
  if (answer.status != 0 || answer.http_code == 0 || !companion_running()) no_companion_answer();
  return answer;
}

// Ours says "LISTENING" on its output once the port is its own (it ends when the port is
// taken), answers the probe, and answers a request with our key as only it does.
bool companion_is_ours() {
  std::string line;
  if (!platform_session_line(companion, line, start_deadline_ms) || line != "LISTENING") return false;
  if (companion_get("/") != "LISTENING") return false;
  web_answer__ keyed = companion_answer("/img-compare?paths=");
  return keyed.status == 0 && keyed.http_code == 200 && keyed.text.compare(0, 9, "NO_MATCH|") == 0 &&
         platform_session_running(companion);
}

// Starts the companion unless it runs.
void start_companion() {
  std::lock_guard<std::recursive_mutex> hold(companion_mutex);
  if (!start_failure.empty()) throw run_stop__{start_failure};
  if (companion.pid != -1) return;
  companion_key = platform_random_hex(32);  // 256 bits
  companion = platform_start_session({companion_program(), chrome_exe}, ".",
                                     {"TRACKLIFT_COMPANION_KEY=" + companion_key});
  if (companion.pid == -1 || companion_key.empty())
    start_failure = "\tThe companion server " + companion_program() + " could not be started...";
  else if (!companion_is_ours())
    start_failure = "\tThe companion server did not answer on port " + std::to_string(settings().companion_port) +
                    " (is the port taken? COMPANION_PORT sets another)...";
  if (!start_failure.empty()) {
    end_companion();
    throw run_stop__{start_failure};
  }
}

}  // namespace

bool server_started() {
  std::lock_guard<std::recursive_mutex> hold(companion_mutex);
  return companion.pid != -1;
}

void start_in_background() {
  {
    std::lock_guard<std::mutex> hold(background_mutex);
    background_pending = true;
  }
  std::thread([] {
    try {
      start_companion();
      companion_get("/warm-up");
    } catch (const run_stop__&) {
      // The first song that needs the companion ends the run with the message.
    }
    std::lock_guard<std::mutex> hold(background_mutex);
    background_pending = false;
    background_over.notify_all();
  }).detach();
}

void start_server() {
  wait_for_background_start();
  start_companion();
}

int matched_cover(const std::string& answer) {
  const std::string success = "SUCCESS|";
  if (answer.compare(0, success.size(), success) != 0) return -1;
  int position = -1;
  return s2i(answer.substr(success.size()), &position) && position >= 0 ? position : -1;
}

int compare_covers(const std::vector<std::string>& spotify_paths, const std::string& jiosaavn_path) {
  // Each path encoded on its own, joined by a literal "|": names from outside addresses may
  // hold any byte.
  std::string paths;
  for (const std::string& path : spotify_paths) paths += url_encoder(path) + "|";
  paths += url_encoder(jiosaavn_path);
  web_answer__ answer = own_companion_answer("/img-compare?paths=" + paths);
  return answer.http_code == 200 ? matched_cover(answer.text) : -1;
}

std::string rendered_page(const std::string& address) {
  web_answer__ answer = own_companion_answer("/search?url=" + address);
  // 502: the browser could not load the page; 504: the page built nothing in time.
  if (answer.http_code == 502 || answer.http_code == 504) no_companion_answer();
  return answer.http_code == 200 ? answer.text : std::string();
}

void tracklift_exit_steps() {
  remove_downloads_in_flight();
  // A start still going on in the background at an early end is waited for, then undone.
  wait_for_background_start();
  if (!server_started()) return;
  if (companion_running()) companion_get("/kill-server/COMMAND_FROM_CPP");
  // It ends its browser before it goes; what is left of its session is ended.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(ending_grace_ms);
  while (companion_running() && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  end_companion();
}
