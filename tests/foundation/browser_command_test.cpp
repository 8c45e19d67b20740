// The command that opens the login address in the browser BROWSER names, by its convention;
// the address is always one argument of its own, whatever it holds.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "browser_command.h"

namespace {

const std::string address = "http://127.0.0.1:9/authorize?a=1&b=%20x;$(touch y)";

struct browser_case {
  const char* name;
  const char* browser;
  std::vector<std::string> command;
};

class BrowserCommand : public ::testing::TestWithParam<browser_case> {};

TEST_P(BrowserCommand, FollowsTheConvention) {
  const browser_case& c = GetParam();
  EXPECT_EQ(browser_command(c.browser, address), c.command);
}

INSTANTIATE_TEST_SUITE_P(
    Settings, BrowserCommand,
    ::testing::Values(
        browser_case{"AddressAppended", "firefox", {"firefox", address}},
        browser_case{"FirstOfTheList", "w3m -o x:lynx:links", {"w3m", "-o", "x", address}},
        browser_case{"PlaceholderReplaced", "chromium --app=%s --new-window",
                     {"chromium", "--app=" + address, "--new-window"}},
        browser_case{"QuotedWords", "\"/opt/my browser/run\" %s", {"/opt/my browser/run", address}},
        browser_case{"NoBrowserGiven", "", {}},
        browser_case{"UnterminatedQuote", "\"firefox", {}}),
    [](const ::testing::TestParamInfo<browser_case>& info) { return std::string(info.param.name); });

}  // namespace
