/*
 * Pins down what JsonText::Parse hands back for good and for bad text. Good text must give the
 * same value as nlohmann::json. Nesting past the limit, numbers too large for a double and broken
 * syntax must come back as a Result with ok false and a reason, and the tests check the path to
 * the field where reading stopped.
 */
#include "engine/core/JsonText.h"

#include <gtest/gtest.h>

#include <string>

namespace engine {
namespace {

// Puts all openers before all closers, so Nested(2) is "[[]]" and its length is twice the depth.
std::string Nested(int depth, char open = '[', char close = ']') {
  return std::string(static_cast<size_t>(depth), open) + std::string(static_cast<size_t>(depth), close);
}

TEST(JsonTextTest, ReadsWhatTheLibraryReads) {
  const char* texts[] = {
      "null", "true", "-12", "18446744073709551615", "2.5e3", R"("\u062f")", "[]", "{}",
      R"({"a": [1, {"b": [true, null, "x"]}], "c": {"d": -0.5}})",
      R"({"same": 1, "same": 2})",
      "  [1, 2, 3]  \n",
  };
  for (const char* text : texts) {
    SCOPED_TRACE(text);
    JsonText::Result read = JsonText::Parse(text);
    ASSERT_TRUE(read.ok) << read.error;
    EXPECT_EQ(read.value, nlohmann::json::parse(text));
    EXPECT_TRUE(read.error.empty());
  }
}

TEST(JsonTextTest, RefusesDeepNestingAndNamesWhereItStopped) {
  EXPECT_TRUE(JsonText::Parse(Nested(JsonText::kMaxDepth)).ok);
  // The object takes one level itself, so kMaxDepth - 1 arrays inside it land exactly on the
  // limit.
  EXPECT_TRUE(JsonText::Parse(R"({"a":)" + Nested(JsonText::kMaxDepth - 1) + "}").ok);

  JsonText::Result deeper = JsonText::Parse(Nested(JsonText::kMaxDepth + 1));
  EXPECT_FALSE(deeper.ok);
  EXPECT_TRUE(deeper.value.is_null());
  EXPECT_EQ(deeper.error, "nested deeper than 64 levels");

  // What a corrupted save file or a hostile answer holds: hundreds of thousands of brackets.
  for (char open : {'[', '{'}) {
    // A run of "{{" would be a syntax error, so the brace goes behind 200000 arrays; the depth
    // limit must stop the read long before it is reached.
    std::string text = open == '[' ? Nested(200000) : std::string(200000, '[') + "{" + std::string(200000, ']');
    JsonText::Result read = JsonText::Parse(text);
    EXPECT_FALSE(read.ok);
    EXPECT_EQ(read.error, "nested deeper than 64 levels");
  }

  JsonText::Result inside = JsonText::Parse(R"({"levels": [1, {"cells": )" + Nested(70) + "}]}");
  EXPECT_FALSE(inside.ok);
  // Only the first 16 characters are compared, as the rest of the path is one index after another.
  EXPECT_EQ(inside.field.substr(0, 16), "levels[1].cells[");
  EXPECT_EQ(JsonText::Parse("[[[1]]]", 2).error, "nested deeper than 2 levels");
}

TEST(JsonTextTest, NumbersBeyondADoubleAndBrokenTextAreRefusedWithTheirField) {
  struct Case {
    const char* text;
    const char* field;
    const char* error;  // the start of the reason
  };
  // The field names the element being read: in [1, 2,] two elements are complete, so the stray
  // bracket at column 13 is reported under a[2]. At the top level the field is empty.
  const Case cases[] = {
      {R"({"gridGameObjects": [{"x": 1}, {"x": 1e400}]})", "gridGameObjects[1].x", "number overflow parsing '1e400'"},
      {R"({"http": {"requestTimeoutSeconds": -1e999}})", "http.requestTimeoutSeconds", "number overflow"},
      {"[1e400]", "[0]", "number overflow"},
      {"1e400", "", "number overflow"},
      {R"({"a": [1, 2,]})", "a[2]", "parse error at line 1, column 13: syntax error"},
      {R"({"a": tru})", "a", "parse error at line 1, column 10: syntax error"},
      {"", "", "parse error at line 1, column 1: syntax error"},
      {"[1] 2", "", "parse error at line 1, column 5: syntax error"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    JsonText::Result read = JsonText::Parse(c.text);
    EXPECT_FALSE(read.ok);
    EXPECT_TRUE(read.value.is_null());
    EXPECT_EQ(read.field, c.field);
    // rfind with position 0 matches only at the start, so this is a prefix test.
    EXPECT_EQ(read.error.rfind(c.error, 0), 0u) << read.error;
    // The library's own exception tag must not reach the message.
    EXPECT_EQ(read.error.find("[json.exception"), std::string::npos);
  }
  JsonText::Result read = JsonText::Parse(R"({"a": {"b": 1e400}})");
  EXPECT_EQ(JsonText::Describe(read), "field \"a.b\": number overflow parsing '1e400'");
}

}  // namespace
}  // namespace engine
