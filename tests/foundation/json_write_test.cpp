// JSON written from a value: the same text whatever order members were set in, and never an
// exception for a text that is not UTF-8.
#include "json_write.h"

#include <gtest/gtest.h>

namespace {

TEST(json_write, layouts_and_texts_that_are_not_utf8) {
  json_value value;
  value["target"] =
      "/v1/search?q=a\xFF"
      "b";
  value["name"] = "caf\xC3\xA9";
  value["list"] = json_value::array({1, 1.5, true, nullptr});
  value["empty"] = json_value::object();
  EXPECT_EQ(json_written(value),
            "{\"empty\":{},\"list\":[1,1.5,true,null],\"name\":\"caf\xC3\xA9\","
            "\"target\":\"/v1/search?q=a\xEF\xBF\xBD"
            "b\"}");
  EXPECT_EQ(json_written(value, json_layout::ascii),
            "{\"empty\":{},\"list\":[1,1.5,true,null],\"name\":\"caf\\u00e9\",\"target\":\"/v1/"
            "search?q=a\\ufffdb\"}");
  EXPECT_EQ(json_written(json_value::parse("{\"b\":[1],\"a\":{}}"), json_layout::indented),
            "{\n  \"a\": {},\n  \"b\": [\n    1\n  ]\n}");
}

}  // namespace
