// SPDX-License-Identifier: GPL-3.0-or-later
// Clicks and the pointer in a shown editor, driven with real mouse events:
// a click on a drawn task box checks it and strikes the item through; the
// pointer is the arrow over the box, the I-beam over text, and the hand
// over a link once the text is read-only, and an I-beam in the colours of
// text with its own ink and background; a press released 2 pt or more away
// does not follow a link; the caret in a wide table is the overlay's.
#include <QElapsedTimer>
#include <QStyleHints>
#include <QTest>

#include "MarkdownEngine/coordinator/NativeTextViewCoordinator.h"
#include "MarkdownEngine/services/EditorServices.h"
#include "MarkdownEngine/styling/LayoutBridge.h"
#include "MarkdownEngine/styling/TaskCheckbox.h"
#include "MarkdownEngine/view/InvertedIBeamCursor.h"
#include "MarkdownEngine/view/WideTableOverlay.h"
#include "Platform/textview/CaretIndicator.h"
#include "tests/support/EventLoopWait.h"
#include "tests/support/WindowScreenshot.h"
#include "tests/support/WrapperHost.h"
#include "tests/support/Xdotool.h"

namespace nv {
namespace {

using platform::Range;

QString clicksWindowText() {
  return QStringLiteral(
      "Tasks\n\n- [ ] buy milk\n- [ ] call home\n\nSee [the site](https://example.com) today.\n\nend");
}

struct ClicksWindow {
  explicit ClicksWindow(const QString& text = clicksWindowText(), bool cursorFollowsSpanInk = false,
                        QSize size = QSize(600, 360), std::shared_ptr<SyntaxHighlighter> highlighter = nullptr)
      : host(text) {
    host.wrapper.configuration.cursorFollowsSpanInk = cursorFollowsSpanInk;
    if (highlighter) host.wrapper.configuration.services.syntaxHighlighter = std::move(highlighter);
    host.make();
    shown = host.showActive(size);
    view().setFocus();
    view().setSelectedRange(Range(view().string().size(), 0));
    host.coordinator->restyleDocument({Range(0, view().string().size())}, std::nullopt);
    testwait::turn();
  }
  NativeTextView& view() const { return host.view(); }
  QWindow* handle() const { return host.window.windowHandle(); }
  QPoint toWindow(QPointF viewPoint) const {
    return view().mapTo(&host.window, view().widgetFromView(viewPoint).toPoint());
  }
  QPoint toScreen(QPointF viewPoint) const { return view().mapToGlobal(view().widgetFromView(viewPoint).toPoint()); }
  QRectF rangeRect(Range range) const {
    return view().layoutBridge.lock()->boundingRect(range).translated(view().textContainerOrigin());
  }
  QPoint boxCentre(qsizetype marker) const {
    const QRectF rect = rangeRect(Range(marker, 3));
    const qreal side = taskCheckboxSide(view().baseFont);
    return toWindow(QPointF(rect.left() - 2 - side / 2, rect.top() + std::max(rect.height(), side) / 2));
  }
  test::WrapperHost host;
  bool shown = false;
};

TEST(ClicksWindowTest, ClickingTheDrawnBoxChecksAndStrikesTheItem) {
  ClicksWindow editor;
  ASSERT_TRUE(editor.shown);
  const QString text = clicksWindowText();
  const qsizetype marker = text.indexOf(QStringLiteral("[ ] buy"));
  testshot::save(editor.host.window, QStringLiteral("clicks-task-before.png"));

  QTest::mouseClick(editor.handle(), Qt::LeftButton, Qt::NoModifier, editor.boxCentre(marker));
  EXPECT_EQ(editor.view().string().mid(marker, 3), QStringLiteral("[x]"));
  const qsizetype milk = text.indexOf(QStringLiteral("milk"));
  EXPECT_TRUE(testwait::until(
      [&] { return editor.view().textStorage().attribute(platform::AttrKey::strikethroughStyle, milk).isValid(); }));
  // The other item and the caret stay as they were.
  EXPECT_EQ(editor.view().string().mid(text.indexOf(QStringLiteral("[ ] call")), 3), QStringLiteral("[ ]"));
  EXPECT_EQ(editor.view().selectedRange(), Range(text.size(), 0));
  testshot::save(editor.host.window, QStringLiteral("clicks-task-after.png"));
}

TEST(ClicksWindowTest, PointerIsTheArrowOverBoxesAndTheHandOverLinksOfReadOnlyText) {
  ClicksWindow editor;
  ASSERT_TRUE(editor.shown);
  const QString text = clicksWindowText();
  QTest::mouseMove(editor.handle(), editor.boxCentre(text.indexOf(QStringLiteral("[ ] call"))));
  EXPECT_TRUE(testwait::until([&] { return editor.view().cursor().shape() == Qt::ArrowCursor; }));

  const QPoint word = editor.toWindow(editor.rangeRect(Range(text.indexOf(QStringLiteral("today")), 3)).center());
  QTest::mouseMove(editor.handle(), word);
  EXPECT_TRUE(testwait::until([&] { return editor.view().cursor().shape() == Qt::IBeamCursor; }));

  editor.view().setEditable(false);
  const QPoint link = editor.toWindow(editor.rangeRect(Range(text.indexOf(QStringLiteral("site")), 3)).center());
  QTest::mouseMove(editor.handle(), link);
  EXPECT_TRUE(testwait::until([&] { return editor.view().cursor().shape() == Qt::PointingHandCursor; }));
  QTest::mouseMove(editor.handle(), word);
  EXPECT_TRUE(testwait::until([&] { return editor.view().cursor().shape() == Qt::ArrowCursor; }));
}

// Through the X server: a press on a link released 3 pt away is a small
// drag and follows nothing; a press released where it started follows it.
TEST(ClicksWindowTest, APressReleasedAwayFromItDoesNotFollowTheLink) {
  if (QGuiApplication::platformName() != QLatin1String("xcb")) GTEST_SKIP() << "needs an X server (xcb)";
  const QString text = QStringLiteral("See [the notes](notes.md) now\n\nend");
  ClicksWindow editor(text);
  ASSERT_TRUE(editor.shown);
  // The host takes every link, so that the desktop is never asked to open one.
  int navigations = 0;
  editor.host.coordinator->onLinkNavigation = [&](const MarkdownLinkReference&, MarkdownLinkOpenTarget) {
    ++navigations;
    return true;
  };
  const QPoint at = editor.toScreen(editor.rangeRect(Range(text.indexOf(QStringLiteral("notes")), 5)).center());
  const auto x = [](int v) { return QString::number(v); };
  const auto pressAndRelease = [&](QPoint releaseAt) {
    QStringList arguments{QStringLiteral("mousemove"), QStringLiteral("--sync"), x(at.x()), x(at.y()),
                          QStringLiteral("mousedown"), QStringLiteral("1")};
    if (releaseAt != at)
      arguments += {QStringLiteral("mousemove"), QStringLiteral("--sync"), x(releaseAt.x()), x(releaseAt.y())};
    return testing::xdotool(arguments + QStringList{QStringLiteral("mouseup"), QStringLiteral("1")});
  };
  const qsizetype caretBefore = editor.view().selectedRange().location;
  if (!pressAndRelease(at + QPoint(3, 0))) GTEST_SKIP() << "xdotool could not drive the mouse";
  // The click has landed once the caret moved to it (or a navigation put it back).
  ASSERT_TRUE(testwait::until([&] {
    return !editor.view().isTrackingMouse() &&
           (editor.view().selectedRange().location != caretBefore || navigations > 0);
  }));
  EXPECT_EQ(navigations, 0);
  EXPECT_FALSE(editor.view().linkClickDidFire);

  // Past the double-click interval, a click where the press was follows the link.
  QElapsedTimer sinceFirst;
  sinceFirst.start();
  testwait::until(
      [&] { return sinceFirst.elapsed() > QGuiApplication::styleHints()->mouseDoubleClickInterval() + 100; });
  ASSERT_TRUE(pressAndRelease(at));
  EXPECT_TRUE(testwait::until([&] { return navigations == 1; }));
  EXPECT_TRUE(editor.view().linkClickDidFire);
  testshot::save(editor.host.window, QStringLiteral("clicks-link-released.png"));
}

// Code coloured by the host's highlighter on the code background: every
// character in one ink, so that the pointer over it has both colours.
class InkHighlighter : public SyntaxHighlighter {
 public:
  QFont codeFont(double size) override { return PlainTextSyntaxHighlighter().codeFont(size); }
  platform::Color backgroundColor() override { return platform::Color::srgb(0.98, 0.9, 0.3); }
  std::optional<platform::AttributedString> highlight(const QString& code, const std::optional<QString>&) override {
    return platform::AttributedString(
        code, {{platform::AttrKey::foregroundColor, QVariant::fromValue(platform::Color::srgb(0.63, 0, 0))}});
  }
  std::optional<QString> appearanceDidChangeNotification() const override { return std::nullopt; }
};

// Highlighted code gets the I-beam in its ink and background; text in the
// body colour the ordinary one.
TEST(ClicksWindowTest, TheIBeamOverHighlightedCodeTakesItsColours) {
  const QString text = QStringLiteral("Intro words\n\n```\nlet total = 1\n```\n\nplain words\n");
  ClicksWindow editor(text, true, QSize(600, 360), std::make_shared<InkHighlighter>());
  ASSERT_TRUE(editor.shown);
  const QPointF over = editor.rangeRect(Range(text.indexOf(QStringLiteral("total")), 5)).center();
  const std::optional<std::pair<QColor, QColor>> colors = editor.view().spanInkColors(over);
  ASSERT_TRUE(colors);
  EXPECT_EQ(colors->first, QColor::fromRgbF(0.63f, 0, 0).toRgb());
  const QCursor* recoloured = InvertedIBeamCursor::cursor(colors->first, colors->second);
  ASSERT_NE(recoloured, nullptr);

  QTest::mouseMove(editor.handle(), editor.toWindow(over));
  EXPECT_TRUE(testwait::until([&] {
    const QCursor shown = editor.view().cursor();
    return shown.shape() == Qt::BitmapCursor && shown.pixmap().cacheKey() == recoloured->pixmap().cacheKey();
  }));
  EXPECT_EQ(editor.view().cursor().hotSpot(), recoloured->hotSpot());
  const QPoint plain = editor.toWindow(editor.rangeRect(Range(text.indexOf(QStringLiteral("plain")), 5)).center());
  QTest::mouseMove(editor.handle(), plain);
  EXPECT_TRUE(testwait::until([&] { return editor.view().cursor().shape() == Qt::IBeamCursor; }));
  testshot::save(editor.host.window, QStringLiteral("clicks-highlighted-code.png"));
}

QString clicksWideTableText() {
  QString text = QStringLiteral("Intro line.\n\n| Alpha | Bravo | Charlie | Delta | Echo | Foxtrot | Golf | Hotel |\n");
  text += QStringLiteral("| --- | --- | --- | --- | --- | --- | --- | --- |\n");
  text += QStringLiteral(
      "| a long first cell | another long cell | yet another long cell | a fourth long cell | fifth long cell | "
      "sixth long cell | seventh long cell | the last cell |\n\nAfter the table.\n");
  return text;
}

// A click into a table wider than the text column puts the caret in the
// table; the overlay draws it and the view's own caret hides, and shows
// again once the caret leaves the table.
TEST(ClicksWindowTest, TheCaretInAWideTableIsTheOverlays) {
  if (QGuiApplication::platformName() != QLatin1String("xcb")) GTEST_SKIP() << "needs an X server (xcb)";
  const QString text = clicksWideTableText();
  ClicksWindow editor(text, false, QSize(460, 360));
  ASSERT_TRUE(editor.shown);
  NativeTextView& view = editor.view();
  ASSERT_TRUE(testwait::until([&] { return view.wideTableOverlays.size() == 1; }));
  WideTableOverlay* overlay = view.wideTableOverlays.begin()->second.data();
  ASSERT_NE(overlay, nullptr);
  platform::CaretIndicator* caret = view.insertionIndicators().front();

  const QRectF frame = overlay->overlayFrame();
  QTest::mouseClick(editor.handle(), Qt::LeftButton, Qt::NoModifier,
                    editor.toWindow(QPointF(frame.left() + 40, frame.bottom() - 12)));
  const qsizetype tableStart = text.indexOf(QStringLiteral("| Alpha"));
  const qsizetype tableEnd = text.indexOf(QStringLiteral("\n\nAfter"));
  ASSERT_TRUE(testwait::until([&] {
    const qsizetype at = view.selectedRange().location;
    return at > tableStart && at < tableEnd;
  }));
  EXPECT_TRUE(testwait::until([&] { return caret->isHidden(); }));
  testshot::save(editor.host.window, QStringLiteral("clicks-wide-table-caret.png"));

  const QPoint after = editor.toWindow(editor.rangeRect(Range(text.indexOf(QStringLiteral("After")), 3)).center());
  QTest::mouseClick(editor.handle(), Qt::LeftButton, Qt::NoModifier, after);
  EXPECT_TRUE(testwait::until([&] { return view.selectedRange().location > tableEnd && !caret->isHidden(); }));
}

// A drag held at the window's bottom edge scrolls towards the end, held at
// its top edge back, with real pointer events through the X server.
TEST(ClicksWindowTest, ADragHeldAtAnEdgeScrollsTheDocument) {
  if (QGuiApplication::platformName() != QLatin1String("xcb")) GTEST_SKIP() << "needs an X server (xcb)";
  QString text;
  for (int i = 0; i < 120; ++i) text += QStringLiteral("Line %1 of a long document.\n\n").arg(i);
  ClicksWindow editor(text);
  ASSERT_TRUE(editor.shown);
  editor.view().setSelectedRange(Range(0, 0));
  QWidget& window = editor.host.window;
  const auto screen = [&](int y) { return window.mapToGlobal(QPoint(120, y)); };
  const auto x = [](int v) { return QString::number(v); };
  const auto move = [&](QPoint to, const QStringList& then) {
    return testing::xdotool(QStringList{QStringLiteral("mousemove"), QStringLiteral("--sync"), x(to.x()), x(to.y())} +
                            then);
  };
  const ClampedScrollView& scroll = *editor.host.scroll;
  const qreal top = scroll.clipOrigin().y();
  if (!move(screen(window.height() / 3), {QStringLiteral("mousedown"), QStringLiteral("1")}))
    GTEST_SKIP() << "xdotool could not drive the mouse";
  ASSERT_TRUE(move(screen(window.height() - 2), {}));
  EXPECT_TRUE(testwait::until([&] { return scroll.clipOrigin().y() > top + 100; }));
  testshot::save(window, QStringLiteral("clicks-drag-bottom-edge.png"));
  // The selection followed the pointer down the document.
  EXPECT_GT(editor.view().selectedRange().length, 0);

  const qreal down = scroll.clipOrigin().y();
  ASSERT_TRUE(move(screen(2), {}));
  EXPECT_TRUE(testwait::until([&] { return scroll.clipOrigin().y() < down - 50; }));
  ASSERT_TRUE(testing::xdotool({QStringLiteral("mouseup"), QStringLiteral("1")}));
  ASSERT_TRUE(testwait::until([&] { return !editor.view().isTrackingMouse(); }));
  // Once released, nothing scrolls on.
  const qreal released = scroll.clipOrigin().y();
  testwait::turn();
  EXPECT_EQ(scroll.clipOrigin().y(), released);
}

}  // namespace
}  // namespace nv
