// SPDX-License-Identifier: GPL-3.0-or-later
// Tables styled by the restyle and drawn in a real window: the grid in place
// of the hidden source, a quoted table left as text, a wide table left to its
// scrollable overlay, and the caret moved into a table and out by keys.
#include <QGuiApplication>
#include <QImage>
#include <QMainWindow>

#include "MarkdownEngine/configuration/MarkdownEditorConfiguration.h"
#include "MarkdownEngine/styling/AttributeKeys.h"
#include "MarkdownEngine/tables/TableHitMap.h"
#include "MarkdownEngine/view/MarkdownTextLayoutFragment.h"
#include "MarkdownEngine/view/NativeTextView.h"
#include "tests/support/FragmentPainting.h"
#include "tests/support/StyledPlainView.h"
#include "tests/support/TextViewFixture.h"
#include "tests/support/WindowScreenshot.h"

namespace nv {
namespace {

using platform::Range;

QString tablePicturesDocument() {
  return QStringLiteral(
      "Tables\n\n"
      "| Left | Center | Right |\n|:--|:-:|--:|\n| apple | `code` | 1 |\n| pear | plum | 22 |\n\n"
      "| Only | Header |\n|---|---|\n\n"
      "> | quoted | table |\n> |---|---|\n> | x | y |\n\n"
      "| Incomprehensibilities | Counterrevolutionaries | Uncharacteristically | Internationalisation |"
      " Disproportionately |\n|---|---|---|---|---|\n| 1 | 2 | 3 | 4 | 5 |\n\n"
      "end\n");
}

class TablePicturesWindowTest : public ::testing::Test, protected test::StyledPlainView {
 protected:
  void SetUp() override {
    if (QGuiApplication::platformName() != QLatin1String("xcb")) GTEST_SKIP() << "needs an X server (xcb)";
    showStyled(tablePicturesDocument(), at(u"end"), QSize(760, 700), 700);
  }

  static qsizetype at(QStringView needle) { return tablePicturesDocument().indexOf(needle); }
  platform::AttributeDict attributesAt(qsizetype i) const { return view->textStorage().attributesAt(i); }
};

TEST_F(TablePicturesWindowTest, TablesAreDrawnAsGrids) {
  const qsizetype first = at(u"| Left");
  const platform::PictureRef picture = attr::latexRenderedImageIn(attributesAt(first));
  ASSERT_TRUE(picture);
  const TableHitMapRef hitMap = attr::tableHitMapIn(attributesAt(first));
  ASSERT_TRUE(hitMap);
  MarkdownTextLayoutFragment& fragment = fragmentAt(first);
  const std::vector<QRectF> blocks = fragment.blockImageRects();
  ASSERT_EQ(blocks.size(), 1u);
  const QPointF origin = fragment.layoutFragmentFrame().topLeft() + blocks[0].topLeft();

  const QImage image = test::paintFragments(view->layoutManager(), view->string().size(), 40);
  image.save(QStringLiteral(NORVEL_SCREENSHOT_DIR "/TablePicturesFragments.png"));
  const auto pixel = [&](double x, double y) { return image.pixelColor(int(origin.x() + x), int(origin.y() + y)); };
  const QRectF headerLeft = hitMap->cells()[0].band;
  const QRectF bodyCenter = hitMap->cells()[4].band;
  // The column rule left of the centre column and the rule under the header, in grey.
  for (const QColor rule :
       {pixel(bodyCenter.left() - 1, bodyCenter.top() + 2), pixel(headerLeft.left() + 2, headerLeft.bottom() - 1)}) {
    EXPECT_LT(rule.red(), 230);
    EXPECT_NEAR(rule.red(), rule.blue(), 40);
  }
  // The header band: a faint tint over white; the body stays white.
  const QColor band = pixel(headerLeft.left() + 2, headerLeft.top() + 2);
  EXPECT_LT(band.red(), 255);
  EXPECT_GT(band.red(), 220);
  EXPECT_EQ(pixel(bodyCenter.left() + 2, bodyCenter.top() + 2), QColor(Qt::white));

  // The quoted table stays text; the wide one is left to its overlay.
  EXPECT_FALSE(attr::latexRenderedImageIn(attributesAt(at(u"| quoted"))));
  const qsizetype wide = at(u"| Incompre");
  EXPECT_TRUE(attr::scrollableBlockNaturalWidthIn(attributesAt(wide)).has_value());
  EXPECT_TRUE(fragmentAt(wide).blockImageRects().empty());

  view->setNeedsDisplay();
  testwait::turn();
  testshot::save(window, QStringLiteral("TablePicturesWindow.png"));
}

TEST_F(TablePicturesWindowTest, CaretMovesIntoATableAndOutByKeys) {
  const qsizetype first = at(u"| Left");
  const qsizetype firstEnd = at(u"| Only");
  const platform::PictureRef plain = attr::latexRenderedImageIn(attributesAt(first));
  view->setSelectedRange(Range(first - 1, 0));  // the blank line above the table
  QTest::keyClick(view, Qt::Key_Down);
  testwait::turn();
  const qsizetype inside = view->selectedRange().location;
  EXPECT_GE(inside, first);
  EXPECT_LT(inside, firstEnd);
  restyle();
  // Still a picture while the caret is inside.
  EXPECT_TRUE(attr::latexRenderedImageIn(attributesAt(first)));
  view->setNeedsDisplay();
  testwait::turn();
  testshot::save(window, QStringLiteral("TablePicturesCaretInside.png"));

  for (int i = 0; i < 6 && view->selectedRange().location >= first; ++i) {
    QTest::keyClick(view, Qt::Key_Up);
    testwait::turn();
  }
  EXPECT_LT(view->selectedRange().location, first);
  restyle();
  EXPECT_EQ(attr::latexRenderedImageIn(attributesAt(first)), plain) << "the same cached picture";
}

}  // namespace
}  // namespace nv
