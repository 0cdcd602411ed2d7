// SPDX-License-Identifier: GPL-3.0-or-later
// List items written into a view by the restyle: hanging indents by level,
// renumbered and bullet markers, task boxes and struck-through done tasks,
// and what stays as typed while the caret is on it.
#include <gtest/gtest.h>

#include <cmath>

#include "MarkdownEngine/styling/AttributeKeys.h"
#include "MarkdownEngine/styling/MarkdownASTStyler.h"
#include "MarkdownEngine/styling/TaskCheckbox.h"
#include "tests/support/RestyleFixture.h"

namespace nv {
namespace {

using MarkdownASTStyler::textWidth;
using platform::AttrKey;
using platform::Color;
using platform::ParagraphStyle;
using platform::Range;

// Restyles short Markdown texts in a view and reads back the attributes left at single character
// offsets. A caret of -1 stands for no caret in the text; other values place it on or beside a
// marker to see whether the source comes back. Expected widths and heights are computed with the
// styler's own measuring helpers and the fixture's configuration, so the numbers follow the font
// in use. Changes to the configuration have to come before the restyle, and the base font and
// style are worked out from it anew at each call.
class ListStyling : public test::RestyleTest {
 protected:
  QFont baseFont() const { return baseParagraphStyle(u"DejaVu Sans", 15, configuration).first; }
  ParagraphStyle baseStyle() const { return baseParagraphStyle(u"DejaVu Sans", 15, configuration).second; }
  // Where no paragraph style was written, this gives a default one, so a check then fails on its
  // values and not on an empty optional.
  ParagraphStyle styleAt(qsizetype i) const {
    return at(i).get<ParagraphStyle>(AttrKey::paragraphStyle).value_or(ParagraphStyle());
  }
};

TEST_F(ListStyling, HangingIndentFollowsTheLevelAndTheMarker) {
  configuration.lists.indentPerLevel = 20;
  const double marker = textWidth(u"- ", baseFont());
  const double line = std::ceil(naturalLineHeight(baseFont())) + configuration.lists.extraLineHeight;
  // Two tabs and four spaces both count as level 2, while three spaces reach only level 1. For
  // level 2 the wrapped lines start at 20 + 20 * 2 = 60 plus the width of "- ".
  const struct {
    const char* text;
    int level;
  } cases[] = {{"- x\n", 0}, {"\t\t- x\n", 2}, {"    - x\n", 2}, {"   - x\n", 1}};
  for (const auto& c : cases) {
    const QString text = QString::fromUtf8(c.text);
    restyle(text, -1);
    const ParagraphStyle style = styleAt(text.indexOf(u'x'));
    // The first line's indent is the same at each level, as the typed whitespace before the marker
    // already moves it in.
    EXPECT_EQ(style.firstLineHeadIndent, 20) << c.text;
    EXPECT_DOUBLE_EQ(style.headIndent, 20 + 20 * c.level + marker) << c.text;
    EXPECT_TRUE(style.tabStops.empty());
    EXPECT_EQ(style.defaultTabInterval, 20);
    // Equal minimum and maximum pin the line height, with the font's height rounded up before the
    // extra is added.
    EXPECT_EQ(style.minimumLineHeight, line);
    EXPECT_EQ(style.maximumLineHeight, line);
  }
}

TEST_F(ListStyling, OnlyTheLastItemKeepsTheBodySpacingWhenItemsAreSpaced) {
  configuration.lists.itemSpacingLines = 0.5;
  restyle(QStringLiteral("- a\n- b\n"), -1);
  const auto body = configuration.paragraph.metrics(std::ceil(naturalLineHeight(baseFont())), 15);
  // Offset 2 is "a" and offset 6 is "b". Half a body line, rounded up, separates the items; the
  // last one keeps the body's paragraph spacing towards what follows.
  EXPECT_EQ(styleAt(2).paragraphSpacing, std::ceil(0.5 * body.lineHeight));
  EXPECT_EQ(styleAt(6).paragraphSpacing, body.spacing);
}

TEST_F(ListStyling, RenumberedMarkersAreDrawnOverHiddenKernedSource) {
  const QString text = QStringLiteral("1. a\n1. b\n1. c\n");
  const QFont marker = [&] {
    QFont font = baseFont();
    font.setPointSizeF(configuration.markers.hiddenMarkerFontSize);
    return font;
  }();
  for (qsizetype caret : {qsizetype(-1), qsizetype(6)}) {  // also with the caret on the second marker
    restyle(text, caret);
    EXPECT_FALSE(at(0).contains(attr::orderedListMarker()));  // shows its own number
    EXPECT_FALSE(hiddenAt(0));
    EXPECT_EQ(attr::orderedListMarkerIn(at(5)), QStringLiteral("2."));
    // Offset 11 is the full stop of the third marker, so the shown number is attached to the whole
    // marker and not only to its digit.
    EXPECT_EQ(attr::orderedListMarkerIn(at(11)), QStringLiteral("3."));
    EXPECT_TRUE(hiddenAt(5) && hiddenAt(6));
    EXPECT_EQ(at(5).get<QFont>(AttrKey::font)->pointSizeF(), configuration.markers.hiddenMarkerFontSize);
    const auto kern = at(5).get<double>(AttrKey::kern);
    ASSERT_TRUE(kern);
    // The source "1." keeps its tiny advance, and the two characters share the remaining width
    // equally through kerning. Together they take exactly the room of the drawn "2.".
    EXPECT_NEAR(*kern, (textWidth(u"2.", baseFont()) - textWidth(u"1.", marker)) / 2, 1e-9);
    // The hanging indent measures the number shown.
    EXPECT_DOUBLE_EQ(styleAt(8).headIndent, configuration.lists.indentPerLevel + textWidth(u"2. ", baseFont()));
  }
}

TEST_F(ListStyling, BulletsShowAsTypedOnlyWhileTheCaretIsOnTheMarker) {
  const QString text = QStringLiteral("- a\n");
  // A caret at offset 2 is already past "- ", so the bullet stays drawn.
  restyle(text, 2);  // at the content start
  EXPECT_TRUE(attr::bulletListMarkerIn(at(0)));
  EXPECT_TRUE(hiddenAt(0));
  restyle(text, 0);
  EXPECT_FALSE(attr::bulletListMarkerIn(at(0)));
  EXPECT_FALSE(hiddenAt(0));
}

TEST_F(ListStyling, TaskBoxesAreHiddenAndDoneTasksStruckFromAfterTheBox) {
  const QString text = QStringLiteral("- [x] done\n- [ ] open\n");
  restyle(text, -1);
  EXPECT_TRUE(hiddenAt(0) && hiddenAt(1));
  EXPECT_EQ(attr::taskCheckboxIn(at(2)), true);
  EXPECT_EQ(attr::taskCheckboxIn(at(13)), false);
  // A task item shows its box in place of a bullet, so the hyphen is hidden without a bullet
  // attribute.
  EXPECT_FALSE(attr::bulletListMarkerIn(at(0)));
  for (qsizetype i : {2, 4, 5}) {
    EXPECT_TRUE(hiddenAt(i)) << i;
    EXPECT_EQ(at(i).get<QFont>(AttrKey::font)->pointSizeF(), configuration.markers.hiddenMarkerFontSize) << i;
  }
  EXPECT_FALSE(at(4).contains(AttrKey::strikethroughStyle));  // the box itself
  for (qsizetype i : {5, 6, 10}) {                            // its space, the text and the line feed
    EXPECT_EQ(at(i).get<int>(AttrKey::strikethroughStyle), 1) << i;
    EXPECT_EQ(at(i).get<Color>(AttrKey::strikethroughColor), configuration.theme.strikethroughColor) << i;
  }
  // Offsets 11 and 17 belong to the open task: the strike ends with the done item's line feed.
  EXPECT_FALSE(at(11).contains(AttrKey::strikethroughStyle));
  EXPECT_FALSE(at(17).contains(AttrKey::strikethroughStyle));

  // The caret at the box's end, or a selection over it, shows the source.
  restyle(text, 5);
  EXPECT_FALSE(at(2).contains(attr::taskCheckbox()));
  EXPECT_FALSE(hiddenAt(0));
  // The caret itself is in the second item here; the selection from 3 to 7 alone brings back the
  // first item's source.
  restyle(text, 19, Range(3, 4));
  EXPECT_FALSE(at(2).contains(attr::taskCheckbox()));
}

TEST_F(ListStyling, WithoutHelpersOnlyTaskItemsAreStyled) {
  configuration.lists.helpersEnabled = false;
  configuration.lists.indentPerLevel = 20;
  const QString text = QStringLiteral("- a\n1. b\n\n- [ ] c\n");
  restyle(text, -1);
  EXPECT_EQ(styleAt(2), baseStyle());
  EXPECT_EQ(styleAt(7), baseStyle());
  EXPECT_FALSE(attr::bulletListMarkerIn(at(0)));
  EXPECT_FALSE(hiddenAt(0));

  // The task starts at offset 10, so its box is at 12 and its text at 16.
  const qsizetype task = text.indexOf(u"- [");
  EXPECT_EQ(attr::taskCheckboxIn(at(task + 2)), false);
  const ParagraphStyle style = styleAt(task + 6);
  const double marker = textWidth(u"- ", baseFont());
  // The box needs its side plus 2 points. Only what "- " doesn't already provide is added, to both
  // indents alike, so wrapped lines stay aligned with the text.
  const double gap = std::max(taskCheckboxSide(baseFont()) + 2 - marker, 0.0);
  EXPECT_DOUBLE_EQ(style.firstLineHeadIndent, gap);
  EXPECT_DOUBLE_EQ(style.headIndent, marker + gap);
  // Everything but the indents is as in the base style: 24 tab stops, the third at 3 * 20 = 60,
  // and no pinned line height. The size is asserted first because the next line indexes into the
  // stops.
  ASSERT_EQ(style.tabStops.size(), 24u);
  EXPECT_EQ(style.tabStops[2].location, 60);
  EXPECT_EQ(style.defaultTabInterval, 0);
  EXPECT_EQ(style.maximumLineHeight, 0);
}

TEST(TaskCheckbox, SideFollowsTheSmallerOfBracketsAndLine) {
  QFont font(QStringLiteral("DejaVu Sans"));
  font.setPointSizeF(16);
  const QFontMetricsF metrics(font);
  const double line = std::ceil(metrics.ascent() + metrics.descent());
  const double brackets = MarkdownASTStyler::textWidth(u"[ ]", font);
  EXPECT_EQ(taskCheckboxSide(font), std::max(std::min(std::floor(1.2 * brackets), std::floor(1.2 * line)), 1.0));
  // A font too small to have a line still gets a box of one point.
  font.setPointSizeF(0.01);
  EXPECT_EQ(taskCheckboxSide(font), 1);
}

}  // namespace
}  // namespace nv
