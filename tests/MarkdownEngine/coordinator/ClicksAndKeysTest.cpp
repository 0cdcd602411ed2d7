// SPDX-License-Identifier: GPL-3.0-or-later
// Clicks, key equivalents and copy in a shown editor: a press on a task box
// writes the other marker (and, when asked, moves done items down in the
// same undo step), a press on the hidden marker text does not, Control+
// Shift+Return adds a table row, copy fills every flavour; and the
// recoloured I-beam is made once per colour pair.
#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QCursor>
#include <QMimeData>
#include <QMouseEvent>
#include <QTest>
#include <algorithm>

#include "MarkdownEngine/coordinator/InlinePreviewKey.h"
#include "MarkdownEngine/coordinator/NativeTextViewCoordinator.h"
#include "MarkdownEngine/styling/LayoutBridge.h"
#include "MarkdownEngine/styling/TaskCheckbox.h"
#include "MarkdownEngine/view/InvertedIBeamCursor.h"
#include "Platform/layout/LayoutManager.h"
#include "Platform/runtime/UndoManager.h"
#include "Platform/textview/CaretIndicator.h"
#include "tests/support/EventLoopWait.h"
#include "tests/support/WrapperHost.h"

namespace nv {
namespace {

using platform::Range;

struct ClickEditor {
  explicit ClickEditor(const QString& text, bool movesDone = false) : host(text) {
    host.wrapper.configuration.movesDoneTodosToBottom = movesDone;
    host.make();
    shown = host.showActive(QSize(600, 400));
    view().setFocus();
    // The caret's own line shows its markup: keep it off the task lines.
    view().setSelectedRange(Range(text.size(), 0));
    host.coordinator->restyleDocument({Range(0, view().string().size())}, std::nullopt);
    testwait::turn();
  }
  NativeTextView& view() const { return host.view(); }
  // The marker rectangle of the box at `marker` (view coordinates).
  QRectF markerRect(qsizetype marker) const {
    return view().layoutBridge.lock()->boundingRect(Range(marker, 3)).translated(view().textContainerOrigin());
  }
  QPointF boxCentre(qsizetype marker) const {
    const QRectF rect = markerRect(marker);
    const qreal side = taskCheckboxSide(view().baseFont);
    return QPointF(rect.left() - 2 - side / 2, rect.top() + std::max(rect.height(), side) / 2);
  }
  void click(QPointF at, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    QTest::mouseClick(&view(), Qt::LeftButton, modifiers, view().widgetFromView(at).toPoint());
  }
  test::WrapperHost host;
  bool shown = false;
};

TEST(ClicksAndKeysTest, ClickOnTheBoxTogglesTheMarkerAndTheHiddenMarkerTextDoesNot) {
  const QString text = QStringLiteral("- [ ] task\n- [X] done\n\nend");
  ClickEditor editor(text);
  ASSERT_TRUE(editor.shown);
  const qsizetype open = text.indexOf(u'[');
  const qsizetype done = text.lastIndexOf(u'[');
  ASSERT_FALSE(editor.markerRect(open).isNull());

  editor.click(editor.boxCentre(open));
  EXPECT_EQ(editor.view().string(), QStringLiteral("- [x] task\n- [X] done\n\nend"));
  // An upper-case X counts as checked; the unchecked marker is written.
  editor.click(editor.boxCentre(done));
  EXPECT_EQ(editor.view().string(), QStringLiteral("- [x] task\n- [ ] done\n\nend"));
  // The host's copy follows one turn later.
  EXPECT_TRUE(testwait::until([&] { return editor.host.hostText == editor.view().string(); }));

  // The marker text itself lies 2 pt right of the box.
  const QString toggled = editor.view().string();
  editor.click(editor.markerRect(open).topLeft() + QPointF(1, 4));
  EXPECT_EQ(editor.view().string(), toggled);
}

TEST(ClicksAndKeysTest, CheckingMovesTheItemBelowTheOpenOnesInOneUndoStep) {
  const QString text = QStringLiteral("- [ ] first\n- [ ] second\n- [ ] third\n\nend");
  ClickEditor editor(text, true);
  ASSERT_TRUE(editor.shown);
  editor.click(editor.boxCentre(text.indexOf(u'[')));
  EXPECT_EQ(editor.view().string(), QStringLiteral("- [ ] second\n- [ ] third\n- [x] first\n\nend"));
  ASSERT_TRUE(editor.view().undoManager()->canUndo());
  editor.view().undoManager()->undo();
  EXPECT_EQ(editor.view().string(), text);
}

TEST(ClicksAndKeysTest, ControlShiftReturnAddsATableRowOnlyInATable) {
  const QString text = QStringLiteral("intro\n\n| a | b |\n| --- | --- |\n| c | d |\n");
  ClickEditor editor(text);
  ASSERT_TRUE(editor.shown);
  editor.view().setSelectedRange(Range(text.indexOf(u'c'), 0));
  QTest::keyClick(&editor.view(), Qt::Key_Return, Qt::ControlModifier | Qt::ShiftModifier);
  EXPECT_EQ(editor.view().string().count(u'\n'), text.count(u'\n') + 1);
  EXPECT_TRUE(editor.view().string().contains(QStringLiteral("| c | d |\n|")));

  const auto rows = [&] { return editor.view().string().count(QStringLiteral("\n|")); };
  const qsizetype before = rows();
  editor.view().setSelectedRange(Range(2, 0));
  QTest::keyClick(&editor.view(), Qt::Key_Return, Qt::ControlModifier | Qt::ShiftModifier);
  EXPECT_EQ(rows(), before);
}

// Ctrl+Return (or Enter) while a wiki-link or image-embed completion shows
// asks the host to confirm and open it; otherwise, or when the host
// declines, the key goes on to the text.
TEST(ClicksAndKeysTest, ControlReturnConfirmsAndOpensAShowingCompletion) {
  const QString text = QStringLiteral("See the note");
  ClickEditor editor(text);
  ASSERT_TRUE(editor.shown);
  std::vector<InlinePreviewKey> asked;
  bool accepts = true;
  editor.host.coordinator->onInlinePreviewKey = [&](InlinePreviewKey key) {
    asked.push_back(key);
    return accepts;
  };
  struct Case {
    const char* name;
    bool wikiLink;
    bool imageEmbed;
    bool hostAccepts;
    Qt::Key key;
    bool consumed;
  };
  for (const Case& c : {
           Case{"wiki link, Return", true, false, true, Qt::Key_Return, true},
           Case{"image embed, Enter", false, true, true, Qt::Key_Enter, true},
           Case{"host declines", true, false, false, Qt::Key_Return, false},
           Case{"no completion", false, false, true, Qt::Key_Return, false},
       }) {
    SCOPED_TRACE(c.name);
    editor.view().setString(text);
    editor.view().setSelectedRange(Range(text.size(), 0));
    editor.host.wikiLinkActive = c.wikiLink;
    editor.host.coordinator->isImageEmbedActive = c.imageEmbed;
    accepts = c.hostAccepts;
    asked.clear();
    QTest::keyClick(&editor.view(), c.key, Qt::ControlModifier);
    const bool askedToOpen = std::find(asked.begin(), asked.end(), InlinePreviewKey::confirmAndOpen) != asked.end();
    EXPECT_EQ(askedToOpen, c.wikiLink || c.imageEmbed);
    if (c.consumed) {
      EXPECT_EQ(editor.view().string(), text);
    }
  }
}

// One tick of the drag autoscroll: at the window's bottom edge (window y
// runs downward) towards the end, at the top edge back, once the pointer has
// moved more than the threshold from the press.
TEST(ClicksAndKeysTest, DragAutoscrollScrollsAtTheWindowEdgesOnceThePointerMoved) {
  QString text;
  for (int i = 0; i < 120; ++i) text += QStringLiteral("Line %1 of a long document.\n\n").arg(i);
  ClickEditor editor(text);
  ASSERT_TRUE(editor.shown);
  NativeTextView& view = editor.view();
  QWidget& window = editor.host.window;
  const DragSelectionPolicy policy = view.configuration().dragSelection;
  const int height = window.height();
  const int edge = int(policy.edgeTriggerDistance);
  const int moved = int(policy.movementThreshold);
  editor.host.scroll->scrollToPoint(QPointF(0, 600));
  const auto atWindow = [&](int y) { return window.mapToGlobal(QPoint(100, y)); };
  QCursor::setPos(atWindow(height / 2));
  if (QCursor::pos() != atWindow(height / 2)) GTEST_SKIP() << "the platform does not move the pointer";
  struct Case {
    const char* name;
    int pointerY;
    int startY;
    qreal scrolled;
  };
  for (const Case& c : {
           Case{"at the bottom edge", height - edge, height / 2, policy.scrollStepPerTick},
           Case{"just above the bottom edge", height - edge - 1, height / 2, 0},
           Case{"at the top edge", edge, height / 2, -policy.scrollStepPerTick},
           Case{"just below the top edge", edge + 1, height / 2, 0},
           Case{"moved exactly the threshold", height - edge, height - edge - moved, 0},
           Case{"moved just past the threshold", height - edge, height - edge - moved - 1, policy.scrollStepPerTick},
       }) {
    SCOPED_TRACE(c.name);
    QCursor::setPos(atWindow(c.pointerY));
    view.dragStartMouseScreenLoc = QPointF(atWindow(c.startY));
    const qreal before = editor.host.scroll->clipOrigin().y();
    view.autoscrollDragSelection();
    EXPECT_DOUBLE_EQ(editor.host.scroll->clipOrigin().y() - before, c.scrolled);
  }
  // Outside a press nothing scrolls.
  view.dragStartMouseScreenLoc.reset();
  QCursor::setPos(atWindow(height - edge));
  const qreal before = editor.host.scroll->clipOrigin().y();
  view.autoscrollDragSelection();
  EXPECT_EQ(editor.host.scroll->clipOrigin().y(), before);
}

TEST(ClicksAndKeysTest, CopyWritesTheSelectedMarkdownInEveryFlavour) {
  const QString text = QStringLiteral("Some **bold** text\n");
  ClickEditor editor(text);
  ASSERT_TRUE(editor.shown);
  editor.view().setSelectedRange(Range(5, 8));
  editor.view().copy();
  const QMimeData* data = QApplication::clipboard()->mimeData();
  ASSERT_NE(data, nullptr);
  EXPECT_EQ(data->text(), QStringLiteral("**bold**"));
  EXPECT_TRUE(data->hasHtml());
  EXPECT_TRUE(data->html().contains(QStringLiteral("<strong>bold</strong>")));
}

TEST(InvertedIBeamCursorTest, OneCursorPerColourPairAndDarkPixelsTakeTheInk) {
  EXPECT_EQ(InvertedIBeamCursor::colorKey(QColor(255, 0, 0)), QStringLiteral("1.0,0.0,0.0,1.0"));
  const std::array<int, 3> bytes = InvertedIBeamCursor::rgbBytes(QColor::fromRgbF(1, 0.999, 0));
  EXPECT_EQ(bytes, (std::array<int, 3>{255, 254, 0}));

  const QColor ink(200, 0, 0);
  const QColor halo(0, 0, 200);
  const QCursor* first = InvertedIBeamCursor::cursor(ink, halo);
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(InvertedIBeamCursor::cursor(QColor(200, 0, 0), QColor(0, 0, 200)), first);
  EXPECT_NE(InvertedIBeamCursor::cursor(halo, ink), first);

  QImage source(2, 1, QImage::Format_ARGB32_Premultiplied);
  source.setPixel(0, 0, qRgba(0, 0, 0, 128));        // dark, half covered
  source.setPixel(1, 0, qRgba(255, 255, 255, 255));  // light
  const std::optional<QImage> recoloured = InvertedIBeamCursor::recolor(source, ink, halo);
  ASSERT_TRUE(recoloured);
  EXPECT_EQ(recoloured->pixel(0, 0), qRgba(100, 0, 0, 128));
  EXPECT_EQ(recoloured->pixel(1, 0), qRgba(0, 0, 200, 255));
  EXPECT_FALSE(InvertedIBeamCursor::recolor(source, QColor(), halo));
}

}  // namespace
}  // namespace nv

namespace nv {
namespace {

// A plain click on a link reaches the coordinator; one with Shift, one
// released 2 pt or more from its press, and the second click of a double
// click do not.
TEST(ClicksAndKeysTest, APlainClickOnALinkReachesTheCoordinator) {
  const QString text = QStringLiteral("See [the site](notes.md) now\n\nend");
  ClickEditor editor(text);
  ASSERT_TRUE(editor.shown);
  const QPointF site = editor.markerRect(text.indexOf(QStringLiteral("site"))).center();
  const QPoint at = editor.view().widgetFromView(site).toPoint();
  struct Case {
    const char* name;
    Qt::KeyboardModifiers modifiers;
    QPoint moved;
    bool secondOfDouble;
    bool reaches;
  };
  // Events with their own timestamps: a double click is the platform's press,
  // release, double-click press and release within the interval.
  quint64 time = 100000;
  const auto send = [&](QEvent::Type type, QPoint pos, Qt::KeyboardModifiers modifiers) {
    const Qt::MouseButtons buttons = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
    QMouseEvent event(type, pos, editor.view().mapToGlobal(pos), Qt::LeftButton, buttons, modifiers);
    event.setTimestamp(time += 20);
    QApplication::sendEvent(&editor.view(), &event);
  };
  for (const Case& c : {
           Case{"shift", Qt::ShiftModifier, {}, false, false},
           Case{"plain", Qt::NoModifier, {}, false, true},
           Case{"moved 1 pt", Qt::NoModifier, {1, 0}, false, true},
           Case{"moved 2 pt", Qt::NoModifier, {0, 2}, false, false},
           Case{"moved 3 pt", Qt::NoModifier, {3, 0}, false, false},
           Case{"double click", Qt::NoModifier, {}, true, false},
       }) {
    SCOPED_TRACE(c.name);
    // Far from the previous press in time, so that each case starts a new click count.
    time += 5000;
    send(QEvent::MouseButtonPress, QPoint(5, 300), Qt::NoModifier);
    send(QEvent::MouseButtonRelease, QPoint(5, 300), Qt::NoModifier);
    time += 5000;
    if (c.secondOfDouble) {
      send(QEvent::MouseButtonPress, at, Qt::NoModifier);
      send(QEvent::MouseButtonRelease, at, Qt::NoModifier);
    }
    editor.view().linkClickDidFire = false;
    send(c.secondOfDouble ? QEvent::MouseButtonDblClick : QEvent::MouseButtonPress, at, c.modifiers);
    send(QEvent::MouseButtonRelease, at + c.moved, c.modifiers);
    EXPECT_EQ(editor.view().linkClickDidFire, c.reaches);
  }
}

TEST(ClicksAndKeysTest, AClickInTheSpacingBelowAParagraphGoesToTheNearerLine) {
  const QString text = QStringLiteral("first paragraph\nsecond paragraph\n\nend");
  ClickEditor editor(text);
  ASSERT_TRUE(editor.shown);
  platform::LayoutManager& layout = editor.view().layoutManager();
  const platform::LayoutFragment* first = layout.fragmentForLocation(0);
  const platform::LayoutFragment* second = layout.fragmentForLocation(text.indexOf(QStringLiteral("second")));
  ASSERT_TRUE(first && second);
  const qreal lineBottom =
      first->layoutFragmentFrame().top() + first->textLineFragments().back().typographicBounds().bottom();
  const qreal frameBottom = first->layoutFragmentFrame().bottom();
  const qreal nextTop =
      second->layoutFragmentFrame().top() + second->textLineFragments().front().typographicBounds().top();
  if (frameBottom - lineBottom < 2) GTEST_SKIP() << "no spacing below paragraphs in this style";
  const QPointF origin = editor.view().textContainerOrigin();
  const qreal x = origin.x() + first->layoutFragmentFrame().left() + 20;
  // Halfway between the lines goes up (ties to the upper paragraph); past it, down.
  const qreal half = (lineBottom + nextTop) / 2;
  platform::MouseEventInfo event;
  event.location = QPointF(x, origin.y() + std::min(half, frameBottom - 0.5));
  ASSERT_TRUE(editor.view().handleParagraphGapClick(event));
  EXPECT_LE(editor.view().selectedRange().location, text.indexOf(u'\n'));
  if (nextTop - frameBottom < frameBottom - lineBottom) {
    event.location = QPointF(x, origin.y() + frameBottom - 0.5);
    ASSERT_TRUE(editor.view().handleParagraphGapClick(event));
    EXPECT_GT(editor.view().selectedRange().location, text.indexOf(u'\n'));
    EXPECT_LT(editor.view().selectedRange().location, text.indexOf(QStringLiteral("\n\n")));
  }
  // A click on a line is no gap click.
  event.location = QPointF(x, origin.y() + first->layoutFragmentFrame().top() + 2);
  EXPECT_FALSE(editor.view().handleParagraphGapClick(event));
}

TEST(ClicksAndKeysTest, CaretIsHiddenByASelectionAndPlacedAfterAFinalLineFeed) {
  const QString text = QStringLiteral("one line\n");
  ClickEditor editor(text);
  ASSERT_TRUE(editor.shown);
  NativeTextView& view = editor.view();
  ASSERT_FALSE(view.insertionIndicators().empty());
  platform::CaretIndicator* caret = view.insertionIndicators().front();
  view.setSelectedRange(Range(0, 3));
  view.updateInsertionPointState();
  EXPECT_TRUE(caret->isHidden());

  view.setSelectedRange(Range(text.size(), 0));
  view.updateInsertionPointState();
  EXPECT_FALSE(caret->isHidden());
  const std::optional<qreal> top = view.trailingLineFeedCaretTop();
  ASSERT_TRUE(top);
  EXPECT_NEAR(caret->frame().top(), *top, 0.5);
  // Below the first line.
  EXPECT_GT(caret->frame().top(), editor.markerRect(0).bottom() - 0.5);
}

}  // namespace
}  // namespace nv
