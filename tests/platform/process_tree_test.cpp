#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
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
  std::vector<int> tree = platform_descendants(shell);
  tree.push_back(shell);

  platform_end_process_tree(shell, 2000);
  for (int pid : tree) EXPECT_FALSE(platform_process_alive(pid)) << pid;
  platform_collect_children();
  EXPECT_TRUE(platform_descendants(platform_process_id()).empty());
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
  EXPECT_EQ(info.st_mode & 0777, 0700u);
  std::filesystem::remove_all(a);
  std::filesystem::remove_all(b);
}

}  // namespace
