/*
 * Feeds texts to a JSON parser that takes a nesting limit, and checks both the verdict and the
 * reason. Arrays and objects count alike toward the limit, and a million open brackets must end in
 * an error, not in an exhausted stack.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/io/BoundedJson.h"

namespace {

// Wraps the inner text in depth arrays: Nested(2) gives [[1]].
std::string Nested(size_t depth, const std::string& inside = "1") {
  return std::string(depth, '[') + inside + std::string(depth, ']');
}

TEST(BoundedJson, NestingBeyondTheLimitIsRefusedWithoutRecursion) {
  struct Case {
    std::string text;
    bool parsed;
    std::string error;  // a part of the reason
  };
  const std::vector<Case> cases = {
      {Nested(16), true, ""},
      {Nested(17), false, "nested deeper than 16 levels"},
      {"{\"a\":" + Nested(15) + "}", true, ""},
      {"{\"a\":" + Nested(16) + "}", false, "nested deeper than 16 levels"},
      {Nested(1'000'000), false, "nested deeper than 16 levels"},
      {"{\"a\":" + std::string(1'000'000, '[') + "}", false, "nested deeper than 16 levels"},
      {"\"" + std::string(40, '[') + "\"", true, ""},  // brackets in a string are text
      {"{\"score\":1e400}", false, "not valid JSON"},
      {"{\"score\":-1e400}", false, "not valid JSON"},
      {"{\"score\":9", false, "not valid JSON at byte"},
      {"", false, "not valid JSON at byte"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text.substr(0, 40));
    std::string error;
    const auto doc = engine::ParseBoundedJson(c.text, 16, error);
    EXPECT_EQ(doc.has_value(), c.parsed);
    // An empty expected reason is found in any string, so accepted texts pass this check whatever
    // error holds.
    EXPECT_NE(error.find(c.error), std::string::npos) << error;
  }
  std::string error;
  // The limit of 3 is met exactly: object, array, inner object.
  const auto doc = engine::ParseBoundedJson(R"({"a": [1, {"b": null}], "c": "d"})", 3, error);
  ASSERT_TRUE(doc);
  EXPECT_EQ((*doc)["a"][1]["b"], nullptr);
  EXPECT_EQ((*doc)["c"], "d");
}

}  // namespace
