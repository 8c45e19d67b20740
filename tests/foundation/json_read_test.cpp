// The one parse of outside text and the readers of its members: a text the parser refuses
// in any way is no JSON, never an exception; a member of another type than the one asked
// for reads as absent.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "json_read.h"

namespace {

TEST(json_read, texts_nested_deeper_than_the_parser_goes_are_no_json) {
  const std::size_t depth = 100000;
  const std::vector<std::string> texts = {
      std::string(depth, '[') + std::string(depth, ']'),
      "{\"results\":" + std::string(depth, '[') + std::string(depth, ']') + "}",
      [&] {
        std::string nested;
        for (std::size_t i = 0; i < depth; ++i) nested += "{\"a\":";
        return nested + "1" + std::string(depth, '}');
      }(),
      std::string(depth, '['),  // cut as well
  };
  for (const std::string& text : texts) {
    Json::Value value(7);
    std::string errors;
    EXPECT_FALSE(str2json(text, value, &errors)) << text.substr(0, 20);
    EXPECT_TRUE(value.isNull()) << text.substr(0, 20);
    EXPECT_FALSE(errors.empty()) << text.substr(0, 20);
  }
  Json::Value shallow;
  EXPECT_TRUE(str2json(std::string(100, '[') + std::string(100, ']'), shallow, nullptr));
}

// Each member read as the readers read it, whatever type the answer gave it.
TEST(json_read, members_of_another_type_read_as_absent) {
  Json::Value answer;
  ASSERT_TRUE(str2json(R"({"text":"x","number":12,"big":12345678901,"real":1.5,"yes":true,"none":null,
                            "list":[{"name":"first"}],"object":{"name":"o"}})",
                       answer, nullptr));
  struct read_case {
    const char* member;
    std::string text;
    int number;
  };
  const std::vector<read_case> cases = {
      {"text", "x", 0},        {"number", "12", 12}, {"big", "12345678901", 0}, {"real", "1.5", 0},
      {"yes", "true", 0},      {"none", "", 0},      {"list", "", 0},           {"object", "", 0},
      {"missing", "", 0},
  };
  for (const read_case& c : cases) {
    EXPECT_EQ(json_text(json_member(answer, c.member)), c.text) << c.member;
    EXPECT_EQ(json_int(json_member(answer, c.member)), c.number) << c.member;
  }
  EXPECT_EQ(json_text(json_member(json_element(json_member(answer, "list"), 0), "name")), "first");
  // Asking an array for a member, a text for an element, an object for an element: absent.
  for (const char* holder : {"text", "number", "list", "none", "missing"})
    EXPECT_TRUE(json_member(json_member(answer, holder), "name").isNull()) << holder;
  for (const char* holder : {"text", "object", "number"})
    EXPECT_TRUE(json_element(json_member(answer, holder), 0).isNull()) << holder;
  EXPECT_TRUE(json_element(json_member(answer, "list"), 1).isNull());
}

}  // namespace
