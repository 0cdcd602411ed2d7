// SPDX-License-Identifier: GPL-3.0-or-later
// The parse of a string reads it in place, at any length, and may run on
// many threads at once.
#include <gtest/gtest.h>

#include <thread>

#include "MarkdownEngine/syntax/inline/InlineParser.h"
#include "tests/support/InlineTestSupport.h"

namespace nv {
namespace {

using platform::Range;

// Parses the units of the string, as the string entry point does.
std::vector<InlineNode> parseInPlace(const QString& text, const ExtensionRegistry& registry) {
  return InlineParser::parse(InlineText{reinterpret_cast<const char16_t*>(text.utf16()), text.size(), text, 0},
                             registry);
}

TEST(InlineParserBuffer, SameResultAsInPlaceAtSeveralLengths) {
  const auto registry = test::inlineTestRegistry();
  const QString tail = " [$x$ @icon](u) ==*m*== $a+b$";
  for (qsizetype length = 510; length <= 514; ++length) {
    // Emphasis around the whole text, with markup that needs substrings cut at its end.
    const QString text = "*" + QString(length - tail.size() - 2, u'a') + tail + "*";
    ASSERT_EQ(text.size(), length);
    const auto nodes = InlineParser::parse(text, registry);
    EXPECT_EQ(nodes, parseInPlace(text, registry)) << length;
    EXPECT_EQ(test::describe(nodes, text),
              "i[\"" + QString(length - tail.size() - 2, u'a') +
                  " \" link(u)[math(x) \" \" ext:directive.icon(@icon)[]] \" \" ext:mark(*m*)[i[\"m\"]] \" \" "
                  "math(a+b)]")
        << length;
  }
}

TEST(InlineParserBuffer, ConcurrentParsesAgree) {
  const QStringList texts{
      "**[a *b* `c`](u)** [[n|i]] ![[e]] ![x](y) $x$ \\* ==m *k*== @box(1){*z* @icon}",
      "*a _b* c_ snake_case_name ***a** ****a****",
      QString("*a ").repeated(300) + QString(" a*").repeated(300),
      QString("[l](u) `c` $y$ ").repeated(100),
  };
  const auto registry = test::inlineTestRegistry();
  std::vector<std::vector<InlineNode>> expected;
  for (const QString& text : texts) expected.push_back(InlineParser::parse(text, registry));

  constexpr int threadCount = 8;
  std::vector<int> mismatches(threadCount, 0);
  std::vector<std::thread> threads;
  for (int t = 0; t < threadCount; ++t) {
    threads.emplace_back([&, t, ownRegistry = registry] {
      for (int round = 0; round < 50; ++round) {
        for (qsizetype k = 0; k < texts.size(); ++k) {
          if (InlineParser::parse(texts[k], ownRegistry) != expected[size_t(k)]) ++mismatches[size_t(t)];
        }
      }
    });
  }
  for (auto& thread : threads) thread.join();
  EXPECT_EQ(mismatches, std::vector<int>(threadCount, 0));
}

}  // namespace
}  // namespace nv
