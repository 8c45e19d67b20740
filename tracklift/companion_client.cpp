#include "companion_client.h"

#include <chrono>
#include <thread>

#include "encoders.h"
#include "files.h"
#include "no_answer.h"
#include "os_process.h"
#include "os_protect.h"
#include "run_stop.h"
#include "settings.h"
#include "text.h"
#include "tracklift_folders.h"
#include "web_request.h"

std::string chrome_exe = "/usr/bin/chromium";

namespace {

// The companion of this run, and the key that it answers to. Its session is ended, and then
// the companion collected, only by end_companion: until then no other process can take its
// id, so ending its session ends only what it started.
session_process__ companion;
std::string companion_key;

// A first browser start, a loaded machine: the companion answers in well under this.
constexpr int start_deadline_ms = 20000;
constexpr int ending_grace_ms = 5000;

std::string base() { return "http://127.0.0.1:" + std::to_string(settings().companion_port); }

web_answer__ companion_answer(const std::string& target) {
  http_request__ request;
  request.address = base() + target;
  request.headers = {"X-Companion-Key: " + companion_key};
  request.slow_limit_s = 0;  // it answers once the comparison or the browser's page is done
  return web_exchange(request);
}

// The answer's body; empty when no answer came or it was an error answer.
std::string companion_get(const std::string& target) {
  web_answer__ answer = companion_answer(target);
  return answer.status == 0 && answer.http_code == 200 ? answer.text : std::string();
}

void end_companion() {
  platform_end_session(companion, 1000);
  companion_key.clear();
}

// A companion that gave no answer says nothing about the covers or the page: the song is
// not checked. One that ended is started again for the next song, what it left ended.
[[noreturn]] void no_companion_answer() {
  if (!platform_session_running(companion)) end_companion();
  throw no_answer__{"companion"};
}

// An answer counts only while our companion runs: once it is gone, another program may hold
// its port.
web_answer__ own_companion_answer(const std::string& target) {
  web_answer__ answer = companion_answer(target);
  if (answer.status != 0 || answer.http_code == 0 || !platform_session_running(companion)) no_companion_answer();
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

}  // namespace

bool server_started() { return companion.pid != -1; }

void start_server() {
  if (server_started()) return;
  companion_key = platform_random_hex(32);  // 256 bits
  companion = platform_start_session({companion_program(), chrome_exe}, ".",
                                     {"TRACKLIFT_COMPANION_KEY=" + companion_key});
  if (companion.pid == -1 || companion_key.empty()) {
    end_companion();
    throw run_stop__{"\tThe companion server " + companion_program() + " could not be started..."};
  }
  if (!companion_is_ours()) {
    end_companion();
    throw run_stop__{"\tThe companion server did not answer on port " + std::to_string(settings().companion_port) +
                     " (is the port taken? COMPANION_PORT sets another)..."};
  }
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
  if (!temp_cover_abs.empty()) del_file(temp_cover_abs);
  if (!server_started()) return;
  if (platform_session_running(companion)) companion_get("/kill-server/COMMAND_FROM_CPP");
  // It ends its browser before it goes; what is left of its session is ended.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(ending_grace_ms);
  while (platform_session_running(companion) && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  end_companion();
}
