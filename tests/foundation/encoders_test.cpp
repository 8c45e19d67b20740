/*
 * Checks the text encoders against fixed pairs: base64 in both directions, its unpadded address
 * form, percent-encoding and the decoding of HTML entities.
 */
#include <gtest/gtest.h>

#include "encoders.h"

TEST(encoders, base64_round_trip) {
  struct row { const char* plain; const char* encoded; };
  const row rows[] = {{"", ""}, {"f", "Zg=="}, {"fo", "Zm8="}, {"foo", "Zm9v"},
                      {"id:secret", "aWQ6c2VjcmV0"}, {"\xFF\xFE", "//4="}};
  for (const row& r : rows) {
    EXPECT_EQ(base64_encode(r.plain), r.encoded);
    std::string back = "unchanged";
    EXPECT_TRUE(base64_decode(r.encoded, &back));
    EXPECT_EQ(back, r.plain);
  }
  std::string untouched = "x";
  // Each text has one decoding and is what base64_encode makes of it: padding in place, the
  // unused bits 0, nothing around it.
  for (const char* text : {"id:secret", "Zm9v!", "Zg", "Zg=", "Zg===", "Zh==", "Zm9=", "=Zm9", "Zg==Zg==", "Zm9v\n",
                           " Zm9v", "Z===", "-_8=", "Zm 9"})
    EXPECT_FALSE(base64_decode(text, &untouched)) << text;
  // One string goes through every refused text, so this shows that a failed decode leaves its
  // output alone.
  EXPECT_EQ(untouched, "x");
}

TEST(encoders, base64url_has_no_padding_and_no_characters_an_address_would_encode) {
  struct row { std::string bytes; const char* encoded; };
  // The two zero bytes need an explicit length, since a plain literal would end at the first.
  const row rows[] = {{"", ""}, {"f", "Zg"}, {"fo", "Zm8"}, {"foo", "Zm9v"}, {"\xFB\xFF\xBF", "-_-_"},
                      {std::string("\0\0", 2), "AAA"}};
  for (const row& r : rows) EXPECT_EQ(base64url_encode(r.bytes), r.encoded) << r.encoded;
}

TEST(encoders, url_encoder) {
  EXPECT_EQ(url_encoder("A b-c_d.e~f"), "A%20b-c_d.e~f");
  EXPECT_EQ(url_encoder("&"), "%26");
  // Encoding goes byte by byte with lower-case hex digits, so one two-byte character gives two
  // escapes.
  EXPECT_EQ(url_encoder("\xC3\xA9"), "%c3%a9");
}

TEST(encoders, decode_html_chars) {
  EXPECT_EQ(decode_html_chars("Tom &amp; Jerry", 0), "Tom & Jerry");
  EXPECT_EQ(decode_html_chars("Tom &amp; Jerry", 1), "Tom & Jerry");
  EXPECT_EQ(decode_html_chars("&quot;Hi&quot;", 0), "\"Hi\"");
  // With 1 the decoded quote keeps a backslash before it.
  EXPECT_EQ(decode_html_chars("&quot;Hi&quot;", 1), "\\\"Hi\\\"");
  EXPECT_EQ(decode_html_chars("&nbsp;&#39;", 0), "&nbsp;&#39;");
  EXPECT_EQ(decode_html_chars("&amp;lt;", 0), "<");
  // The order of replacements shows here: "&amp;lt;" ends as "<", but the "&quot;" that comes out
  // of "&amp;quot;" is not decoded again.
  EXPECT_EQ(decode_html_chars("&amp;quot;", 0), "&quot;");
}
