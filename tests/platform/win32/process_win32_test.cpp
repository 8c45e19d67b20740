// Starting programs on Windows: every argument arrives as the one it was, whatever it holds;
// no command interpreter ever reads one; standard input and output flow together; standard
// error goes where it is asked; a program can be handed further pipes as its descriptors 3
// and 4; only executables run; a bounded run ends in time, with all it started; a secret
// leaves the command line and the environment.
#include <gtest/gtest.h>
#include <windows.h>
#include <shellapi.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <vector>

#include "hex_text.h"
#include "os_files.h"
#include "os_process.h"
#include "os_piped_process.h"
#include "os_spawn_win32.h"
#include "test_paths.h"

namespace {

std::string child_output(const std::vector<std::string>& arguments, const std::string& input = "") {
  std::vector<std::string> argv = {test_child()};
  argv.insert(argv.end(), arguments.begin(), arguments.end());
  return platform_run(argv, stderr_mode::discard, "", input, true).output;
}

TEST(process_win32, every_argument_arrives_as_one_and_unchanged) {
  const std::vector<std::string> arguments = {
      "plain",
      "with blanks",
      "",
      "\"quoted\"",
      "a \"b\" c",
      "trailing\\",
      "trailing blank \\",
      "back\\\\slashes\\\"quote",
      "\\\\server\\share\\",
      "tab\there",
      "line\nbreak",
      "a & echo injected | more > nul",
      "%PATH% !x! ^caret",
      "caf\xC3\xA9 \xE6\x97\xA5\xE6\x9C\xAC \xF0\x9F\x8E\xB5",
      "--client=ID:SECRET",
  };
  std::vector<std::string> argv = {"args"};
  argv.insert(argv.end(), arguments.begin(), arguments.end());
  std::string expected;
  for (const std::string& a : arguments) expected += hex(a) + "\n";
  EXPECT_EQ(child_output(argv), expected);
}

// The command line is made so that the system's own splitting gives the arguments back.
TEST(process_win32, the_command_line_splits_back_into_the_arguments) {
  const std::vector<std::string> argv = {"C:\\Program Files\\x.exe", "a b", "\"", "\\\"", "x\\\\", "", "end"};
  int count = 0;
  wchar_t** split = CommandLineToArgvW(command_line(argv).c_str(), &count);
  ASSERT_EQ(count, static_cast<int>(argv.size()));
  for (int i = 0; i < count; ++i) EXPECT_EQ(std::wstring(split[i]), wide_of(argv[i])) << i;
  LocalFree(split);
}

TEST(process_win32, no_command_interpreter_and_no_batch_file) {
  scratch_folder scratch;
  std::string batch = scratch.file("run.bat");
  std::string marker = scratch.file("ran.txt");
  platform_file file = platform_create_new_file(batch, false, nullptr);
  ASSERT_NE(file, no_file);
  platform_write_file(file, "@echo ran > \"" + marker + "\"\r\n");
  platform_close_file(file);
  for (const std::string& program : {batch, scratch.file("run.cmd"), scratch.file("run")}) {
    EXPECT_EQ(platform_run({program}, stderr_mode::discard, "", "", true).status, -1) << program;
    EXPECT_EQ(platform_start_detached({program}, "", true), -1) << program;
  }
  EXPECT_FALSE(platform_exists(marker));
  EXPECT_EQ(platform_run({scratch.file("no such program.exe")}, stderr_mode::discard, "", "", true).status, -1);
  EXPECT_EQ(platform_run({}, stderr_mode::discard, "", "", true).status, -1);
}

TEST(process_win32, input_and_output_flow_together_and_the_status_comes_back) {
  std::string big(1 << 20, 'k');  // more than a pipe holds
  EXPECT_EQ(child_output({"echo"}, big), big);
  EXPECT_EQ(child_output({"echo"}, "secret\n"), "secret\n");
  EXPECT_EQ(platform_run({test_child(), "exit", "7"}, stderr_mode::discard, "", "", true).status, 7);
  // A program that reads none of its input still ends, and so does the run.
  EXPECT_EQ(platform_run({test_child(), "exit", "0"}, stderr_mode::discard, "", big, true).status, 0);
  EXPECT_EQ(platform_run({test_child(), "echo"}, stderr_mode::discard, "", "dropped", false).output, "");
}

TEST(process_win32, a_line_written_past_the_c_runtime_arrives_whole) {
  EXPECT_EQ(child_output({"output-line", "http://127.0.0.1:45632 caf\xC3\xA9"}), "http://127.0.0.1:45632 caf\xC3\xA9\n");
}

TEST(process_win32, standard_error_goes_where_it_is_asked) {
  scratch_folder scratch;
  std::string file = scratch.file("err \xC3\xA9.txt");
  EXPECT_EQ(platform_run({test_child(), "streams"}, stderr_mode::discard, "", "", true).output, "out");
  EXPECT_EQ(platform_run({test_child(), "streams"}, stderr_mode::merge, "", "", true).output, "outerr");
  EXPECT_EQ(platform_run({test_child(), "streams"}, stderr_mode::file, file, "", true).output, "out");
  EXPECT_EQ(read_whole_file(file), "err");
  EXPECT_EQ(platform_run({test_child(), "streams"}, stderr_mode::file, scratch.file("no\\such\\x"), "", true).status, -1);
}

TEST(process_win32, a_detached_program_starts_in_its_folder) {
  scratch_folder scratch;
  std::string folder = scratch.file("start \xE6\x97\xA5");
  ASSERT_TRUE(platform_make_directories(folder));
  int pid = platform_start_detached({test_child(), "sleep", "10"}, folder, true);
  EXPECT_GT(pid, 0);
  std::string here = platform_current_directory();
  ASSERT_TRUE(platform_set_current_directory(folder));
  EXPECT_EQ(child_output({"cwd"}), folder + "\n");
  platform_set_current_directory(here);
}

// The way a browser takes its DevTools pipe: a pipe to read as descriptor 3, one to write as
// descriptor 4; every read and write bounded in time; the environment given added to ours.
TEST(process_win32, a_piped_program_talks_on_descriptors_3_and_4) {
  scratch_folder scratch;
  piped_process__ program =
      platform_start_piped({test_child(), "pipes"}, {"PIPE_NOTE=from the environment"}, scratch.file("log.txt"));
  ASSERT_GT(program.pid, 0);
  std::string answer;
  EXPECT_EQ(platform_pipe_read(program.from_program, answer, 300), 0);  // nothing yet
  EXPECT_TRUE(platform_pipe_write(program.to_program, "{\"id\":1}\n", 5000));
  while (answer.find('\n') == std::string::npos && platform_pipe_read(program.from_program, answer, 5000) == 1) {
  }
  EXPECT_EQ(answer, "got: {\"id\":1} from the environment\n");
  // The program has ended: its end is closed.
  std::string rest;
  EXPECT_EQ(platform_pipe_read(program.from_program, rest, 5000), -1);
  EXPECT_FALSE(platform_pipe_write(program.to_program, std::string(1 << 20, 'x'), 2000));
  platform_close_pipes(program);
  EXPECT_EQ(program.to_program, -1);

  piped_process__ missing = platform_start_piped({scratch.file("missing.exe")}, {}, scratch.file("log2.txt"));
  EXPECT_EQ(missing.pid, -1);
  EXPECT_EQ(missing.to_program, -1);
}

TEST(process_win32, only_executables_can_run) {
  scratch_folder scratch;
  platform_file file = platform_create_new_file(scratch.file("run.bat"), false, nullptr);
  platform_close_file(file);
  EXPECT_TRUE(platform_can_run(test_child()));
  for (const std::string& path : {scratch.file("run.bat"), scratch.path(), scratch.file("missing.exe"), test_folder() + "CTestTestfile.cmake"})
    EXPECT_FALSE(platform_can_run(path)) << path;
}

// A bounded run ends a program that outlasts its time, with all it started.
TEST(process_win32, a_bounded_run_ends_the_program_and_what_it_started) {
  process_result__ quick = platform_run_bounded({test_child(), "args", "156.0.8078.149"}, 10000);
  EXPECT_EQ(quick.status, 0);
  EXPECT_EQ(quick.output, hex("156.0.8078.149") + "\n");
  auto start = std::chrono::steady_clock::now();
  process_result__ slow = platform_run_bounded({test_child(), "job-parent"}, 1500);
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10));
  EXPECT_EQ(slow.status, -1);
  int started = std::atoi(slow.output.c_str());
  ASSERT_GT(started, 0) << slow.output;
  for (int i = 0; i < 50 && platform_process_alive(started); ++i) Sleep(100);
  EXPECT_FALSE(platform_process_alive(started));
  EXPECT_EQ(platform_run_bounded({test_folder() + "missing.exe"}, 1000).status, -1);
}

TEST(process_win32, a_secret_leaves_the_command_line_and_the_environment) {
  std::string shown = child_output({"hide", "s3cret-token-value", "after"});
  EXPECT_EQ(shown.find("s3cret"), std::string::npos) << shown;
  EXPECT_NE(shown.find("hide"), std::string::npos) << shown;

  SetEnvironmentVariableW(L"TUNEBRIDGE_SECRET", L"kept-from-children");
  _wputenv(L"TUNEBRIDGE_SECRET=kept-from-children");
  EXPECT_EQ(child_output({"env", "TUNEBRIDGE_SECRET"}), "kept-from-children\n");
  platform_forget_environment("TUNEBRIDGE_SECRET");
  EXPECT_EQ(std::getenv("TUNEBRIDGE_SECRET"), nullptr);
  EXPECT_EQ(child_output({"env", "TUNEBRIDGE_SECRET"}), "<unset>\n");
}

}  // namespace
