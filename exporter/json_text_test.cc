#include "exporter/json_text.h"

#include <gtest/gtest.h>

namespace kvt {
namespace {

TEST(JsonTextTest, EscapesWhatAStringCannotHold) {
  EXPECT_EQ(json_string("plain"), "\"plain\"");
  EXPECT_EQ(json_string("say \"hi\" \\ back"), "\"say \\\"hi\\\" \\\\ back\"");
  EXPECT_EQ(json_string("a\tb\nc\x01"), "\"a\\u0009b\\u000ac\\u0001\"");
  EXPECT_EQ(json_string("\xe3\x81\x93</b>"), "\"\xe3\x81\x93</b>\"");
}

TEST(JsonTextTest, FindsAMemberOfTheTopObject) {
  const struct {
    std::string text;
    std::optional<std::string> value;
    std::string cause;  // of a failure
  } cases[] = {
      {"{\"result\": 1496198395707, \"error\": null}", std::nullopt, ""},
      {"{\"result\":null,\"error\":\"cannot create note because it is a duplicate\"}",
       "cannot create note because it is a duplicate", ""},
      {" { \"error\" : \"a \\\"b\\\" \\\\ \\n \\u00e9 \\ud83d\\ude00\" } ",
       "a \"b\" \\ \n \xc3\xa9 \xf0\x9f\x98\x80", ""},
      // A member of a nested object is not the top object's.
      {"{\"result\":{\"error\":\"inner\",\"list\":[1,[true,false],{}]},\"error\":null}",
       std::nullopt, ""},
      {"{\"result\": 1}", std::nullopt, "the reply has no \"error\""},
      {"{\"error\": 5}", std::nullopt, "the reply's \"error\" is neither a string nor null"},
      {"[\"error\", null]", std::nullopt, "the reply is no JSON object"},
      {"{\"error\": null", std::nullopt, "the reply is no JSON object"},
      {"{\"error\": null} trailing", std::nullopt, "the reply is no JSON object"},
      {"{\"error\": \"\\uzzzz\"}", std::nullopt, "the reply is no JSON object"},
      {"", std::nullopt, "the reply is no JSON object"},
  };
  for (const auto& c : cases) {
    std::optional<std::string> value = "unset";
    const Status s = json_member_string(c.text, "error", &value);
    EXPECT_EQ(s.ok() ? "" : s.cause(), c.cause) << c.text;
    if (!s.ok()) continue;
    EXPECT_EQ(value, c.value) << c.text;
  }
}

}  // namespace
}  // namespace kvt
