// Random bytes, digests and the comparison of secrets give the same results on every system:
// the digests against the published values and the values of the reference implementations.
#include <gtest/gtest.h>

#include "hex_text.h"
#include "os_crypto.h"

namespace {

// n bytes that run through every value, so that no byte is left out of a test.
std::string pattern(std::size_t n) {
  std::string bytes;
  for (std::size_t i = 0; i < n; ++i) bytes += static_cast<char>((i * 7 + 3) & 255);
  return bytes;
}

}  // namespace

TEST(crypto, sha256_gives_the_published_digests) {
  struct row { std::string bytes; const char* digest; };
  const row rows[] = {
      {"", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
      {"abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
      {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
       "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1"},
      {std::string(1000000, 'a'), "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0"},
  };
  for (const row& r : rows) EXPECT_EQ(hex(platform_sha256(r.bytes)), r.digest) << r.bytes.size() << " bytes";
}

// Around the block of 128 bytes, where a message's last block is told from the others; the
// short digest is the size file names are made with.
TEST(crypto, blake2b_gives_the_reference_digests) {
  EXPECT_EQ(hex(platform_blake2b("abc", 64)),
            "ba80a53f981c4d0d6a2797b69f12f6e94c212f14685ac4b74b12bb6fdbffa2d1"
            "7d87c5392aab792dc252d5de4533cc9518d38aa8dbf1925ab92386edd4009923");
  struct row { std::size_t length; const char* short_digest; };
  const row rows[] = {{0, "e4a6a0577479b2b4"},   {1, "c2fb54d88374033e"},   {127, "5c7a95645fba062c"},
                      {128, "5a0875a570ceb2ae"}, {129, "79f7ec8e27e1f993"}, {255, "0382ae4bfbfb3aa2"},
                      {256, "27cc63362e6b95a6"}, {1000, "d6399f3c69af9d7b"}};
  for (const row& r : rows) EXPECT_EQ(hex(platform_blake2b(pattern(r.length), 8)), r.short_digest) << r.length;
  EXPECT_EQ(hex(platform_blake2b(pattern(128), 64)),
            "2d9e329f42afa3601d646692b81c13e87fcaff5bf15972e9813d7373cb6d181f"
            "9599f4d513d4af4fd6ebd37497aceb29aba5ee23ed764d8510b552bd088814fb");
  EXPECT_EQ(hex(platform_blake2b(pattern(129), 64)),
            "47889df9eb4d717afc5019df5c6a83df00a0b8677395e078cd5778ace0f338a6"
            "18e68b7d9afb065d9e6a01ccd31d109447e7fae771c3ee3e105709194122ba2b");
  EXPECT_EQ(platform_blake2b("abc", 0), "");
  EXPECT_EQ(platform_blake2b("abc", 65), "");
}

TEST(crypto, random_bytes_are_fresh_each_time) {
  std::string a = platform_random_bytes(32), b = platform_random_bytes(32);
  EXPECT_EQ(a.size(), 32u);
  EXPECT_NE(a, b);
  std::string x = platform_random_hex(16), y = platform_random_hex(16);
  EXPECT_EQ(x.size(), 32u);
  EXPECT_EQ(x.find_first_not_of("0123456789abcdef"), std::string::npos) << x;
  EXPECT_NE(x, y);
  EXPECT_EQ(platform_random_bytes(0), "");
}

TEST(crypto, secrets_are_the_same_only_when_every_byte_is) {
  const std::string key = std::string(31, 'k') + std::string(1, '\0'), other = std::string(31, 'k') + "x";
  EXPECT_TRUE(platform_same_secret(key, key));
  EXPECT_FALSE(platform_same_secret(key, other));
  EXPECT_FALSE(platform_same_secret(key, key.substr(0, 31)));
  EXPECT_FALSE(platform_same_secret("", key));
  EXPECT_TRUE(platform_same_secret("", ""));
}
