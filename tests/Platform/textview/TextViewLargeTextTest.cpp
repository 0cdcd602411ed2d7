// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include "Platform/textview/TextViewFrame.h"
#include "Platform/view/DocumentView.h"
#include "Platform/view/ScrollView.h"
#include "tests/support/TextViewFixture.h"

namespace nv::platform {
namespace {

// Paragraphs of 0 to 59 words, each starting with its number.
QString generatedText(int paragraphs) {
  QString text;
  for (int i = 0; i < paragraphs; ++i) {
    text += QStringLiteral("p%1").arg(i);
    for (int w = 0, n = (i * 7) % 60; w < n; ++w) text += QStringLiteral(" word");
    text += u'\n';
  }
  return text;
}

// A text view in a 400 × 300 scroll view; the view sizes its own frame height.
class LargeTextView : public ::testing::Test {
 protected:
  void show(const QString& text) {
    view = new TextView;
    view->setTypingAttributes(AttributeDict{{AttrKey::font, testing::testFont()}});
    view->setString(text);
    scroll.setViewportWidget(view);
    auto* document = new DocumentView(QRectF(0, 0, 400, 10));
    document->addSubview(view->frameView());
    scroll.setDocumentView(document);
    view->frameView()->setFrame(QRectF(0, 0, 400, 10));
    testing::showFocused(scroll, *view, QSize(400, 300));
  }
  LayoutManager& layout() { return view->layoutManager(); }
  // Paints now, as the window would.
  void paint() {
    view->repaint();
    testwait::turn();
  }
  // The widget y of the caret before `location`.
  qreal shownY(qsizetype location) {
    return view->widgetFromView(view->caretRectForLocation(location, Affinity::downstream)).y();
  }

  ScrollView scroll;
  TextView* view = nullptr;
};

}  // namespace

TEST_F(LargeTextView, JumpsLayOutOnlyTheParagraphsTheyShow) {
  show(generatedText(20'000));
  const qsizetype length = view->textStorage().length();
  ASSERT_GT(length, 2'000'000);
  // The frame follows the estimated height of the whole text.
  EXPECT_GE(view->frameView()->frame().height(), layout().usedHeight());

  view->setSelectedRange(Range(length, 0));
  view->scrollRangeToVisible(Range(length, 0));
  paint();
  EXPECT_LT(layout().laidOutFragmentCount(), 80);
  EXPECT_EQ(layout().viewportRange().end(), length);
  const QRectF caret = view->caretRectForLocation(length, Affinity::downstream);
  EXPECT_TRUE(view->visibleRect().contains(caret.center()));

  const qsizetype before = layout().laidOutFragmentCount();
  scroll.scrollToPoint(QPointF(0, layout().usedHeight() / 2));
  paint();
  EXPECT_LT(layout().laidOutFragmentCount() - before, 40);
  const Range shown = layout().viewportRange();
  EXPECT_GT(shown.location, length / 4);
  EXPECT_LT(shown.end(), length * 3 / 4);

  // Scrolling up lays out the estimated paragraphs above; the text shown stays where the scroll puts it.
  ASSERT_EQ(layout().fragmentForLocation(shown.location - 1), nullptr);
  const qreal estimatedAbove = layout().paragraphFrame(shown.location - 1).height();
  const qreal y = shownY(shown.location);
  scroll.scrollToPoint(scroll.clipOrigin() - QPointF(0, 200));
  paint();
  EXPECT_LT(layout().viewportRange().location, shown.location);
  EXPECT_NE(layout().paragraphFrame(shown.location - 1).height(), estimatedAbove);
  EXPECT_DOUBLE_EQ(shownY(shown.location), y + 200);
}

TEST_F(LargeTextView, EditsAboveAndWidthChangesKeepTheVisibleTextStill) {
  show(generatedText(5'000));
  scroll.scrollToPoint(QPointF(0, layout().usedHeight() / 2));
  paint();
  const qsizetype first = layout().viewportRange().location + 2;
  const QString marker = view->string().mid(first, 6);
  const qreal y = shownY(first);

  // Paragraphs inserted and one made taller, all above the viewport.
  const QString inserted = QStringLiteral("new\n\nlines\n") + QString(40, u'x').replace(u'x', QStringLiteral("tall "));
  view->textStorage().replaceCharacters(Range(0, 0), AttributedString(inserted, view->typingAttributes()));
  paint();
  ASSERT_EQ(view->string().mid(first + inserted.size(), 6), marker);
  EXPECT_DOUBLE_EQ(shownY(first + inserted.size()), y);

  // A narrower frame re-estimates the text and relays out only what shows.
  const qsizetype anchor = layout().viewportRange().location;
  const qreal anchorY = shownY(anchor);
  view->frameView()->setFrameSize(QSizeF(300, view->frameView()->frame().height()));
  paint();
  EXPECT_LT(layout().laidOutFragmentCount(), 60);
  EXPECT_DOUBLE_EQ(shownY(anchor), anchorY);
}

TEST_F(LargeTextView, AFarOffEstimateIsCorrectedWithoutMovingTheVisibleText) {
  // One paragraph of 1 MB of UTF-16 without a line break among short ones.
  QString text = generatedText(20);
  const qsizetype bigStart = text.size();
  text += QString(512 * 1024 / 8, u'x').replace(u'x', QStringLiteral("abc def ")) + u'\n';
  text += generatedText(20);
  show(text);
  const qreal estimated = layout().usedHeight();
  // The short paragraph just above the big one at the top of the view.
  const qsizetype above = layout().paragraphAt(bigStart - 1).location;
  scroll.scrollToPoint(QPointF(0, layout().paragraphFrame(above).top()));
  const qreal y = view->widgetFromView(QPointF(0, layout().paragraphFrame(above).top())).y();
  paint();
  EXPECT_NE(layout().fragmentForLocation(bigStart), nullptr);
  EXPECT_GT(std::abs(layout().usedHeight() - estimated), 100);
  EXPECT_DOUBLE_EQ(view->widgetFromView(QPointF(0, layout().paragraphFrame(above).top())).y(), y);
  EXPECT_GE(view->frameView()->frame().height(), layout().usedHeight());
}

TEST_F(LargeTextView, ReturnAndBackSpaceInTheFirstParagraphKeepItAtTheTop) {
  show(QStringLiteral("hello world\n\nsecond paragraph\nthird\n"));
  for (qsizetype at : {0, 5, 11}) {
    view->setSelectedRange(Range(at, 0));
    QTest::keyClick(view, Qt::Key_Return);
    QTest::keyClick(view, Qt::Key_Backspace);
    testwait::turn();
    paint();
    EXPECT_EQ(view->string(), QStringLiteral("hello world\n\nsecond paragraph\nthird\n"));
    EXPECT_DOUBLE_EQ(layout().fragmentForLocation(0)->layoutFragmentFrame().top(), 0) << at;
    EXPECT_DOUBLE_EQ(layout().fragmentForLocation(13)->layoutFragmentFrame().top(),
                     layout().fragmentForLocation(12)->layoutFragmentFrame().bottom())
        << at;
  }
}

}  // namespace nv::platform
