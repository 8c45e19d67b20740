// The one parse of outside text and the readers of its members: a text the parser refuses
// in any way is no JSON, never an exception; a member of another type than the one asked
// for reads as absent.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "json_read.h"

namespace {

std::string arrays(std::size_t depth) { return std::string(depth, '[') + std::string(depth, ']'); }
std::string objects(std::size_t depth) {
  std::string nested;
  for (std::size_t i = 0; i < depth; ++i) nested += "{\"a\":";
  return nested + "1" + std::string(depth, '}');
}

TEST(json_read, texts_nested_deeper_than_answers_go_are_no_json) {
  const std::size_t deep = 100000;
  const std::vector<std::string> texts = {
      arrays(deep),  "{\"results\":" + arrays(deep) + "}",
      objects(deep), std::string(deep, '['),  // cut as well
      arrays(1001),
      objects(1000),  // the number inside them is the value too deep
  };
  for (const std::string& text : texts) {
    json_value value(7);
    std::string errors;
    EXPECT_FALSE(str2json(text, value, &errors)) << text.substr(0, 20);
    EXPECT_TRUE(value.is_null()) << text.substr(0, 20);
    EXPECT_FALSE(errors.empty()) << text.substr(0, 20);
  }
  // As deep as answers go, and brackets inside texts are no nesting.
  for (const std::string& text : {arrays(1000), objects(999), "[\"" + std::string(2000, '[') + "\"]",
                                  "[\"\\\"" + std::string(2000, '{') + "\"]"}) {
    json_value value;
    EXPECT_TRUE(str2json(text, value, nullptr)) << text.substr(0, 20);
  }
}

// Each member read as the readers read it, whatever type the answer gave it.
TEST(json_read, members_of_another_type_read_as_absent) {
  json_value answer;
  ASSERT_TRUE(str2json(R"({"text":"x","number":12,"big":12345678901,"real":1.5,"yes":true,"none":null,
                            "list":[{"name":"first"}],"object":{"name":"o"},"whole_real":12.0,
                            "exponent":1e2,"negative":-5,"lowest":-2147483648,"above":2147483648,
                            "unsigned":4294967295,"tenth":0.1,"huge":18446744073709551616,
                            "very_negative":-9223372036854775809})",
                       answer, nullptr));
  struct read_case {
    const char* member;
    std::string text;
    int number;
  };
  const std::vector<read_case> cases = {
      {"text", "x", 0},
      {"number", "12", 12},
      {"big", "12345678901", 0},
      {"real", "1.5", 0},
      {"yes", "true", 0},
      {"none", "", 0},
      {"list", "", 0},
      {"object", "", 0},
      {"missing", "", 0},
      {"whole_real", "12.0", 12},
      {"exponent", "100.0", 100},
      {"negative", "-5", -5},
      {"lowest", "-2147483648", -2147483647 - 1},
      {"above", "2147483648", 0},
      {"unsigned", "4294967295", 0},
      {"tenth", "0.10000000000000001", 0},
      {"huge", "1.8446744073709552e+19", 0},
      {"very_negative", "-9.2233720368547758e+18", 0},
  };
  for (const read_case& c : cases) {
    EXPECT_EQ(json_text(json_member(answer, c.member)), c.text) << c.member;
    EXPECT_EQ(json_int(json_member(answer, c.member)), c.number) << c.member;
    EXPECT_EQ(json_is_int(json_member(answer, c.member)), c.number != 0) << c.member;
  }
  EXPECT_EQ(json_text(json_member(json_element(json_member(answer, "list"), 0), "name")), "first");
  // Asking an array for a member, a text for an element, an object for an element: absent.
  for (const char* holder : {"text", "number", "list", "none", "missing"})
    EXPECT_TRUE(json_member(json_member(answer, holder), "name").is_null()) << holder;
  for (const char* holder : {"text", "object", "number"})
    EXPECT_TRUE(json_element(json_member(answer, holder), 0).is_null()) << holder;
  EXPECT_TRUE(json_element(json_member(answer, "list"), 1).is_null());
  // A loop over anything but a list walks nothing.
  for (const char* holder : {"text", "number", "object", "none", "missing"}) {
    int walked = 0;
    for (const json_value& element : json_elements(json_member(answer, holder)))
      walked += !element.is_null() + 1;
    EXPECT_EQ(walked, 0) << holder;
  }
  EXPECT_EQ(json_elements(json_member(answer, "list")).size(), 1u);
}

// What answers were always read with, though a strict parser refuses it: bytes that are not
// UTF-8 (read as U+FFFD), control characters inside a text, comments.
TEST(json_read, lenient_answers_keep_reading) {
  const std::string replacement = "\xEF\xBF\xBD";
  struct lenient_case {
    std::string answer;
    std::string name;
  };
  const std::vector<lenient_case> cases = {
      {"{\"name\":\"caf\xC3\xA9 \xE6\x97\xA5 \xF0\x9F\x8E\xB5\"}",
       "caf\xC3\xA9 \xE6\x97\xA5 \xF0\x9F\x8E\xB5"},
      {"{\"name\":\"a\xFF"
       "b\"}",
       "a" + replacement + "b"},
      {"{\"name\":\"a\x80\x80"
       "b\"}",
       "a" + replacement + replacement + "b"},                                   // stray continuations
      {"{\"name\":\"a\xE6\x97\"}", "a" + replacement},                           // cut character
      {"{\"name\":\"\xC0\xAF\"}", replacement + replacement},                    // overlong "/"
      {"{\"name\":\"\xED\xA0\x80\"}", replacement + replacement + replacement},  // a surrogate
      {"{\"name\":\"\xF4\x90\x80\x80\"}",
       replacement + replacement + replacement + replacement},  // beyond U+10FFFF
      {"{\"name\":\"line\nbreak\ttab\x01\"}", "line\nbreak\ttab\x01"},
      {"{\"name\":\"quote \\\" and \\\\\"}", "quote \" and \\"},
      {"// a comment \"with [ a quote\n{/* [{ */\"name\":\"x\"}", "x"},
  };
  for (const lenient_case& c : cases) {
    json_value value;
    EXPECT_TRUE(str2json(c.answer, value, nullptr)) << c.answer;
    EXPECT_EQ(json_text(json_member(value, "name")), c.name) << c.answer;
  }
  json_value refused;
  EXPECT_FALSE(str2json("{\"name\":\"x\\\ny\"}", refused, nullptr));  // a line break is no escape
}

}  // namespace
