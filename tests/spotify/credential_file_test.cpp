// Credential files: sealed lines, lines that do not unseal, the saving rule, no writing
// through a symbolic link.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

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

// A line that does not unseal under the user's key means that nothing is saved: it is never
// used as a value (it would be sent as a token or a client).
TEST(CredentialFile, LinesThatDoNotUnsealMeanNothingSaved) {
  temp_folder folder;
  const std::string path = folder.file("spotify_client");
  ASSERT_TRUE(save_credential(path, "sealed-value"));
  std::string sealed_line = file_text(path);
  std::string tampered = sealed_line;
  tampered[tampered.size() / 2] = tampered[tampered.size() / 2] == 'A' ? 'B' : 'A';
  const std::string cases[] = {
      "plain-token",
      "old\r\nplain-token",
      "QUJDOnNlY3JldA==",  // Base64 that was never sealed
      tampered,
      sealed_line + "\n",  // the value in force is on the last line, here an empty one
      "",
  };
  for (const std::string& content : cases) {
    SCOPED_TRACE(content);
    std::ofstream(path, std::ios::binary | std::ios::trunc) << content;
    EXPECT_EQ(read_credential(path), "");
  }
  EXPECT_EQ(read_credential(folder.file("missing")), "");
}

// Made with O_CREAT|O_EXCL|O_NOFOLLOW and written through that descriptor: a symbolic link in
// the file's place (to a file or to nowhere) is not followed, and a file that was there
// becomes user-only before the value is written.
TEST(CredentialFile, NeverWrittenThroughASymbolicLink) {
  temp_folder folder;
  const std::string target = folder.file("elsewhere");
  std::ofstream(target) << "kept";
  const std::string to_file = folder.file("spotify_token");
  const std::string to_nowhere = folder.file("spotify_client");
  ASSERT_EQ(::symlink(target.c_str(), to_file.c_str()), 0);
  ASSERT_EQ(::symlink(folder.file("missing").c_str(), to_nowhere.c_str()), 0);
  ::chmod(target.c_str(), 0644);
  EXPECT_FALSE(save_credential(to_file, "secret"));
  EXPECT_FALSE(save_credential(to_nowhere, "secret"));
  EXPECT_EQ(file_text(target), "kept");
  EXPECT_EQ(file_mode(target), 0644u);
  EXPECT_FALSE(platform_exists(folder.file("missing")));

  const std::string loose = folder.file("loose");
  std::ofstream(loose) << "";
  ::chmod(loose.c_str(), 0644);
  ASSERT_TRUE(save_credential(loose, "secret"));
  EXPECT_EQ(file_mode(loose), 0600u);
  EXPECT_EQ(read_credential(loose), "secret");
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
