// SPDX-License-Identifier: GPL-3.0-or-later
// The math library over MathJax: displays and their metrics, the label's
// layout and colour, the font manager and the process-wide symbol table.
#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>

#include "MarkdownEngineLatex/MathDisplay.h"
#include "MarkdownEngineLatex/MathJaxSymbolTable.h"
#include "MarkdownEngineLatex/MathLabel.h"

namespace nv {

namespace {

// Lays formulas out through a MathLabel and checks the MathDisplay that comes back, both its
// metrics and the pixels it paints. The helper sets source, font size 20 and mode before it calls
// layout, then returns the display, which is null when the formula cannot be laid out. Labels are
// reused for several formulas, and their layout count grows with every such call. The symbol table
// is shared by the whole process, so a command registered in one test stays defined for later
// ones.
std::shared_ptr<MathDisplay> laidOut(MathLabel& label, const QString& latex, MathLabelMode mode = MathLabelMode::text) {
  label.setLatex(latex);
  label.setFontSize(20);
  label.setLabelMode(mode);
  label.layout();
  return label.displayList();
}

// The colours of the pixels that are not white.
QList<QRgb> inkColours(const QImage& image) {
  QList<QRgb> colours;
  for (int y = 0; y < image.height(); ++y) {
    for (int x = 0; x < image.width(); ++x) {
      const QRgb pixel = image.pixel(x, y);
      // Gray alone would miss faint coloured edges: a pale red of 255, 250, 250 has a gray of 251,
      // but its red differs from its blue, so it counts as ink.
      if (qGray(pixel) < 250 || qRed(pixel) != qBlue(pixel)) colours.append(pixel);
    }
  }
  return colours;
}

}  // namespace

TEST(MathDisplay, MetricsComeFromTheViewBoxInThousandthsOfAnEm) {
  // The box starts 750 units above the baseline and is 1000 high, which leaves 250 below it. At
  // size 16 that is 0.75 × 16 = 12 of ascent, 4 of descent and 2 × 16 = 32 of width.
  const auto display = MathDisplay::make(
      R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 -750 2000 1000"><rect x="0" y="-750" width="2000" height="1000"/></svg>)",
      16);
  ASSERT_TRUE(display);
  EXPECT_DOUBLE_EQ(display->width(), 32);
  EXPECT_DOUBLE_EQ(display->ascent(), 12);
  EXPECT_DOUBLE_EQ(display->descent(), 4);
  // The formula's own box wins over the viewBox's minimum size.
  const auto empty = MathDisplay::make(R"(<svg viewBox="0 0 16 16" data-norvel-box="0 0 0"><g></g></svg>)", 16);
  // A formula without extent is still a display, with zero size. It differs from the two inputs
  // below, a missing viewBox and one with a value that is no number, which give no display at all.
  ASSERT_TRUE(empty);
  EXPECT_EQ(empty->width(), 0);
  EXPECT_EQ(empty->ascent() + empty->descent(), 0);
  EXPECT_FALSE(MathDisplay::make(R"(<svg width="10"><g></g></svg>)", 16));
  EXPECT_FALSE(MathDisplay::make(R"(<svg viewBox="0 0 x 1"></svg>)", 16));
}

TEST(MathLabel, LaysOutWithTheBaselineWhereAZeroFrameAndLeftAlignmentPutIt) {
  MathLabel label;
  label.setFrame(QRectF());
  label.setTextAlignment(MathTextAlignment::left);
  for (const auto& [latex, mode] :
       {std::pair{"\\frac{a}{b}", MathLabelMode::display}, std::pair{".", MathLabelMode::text}}) {
    const auto display = laidOut(label, latex, mode);
    ASSERT_TRUE(display) << latex;
    const double h = display->ascent() + display->descent();
    EXPECT_EQ(display->position().x(), 0);
    // The height is centred about the frame's origin but counts as at least half the font size,
    // here 10. A height of 4 with a descent of 1 gives 1 - 5 = -4, and a height of 24 with a
    // descent of 8 gives 8 - 12 = -4. The full stop is in the list to reach that minimum.
    EXPECT_DOUBLE_EQ(display->position().y(), display->descent() - std::max(h, 20 * 0.5) * 0.5) << latex;
  }
  // Display style sets a fraction larger than text style.
  const double displayHeight = [&] {
    const auto d = laidOut(label, "\\frac{a}{b}", MathLabelMode::display);
    return d->ascent() + d->descent();
  }();
  const auto inlineFraction = laidOut(label, "\\frac{a}{b}", MathLabelMode::text);
  EXPECT_LT(inlineFraction->ascent() + inlineFraction->descent(), displayHeight);

  const int layouts = label.layoutCount();
  // An unknown command and a superscript without content both give a null display, yet each still
  // counts as a layout.
  EXPECT_FALSE(laidOut(label, "\\foo"));
  EXPECT_FALSE(laidOut(label, "x^"));
  EXPECT_EQ(label.layoutCount(), layouts + 2);
}

TEST(MathLabel, TheColourSetAfterTheLayoutIsTheColourDrawn) {
  MathLabel label;
  // Blue is in force during the layout, so red ink below can come only from the later change.
  label.setTextColor(Qt::blue);
  const auto display = laidOut(label, "x+y");
  ASSERT_TRUE(display);
  label.setTextColor(QColor(255, 0, 0));
  QImage image(80, 40, QImage::Format_ARGB32);
  image.fill(Qt::white);
  {
    QPainter painter(&image);
    // The point is the left end of the baseline, with the ascent above y = 30 and the descent
    // below it.
    display->draw(painter, QPointF(4, 30));
  }
  const QList<QRgb> ink = inkColours(image);
  ASSERT_FALSE(ink.isEmpty());
  for (const QRgb pixel : ink) {
    // Red blended into white keeps its red channel at full strength while green and blue fall
    // together: half coverage gives about 255, 127, 127. Blue ink would lower the red channel and
    // fail here.
    EXPECT_GT(qRed(pixel), 200);
    EXPECT_EQ(qGreen(pixel), qBlue(pixel));
  }
  // Ink starts at the origin's x and lies about the baseline.
  int left = image.width(), top = image.height(), bottom = 0;
  for (int y = 0; y < image.height(); ++y) {
    for (int x = 0; x < image.width(); ++x) {
      if (qGray(image.pixel(x, y)) < 250 || qRed(image.pixel(x, y)) != qBlue(image.pixel(x, y))) {
        left = std::min(left, x);
        top = std::min(top, y);
        bottom = std::max(bottom, y);
      }
    }
  }
  // Up to two pixels are left for the blank space beside the first glyph, and one pixel above and
  // below for antialiasing.
  EXPECT_GE(left, 4);
  EXPECT_LE(left, 6);
  EXPECT_GE(top, 30 - display->ascent() - 1);
  EXPECT_LE(bottom, 30 + display->descent() + 1);
}

TEST(MathFontManager, AnswersOnlyLatinModernMath) {
  EXPECT_EQ(MathFontManager::font("latinmodern-math", 14), (MathFont{"latinmodern-math", 14}));
  EXPECT_FALSE(MathFontManager::font("xits-math", 14));
  // A known name is not enough: size 0 gives no font either.
  EXPECT_FALSE(MathFontManager::font("latinmodern-math", 0));
}

TEST(MathJaxSymbolTable, KnowsMathJaxCommandsAndCharactersTheFontDraws) {
  const MathJaxSymbolTable& table = MathJaxSymbolTable::shared();
  EXPECT_EQ(table.symbol("rightarrow"), (MathAtom{MathAtom::Kind::relation, QString::fromUtf16(u"\u2192")}));
  EXPECT_EQ(table.symbol("sum"), (MathAtom{MathAtom::Kind::largeOperator, QString::fromUtf16(u"\u2211"), true}));
  EXPECT_EQ(table.symbol("alpha")->kind, MathAtom::Kind::ordinary);
  EXPECT_TRUE(table.symbol("frac"));  // takes arguments: known, drawn as itself
  EXPECT_FALSE(table.symbol("foo"));

  // These lookups go by the character and not by a command name. They tell whether the font can
  // draw it, and two scalars such as e with a combining accent have no single symbol.
  EXPECT_EQ(table.characterSymbol("/"), (MathAtom{MathAtom::Kind::ordinary, "/"}));
  EXPECT_TRUE(table.characterSymbol(QString::fromUtf16(u"\u03B1")));
  EXPECT_FALSE(table.characterSymbol(QString::fromUtf16(u"\u4E2D")));
  EXPECT_FALSE(table.characterSymbol(QString::fromUtf16(u"e\u0301")));
}

TEST(MathJaxSymbolTable, RegisteringDefinesTheCommandForTheNextFormula) {
  MathJaxSymbolTable& table = MathJaxSymbolTable::shared();
  MathLabel label;
  // The command must be unknown at first, otherwise the layouts below could succeed without the
  // registration.
  EXPECT_FALSE(laidOut(label, "\\normLongArrow^{abc}"));

  // Scripts above a large operator with limits, beside one without.
  table.registerSymbol("normLongArrow", MathAtom::largeOperator(QString::fromUtf16(u"\u27F6"), false));
  const auto beside = laidOut(label, "\\normLongArrow^{abc}", MathLabelMode::display);
  // Registering the same name again replaces the earlier definition, and the label picks up the
  // change at its next layout.
  table.registerSymbol("normLongArrow", MathAtom::largeOperator(QString::fromUtf16(u"\u27F6"), true));
  const auto above = laidOut(label, "\\normLongArrow^{abc}", MathLabelMode::display);
  ASSERT_TRUE(beside && above);
  // Beside the arrow the script adds to the width, while above it adds to the ascent.
  EXPECT_LT(above->width(), beside->width());
  EXPECT_GT(above->ascent(), beside->ascent());
  EXPECT_EQ(table.symbol("normLongArrow"), MathAtom::largeOperator(QString::fromUtf16(u"\u27F6"), true));

  // Characters TeX reads as syntax are drawn as themselves.
  table.registerSymbol("normBrace", MathAtom{MathAtom::Kind::ordinary, "{"});
  // Read as syntax, the lone brace would open a group that is never closed and the layout would
  // fail.
  EXPECT_TRUE(laidOut(label, "\\normBrace x"));
}

}  // namespace nv
