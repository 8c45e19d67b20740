// The login's address opened in the user's browser the system's way (xdg-open on a desktop):
// as one argument, and only an http or https address of plain characters.
#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <thread>

#include "os_process.h"
#include "temp_folder.h"
#include "tmux_session.h"

namespace {

// xdg-open is record_args, found first in PATH; DISPLAY as given. Both are put back after.
class open_address : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(::symlink(RECORD_ARGS_EXE, folder.file("xdg-open").c_str()), 0);
    for (const char* name : {"PATH", "DISPLAY", "WAYLAND_DISPLAY", "RECORD_FILE"}) {
      const char* value = std::getenv(name);
      // A variable that was not set is saved as "\x01unset", which keeps it apart from one set to
      // an empty string; TearDown unsets the first and restores the second.
      saved.emplace_back(name, value ? std::string(value) : std::string("\x01unset"));
    }
    ::setenv("PATH", (folder.path() + ":" + std::string(std::getenv("PATH"))).c_str(), 1);
    ::setenv("RECORD_FILE", folder.file("opened").c_str(), 1);
    ::unsetenv("WAYLAND_DISPLAY");
  }
  void TearDown() override {
    for (const auto& entry : saved) {
      if (entry.second == "\x01unset") ::unsetenv(entry.first.c_str());
      else ::setenv(entry.first.c_str(), entry.second.c_str(), 1);
    }
  }
  // Gives the whole record so far, or an empty string while the file does not exist, so it can be
  // polled before the program has run.
  std::string opened() const {
    std::ifstream in(folder.file("opened"));
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }

  temp_folder folder;
  std::vector<std::pair<std::string, std::string>> saved;
};

}  // namespace

TEST_F(open_address, the_address_is_handed_to_xdg_open_as_one_argument) {
  ::setenv("DISPLAY", ":0", 1);
  // The semicolon, $(...), ampersand and quotes would each mean something to a shell, so the
  // address survives only if none interprets it.
  const std::string address = "https://127.0.0.1:9/authorize?a=1&b=%20x;$(touch%20y)&c='q'";
  ASSERT_TRUE(platform_open_address(address));
  EXPECT_TRUE(eventually([&] { return opened().find(address + "\n") != std::string::npos; }, 10000)) << opened();
  std::string lines = opened();
  // Past the first recorded line the record must be the address and nothing else; a split or an
  // added argument would leave more lines.
  EXPECT_EQ(lines.substr(lines.find('\n') + 1), address + "\n");
}

TEST_F(open_address, nothing_is_opened_without_a_desktop_or_for_an_address_that_is_not_plain) {
  ::unsetenv("DISPLAY");
  // The address itself is acceptable and WAYLAND_DISPLAY was unset in SetUp, so the missing
  // display is what refuses it.
  EXPECT_FALSE(platform_open_address("http://127.0.0.1:9/callback"));
  ::setenv("DISPLAY", ":0", 1);
  for (const char* address : {"file:///etc/passwd", "javascript:alert(1)", "--new-window", "http://",
                              "http://x/a b", "http://x/\"--incognito", "http://x/\x1b[31m", "http://x/<i>",
                              "http://x/a\\b", "https://x/caf\xC3\xA9"})
    EXPECT_FALSE(platform_open_address(address)) << address;
  // A program started by mistake would write its record a little later, so an immediate look could
  // pass wrongly.
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  EXPECT_EQ(opened(), "");
}
