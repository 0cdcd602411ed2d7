// SPDX-License-Identifier: GPL-3.0-or-later
// Base attributes and a hand-made run list written into a shown text view,
// laid out and painted: what the styling attributes do on screen.
#include <gtest/gtest.h>

#include <QDir>
#include <QImage>

#include "MarkdownEngine/styling/BaseStyle.h"
#include "MarkdownEngine/styling/MarkdownASTStyler.h"
#include "MarkdownEngine/styling/MarkdownStyler.h"
#include "MarkdownEngine/styling/RunApplication.h"
#include "tests/support/TextViewFixture.h"

namespace nv {
namespace {

using platform::Affinity;
using platform::AttrKey;
using platform::Range;

class RenderedBlockInView : public platform::testing::TextViewTest {
 protected:
  // "# Title", a three-line math block shown as a 100 × 60 picture with a
  // 120 pt advance, then enough body text for the comparing path.
  void styleDocument() {
    QString text = QStringLiteral("# Title\n$$\nx^2\n$$\nafter\n");
    while (text.size() < 1200) text += QStringLiteral("Body text that fills the document.\n");
    setText(text);
    const auto configuration = MarkdownEditorConfiguration::defaults();
    const auto [font, style] = baseParagraphStyle(u"DejaVu Sans", 16, configuration);
    const auto base = baseAttributes(font, style, configuration.theme);

    MarkdownStyler::StylingContext context;
    context.nsText = text;
    context.baseFont = font;
    context.latexMarkerFont = QFont(QStringLiteral("DejaVu Sans"));
    context.latexMarkerFont.setPointSizeF(configuration.markers.hiddenMarkerFontSize);
    MarkdownASTStyler::Ctx ctx;
    ctx.ns = text;
    ctx.inlineMarkerFont = context.latexMarkerFont;

    QFont heading(QStringLiteral("DejaVu Sans"));
    heading.setPointSizeF(28);
    heading.setBold(true);
    AttributeRuns runs{{Range(0, 8), {{AttrKey::font, heading}}},
                       {Range(0, 2), MarkdownASTStyler::hiddenMarkerAttributes(ctx)}};
    picture = platform::Picture::fromDrawing(QSizeF(100, 60), [](QPainter&, const QRectF&) {});
    const MarkdownToken token{
        MarkdownTokenKind::blockLatex(), Range(8, 9), Range(11, 3), {Range(8, 2), Range(15, 2)}, {}};
    platform::ParagraphStyle line;
    MarkdownStyler::applyRenderedBlockMetrics(token, u"x^2", picture, line, 8, QRectF(0, 0, 100, 60), 0, 120, 60, 10,
                                              {}, {}, context, runs);
    view->textStorage().beginEditing();
    applyRunsByDiff(runs, {Range(0, text.size())}, base, &view->textStorage(), 32);
    view->textStorage().endEditing();
    view->layoutManager().ensureLayout(Range(0, 40));
    testwait::turn();
  }
  qreal caretX(qsizetype location) { return view->caretRectForLocation(location, Affinity::downstream).x(); }
  QRectF fragmentFrame(qsizetype location) {
    return view->layoutManager().fragmentForLocation(location)->layoutFragmentFrame();
  }

  platform::PictureRef picture;
};

TEST_F(RenderedBlockInView, HiddenSourceTakesNoRoomAndTheAnchorReservesThePicture) {
  styleDocument();
  // The heading's "# " takes no width; "Title" follows at the line's start.
  EXPECT_NEAR(caretX(2), caretX(0), 0.05);
  EXPECT_GT(caretX(3), caretX(2) + 5);
  // The anchor "x" advances exactly 120 pt; "^2" takes nothing.
  EXPECT_NEAR(caretX(12) - caretX(11), 120, 0.05);
  EXPECT_NEAR(caretX(14), caretX(12), 0.05);
  // Collapsed lines are 1 pt high, the anchor line as tall as the picture.
  EXPECT_DOUBLE_EQ(fragmentFrame(8).height(), 1.0);
  EXPECT_DOUBLE_EQ(fragmentFrame(11).height(), 60.0);
  EXPECT_DOUBLE_EQ(fragmentFrame(15).height(), 1.0);
  EXPECT_DOUBLE_EQ(fragmentFrame(11).top(), fragmentFrame(8).bottom());

  // The caret still steps through every hidden character.
  view->setSelectedRange(Range(8, 0));
  for (qsizetype expected = 9; expected <= 18; ++expected) {
    key(Qt::Key_Right);
    EXPECT_EQ(selection(), Range(expected, 0));
  }
  view->setSelectedRange(Range(0, 0));
  testwait::turn();

  // Nothing of the block's source is drawn: its three lines paint no ink,
  // while the heading's text does.
  const QImage shot = view->grab().toImage();
  if (const QByteArray dir = qgetenv("NORVEL_SCREENSHOT_DIR"); !dir.isEmpty()) {
    QDir().mkpath(QString::fromLocal8Bit(dir));
    shot.save(QString::fromLocal8Bit(dir) + QStringLiteral("/RenderedBlockInView.png"));
  }
  const qreal scale = shot.devicePixelRatio();
  const QRgb background = shot.pixel(shot.width() - 2, shot.height() - 2);
  const auto inkRows = [&](qreal top, qreal bottom) {
    int ink = 0;
    const QPointF origin = view->widgetFromView(view->textContainerOrigin());
    for (int y = int(std::ceil((origin.y() + top) * scale)); y < int((origin.y() + bottom) * scale); ++y)
      for (int x = 0; x < shot.width() - 12; ++x) ink += shot.pixel(x, y) != background;
    return ink;
  };
  EXPECT_EQ(inkRows(fragmentFrame(8).top(), fragmentFrame(15).bottom()), 0);
  EXPECT_GT(inkRows(fragmentFrame(0).top(), fragmentFrame(0).bottom()), 50);
}

}  // namespace
}  // namespace nv
