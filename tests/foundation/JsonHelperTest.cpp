#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/JsonHelper.h"

using Vantor::JsonHelper;

namespace {

struct Step {
  int type = 0;
  std::string path;
};

void from_json(const nlohmann::json& json, Step& step) {
  step.type = json.value("type", 0);
  step.path = json.value("path", std::string());
}

void to_json(nlohmann::json& json, const Step& step) { json = {{"type", step.type}, {"path", step.path}}; }

}  // namespace

TEST(JsonHelper, GetJsonArrayReadsRecordsAndReportsFailures) {
  const auto steps = JsonHelper::GetJsonArray<Step>(R"([{"type": 1, "path": "a/b"}, {"extra": true}])");
  ASSERT_TRUE(steps.has_value());
  ASSERT_EQ(steps->size(), 2u);
  EXPECT_EQ((*steps)[0].type, 1);
  EXPECT_EQ((*steps)[0].path, "a/b");
  EXPECT_EQ((*steps)[1].type, 0);  // missing keys take the default

  std::string error;
  EXPECT_FALSE(JsonHelper::GetJsonArray<Step>(R"({"type": 1})", &error).has_value());
  EXPECT_FALSE(error.empty());
  EXPECT_FALSE(JsonHelper::GetJsonArray<std::string>("[1, 2]").has_value());
  EXPECT_FALSE(JsonHelper::GetJsonArray<std::string>("[\"a\"").has_value());
  EXPECT_EQ(JsonHelper::GetJsonArray<std::string>("[]").value(), std::vector<std::string>{});
}

TEST(JsonHelper, GetJsonArraysCutsInnerArraysOfTexts) {
  const auto pairs = JsonHelper::GetJsonArrays<std::string>(R"([["ok", "OK"], ["retry", "Try again"]])");
  ASSERT_EQ(pairs.size(), 2u);
  EXPECT_EQ(pairs[0], (std::vector<std::string>{"ok", "OK"}));
  EXPECT_EQ(pairs[1], (std::vector<std::string>{"retry", "Try again"}));
}

TEST(JsonHelper, GetJsonArraysAnswersEmptyOnAnyFailure) {
  const char* failures[] = {
      R"([["a", "b"], ["c", "d")",   // the last inner array is not closed
      R"([])",                       // no inner array
      R"([["a", 1], ["b", "c"]])",   // an inner array of the wrong type
      R"([["a]b", "c"]])",           // cut at the "]" inside the string
      "",
      "[",
  };
  for (const char* text : failures) EXPECT_TRUE(JsonHelper::GetJsonArrays<std::string>(text).empty()) << text;
}

TEST(JsonHelper, ToJsonArrayJoinsRecordTexts) {
  EXPECT_EQ(JsonHelper::ToJsonArray(std::vector<Step>{}), "[]");
  EXPECT_EQ(JsonHelper::ToJsonArray(std::vector<Step>{{1, "x"}, {2, "y"}}),
            R"([{"path":"x","type":1},{"path":"y","type":2}])");
  // Bytes that are no UTF-8 are replaced instead of failing the write.
  EXPECT_EQ(JsonHelper::ToJsonArray(std::vector<std::string>{"a", "\xFF"}), "[\"a\",\"\xEF\xBF\xBD\"]");
}

TEST(JsonHelper, WrittenArraysReadBack) {
  const std::vector<Step> steps{{0, "root/child"}, {2, "quote\"d"}};
  const auto back = JsonHelper::GetJsonArray<Step>(JsonHelper::ToJsonArray(steps));
  ASSERT_TRUE(back.has_value());
  ASSERT_EQ(back->size(), 2u);
  EXPECT_EQ((*back)[1].path, "quote\"d");
}
