// SPDX-License-Identifier: GPL-3.0-or-later
// The upkeep of wide-table overlays in a shown editor: the caret and a
// selection painted over the picture where its hit map says, the overlay
// spanning the container of a reading-width column, width changes that
// restyle only tables and images (held during a live resize and, for the
// images, while an input method composes), the offset carried across an
// edit of the table, and the overlay dropped when the table is folded away
// or deleted.
#include <QApplication>
#include <QImage>
#include <QTest>
#include <QWheelEvent>
#include <algorithm>
#include <cmath>

#include "MarkdownEngine/coordinator/NativeTextViewCoordinator.h"
#include "MarkdownEngine/styling/MarkdownStyler.h"
#include "MarkdownEngine/styling/StylingPasses.h"
#include "MarkdownEngine/tables/TableHitMap.h"
#include "MarkdownEngine/tables/TableStyling.h"
#include "MarkdownEngine/view/WideTableOverlay.h"
#include "Platform/text/TextUtil.h"
#include "Platform/textview/TextViewFrame.h"
#include "Platform/view/HostedView.h"
#include "tests/support/EventLoopWait.h"
#include "tests/support/WindowScreenshot.h"
#include "tests/support/WrapperHost.h"

namespace nv {
namespace {

using platform::Range;

QString upkeepWideTable() {
  QString table = QStringLiteral(
      "| Alpha | Bravo | Charlie | Delta | Echo | Foxtrot | Golf | India | Juliet | Kilo | Lima | Mike | Hotel |\n"
      "| --- | --- | --- | --- | --- | --- | --- | --- | --- | --- | --- | --- | --- |\n");
  for (int row = 0; row < 2; ++row)
    table += QStringLiteral(
        "| a long first cell text | another long cell text | yet another long cell | a fourth long cell text | "
        "fifth long cell text | sixth long cell text | seventh long cell text | an eighth cell | a ninth cell | "
        "a tenth cell | the eleventh | the twelfth | last cell of the row |\n");
  return table;
}

// A heading, the wide table, a second section with an image paragraph.
QString upkeepDocument() {
  QString text = QStringLiteral("# Prices\n\nIntro line.\n\n") + upkeepWideTable();
  text += QStringLiteral("\n# After\n\nFirst paragraph after.\n\n![picture](missing-picture.png)\n\n");
  for (int i = 0; i < 6; ++i) text += QStringLiteral("Paragraph %1 below the table.\n\n").arg(i);
  return text;
}

WideTableOverlay* soleOverlay(const NativeTextView& view) {
  if (view.wideTableOverlays.size() != 1) return nullptr;
  return view.wideTableOverlays.begin()->second.data();
}

// Records the scope of every run of the table pass (it runs in every
// restyle, alone in a tables-only one) and whether a live resize was on.
struct TablePassLog {
  struct Call {
    Range scope;
    bool duringLiveResize = false;
  };
  const ClampedScrollView* scroll = nullptr;
  std::vector<Call> calls;

  static TablePassLog& shared() {
    static TablePassLog log;
    return log;
  }
  static AttributeRuns recordingPass(const MarkdownStyler::StylingContext& context) {
    TablePassLog& log = shared();
    Range scope(0, context.nsText.size());
    if (context.scopeBounds) scope = Range::fromBounds(context.scopeBounds->first, context.scopeBounds->second);
    log.calls.push_back({scope, log.scroll && log.scroll->isLiveResizeActive});
    return MarkdownStyler::styleTables(context);
  }
  bool restyled(Range paragraph) const {
    return std::any_of(calls.begin(), calls.end(), [&](const Call& c) { return c.scope == paragraph; });
  }
};

class WideTableUpkeepWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (QGuiApplication::platformName() != QLatin1String("xcb")) GTEST_SKIP() << "needs an X server (xcb)";
    TablePassLog::shared() = TablePassLog();
  }
  void TearDown() override {
    MarkdownStyler::installTableStyling();
    TablePassLog::shared() = TablePassLog();
  }

  // Shows the editor at `size`, styled whole, with the caret in the intro.
  void start(test::WrapperHost& host, QSize size) {
    host.make();
    // After the text view, which installs the plain table pass.
    MarkdownStyler::installTablePass(&TablePassLog::recordingPass);
    ASSERT_TRUE(host.showActive(size));
    NativeTextView& view = host.view();
    host.coordinator->restyleDocument({Range(0, view.string().size())}, std::nullopt);
    view.setFocus();
    view.setSelectedRange(Range(view.string().indexOf(QStringLiteral("Intro")), 0));
    testwait::turn();
    ASSERT_TRUE(testwait::until([&] { return soleOverlay(view) != nullptr; }));
    TablePassLog::shared().scroll = host.scroll;
  }
  static Range paragraphOf(const NativeTextView& view, const QString& needle, qsizetype length = 0) {
    return platform::textutil::paragraphRange(view.string(), Range(view.string().indexOf(needle), length));
  }
  static Range tableParagraph(const NativeTextView& view) {
    return paragraphOf(view, QStringLiteral("| Alpha"), upkeepWideTable().size() - 1);
  }
};

QImage grabOverlay(WideTableOverlay& overlay) {
  QImage image = overlay.viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32);
  return image;
}

// How many pixels of the rectangle (device pixels) differ between the images.
int differingPixels(const QImage& a, const QImage& b, const QRect& rect) {
  int count = 0;
  const QRect clipped = rect.intersected(a.rect());
  for (int y = clipped.top(); y <= clipped.bottom(); ++y)
    for (int x = clipped.left(); x <= clipped.right(); ++x)
      if (a.pixel(x, y) != b.pixel(x, y)) ++count;
  return count;
}

TEST_F(WideTableUpkeepWindowTest, TheOverlayPaintsTheCaretAndTheSelectionWhereTheHitMapSays) {
  test::WrapperHost host(upkeepDocument());
  start(host, QSize(500, 420));
  NativeTextView& view = host.view();
  WideTableOverlay* overlay = soleOverlay(view);
  ASSERT_NE(overlay, nullptr);
  const QImage bare = grabOverlay(*overlay);
  const qreal scale = bare.devicePixelRatio();

  // The caret inside "Bravo", a cell that shows at the start.
  const qsizetype caret = view.string().indexOf(QStringLiteral("Bravo")) + 2;
  view.setSelectedRange(Range(caret, 0));
  testwait::turn();
  const std::optional<RenderedTable> table = view.renderedTableAt(caret);
  ASSERT_TRUE(table);
  const std::optional<qsizetype> index = table->map->spotIndex(caret - table->origin);
  ASSERT_TRUE(index);
  const TableHitMap::Spot spot = table->map->spots().at(*index);
  const QPointF inViewport = QPointF(spot.x, spot.y) - overlay->clipOrigin();
  ASSERT_GT(inViewport.x(), 4);
  ASSERT_LT(inViewport.x() + 4, overlay->viewport()->width());
  const QImage withCaret = grabOverlay(*overlay);
  const int column = int(std::floor(inViewport.x() * scale));
  const int top = int(std::ceil(inViewport.y() * scale));
  const int height = int(std::floor(spot.height * scale)) - 1;
  ASSERT_GT(height, 4);
  // The caret's one-point column changed over most of the line; a few points
  // to either side the picture is as it was.
  const int caretPixels = std::max(differingPixels(bare, withCaret, QRect(column, top, 1, height)),
                                   differingPixels(bare, withCaret, QRect(column + 1, top, 1, height)));
  EXPECT_GE(caretPixels, height / 2);
  EXPECT_EQ(differingPixels(bare, withCaret, QRect(column - int(4 * scale), top, 1, height)), 0);
  EXPECT_EQ(differingPixels(bare, withCaret, QRect(column + int(5 * scale), top, 1, height)), 0);
  testshot::save(host.window, "wide-table-upkeep-caret.png");

  // A selection over three header cells tints their rectangles and nothing else.
  const qsizetype from = view.string().indexOf(QStringLiteral("Alpha"));
  const Range selection = Range::fromBounds(from, view.string().indexOf(QStringLiteral("Charlie")) + 7);
  view.setSelectedRange(selection);
  testwait::turn();
  const QImage selected = grabOverlay(*overlay);
  const QList<QRectF> rects = table->map->selectionRects(selection.location - table->origin, selection.length);
  ASSERT_FALSE(rects.isEmpty());
  qreal bottom = 0;
  for (const QRectF& rect : rects) {
    const QRectF shown = rect.translated(-overlay->clipOrigin());
    const QRect inner = QRectF(shown.topLeft() * scale, shown.size() * scale).toAlignedRect().adjusted(2, 2, -2, -2);
    if (inner.isEmpty()) continue;
    EXPECT_GT(differingPixels(bare, selected, inner), inner.width() * inner.height() / 2);
    bottom = std::max(bottom, shown.bottom());
  }
  // The rows below the header are untouched.
  const QRect below(0, int(std::ceil((bottom + 2) * scale)), bare.width(), int(20 * scale));
  EXPECT_EQ(differingPixels(bare, selected, below), 0);
  testshot::save(host.window, "wide-table-upkeep-selection.png");
}

TEST_F(WideTableUpkeepWindowTest, WithAReadingWidthTheOverlaySpansTheContainerFromTheColumnsEdge) {
  test::WrapperHost host(upkeepDocument());
  host.wrapper.configuration.readingWidth = 360.0;
  start(host, QSize(900, 420));
  NativeTextView& view = host.view();
  platform::LogicalView* container = view.frameView()->superview();
  ASSERT_NE(container, nullptr);

  const auto expectSpansFromColumnEdge = [&](const char* when) {
    SCOPED_TRACE(when);
    WideTableOverlay* overlay = soleOverlay(view);
    ASSERT_NE(overlay, nullptr);
    EXPECT_EQ(overlay->host->superview(), container);
    EXPECT_EQ(overlay->overlayFrame().left(), 0);
    EXPECT_NEAR(overlay->overlayFrame().width(), container->bounds().width(), 0.5);
    const qreal columnEdge = view.frameView()->frame().left() + view.textContainerOrigin().x();
    EXPECT_GE(overlay->contentInsets().left, 0);
    EXPECT_NEAR(overlay->contentInsets().left, columnEdge, 1.0);
    // At its start the picture begins at the column's edge.
    EXPECT_NEAR(-overlay->clipOrigin().x(), overlay->contentInsets().left, 0.5);
  };
  expectSpansFromColumnEdge("a centred column");
  EXPECT_GT(view.frameView()->frame().left(), 100);
  testshot::save(host.window, "wide-table-upkeep-reading-width.png");

  // Narrower than the column: the column narrows, nearer the container's edge.
  host.window.resize(330, 420);
  ASSERT_TRUE(testwait::until([&] { return view.frameView()->frame().left() < 50 && !host.scroll->inLiveResize(); }));
  testwait::turn();
  expectSpansFromColumnEdge("a column wider than the window");
  testshot::save(host.window, "wide-table-upkeep-reading-width-narrow.png");

  host.window.resize(1000, 420);
  ASSERT_TRUE(testwait::until([&] { return view.frameView()->frame().left() > 150 && !host.scroll->inLiveResize(); }));
  testwait::turn();
  expectSpansFromColumnEdge("widened again");
}

TEST_F(WideTableUpkeepWindowTest, AWidthChangeRestylesOnlyTablesAndImagesAfterTheLiveResize) {
  test::WrapperHost host(upkeepDocument());
  host.wrapper.configuration.rendersTablesDuringLiveResize = false;
  start(host, QSize(500, 420));
  NativeTextView& view = host.view();
  TablePassLog& log = TablePassLog::shared();
  const Range table = tableParagraph(view);
  const Range image = paragraphOf(view, QStringLiteral("![picture]"));
  log.calls.clear();

  // Wide enough for the table: after the resize ends the table paragraph
  // and the image paragraph are restyled, nothing else, and the overlay goes.
  host.window.resize(1400, 420);
  ASSERT_TRUE(testwait::until([&] { return !log.calls.empty() && !host.scroll->inLiveResize(); }, 3000));
  testwait::turn();
  EXPECT_TRUE(view.wideTableOverlays.empty());
  for (const TablePassLog::Call& call : log.calls) {
    EXPECT_FALSE(call.duringLiveResize);
    EXPECT_TRUE(call.scope == table || call.scope == image) << call.scope.location << "+" << call.scope.length;
  }
  EXPECT_TRUE(log.restyled(table));
  EXPECT_TRUE(log.restyled(image));
  const std::optional<RenderedTable> rendered = view.renderedTableAt(table.location + 2);
  ASSERT_TRUE(rendered);
  EXPECT_FALSE(rendered->isWide);
  testshot::save(host.window, "wide-table-upkeep-widened.png");

  // An input method composing: the table follows the narrower width at once,
  // the image paragraph waits until the composition ends.
  const qsizetype composing = view.string().indexOf(QStringLiteral("Paragraph 2")) + 11;
  view.setSelectedRange(Range(composing, 0));
  view.setMarkedText(platform::AttributedString(QStringLiteral("ka")), Range(2, 0), Range(composing, 0));
  ASSERT_TRUE(view.hasMarkedText());
  testwait::turn();
  log.calls.clear();
  host.window.resize(500, 420);
  ASSERT_TRUE(testwait::until([&] { return log.restyled(table) && !host.scroll->inLiveResize(); }, 3000));
  testwait::turn();
  EXPECT_FALSE(log.restyled(image));
  EXPECT_TRUE(view.pendingTableWidthChangeUpdate);
  EXPECT_NE(soleOverlay(view), nullptr);
  view.unmarkText();
  ASSERT_TRUE(testwait::until([&] { return log.restyled(image); }));
  EXPECT_FALSE(view.pendingTableWidthChangeUpdate);
}

TEST_F(WideTableUpkeepWindowTest, AnEditOfTheTableKeepsItsOffsetUnderTheNewSourceID) {
  test::WrapperHost host(upkeepDocument());
  start(host, QSize(500, 420));
  NativeTextView& view = host.view();
  WideTableOverlay* overlay = soleOverlay(view);
  ASSERT_NE(overlay, nullptr);
  overlay->scrollToPoint(QPointF(300, 0));
  overlay->reflectScrolledClipView();
  overlay->rememberScrollOffset();
  const qint64 oldID = overlay->sourceID;
  const qreal offset = overlay->clipOrigin().x();
  ASSERT_EQ(offset, 300);

  // Type into a cell in the middle of what shows, so that keeping the caret
  // in view does not scroll.
  const std::optional<RenderedTable> table = view.renderedTableAt(view.string().indexOf(QStringLiteral("| Alpha")));
  ASSERT_TRUE(table);
  const qreal middle = offset + overlay->clipBounds().width() / 2;
  const auto spot = std::min_element(table->map->spots().begin(), table->map->spots().end(),
                                     [&](const TableHitMap::Spot& a, const TableHitMap::Spot& b) {
                                       return std::abs(a.x - middle) < std::abs(b.x - middle);
                                     });
  ASSERT_NE(spot, table->map->spots().end());
  view.setSelectedRange(Range(table->origin + spot->source, 0));
  QTest::keyClicks(&view, QStringLiteral("z"));
  ASSERT_TRUE(testwait::until([&] {
    const WideTableOverlay* now = soleOverlay(view);
    return now && now->sourceID != oldID;
  }));
  overlay = soleOverlay(view);
  EXPECT_EQ(overlay->clipOrigin().x(), offset);
  EXPECT_EQ(view.tableHorizontalScrollOffsets.count(oldID), 0u);
  ASSERT_EQ(view.tableHorizontalScrollOffsets.count(overlay->sourceID), 1u);
  EXPECT_EQ(view.tableHorizontalScrollOffsets.at(overlay->sourceID), offset);
  testshot::save(host.window, "wide-table-upkeep-edited.png");
}

TEST_F(WideTableUpkeepWindowTest, FoldingOrDeletingTheTableRemovesTheOverlay) {
  test::WrapperHost host(upkeepDocument());
  start(host, QSize(500, 420));
  NativeTextView& view = host.view();
  WideTableOverlay* overlay = soleOverlay(view);
  ASSERT_NE(overlay, nullptr);

  // Folding the section through the coordinator, as a user's fold does.
  host.coordinator->toggleHeadingFold(0);
  ASSERT_EQ(view.headingFolds.sections.size(), 1u);
  ASSERT_TRUE(testwait::until([&] { return view.wideTableOverlays.empty(); }));
  testshot::save(host.window, "wide-table-upkeep-folded.png");
  host.coordinator->toggleHeadingFold(0);
  ASSERT_TRUE(view.headingFolds.sections.empty());
  ASSERT_TRUE(testwait::until([&] { return soleOverlay(view) != nullptr; }));

  overlay = soleOverlay(view);
  overlay->scrollToPoint(QPointF(250, 0));
  overlay->reflectScrolledClipView();
  overlay->rememberScrollOffset();
  const qint64 id = overlay->sourceID;

  // Deleting the whole table: no overlay, the remembered offset stays.
  const Range table = tableParagraph(view);
  view.setSelectedRange(table);
  QTest::keyClick(&view, Qt::Key_Backspace);
  ASSERT_EQ(view.string().indexOf(QStringLiteral("| Alpha")), -1);
  ASSERT_TRUE(testwait::until([&] { return view.wideTableOverlays.empty(); }));
  ASSERT_EQ(view.tableHorizontalScrollOffsets.count(id), 1u);
  EXPECT_EQ(view.tableHorizontalScrollOffsets.at(id), 250);
}

TEST_F(WideTableUpkeepWindowTest, ATableEndingTheTextGetsAnOverlay) {
  // The table is the last thing in the text, with and without a final line break.
  for (const bool finalBreak : {false, true}) {
    SCOPED_TRACE(finalBreak ? "with a final line break" : "without a final line break");
    QString text = QStringLiteral("# Last\n\nIntro line.\n\n") + upkeepWideTable();
    if (!finalBreak) text.chop(1);
    test::WrapperHost host(text);
    start(host, QSize(500, 420));
    NativeTextView& view = host.view();
    WideTableOverlay* overlay = soleOverlay(view);
    ASSERT_NE(overlay, nullptr);
    const std::optional<RenderedTable> table = view.renderedTableAt(text.indexOf(QStringLiteral("| Alpha")));
    ASSERT_TRUE(table);
    EXPECT_EQ(overlay->anchorTextLocation, table->anchor);
    EXPECT_FALSE(overlay->host->isHiddenOrHasHiddenAncestor());
    EXPECT_TRUE(overlay->isVisible());
    if (!finalBreak) testshot::save(host.window, "wide-table-upkeep-at-end.png");
  }
}

}  // namespace
}  // namespace nv
