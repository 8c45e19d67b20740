// base64_encode and base64_decode are our own on every system; on Linux they used to be
// libsodium's, whose results they keep, for every short text and every byte string.
#include <gtest/gtest.h>
#include <sodium.h>

#include "encoders.h"

namespace {

bool sodium_decode(const std::string& text, std::string* bytes) {
  std::string out(text.size() / 4 * 3 + 3, '\0');
  std::size_t length = 0;
  const char* end = nullptr;
  if (sodium_base642bin(reinterpret_cast<unsigned char*>(&out[0]), out.size(), text.data(), text.size(), nullptr,
                        &length, &end, sodium_base64_VARIANT_ORIGINAL) != 0 ||
      end != text.data() + text.size())
    return false;
  out.resize(length);
  *bytes = out;
  return true;
}

}  // namespace

TEST(encoders_sodium, every_text_of_up_to_five_characters_decodes_as_libsodium_decodes_it) {
  // Letters of each kind, the two signs, the padding and characters that are none of these.
  const std::string alphabet = "AQgwz09+/=-_ \n";
  std::vector<std::string> texts = {""};
  for (std::size_t length = 1, first = 0; length <= 5; ++length) {
    std::size_t last = texts.size();
    for (std::size_t i = first; i < last; ++i)
      for (char c : alphabet) texts.push_back(texts[i] + c);
    first = last;
  }
  for (const std::string& text : texts) {
    std::string ours = "none", theirs = "none";
    ASSERT_EQ(base64_decode(text, &ours), sodium_decode(text, &theirs)) << "[" << text << "]";
    ASSERT_EQ(ours, theirs) << "[" << text << "]";
  }
}

TEST(encoders_sodium, every_byte_string_encodes_as_libsodium_encodes_it) {
  for (std::size_t length = 0; length < 70; ++length) {
    std::string bytes;
    for (std::size_t i = 0; i < length; ++i) bytes += static_cast<char>((i * 151 + length * 7) & 255);
    std::string theirs(sodium_base64_ENCODED_LEN(length, sodium_base64_VARIANT_ORIGINAL), '\0');
    sodium_bin2base64(&theirs[0], theirs.size(), reinterpret_cast<const unsigned char*>(bytes.data()), length,
                      sodium_base64_VARIANT_ORIGINAL);
    theirs.pop_back();
    EXPECT_EQ(base64_encode(bytes), theirs) << length;
  }
}
