// Sealing for the current user with the system's data protection: what was sealed opens
// unchanged and only unchanged, any bytes at all; there is no key file to guard.
#include <gtest/gtest.h>

#include <string>

#include "os_protect.h"

TEST(protect_win32, sealed_bytes_open_only_unchanged) {
  const std::string values[] = {"BQD-secret-token-value", std::string("bin\0ary\xff\n", 10), "",
                                "caf\xC3\xA9 \xE6\x97\xA5"};
  for (const std::string& secret : values) {
    std::string sealed;
    ASSERT_TRUE(platform_protect(secret, &sealed));
    EXPECT_EQ(sealed.find("secret-token"), std::string::npos);
    std::string opened = "stale";
    EXPECT_TRUE(platform_unprotect(sealed, &opened));
    EXPECT_EQ(opened, secret);
    // A changed byte of the sealed text or of its seal.
    for (std::size_t at : {sealed.size() - 1, sealed.size() - 30}) {
      std::string tampered = sealed;
      tampered[at] = static_cast<char>(tampered[at] ^ 1);
      EXPECT_FALSE(platform_unprotect(tampered, &opened)) << at;
    }
  }
  std::string opened;
  EXPECT_FALSE(platform_unprotect("too short", &opened));
  EXPECT_FALSE(platform_unprotect("", &opened));
  std::string path = "set";
  EXPECT_FALSE(platform_replace_loose_key(&path));
  EXPECT_EQ(path, "");
}
