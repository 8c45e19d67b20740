// The process runner on its own: what a program is given on standard input reaches it
// whole while its output is drained, so neither side waits for the other.
#include <gtest/gtest.h>

#include <string>

#include "os_process.h"
#include "run_program.h"

namespace {
const std::string recorder = RECORD_ARGS_EXE;
}  // namespace

TEST(process_runner, standard_input_text_reaches_the_program) {
  const std::string secret = "header = \"Authorization: Bearer s3cret\"\n";
  process_result__ run = platform_run({recorder}, stderr_mode::discard, "", secret, true);
  EXPECT_EQ(run.output, secret);
  EXPECT_EQ(run.status, 0);
  std::string big(1 << 20, 'k');  // more than a pipe holds: input and output must flow together
  EXPECT_EQ(platform_run({recorder}, stderr_mode::discard, "", big, true).output, big);
}

TEST(process_runner, a_failing_poll_closes_every_pipe_instead_of_hanging) {
  program_result r = run_program({POLL_FAILURE_DRIVER});
  EXPECT_EQ(r.status, 0) << r.output;
}
