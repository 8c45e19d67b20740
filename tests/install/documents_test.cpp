// What tells a user about the programs agrees with them: the man pages render without a
// warning and name every flag, the folders of both layouts and the version; every flag they
// name is one the program takes, and every flag its help names is in them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "closed_port.h"
#include "run_program.h"
#include "tmux_session.h"

namespace {

struct program_flags {
  const char* program;
  const char* exe;
  // Every flag, with the value it takes in an example run ("" for a switch).
  std::vector<std::pair<std::string, std::string>> flags;
};

const std::vector<std::pair<std::string, std::string>> shared_flags = {
    {"--login", ""},        {"--client", "ID:SECRET"},     {"--token", "TOKEN"}, {"--no-saving-token-client", ""},
    {"--out-file", "found.txt"}, {"--failed-file", "missing.txt"}, {"--report-file", "report.html"}};

std::vector<std::pair<std::string, std::string>> with(std::vector<std::pair<std::string, std::string>> more) {
  more.insert(more.begin(), shared_flags.begin(), shared_flags.end());
  return more;
}

const program_flags songhop_flags = {"songhop", SONGHOP_EXE, shared_flags};
const program_flags tracklift_flags = {
    "tracklift", TRACKLIFT_EXE,
    with({{"--chrome-exe-path", "/nowhere/chromium"}, {"--debug", ""}, {"--chrome-search", ""}})};

// A shell runs the formatter here only to bring its warnings into the output; the words are
// the test's own.
program_result groff(const std::string& options, const std::string& page) {
  return run_program({"sh", "-c", "groff -man " + options + " " + shell_quote(page) + " 2>&1"});
}

class Documents : public ::testing::TestWithParam<program_flags> {};

TEST_P(Documents, TheManPageRendersWithoutWarningsAndNamesEveryFlagTheFoldersAndTheVersion) {
  const std::string program = GetParam().program;
  const std::string page = std::string(MAN_PAGES) + "/" + program + ".1";
  program_result check = groff("-ww -z", page);
  EXPECT_EQ(check.status, 0);
  EXPECT_EQ(check.output, "");

  // Wide lines without hyphenation, so no name is broken.
  std::string text = groff("-Tascii -P-cbou -rLL=250n -rHY=0", page).output;
  EXPECT_NE(text.find("tunebridge " TUNEBRIDGE_VERSION), std::string::npos) << text;
  for (const char* flag : {"-v, --version", "-h, --help"}) EXPECT_NE(text.find(flag), std::string::npos) << flag;
  for (const auto& [flag, value] : GetParam().flags)
    EXPECT_NE(text.find("\n       " + flag), std::string::npos) << flag << " is no entry of its own";
  for (const std::string& folder : {"~/.local/state/tunebridge/" + program + "/", "~/.cache/tunebridge/" + program + "/",
                                    "sources_" + program + "/", std::string("~/.config/tunebridge/protect.key")})
    EXPECT_NE(text.find(folder), std::string::npos) << folder;
  for (const char* heading : {"SYNOPSIS", "OPTIONS", "ENVIRONMENT", "FILES", "EXIT STATUS", "EXAMPLES"})
    EXPECT_NE(text.find(std::string("\n") + heading + "\n"), std::string::npos) << heading;
}

// The flags the documents name are the program's: a run given all of them at once gets past
// the check of its arguments (to the network check, which fails at once here), one given a
// made-up flag does not. The help's flags line names no flag the documents leave out.
TEST_P(Documents, NameTheFlagsTheProgramTakes) {
  closed_port offline;
  ASSERT_NE(offline.port(), 0);
  setenv("CONNECTIVITY_URL", ("http://127.0.0.1:" + std::to_string(offline.port())).c_str(), 1);
  std::vector<std::string> argv = {GetParam().exe, "https://open.spotify.com/playlist/x"};
  std::string names;
  for (const auto& [flag, value] : GetParam().flags) {
    argv.push_back(flag);
    if (!value.empty()) argv.push_back(value);
    names += ", " + flag.substr(2);
  }
  program_result r = run_program(argv);
  EXPECT_EQ(r.output.find("Unknown flag"), std::string::npos) << r.output;

  argv.push_back("--made-up");
  r = run_program(argv);
  EXPECT_NE(r.output.find("\tUnknown flag --made-up, see " + std::string(GetParam().program) + " --help..."),
            std::string::npos)
      << r.output;

  std::string help = run_program({GetParam().exe, "--help"}).output;
  std::size_t start = help.find("Flags : ");
  ASSERT_NE(start, std::string::npos) << help;
  std::string line = help.substr(start + 8, help.find('\n', start) - start - 8);
  for (std::size_t at = 0; at <= line.size();) {
    std::size_t end = std::min(line.find(", ", at), line.size());
    EXPECT_NE((names + ",").find(", " + line.substr(at, end - at) + ","), std::string::npos) << line.substr(at, end - at);
    at = end + 2;
  }
}

INSTANTIATE_TEST_SUITE_P(Programs, Documents, ::testing::Values(songhop_flags, tracklift_flags),
                         [](const ::testing::TestParamInfo<program_flags>& info) {
                           return std::string(info.param.program);
                         });

}  // namespace
