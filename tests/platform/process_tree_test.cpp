/*
 * Starts real shells and sleeps and checks which of them are gone after a process tree, a list of
 * processes or a whole session is ended. The programs report ids through their output or are found
 * as descendants, and those ids are noted before the ending, then looked up again. Whether this
 * process adopts orphans is a setting of the whole process: one test turns it on and another turns
 * it off, so each sets what it relies on first.
 */
#include <gtest/gtest.h>

#include <sys/prctl.h>
#include <unistd.h>
#include <sys/stat.h>

#include <csignal>
#include <cstdlib>

#include <algorithm>
#include <sstream>
#include <filesystem>

#include "os_files.h"
#include "os_process.h"
#include "temp_folder.h"
#include "tmux_session.h"

namespace {

TEST(process_tree, a_logged_program_and_all_it_started_are_found_and_ended) {
  temp_folder folder;
  std::string log = folder.file("log.txt");
  // A shell with two children, one of which detaches into a session of its own, as a
  // browser's crash handler does; this process adopts it once the shell is gone.
  ASSERT_TRUE(platform_adopt_orphans());
  int shell = platform_start_logged(
      {"/bin/sh", "-c", "sleep 60 & setsid sleep 61 & echo started; wait"}, log);
  ASSERT_GT(shell, 0);
  ASSERT_TRUE(eventually([&] { return platform_descendants(shell).size() == 2; }, 10000));
  EXPECT_TRUE(eventually([&] { return read_file(log) == "started\n"; }, 10000));
  // Taken while the shell still lives, since its children can no longer be found through it once
  // it has ended.
  std::vector<int> tree = platform_descendants(shell);
  tree.push_back(shell);

  platform_end_process_tree(shell, 2000);
  for (int pid : tree) EXPECT_FALSE(platform_process_alive(pid)) << pid;
  // An ended orphan that this process adopted stays a zombie below it until it is collected, and
  // would still count as a descendant.
  platform_collect_children();
  EXPECT_TRUE(platform_descendants(platform_process_id()).empty());
}

TEST(process_tree, only_processes_below_this_one_are_ended) {
  // Not an adopter, so an orphan goes elsewhere: a process outside our tree, as one that got
  // the id of a process of ours that ended would be.
  ASSERT_EQ(prctl(PR_SET_CHILD_SUBREAPER, 0, 0, 0, 0), 0);
  // The shell prints the id of its background sleep and exits, which orphans the sleep. Its output
  // goes to /dev/null so that it does not hold the runner's pipe open for 60 seconds.
  process_result__ started = platform_run({"/bin/sh", "-c", "sleep 60 >/dev/null 2>&1 & echo $!"},
                                          stderr_mode::discard, "", "", true);
  const int stranger = std::atoi(started.output.c_str());
  ASSERT_GT(stranger, 0);
  ASSERT_TRUE(platform_process_alive(stranger));
  temp_folder folder;
  const int child = platform_start_logged({"sleep", "61"}, folder.file("log.txt"));
  ASSERT_GT(child, 0);

  // Both ids go in one call: the stranger must be passed over without sparing the real child
  // beside it.
  platform_end_processes({stranger, child}, 2000);
  EXPECT_FALSE(platform_process_alive(child));
  EXPECT_TRUE(platform_process_alive(stranger));
  platform_end_process_tree(stranger, 2000);
  EXPECT_TRUE(platform_process_alive(stranger));
  // The calls under test leave the stranger alone, so it is killed directly here.
  kill(stranger, SIGKILL);
}

// Reads the state and session id from /proc. The program name stands in parentheses and may itself
// hold spaces or a ")", so reading starts two characters after the last one: "70 (a) b) S 1 50 40"
// gives state S, parent 1, group 50, session 40. A zombie counts as not running.
bool running_in_session(int pid, int session) {
  std::string stat = read_file("/proc/" + std::to_string(pid) + "/stat");
  if (stat.empty()) return false;
  std::istringstream fields(stat.substr(stat.rfind(')') + 2));
  char state = 0;
  int parent = 0, group = 0, sid = 0;
  fields >> state >> parent >> group >> sid;
  return state != 'Z' && sid == session;
}

TEST(process_session, ended_whole_and_alone_and_handed_its_environment) {
  temp_folder folder;
  const int outsider = platform_start_logged({"sleep", "62"}, folder.file("log.txt"));
  session_process__ program = platform_start_session(
      {"/bin/sh", "-c", "sleep 60 & sleep 61 & echo \"$SESSION_SECRET $HOME $$\"; wait"}, folder.path(),
      {"SESSION_SECRET=s3cret", "HOME=/elsewhere"});
  ASSERT_GT(program.pid, 0);
  std::string line;
  ASSERT_TRUE(platform_session_line(program, line, 10000));
  // $$ is the shell's own id, so the line shows that the pid returned is the program itself and
  // that both variables reached it.
  EXPECT_EQ(line, "s3cret /elsewhere " + std::to_string(program.pid));
  EXPECT_TRUE(platform_session_running(program));
  const std::vector<int> members = platform_descendants(program.pid);
  EXPECT_EQ(members.size(), 2u);

  // Ending the session resets program.pid to -1, so the id needed for the checks is kept first.
  const int leader = program.pid;
  platform_end_session(program, 2000);
  EXPECT_EQ(program.pid, -1);
  for (int pid : members) EXPECT_FALSE(running_in_session(pid, leader)) << pid;
  EXPECT_TRUE(platform_process_alive(outsider));
  platform_end_processes({outsider}, 2000);
}

TEST(process_session, what_an_ended_program_left_in_its_session_is_ended_too) {
  temp_folder folder;
  // The program ends at once; what it started lives on without it, as a browser's helpers can.
  session_process__ program =
      platform_start_session({"/bin/sh", "-c", "sleep 60 >/dev/null & echo $!"}, folder.path(), {});
  ASSERT_GT(program.pid, 0);
  std::string line;
  ASSERT_TRUE(platform_session_line(program, line, 10000));
  const int left = std::atoi(line.c_str());
  ASSERT_TRUE(eventually([&] { return !platform_session_running(program); }, 10000));
  // The shell wrote one line and the sleep writes to /dev/null, so no second line can come.
  EXPECT_FALSE(platform_session_line(program, line, 100));
  // The session keeps the id of its ended leader, so program.pid still identifies it.
  ASSERT_TRUE(running_in_session(left, program.pid));
  const int leader = program.pid;
  platform_end_session(program, 2000);
  EXPECT_TRUE(eventually([&] { return !running_in_session(left, leader); }, 5000));
}

TEST(process_session, a_missing_program_is_no_session) {
  session_process__ program = platform_start_session({"/nonexistent/program"}, ".", {});
  EXPECT_EQ(program.pid, -1);
  EXPECT_FALSE(platform_session_running(program));
  platform_end_session(program, 100);
}

TEST(process_tree, nothing_started_from_a_missing_program) {
  temp_folder folder;
  EXPECT_EQ(platform_start_logged({"/nonexistent/program"}, folder.file("log.txt")), -1);
  EXPECT_FALSE(platform_process_alive(-1));
}

TEST(temp_folder, made_fresh_and_for_this_user_only) {
  std::string a = platform_make_temp_folder("tunebridge-platform-test-");
  std::string b = platform_make_temp_folder("tunebridge-platform-test-");
  ASSERT_FALSE(a.empty());
  EXPECT_NE(a, b);
  struct stat info {};
  ASSERT_EQ(stat(a.c_str(), &info), 0);
  // The mask drops the file type bits and leaves the permissions: all for the owner, none for
  // others.
  EXPECT_EQ(info.st_mode & 0777, 0700u);
  std::filesystem::remove_all(a);
  std::filesystem::remove_all(b);
}

}  // namespace
