// What another user of the machine can reach while tracklift runs: nothing that tracklift,
// its companion or the companion's browser leave listening lets that user start a browser
// session or a program, which would run as the user of tracklift.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <future>
#include <set>
#include <sstream>

#include "companion_process.h"
#include "tmux_session.h"
#include "sample_catalogue.h"
#include "tracklift_install.h"

namespace {

bool holds(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// The TCP sockets in LISTEN state, as any user reads them: socket inode -> port.
std::map<std::string, int> listening_sockets() {
  std::map<std::string, int> found;
  for (const char* table : {"/proc/net/tcp", "/proc/net/tcp6"}) {
    std::ifstream in(table);
    std::string line;
    std::getline(in, line);  // the heading
    while (std::getline(in, line)) {
      std::istringstream fields(line);
      std::string slot, local, remote, state, queues, timer, retransmits, uid, timeout, inode;
      fields >> slot >> local >> remote >> state >> queues >> timer >> retransmits >> uid >> timeout >> inode;
      if (state == "0A") found[inode] = std::stoi(local.substr(local.rfind(':') + 1), nullptr, 16);
    }
  }
  return found;
}

// The ports that the processes listen on.
std::set<int> listening_ports(const std::vector<int>& pids) {
  const std::map<std::string, int> listening = listening_sockets();
  std::set<int> ports;
  for (int pid : pids) {
    std::error_code ignored;
    for (const auto& fd : std::filesystem::directory_iterator("/proc/" + std::to_string(pid) + "/fd", ignored)) {
      std::error_code failed;
      const std::string target = std::filesystem::read_symlink(fd.path(), failed).string();
      if (target.rfind("socket:[", 0) != 0) continue;
      auto socket = listening.find(target.substr(8, target.size() - 9));
      if (socket != listening.end()) ports.insert(socket->second);
    }
  }
  return ports;
}

// curl run as the user nobody: another user of the machine asking.
std::string as_nobody(const std::vector<std::string>& curl_args) {
  std::vector<std::string> argv = {"/usr/bin/setpriv", "--reuid=nobody", "--regid=nogroup", "--clear-groups",
                                   "/usr/bin/curl", "-s", "--max-time", "10"};
  argv.insert(argv.end(), curl_args.begin(), curl_args.end());
  return run_program(argv).output;
}

TEST(tracklift_other_users, nothing_left_listening_lets_another_user_run_a_program) {
  if (geteuid() != 0) GTEST_SKIP() << "another user is played through setpriv, which needs root";
  fakeweb_server server({"--latency", "200"});
  ASSERT_TRUE(server.running()) << server.error_output();
  tracklift_install install;
  // The "browser" the other user would have started: it leaves a file behind.
  temp_folder other;
  const std::string marker = other.file("ran");
  const std::string program = other.file("browser");
  std::ofstream(program) << "#!/bin/sh\ntouch '" << marker << "'\n";
  ::chmod(program.c_str(), 0755);

  std::future<program_result> run = std::async(std::launch::async, [&] {
    return install.run(server, {playlist_link(sample::every_saavn_road), "--client", sample_client()});
  });
  // The run as a whole: tracklift, its companion, and the browser once it runs.
  std::vector<int> run_processes;
  const auto browser_up = [&] {
    const int tracklift = pid_of(install.exe());
    run_processes = {tracklift};
    bool browser = false;
    for (const auto& process : process_tree(tracklift)) {
      run_processes.push_back(process.first);
      browser = browser || holds(process.second, "--headless");
    }
    return tracklift > 0 && browser;
  };
  ASSERT_TRUE(eventually(browser_up, 120000)) << "the run never started its browser";

  const std::set<int> ports = listening_ports(run_processes);
  EXPECT_FALSE(ports.empty()) << "the companion listens";
  const std::string session =
      R"({"capabilities":{"alwaysMatch":{"goog:chromeOptions":{"binary":")" + program + R"(","args":["--headless=new"]}}}})";
  for (int port : ports) {
    const std::string base = "http://127.0.0.1:" + std::to_string(port);
    as_nobody({"-X", "POST", "-H", "Content-Type: application/json", "-d", session, base + "/session"});
    EXPECT_FALSE(holds(as_nobody({base + "/json/version"}), "webSocketDebuggerUrl")) << "a debugging port: " << port;
  }
  EXPECT_TRUE(browser_up()) << "the browser ended before every port was tried";

  program_result r = run.get();
  EXPECT_EQ(r.status, 0) << r.output;
  EXPECT_FALSE(file_exists(marker)) << "another user had a program run as this one, through one of the ports "
                                    << ::testing::PrintToString(ports);
}

}  // namespace
