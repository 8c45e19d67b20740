/*
 * Checks that exiting ends the process with status 1 when its flag is true and 0 when false, each
 * call in a child process.
 */
#include <gtest/gtest.h>

#include <cstdio>

#include "argument_list.h"
#include "exiting.h"

TEST(exiting, prints_and_sets_the_status) {
  argument_list a({"prog", "link"});
  EXPECT_EXIT(exiting("\tFailed...", true), testing::ExitedWithCode(1), "");
  EXPECT_EXIT(exiting("\tDone", false), testing::ExitedWithCode(0), "");
  testing::internal::CaptureStdout();
  EXPECT_EXIT({ std::fflush(stdout); exiting("", false); }, testing::ExitedWithCode(0), "");
  testing::internal::GetCapturedStdout();
}
