// Sealing for the current user: what was sealed opens unchanged and only unchanged, and the
// key lives in a file only the user may read.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdlib>
#include <string>

#include "file_checks.h"
#include "os_protect.h"
#include "temp_folder.h"

TEST(protect, sealed_bytes_open_only_unchanged_under_a_user_only_key) {
  temp_folder config;
  ASSERT_FALSE(config.path().empty());
  ::setenv("XDG_CONFIG_HOME", config.path().c_str(), 1);
  const std::string secret = "BQD-secret-token-value";
  std::string sealed;
  ASSERT_TRUE(platform_protect(secret, &sealed));
  EXPECT_EQ(sealed.find(secret), std::string::npos);
  EXPECT_EQ(file_mode(config.file("tunebridge/protect.key")), 0600u);

  std::string opened;
  EXPECT_TRUE(platform_unprotect(sealed, &opened));
  EXPECT_EQ(opened, secret);
  std::string tampered = sealed;
  tampered.back() = static_cast<char>(tampered.back() ^ 1);
  EXPECT_FALSE(platform_unprotect(tampered, &opened));
  EXPECT_FALSE(platform_unprotect("too short", &opened));
  ::unsetenv("XDG_CONFIG_HOME");
}

// A key that others could read (or change) keeps nothing secret: it is replaced by a new
// user-only key, once, and what was sealed under it no longer opens.
TEST(protect, a_key_open_to_other_users_is_replaced_never_used) {
  temp_folder config;
  ::setenv("XDG_CONFIG_HOME", config.path().c_str(), 1);
  const std::string key = config.file("tunebridge/protect.key");
  std::string sealed;
  ASSERT_TRUE(platform_protect("secret", &sealed));
  std::string old_key = file_text(key);

  for (mode_t loose : {0640, 0604, 0620}) {
    SCOPED_TRACE(loose);
    ASSERT_TRUE(platform_protect("secret", &sealed));
    ::chmod(key.c_str(), loose);
    std::string opened;
    EXPECT_FALSE(platform_unprotect(sealed, &opened));  // not even before the check
    EXPECT_EQ(file_mode(key), 0600u);
    std::string path;
    EXPECT_FALSE(platform_replace_loose_key(&path));  // already replaced
    EXPECT_EQ(path, key);
    EXPECT_NE(file_text(key), old_key);
    old_key = file_text(key);

    ASSERT_TRUE(platform_protect("secret", &sealed));
    ::chmod(key.c_str(), loose);
    EXPECT_TRUE(platform_replace_loose_key(&path));
    EXPECT_EQ(file_mode(key), 0600u);
    EXPECT_FALSE(platform_unprotect(sealed, &opened));
    old_key = file_text(key);
  }
  ::unsetenv("XDG_CONFIG_HOME");
}
