// Sealing for the current user: what was sealed opens unchanged and only unchanged, and the
// key lives in a file only the user may read.
#include <gtest/gtest.h>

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
