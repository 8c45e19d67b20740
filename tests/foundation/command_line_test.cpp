#include <gtest/gtest.h>

#include <vector>

#include "argument_list.h"
#include "command_line.h"

TEST(command_line, flags_and_values) {
  {
    argument_list a({"prog", "link", "--token"});
    std::string out = "kept";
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
    EXPECT_EQ(arg_find("--Token", 1), 0);
  }
}
