// SPDX-License-Identifier: GPL-3.0-or-later
// Paste and an image drop in a shown editor built through the wrapper: HTML
// on the system clipboard pasted with a real Control+V through the X server
// becomes Markdown in one undo step, an image file dropped on the text
// lands on its own line where it was dropped, and one dropped on a table
// drawn as a picture lands in the cell under the pointer.
#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QDropEvent>
#include <QMimeData>
#include <QTest>
#include <iostream>

#include "MarkdownEngine/coordinator/NativeTextViewCoordinator.h"
#include "MarkdownEngine/tables/TableHitMap.h"
#include "Platform/pasteboard/Pasteboard.h"
#include "Platform/runtime/UndoManager.h"
#include "tests/support/EventLoopWait.h"
#include "tests/support/WindowScreenshot.h"
#include "tests/support/WrapperHost.h"
#include "tests/support/Xdotool.h"

namespace nv {
namespace {

using platform::Range;

// Paste and drop share one editor so that the undo stack ends up with the drop on top of the
// paste. Each half waits for the text to change before reading it, because the drop position is
// computed from the pasted text and the final undos compare with `original` and `pasted`.
TEST(PasteWindowTest, ControlVOfHTMLPastesMarkdownAndAnImageDropLandsOnItsOwnLine) {
  test::WrapperHost host(QStringLiteral("# Pasted notes\n\nIntro line.\n\n\n\nend"));
  // Only contents with URLs yield an image link; the HTML clipboard below has none, so
  // `std::nullopt` leaves it to the ordinary paste. The hook reads no more than the file name:
  // "/tmp/photo.png" gives "![photo.png](images/photo.png)", as `arg` fills both places marked %1.
  host.wrapper.onPasteImage = [](platform::Pasteboard& pasteboard) -> std::optional<QString> {
    const QMimeData* data = pasteboard.contents();
    if (!data || !data->hasUrls()) return std::nullopt;
    return QStringLiteral("![%1](images/%1)").arg(data->urls().first().fileName());
  };
  host.wrapper.onOpenFiles = [](const QList<QUrl>&) {};
  host.make();
  ASSERT_TRUE(host.showActive(QSize(640, 420)));
  NativeTextView& view = host.view();
  view.setFocus();
  // The whole text styled, as after the first formatting pass.
  host.coordinator->restyleDocument({Range(0, view.string().size())}, std::nullopt);
  const QString original = view.string();
  // "Intro line." is 11 characters, so adding 13 steps over two of the four newlines. Two newlines
  // stay on each side of the caret, which is why the expected text has a blank line both before
  // "## Shopping" and after "done".
  const qsizetype caret = original.indexOf(QStringLiteral("Intro line.")) + 13;
  view.setSelectedRange(Range(caret, 0));
  // An empty undo stack makes the paste the first recorded step, so the undo at the end of the
  // test that follows the drop's must lead straight back to `original`.
  view.undoManager()->removeAllActions();

  // Allocated with `new` because the clipboard takes ownership in `setMimeData`. The plain text
  // carries no Markdown marks, so finding "##" and "**" after the paste shows that the HTML was
  // used.
  auto* html = new QMimeData;
  html->setHtml(QStringLiteral("<h2>Shopping</h2><ul><li>apples</li><li><b>pears</b></li></ul><p>done</p>"));
  html->setText(QStringLiteral("Shopping\napples\npears\ndone"));
  QGuiApplication::clipboard()->setMimeData(html);
  testwait::turn();

  const QString windowID = QString::number(host.window.winId());
  // xdotool sends the key to whichever window has the X focus, so the focus has to be settled
  // first. The `&&` chain keeps the key from being sent when an earlier step fails, and any
  // failure leads to the fallback below.
  const bool pastedOnX = testing::xdotool({QStringLiteral("windowfocus"), QStringLiteral("--sync"), windowID}) &&
                         QTest::qWaitForWindowActive(&host.window) &&
                         testing::xdotool({QStringLiteral("key"), QStringLiteral("ctrl+v")});
  if (!pastedOnX) {
    std::cerr << "xdotool could not press the keys; sending them through QTest\n";
    QTest::keyClick(&view, Qt::Key_V, Qt::ControlModifier);
  }
  // A key sent through the X server arrives as a later event, so the text has to be polled for.
  // Fatal on failure, since all later positions come from the pasted text.
  ASSERT_TRUE(testwait::until([&] { return view.string() != original; }, 5000));
  const QString pasted = view.string();
  EXPECT_TRUE(pasted.contains(QStringLiteral("Intro line.\n\n## Shopping\n\n- apples\n- **pears**\n\ndone\n\nend")))
      << pasted.toStdString();
  EXPECT_EQ(view.undoManager()->undoActionName(), QStringLiteral("Paste"));
  testshot::save(host.window, QStringLiteral("paste-html.png"));

  // An image file dropped before "done".
  QMimeData image;
  // The mime data stays on the stack: drag and drop events only point to it, so it has to outlive
  // both `sendEvent` calls.
  image.setUrls({QUrl::fromLocalFile(QStringLiteral("/tmp/photo.png"))});
  const qsizetype done = pasted.indexOf(QStringLiteral("done"));
  // Two characters into the word, between "do" and "ne". A drop in the middle of a line shows that
  // the image gets newlines on both sides, which a drop at a line's edge would not.
  const QPointF at = view.widgetFromView(view.caretRectForLocation(done + 2, platform::Affinity::downstream).center());
  QDragEnterEvent enter(at.toPoint(), Qt::CopyAction, &image, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(&view, &enter);
  // The drag alone already puts the caret under the pointer, before anything is inserted.
  EXPECT_EQ(view.selectedRange(), Range(done + 2, 0));
  QDropEvent drop(at, Qt::CopyAction, &image, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(&view, &drop);
  EXPECT_TRUE(drop.isAccepted());
  // The word is split at the drop point: "do", the image and "ne" each stand on a line of their
  // own.
  EXPECT_TRUE(view.string().contains(QStringLiteral("\n\ndo\n![photo.png](images/photo.png)\nne\n\nend")))
      << view.string().toStdString();
  EXPECT_TRUE(testwait::until([&] { return host.hostText.contains(QStringLiteral("images/photo.png")); }));
  testshot::save(host.window, QStringLiteral("paste-image-drop.png"));

  // Two undos: the drop, then the paste.
  view.undoManager()->undo();
  // Undo runs in reverse order, so the drop goes first and must leave the pasted text whole.
  EXPECT_EQ(view.string(), pasted);
  view.undoManager()->undo();
  EXPECT_EQ(view.string(), original);
}

TEST(PasteWindowTest, AnImageDroppedOnATablePictureLandsInTheCellUnderThePointer) {
  if (QGuiApplication::platformName() != QLatin1String("xcb")) GTEST_SKIP() << "needs an X server (xcb)";
  test::WrapperHost host(
      QStringLiteral("Trip costs:\n\n| Day | Place | Cost |\n| --- | --- | --- |\n| Mon | Lake | 40 |\n"
                     "| Tue | Hills | 25 |\n\nend"));
  host.wrapper.onPasteImage = [](platform::Pasteboard& pasteboard) -> std::optional<QString> {
    const QMimeData* data = pasteboard.contents();
    if (!data || !data->hasUrls()) return std::nullopt;
    return QStringLiteral("![%1](images/%1)").arg(data->urls().first().fileName());
  };
  host.make();
  ASSERT_TRUE(host.showActive(QSize(640, 420)));
  NativeTextView& view = host.view();
  view.setFocus();
  // Styling the whole text is what the loop relies on for a drawn table; without a picture
  // `renderedTableAt` gives nothing and the first assertion stops the test.
  host.coordinator->restyleDocument({Range(0, view.string().size())}, std::nullopt);
  testwait::run(50);

  // Dropped on the header cell "Place", then on the body cell "Hills".
  const struct {
    const char* cell;
    const char* photo;
    // The text expected in the host afterwards. Each entry reaches past its own row, to the
    // delimiter row or to "end", so a stray line break after the cell would be noticed.
    const char* row;
  } drops[] = {
      {"Place", "/tmp/header.png", "| Day | Place ![header.png](images/header.png) | Cost |\n| --- | --- | --- |\n"},
      {"Hills", "/tmp/hills.png", "| Tue | Hills ![hills.png](images/hills.png) | 25 |\n\nend"},
  };
  for (const auto& d : drops) {
    SCOPED_TRACE(d.cell);
    // Looked up afresh in each pass because the first drop lengthens the text: "
    // ![header.png](images/header.png)" is 33 characters, which moves "Hills" by as many. For
    // "Place", found at 21, the end of the cell's text is 26.
    const qsizetype cellEnd = view.string().indexOf(QString::fromLatin1(d.cell)) + qsizetype(qstrlen(d.cell));
    const std::optional<RenderedTable> table = view.renderedTableAt(cellEnd);
    ASSERT_TRUE(table) << "the table is not drawn as a picture";
    // The spot belongs to the picture, not to laid out text, so it is asked of the table; its
    // centre becomes the pointer position for both events.
    const std::optional<QRectF> spot = view.tableSpotRect(*table, cellEnd);
    ASSERT_TRUE(spot);
    const QPointF at = view.widgetFromView(spot->center());
    QMimeData image;
    image.setUrls({QUrl::fromLocalFile(QString::fromLatin1(d.photo))});
    QDragEnterEvent enter(at.toPoint(), Qt::CopyAction, &image, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&view, &enter);
    QDropEvent drop(at, Qt::CopyAction, &image, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&view, &drop);
    EXPECT_TRUE(drop.isAccepted());
    EXPECT_TRUE(testwait::until([&] { return host.hostText.contains(QString::fromLatin1(d.row)); }))
        << host.hostText.toStdString();
    // The table's source has just changed, so it is styled again to have an up-to-date picture for
    // the next pass and for the check after the loop.
    host.coordinator->restyleDocument({Range(0, view.string().size())}, std::nullopt);
    testwait::run(50);
  }
  // Still one table of three columns, drawn as a picture.
  EXPECT_TRUE(view.renderedTableAt(view.string().indexOf(QStringLiteral("Hills"))));
  testshot::save(host.window, QStringLiteral("paste-image-drop-table.png"));
}

}  // namespace
}  // namespace nv
