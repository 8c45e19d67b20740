/*
 * Holds lists of texts that must pass or fail as ISRC and UPC codes, printing the text that broke
 * a case.
 */
#include <gtest/gtest.h>

#include "codes.h"

TEST(codes, isrc_and_upc_shapes) {
  for (const char* isrc : {"GBLNT1900001", "INARJ2100003", "QZDUO1800001"}) EXPECT_TRUE(valid_isrc(isrc)) << isrc;
  // Lower case, separators and a trailing line break must all fail.
  for (const char* isrc : {"", "GBLNT190000", "GBLNT19000011", "gblnt1900001", "GB-LNT-19-00001", "GBLNT19000[1",
                           "GBLNT19/../1", "GBLNT1900 01", "GBLNT190000\n"})
    EXPECT_FALSE(valid_isrc(isrc)) << isrc;
  for (const char* upc : {"195916707034", "0724384960650", "5054197123456", "1"}) EXPECT_TRUE(valid_upc(upc)) << upc;
  for (const char* upc : {"", "12345abc", "-1", "1 2", "12{3}", "724384960650\n"}) EXPECT_FALSE(valid_upc(upc)) << upc;
}
