// Credential files: sealed lines, the reading rule for plain lines, the saving rule.
#include <gtest/gtest.h>


#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <string>

#include "credential_file.h"
#include "encoders.h"
#include "file_checks.h"
#include "os_files.h"
#include "temp_folder.h"

namespace {

TEST(CredentialFile, SavedValueIsSealedUserOnlyAndReadBack) {
  temp_folder folder;
  const std::string path = folder.file("spotify_token");
  const std::string secret = "BQD-secret-token-value";
  ASSERT_TRUE(save_credential(path, secret));
  EXPECT_EQ(read_credential(path), secret);
  std::string text = file_text(path);
  EXPECT_EQ(text.find(secret), std::string::npos) << text;
  EXPECT_EQ(text.find(base64_encode(secret)), std::string::npos) << text;
  EXPECT_EQ(file_mode(path), 0600u);
  std::string key = platform_config_directory() + "/tunebridge/protect.key";
  EXPECT_EQ(file_mode(key), 0600u) << key;
}

TEST(CredentialFile, AppendsOnlyChangedValuesAndTheLastLineIsInForce) {
  temp_folder folder;
  const std::string path = folder.file("spotify_token");
  ASSERT_TRUE(save_credential(path, "first"));
  std::string once = file_text(path);
  ASSERT_TRUE(save_credential(path, "first"));
  EXPECT_EQ(file_text(path), once);
  ASSERT_TRUE(save_credential(path, "second"));
  std::string twice = file_text(path);
  EXPECT_EQ(twice.rfind(once, 0), 0u);
  EXPECT_EQ(std::count(twice.begin(), twice.end(), '\n'), 1);
  EXPECT_EQ(read_credential(path), "second");
}

TEST(CredentialFile, PlainLinesStayReadable) {
  struct plain_case__ {
    const char* content;
    const char* value;
  };
  const plain_case__ cases[] = {
      {"plain-token", "plain-token"},
      {"old\r\nplain-token", "plain-token"},
      // Base64 text that was never sealed: the text itself
      {"QUJDOnNlY3JldA==", "QUJDOnNlY3JldA=="},
      {"", ""},
  };
  temp_folder folder;
  const std::string path = folder.file("spotify_client");
  for (const plain_case__& c : cases) {
    SCOPED_TRACE(c.content);
    std::ofstream(path, std::ios::binary | std::ios::trunc) << c.content;
    EXPECT_EQ(read_credential(path), c.value);
  }
  EXPECT_EQ(read_credential(folder.file("missing")), "");
}

TEST(CredentialFile, NothingIsWrittenWhenNoKeyCanBeHad) {
  temp_folder folder;
  const std::string path = folder.file("spotify_token");
  std::string config = std::getenv("XDG_CONFIG_HOME");
  std::string home = std::getenv("HOME") ? std::getenv("HOME") : "";
  unsetenv("XDG_CONFIG_HOME");
  unsetenv("HOME");
  bool saved = save_credential(path, "secret");
  setenv("XDG_CONFIG_HOME", config.c_str(), 1);
  if (!home.empty()) setenv("HOME", home.c_str(), 1);
  EXPECT_FALSE(saved);
  EXPECT_FALSE(platform_exists(path));
}

}  // namespace
