// Clicks and the pointer in a shown editor, driven with real mouse events:
// a click on a drawn task box checks it and strikes the item through; the
// pointer is the arrow over the box, the I-beam over text, and the hand
// over a link once the text is read-only.
#include <QTest>

#include "MarkdownEngine/coordinator/NativeTextViewCoordinator.h"
#include "MarkdownEngine/styling/LayoutBridge.h"
#include "MarkdownEngine/styling/TaskCheckbox.h"
#include "tests/support/EventLoopWait.h"
#include "tests/support/WindowScreenshot.h"
#include "tests/support/WrapperHost.h"

namespace nv {
namespace {

using platform::Range;

QString clicksWindowText() {
  return QStringLiteral(
      "Tasks\n\n- [ ] buy milk\n- [ ] call home\n\nSee [the site](https://example.com) today.\n\nend");
}

struct ClicksWindow {
  ClicksWindow() : host(clicksWindowText()) {
    host.make();
    shown = host.showActive(QSize(600, 360));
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

}  // namespace
}  // namespace nv
