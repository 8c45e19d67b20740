#include "companion_client.h"

#include <chrono>
#include <thread>

#include "encoders.h"
#include "files.h"
#include "no_answer.h"
#include "os_process.h"
#include "process.h"
#include "run_stop.h"
#include "settings.h"
#include "text.h"
#include "tracklift_folders.h"
#include "web_request.h"

std::string chrome_exe = "/usr/bin/chromium";

namespace {

int companion_pid = -1;

// A first browser start, a loaded machine: the companion answers in well under this.
constexpr auto start_deadline = std::chrono::seconds(20);
constexpr int ending_grace_ms = 5000;

std::string base() { return "http://127.0.0.1:" + std::to_string(settings().companion_port); }

web_answer__ companion_answer(const std::string& target) {
  http_request__ request;
  request.address = base() + target;
  request.slow_limit_s = 0;  // it answers once the comparison or the browser's page is done
  return web_exchange(request);
}

// The answer's body; empty when no answer came or it was an error answer.
std::string companion_get(const std::string& target) {
  web_answer__ answer = companion_answer(target);
  return answer.status == 0 && answer.http_code == 200 ? answer.text : std::string();
}

// Ends what is left below this process (a companion's browser becomes ours when the
// companion is gone: start_server adopts orphans).
void end_leftovers() {
  platform_end_processes(platform_descendants(platform_process_id()), 1000);
  platform_collect_children();
}

// A companion that gave no answer says nothing about the covers or the page: the song is
// not checked. One that died is started again for the next song, its leftovers ended.
[[noreturn]] void no_companion_answer() {
  if (!platform_process_alive(companion_pid)) {
    platform_collect_children();
    companion_pid = -1;
    end_leftovers();
  }
  throw no_answer__{"companion"};
}

}  // namespace

bool server_started() { return companion_pid != -1; }

void start_server() {
  if (server_started()) return;
  platform_adopt_orphans();
  companion_pid = platform_start_detached({companion_program(), chrome_exe}, ".", false);
  if (companion_pid == -1)
    throw run_stop__{"\tThe companion server " + companion_program() + " could not be started..."};
  const auto deadline = std::chrono::steady_clock::now() + start_deadline;
  while (companion_get("/") != "LISTENING") {
    if (std::chrono::steady_clock::now() > deadline || !platform_process_alive(companion_pid))
      throw run_stop__{"\tThe companion server did not answer on port " + std::to_string(settings().companion_port) +
                       " (is the port taken? COMPANION_PORT sets another)..."};
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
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
  web_answer__ answer = companion_answer("/img-compare?paths=" + paths);
  if (answer.status != 0 || answer.http_code == 0) no_companion_answer();
  return answer.http_code == 200 ? matched_cover(answer.text) : -1;
}

std::string rendered_page(const std::string& address) {
  web_answer__ answer = companion_answer("/search?url=" + address);
  // 502: the browser could not load the page; 504: the page built nothing in time.
  if (answer.status != 0 || answer.http_code == 0 || answer.http_code == 502 || answer.http_code == 504)
    no_companion_answer();
  return answer.http_code == 200 ? answer.text : std::string();
}

void tracklift_exit_steps() {
  if (!temp_cover_abs.empty()) del_file(temp_cover_abs);
  if (!server_started()) return;
  companion_get("/kill-server/COMMAND_FROM_CPP");
  // It ends its browser before it goes; one that does not is ended with it.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(ending_grace_ms);
  while (platform_process_alive(companion_pid) && std::chrono::steady_clock::now() < deadline) {
    platform_collect_children();
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  if (platform_process_alive(companion_pid)) platform_end_process_tree(companion_pid, 1000);
  end_leftovers();
}
