// SPDX-License-Identifier: GPL-3.0-or-later
// The nesting level of a list line's leading white space.
#include <gtest/gtest.h>

#include "MarkdownEngine/configuration/MarkdownListHandler.h"

namespace nv {
namespace {

TEST(MarkdownListHandler, IndentLevelCountsTabsAndSpacePairs) {
  const struct {
    const char* prefix;
    qsizetype level;
  } cases[] = {{"", 0}, {"\t\t", 2}, {"    ", 2}, {"   ", 1}, {"\t   ", 2}, {" \t ", 2}};
  for (const auto& c : cases)
    EXPECT_EQ(MarkdownListHandler::indentLevel(QString::fromUtf8(c.prefix)), c.level) << c.prefix;
}

}  // namespace
}  // namespace nv
