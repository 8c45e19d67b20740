// Process trees on Windows: what a program started is found below it and ended with it,
// also once its parent is gone; a parent that is killed takes its job's processes along; a
// program that watches its parent sees it go; a session ends whole. (Stop requests:
// console_in_tmux.sh.)
#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <thread>

#include "os_process.h"
#include "os_spawn_win32.h"
#include "test_paths.h"

namespace {

bool listed(const std::vector<int>& pids, int pid) { return std::find(pids.begin(), pids.end(), pid) != pids.end(); }

// A child that starts a grandchild and ends at once: the grandchild, whose parent is gone,
// is still found below us (in our job) and ended.
TEST(process_tree_win32, an_orphan_is_still_found_and_ended) {
  ASSERT_TRUE(platform_adopt_orphans());
  process_result__ run = platform_run({test_child(), "orphan"}, stderr_mode::discard, "", "", true);
  ASSERT_EQ(run.status, 0);
  int grandchild = std::atoi(run.output.c_str());
  ASSERT_GT(grandchild, 0) << run.output;
  EXPECT_TRUE(platform_process_alive(grandchild));
  EXPECT_TRUE(listed(platform_descendants(platform_process_id()), grandchild));

  platform_end_processes(platform_descendants(platform_process_id()), 1000);
  EXPECT_FALSE(platform_process_alive(grandchild));
  EXPECT_TRUE(eventually([] { return platform_descendants(platform_process_id()).empty(); }, 5000));
}

TEST(process_tree_win32, a_logged_program_and_what_it_started_end_together) {
  scratch_folder scratch;
  std::string log = scratch.file("log.txt");
  int parent = platform_start_logged({test_child(), "job-parent"}, log);
  ASSERT_GT(parent, 0);
  int child = 0;
  ASSERT_TRUE(eventually([&] { return (child = std::atoi(read_whole_file(log).c_str())) > 0; }, 10000));
  EXPECT_TRUE(eventually([&] { return listed(platform_descendants(parent), child); }, 5000));
  platform_end_process_tree(parent, 1000);
  EXPECT_FALSE(platform_process_alive(parent));
  EXPECT_FALSE(platform_process_alive(child));
  EXPECT_EQ(platform_start_logged({scratch.file("missing.exe")}, log), -1);
  EXPECT_FALSE(platform_process_alive(-1));
}

// The job's one handle is its parent's: killing the parent outright (no chance to tidy up)
// ends what it started too, as tracklift's companion and its browser end with tracklift.
TEST(process_tree_win32, killing_the_parent_ends_its_job) {
  HANDLE read_end = nullptr, write_end = nullptr;
  ASSERT_TRUE(CreatePipe(&read_end, &write_end, nullptr, 0));
  spawn_request__ request;
  request.argv = {test_child(), "job-parent"};
  request.output = write_end;
  // Breaking away from our own job, so that this one is the parent's alone.
  request.flags = CREATE_BREAKAWAY_FROM_JOB;
  spawned__ parent;
  ASSERT_TRUE(spawn(request, &parent));
  CloseHandle(write_end);
  std::string line;
  char c = 0;
  DWORD n = 0;
  while (ReadFile(read_end, &c, 1, &n, nullptr) && n == 1 && c != '\n') line += c;
  CloseHandle(read_end);
  int child = std::atoi(line.c_str());
  ASSERT_GT(child, 0) << line;
  EXPECT_TRUE(platform_process_alive(child));
  TerminateProcess(parent.process, 9);
  WaitForSingleObject(parent.process, 5000);
  CloseHandle(parent.process);
  EXPECT_TRUE(eventually([&] { return !platform_process_alive(child); }, 5000));
}

// A program watching its parent (as the companion watches tracklift) sees it end: the
// system gives an orphan no new parent, so the id reads 0 from then on.
TEST(process_tree_win32, the_parent_id_reads_0_once_the_parent_has_ended) {
  scratch_folder scratch;
  std::string report = scratch.file("parent.txt");
  process_result__ run = platform_run({test_child(), "start-watcher", report}, stderr_mode::discard, "", "", true);
  int parent = std::atoi(run.output.c_str());
  ASSERT_GT(parent, 0) << run.output;
  EXPECT_TRUE(eventually([&] { return read_whole_file(report).find("then 0") != std::string::npos; }, 15000));
  EXPECT_EQ(read_whole_file(report), "first " + std::to_string(parent) + "\nthen 0\n");
}

// A session holds the program and all it starts: its lines come as written, what it was
// handed in its environment reaches it, and ending the session ends every process in it.
TEST(process_tree_win32, a_session_is_read_line_by_line_and_ended_whole) {
  scratch_folder scratch;
  session_process__ keyed = platform_start_session({test_child(), "env", "TUNEBRIDGE_KEY"}, scratch.path(),
                                                   {"TUNEBRIDGE_KEY=k3y-for-this-run"});
  ASSERT_GT(keyed.pid, 0);
  std::string line;
  EXPECT_TRUE(platform_session_line(keyed, line, 10000));
  EXPECT_EQ(line, "k3y-for-this-run");
  EXPECT_FALSE(platform_session_line(keyed, line, 2000));  // it ended: no more lines
  platform_end_session(keyed, 500);
  EXPECT_EQ(keyed.pid, -1);

  session_process__ session = platform_start_session({test_child(), "job-parent"}, "", {});
  ASSERT_GT(session.pid, 0);
  ASSERT_TRUE(platform_session_line(session, line, 10000));
  int started = std::atoi(line.c_str());
  ASSERT_GT(started, 0) << line;
  EXPECT_TRUE(platform_session_running(session));
  EXPECT_FALSE(platform_session_line(session, line, 300));  // nothing more yet
  int pid = session.pid;
  platform_end_session(session, 500);
  EXPECT_FALSE(platform_process_alive(pid));
  EXPECT_FALSE(platform_process_alive(started));
  EXPECT_EQ(session.output, -1);
  EXPECT_EQ(platform_start_session({scratch.file("missing.exe")}, "", {}).pid, -1);
}

}  // namespace
