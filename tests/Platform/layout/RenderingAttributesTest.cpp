// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include "tests/support/LayoutTestSupport.h"

using namespace nv::platform;
using namespace nv::platform::test;

namespace {

// Checks that background color ranges added through the layout manager shift, split and shrink as
// the text storage is edited, while adding one leaves the storage's attributed string equal to its
// earlier copy. The helper drops the colors and keeps the ranges, so the tests see where entries
// begin and end. Its window of 1000 characters covers the whole short text.
std::vector<Range> highlighted(const LayoutManager& manager) {
  std::vector<Range> out;
  for (const auto& e : manager.renderingAttributes().entries(AttrKey::backgroundColor, Range(0, 1000)))
    out.push_back(e.range);
  return out;
}

}  // namespace

TEST(RenderingAttributes, FollowCharacterEditsWithoutTouchingTheStorage) {
  Stack s(QStringLiteral("0123456789"));
  const AttributedString before = s.storage.attributedString();
  s.manager.addRenderingAttribute(AttrKey::backgroundColor, QVariant::fromValue(Color::gray()), Range(2, 4));
  EXPECT_EQ(s.storage.attributedString(), before);
  struct Step {
    const char* name;
    Range replaced;
    QString with;
    std::vector<Range> expected;
  };
  // The rows share one stack, so each expected list is the next row's starting point. In the
  // fourth, replacing (3, 2) by one character removes the highlighted character at 4, moves its
  // neighbor from 5 to 4, and moves (8, 2) to (7, 2).
  const Step steps[] = {
      {"insert before: shifts", Range(0, 0), QStringLiteral("ab"), {Range(4, 4)}},
      {"insert at its end: stays", Range(8, 0), QStringLiteral("x"), {Range(4, 4)}},
      {"insert inside: cut in two", Range(6, 0), QStringLiteral("yy"), {Range(4, 2), Range(8, 2)}},
      {"replace across its start", Range(3, 2), QStringLiteral("z"), {Range(4, 1), Range(7, 2)}},
      {"delete all of one part: it goes", Range(4, 1), QString(), {Range(6, 2)}},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.name);
    s.storage.replaceCharacters(step.replaced, step.with);
    EXPECT_EQ(highlighted(s.manager), step.expected);
  }
  // Adding over a part replaces it there; removing cuts.
  s.manager.addRenderingAttribute(AttrKey::backgroundColor, QVariant::fromValue(Color::black()), Range(5, 2));
  EXPECT_EQ(highlighted(s.manager), (std::vector<Range>{Range(5, 2), Range(7, 1)}));
  s.manager.removeRenderingAttribute(AttrKey::backgroundColor, Range(0, 7));
  EXPECT_EQ(highlighted(s.manager), (std::vector<Range>{Range(7, 1)}));
}
