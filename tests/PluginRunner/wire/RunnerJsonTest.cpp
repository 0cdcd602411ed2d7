// SPDX-License-Identifier: GPL-3.0-or-later
// The runner's JSON: what the reader refuses, and how the writer escapes.
#include <gtest/gtest.h>

#include "PluginRunner/wire/RunnerJson.h"

namespace nv {
namespace {

using nv::runner::JsonValue;
using nv::runner::readRunnerJson;

// A depth of 2 gives [[]], so the depth is the exact number of arrays open at the innermost point.
std::string nestedArrays(int depth) { return std::string(depth, '[') + std::string(depth, ']'); }

TEST(RunnerJson, RefusesWhatIsNotOneWellFormedDocument) {
  // The second half of each pair only names the fault in the failure message, since several of the
  // texts are hard to read when printed.
  const std::vector<std::pair<std::string, const char*>> refused = {
      {R"({"a":1,"a":2})", "a repeated key"},
      {R"(["\ud800"])", "a lone high surrogate"},
      {R"(["\udc00\ud800"])", "a low surrogate first"},
      {R"(["\ud800\u0041"])", "a high surrogate before no low one"},
      {nestedArrays(513), "nesting 513"},
      {"[\"\xC0\xAF\"]", "overlong UTF-8"},
      {"[\"\xED\xA0\x80\"]", "a surrogate in UTF-8"},
      {"[\"a\nb\"]", "a raw control character"},
      {"[01]", "a leading zero"},
      {"[1.]", "a fraction without digits"},
      {"[1,]", "a trailing comma"},
      {"{} {}", "two values"},
      {"", "nothing"},
      {"\xEF\xBB\xBF{}", "a byte order mark"},
      {"[\"\\x\"]", "an unknown escape"},
      {"{\"a\" 1}", "a missing colon"},
  };
  for (const auto& [text, name] : refused) EXPECT_FALSE(readRunnerJson(text)) << name;

  // 512 levels is the deepest nesting accepted; the list above holds 513 as refused.
  EXPECT_TRUE(readRunnerJson(nestedArrays(512)));
  // The first 50000 characters are all opening brackets, so the text never closes. The reader has
  // to give up without recursing once for each of them.
  const auto deep = readRunnerJson(nestedArrays(100000).substr(0, 50000));  // no stack overflow either way
  EXPECT_FALSE(deep);

  // Each of these is a valid number, so the document reads, but integer() answers only for whole
  // numbers written without fraction or exponent that fit in 64 bits. 1e2 therefore gives nothing
  // although it equals 100, 9223372036854775808 is one too large, and -0 gives 0.
  const auto numbers = readRunnerJson("[9223372036854775807,-9223372036854775808,9223372036854775808,1e2,-0,0.5]");
  ASSERT_TRUE(numbers);
  const std::vector<std::optional<std::int64_t>> integers = {INT64_MAX,    INT64_MIN, std::nullopt,
                                                             std::nullopt, 0,         std::nullopt};
  // An ASSERT, because the loop below indexes both lists by the same count.
  ASSERT_EQ(numbers->items.size(), integers.size());
  for (std::size_t i = 0; i < integers.size(); ++i) EXPECT_EQ(numbers->items[i].integer(), integers[i]) << i;
}

TEST(RunnerJson, ReadsMembersInOrderAndDecodesStrings) {
  const auto value = readRunnerJson(R"( {"b":"\u00e9\ud83d\ude00\/\"","a":[true,false,null],"c":{}} )");
  ASSERT_TRUE(value);
  ASSERT_EQ(value->members.size(), 3u);
  EXPECT_EQ(value->members[0].first, "b");
  EXPECT_EQ(value->members[0].second.text, "\xC3\xA9\xF0\x9F\x98\x80/\"");
  EXPECT_EQ(value->members[1].first, "a");
  // Members are written in the order read and not sorted. Spaces are dropped, the slash is
  // escaped, and characters beyond ASCII go out as they are.
  EXPECT_EQ(runner::writeRunnerJson(*value), R"({"b":"é😀\/\"","a":[true,false,null],"c":{}})");
}

TEST(RunnerJson, WriterEscapesAsThePlatformEncoderDoes) {
  std::string control;
  for (char c = 0; c < 0x20; ++c) control += c;
  const std::string written = runner::writeRunnerJson(JsonValue::makeString(control + "\"\\/é\x7F"));
  EXPECT_EQ(written,
            "\"\\u0000\\u0001\\u0002\\u0003\\u0004\\u0005\\u0006\\u0007\\b\\t\\n\\u000b\\f\\r\\u000e\\u000f"
            "\\u0010\\u0011\\u0012\\u0013\\u0014\\u0015\\u0016\\u0017\\u0018\\u0019\\u001a\\u001b\\u001c\\u001d"
            "\\u001e\\u001f\\\"\\\\\\/é\x7F\"");
  EXPECT_EQ(readRunnerJson(written)->text, control + "\"\\/é\x7F");
}

}  // namespace
}  // namespace nv
