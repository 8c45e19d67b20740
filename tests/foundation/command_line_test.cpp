/*
 * Checks how flags, their values and unknown words are found among the program's arguments. Each
 * case builds an argument_list, and the functions under test then work on the global argcg and
 * argvg rather than on a parameter, so the list has to stay in scope until the last check on it.
 */
#include <gtest/gtest.h>

#include <vector>

#include "argument_list.h"
#include "command_line.h"

TEST(command_line, flags_and_values) {
  {
    argument_list a({"prog", "link", "--token"});
    std::string out = "kept";
    // A flag that comes last has no value: the result is empty and out keeps "kept", so a caller's
    // default survives.
    EXPECT_EQ(arg_value("--token", &out, 1), "");
    EXPECT_EQ(out, "kept");
    EXPECT_EQ(arg_find("--token", 1), 2);
    EXPECT_EQ(arg_find("--token", 0), 2);
    EXPECT_EQ(arg_find("prog", 0), 0);
  }
  {
    argument_list a({"prog", "link", "--token", "A", "--token", "B"});
    std::string out;
    EXPECT_EQ(arg_value("--token", &out, 1), "A");
    EXPECT_EQ(out, "A");
  }
  {
    argument_list a({"prog", "link", "--token", "--client"});
    EXPECT_EQ(arg_value("--token", nullptr, 1), "--client");
    // A flag that is not found gives 0, the same index "prog" has above. Names are compared with
    // their case.
    EXPECT_EQ(arg_find("--Token", 1), 0);
  }
}

TEST(command_line, unknown_arguments_are_named) {
  const std::vector<std::string> switches = {"--no-saving-token-client"};
  const std::vector<std::string> value_flags = {"--token", "--out-file"};
  struct row { std::vector<std::string> args; const char* unknown; };
  const row rows[] = {
      {{"prog", "--link-looks-like-a-flag"}, ""},
      {{"prog", "link", "--token", "--tokn", "--no-saving-token-client"}, ""},  // a value is a value
      {{"prog", "link", "--out-file", "x", "--tokn", "T"}, "--tokn"},
      {{"prog", "link", "stray"}, "stray"},
      {{"prog", "link", "--token"}, ""},
  };
  for (const row& r : rows) {
    argument_list a(r.args);
    // Judging starts at index 2, so the first row's word at index 1 is not reported. In the third
    // row "x" is passed over as the value of --out-file, which makes "--tokn" the first unknown
    // word.
    EXPECT_EQ(unknown_argument(2, switches, value_flags), r.unknown) << r.args.back();
  }
}

TEST(command_line, a_secret_is_blanked_in_the_arguments_once_read) {
  argument_list a({"prog", "link", "--client", "id:secret", "--token", "tok"});
  std::string client;
  EXPECT_EQ(arg_secret("--client", &client, 1), "id:secret");
  EXPECT_EQ(client, "id:secret");
  // The nine characters of "id:secret" become nine zero bytes, while the copies already handed out
  // stay whole.
  EXPECT_EQ(a.texts[3], std::string(9, '\0'));
  EXPECT_EQ(arg_value("--token", nullptr, 1), "tok");
  EXPECT_EQ(arg_secret("--missing", nullptr, 1), "");
}

// "--flag=value" is split where the value flag is known, in place: the value is still the
// process's own argument, so blanking a secret blanks it there.
TEST(command_line, a_value_may_follow_its_flag_after_an_equals_sign) {
  const std::vector<std::string> value_flags = {"--token", "--out-file"};
  argument_list a({"prog", "https://x/playlist/ID?si=a=b", "--token=tok=en", "--out-file=", "--debug=1", "--token"});
  split_flag_values(value_flags);
  std::vector<std::string> split(argvg, argvg + argcg);
  // Six arguments become eight: only the two known value flags are split, and at their first "=",
  // so "tok=en" stays in one piece.
  EXPECT_EQ(split, (std::vector<std::string>{"prog", "https://x/playlist/ID?si=a=b", "--token", "tok=en", "--out-file",
                                             "", "--debug=1", "--token"}));
  EXPECT_EQ(argvg[argcg], nullptr);
  EXPECT_EQ(arg_secret("--token", nullptr, 1), "tok=en");
  // Seven zero bytes are the "=" that now ends the flag and the six blanked characters of
  // "tok=en".
  EXPECT_EQ(a.texts[2], std::string("--token") + std::string(7, '\0'));
}

TEST(command_line, a_value_flag_without_its_value_and_a_flag_given_anywhere) {
  const std::vector<std::string> value_flags = {"--token", "--out-file"};
  struct row {
    std::vector<std::string> args;
    const char* without_value;
    bool help;
  };
  const row rows[] = {
      {{"prog", "link", "--token", "T"}, "", false},
      {{"prog", "link", "--token"}, "--token", false},
      {{"prog", "link", "--out-file", "", "--token", "T"}, "--out-file", false},
      {{"prog", "link", "--token", "--help"}, "", false},  // a value is a value
      {{"prog", "link", "--token", "T", "--help"}, "", true},
      {{"prog", "--help", "link"}, "", true},
  };
  for (const row& r : rows) {
    argument_list a(r.args);
    // An empty value counts as none, so the third row names --out-file.
    EXPECT_EQ(flag_without_value(2, value_flags), r.without_value) << r.args.back();
    EXPECT_EQ(flag_given(1, {"-h", "--help"}, value_flags), r.help) << r.args.back();
  }
}
