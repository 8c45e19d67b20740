/*
 * Checks that a command text is split into words and started without a shell, and also the
 * connectivity check and the parsing of JSON. For the process cases a recording object names a
 * file in the environment, a real helper program is started and writes what it received there, and
 * recorded reads it back. The recording therefore has to exist before the program starts.
 */
#include <gtest/gtest.h>

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>

#include "files.h"
#include "json_read.h"
#include "os_process.h"
#include "process.h"
#include "temp_folder.h"
#include "web_request.h"

namespace {

const std::string recorder = RECORD_ARGS_EXE;

// What the recording program saw, one argument per line after its working folder.
std::vector<std::string> recorded(const temp_folder& dir) {
  std::vector<std::string> lines;
  std::ifstream in(dir.file("record"));
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

struct recording {
  // The started program inherits the variable; the destructor removes it so that later runs do not
  // write to this folder.
  explicit recording(const temp_folder& dir) { ::setenv("RECORD_FILE", dir.file("record").c_str(), 1); }
  ~recording() { ::unsetenv("RECORD_FILE"); }
};

// A loopback port with a listening socket while the object lives.
struct listener {
  // This initializer runs before the constructor body, which already needs the descriptor.
  int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  int port = 0;
  listener() {
    // The zeroed address leaves the port at 0, which lets the system pick a free one; getsockname
    // then tells which it was.
    sockaddr_in a = {};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
    ::listen(fd, 4);
    socklen_t n = sizeof a;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &n);
    port = ntohs(a.sin_port);
  }
  ~listener() { ::close(fd); }
};

}  // namespace

TEST(process, split_command_words_quotes_and_redirections) {
  struct row { const char* command; bool ok; std::vector<std::string> words; const char* target; };
  // Quotes join text to the word around them and are dropped, so a"b c"d becomes "ab cd". An
  // unquoted 2> is taken out of the words as the target, while a quoted one stays a word.
  const std::vector<row> rows = {
      {"curl  -X \"GET\" \"https://x/a b\"", true, {"curl", "-X", "GET", "https://x/a b"}, ""},
      {"prog a\"b c\"d", true, {"prog", "ab cd"}, ""},
      {"prog \"\"", true, {"prog", ""}, ""},
      {"prog x 2>nul", true, {"prog", "x"}, "nul"},
      {"prog x 2>&1", true, {"prog", "x"}, "&1"},
      {"prog \"2>nul\"", true, {"prog", "2>nul"}, ""},
      {"prog \"unterminated", false, {}, ""},
      {"", false, {}, ""},
  };
  for (const row& r : rows) {
    // Both outputs start out stale, so a row that fails also proves that they were emptied.
    std::vector<std::string> words{"stale"};
    std::string target = "stale";
    EXPECT_EQ(split_command(r.command, words, target), r.ok) << r.command;
    EXPECT_EQ(words, r.words) << r.command;
    EXPECT_EQ(target, r.target) << r.command;
  }
}

// A command text is split into words, never read by a shell: what a shell would expand
// reaches the program as it was written.
process_result__ run_split(const std::string& command, stderr_mode err = stderr_mode::discard,
                           const std::string& target = std::string()) {
  std::vector<std::string> words;
  std::string ignored;
  // A text that cannot be split starts nothing and returns a default result, whose status a test
  // below expects to be -1. A target in the text is ignored in favour of the parameter.
  if (!split_command(command, words, ignored)) return process_result__{};
  return platform_run(words, err, target, std::string(), true);
}

TEST(process, outside_values_reach_the_program_literally) {
  current_temp_folder dir;
  recording rec(dir);
  process_result__ r = run_split(recorder + " \"$(touch pwned)\" \"`touch pwned2`\" \"a;b|c&d\" \"$HOME\" 'x'");
  EXPECT_EQ(r.status, 0);
  std::vector<std::string> seen = recorded(dir);
  // Six lines are the working folder and five arguments.
  ASSERT_EQ(seen.size(), 6u);
  EXPECT_EQ(seen[1], "$(touch pwned)");
  EXPECT_EQ(seen[2], "`touch pwned2`");
  EXPECT_EQ(seen[3], "a;b|c&d");
  EXPECT_EQ(seen[4], "$HOME");
  EXPECT_EQ(seen[5], "'x'");
  EXPECT_FALSE(exists(dir.file("pwned")));
  EXPECT_FALSE(exists(dir.file("pwned2")));
}

TEST(process, output_status_and_standard_error) {
  current_temp_folder dir;
  process_result__ r = run_split(recorder + " --long 10000 --exit 3");
  // The whole output must come back although the program exits with 3, and the exact match shows
  // that standard error was kept out of it.
  EXPECT_EQ(r.output, std::string(10000, 'x') + "\n");
  EXPECT_EQ(r.status, 3);

  r = run_split(recorder + " --long 2", stderr_mode::merge);
  // The text is only searched for, so it does not matter how the two streams were interleaved.
  EXPECT_NE(r.output.find("to-stderr"), std::string::npos);

  r = run_split(recorder + " --long 2", stderr_mode::file, dir.file("err.txt"));
  EXPECT_EQ(r.output, "xx\n");
  EXPECT_EQ(text_to_string(dir.file("err.txt")), "to-stderr\n");
}

TEST(process, programs_that_cannot_start) {
  current_temp_folder dir;
  recording rec(dir);
  EXPECT_EQ(run_split("/no/such/program arg").status, -1);
  EXPECT_EQ(run_split(recorder + " \"unterminated").status, -1);
  EXPECT_FALSE(exists(dir.file("record")));
}

TEST(process, a_detached_program_runs_in_its_folder) {
  current_temp_folder dir;
  recording rec(dir);
  md_if("work");
  int pid = platform_start_detached({recorder, "one", "two words"}, dir.file("work"), true);
  EXPECT_GT(pid, 0);
  // The record is read right after the call without waiting, so the program must have finished by
  // the time platform_start_detached returns here.
  std::vector<std::string> seen = recorded(dir);
  ASSERT_EQ(seen.size(), 3u);
  EXPECT_EQ(seen[0], "cwd=" + dir.file("work"));
  EXPECT_EQ(seen[2], "two words");
  // A program that cannot be started gives -1 in place of a process id.
  EXPECT_EQ(platform_start_detached({"/no/such/program"}, "", true), -1);
}

// The connectivity check opens a connection to the address's host and port.
TEST(web_request, network_connection_opens_a_tcp_connection) {
  // Being static, the socket stays open until the test program ends, and so does the variable set
  // below, which is not removed. Nothing accepts the connection: a listening socket is enough for
  // the system to complete it.
  static listener open_port;
  ::setenv("CONNECTIVITY_URL", ("http://127.0.0.1:" + std::to_string(open_port.port) + "/v1").c_str(), 1);
  EXPECT_TRUE(network_connection(0));
}

TEST(json, parse_and_absent_members) {
  json_value value;
  EXPECT_TRUE(str2json("{\"name\":\"x\",\"n\":3}", value, nullptr));
  EXPECT_EQ(json_text(json_member(value, "name")), "x");
  EXPECT_EQ(json_text(json_member(value, "missing")), "");
  json_value fresh;
  std::string errors;
  EXPECT_FALSE(str2json("<html>", fresh, &errors));
  EXPECT_FALSE(errors.empty());
  EXPECT_FALSE(fresh.contains("name"));
}

// A text that is not one whole JSON value is no answer: nothing of it is used, not even the
// members that came before the cut.
TEST(json, only_whole_answers_parse) {
  const char* const broken[] = {
      "",
      "{\"name\":\"Road Trip\",\"items\":[{\"id\":\"a\"},{\"id\":",
      "{\"name\":",
      "{\"name\":\"x\"} trailing words",
      "{\"name\":\"x\"}{\"name\":\"y\"}",
      "<!DOCTYPE html><html><body>Bad Gateway</body></html>",
  };
  for (const char* text : broken) {
    json_value value;
    EXPECT_FALSE(str2json(text, value, nullptr)) << text;
    // The value must still be null, so a member read before the cut, such as "Road Trip", cannot
    // leak out.
    EXPECT_TRUE(value.is_null()) << text;
  }
  json_value whole;
  // White space around the one value is allowed, unlike the trailing words above.
  EXPECT_TRUE(str2json(" {\"name\":\"x\"}\n", whole, nullptr));
  EXPECT_EQ(json_text(json_member(whole, "name")), "x");
}
