// Paste and an image drop in a shown editor built through the wrapper: HTML
// on the system clipboard pasted with a real Control+V through the X server
// becomes Markdown in one undo step, and an image file dropped on the text
// lands on its own line where it was dropped.
#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QDropEvent>
#include <QMimeData>
#include <QTest>
#include <iostream>

#include "MarkdownEngine/coordinator/NativeTextViewCoordinator.h"
#include "Platform/pasteboard/Pasteboard.h"
#include "Platform/runtime/UndoManager.h"
#include "tests/support/EventLoopWait.h"
#include "tests/support/WindowScreenshot.h"
#include "tests/support/WrapperHost.h"
#include "tests/support/Xdotool.h"

namespace nv {
namespace {

using platform::Range;

TEST(PasteWindowTest, ControlVOfHTMLPastesMarkdownAndAnImageDropLandsOnItsOwnLine) {
  test::WrapperHost host(QStringLiteral("# Pasted notes\n\nIntro line.\n\n\n\nend"));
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
  const qsizetype caret = original.indexOf(QStringLiteral("Intro line.")) + 13;
  view.setSelectedRange(Range(caret, 0));
  view.undoManager()->removeAllActions();

  auto* html = new QMimeData;
  html->setHtml(QStringLiteral("<h2>Shopping</h2><ul><li>apples</li><li><b>pears</b></li></ul><p>done</p>"));
  html->setText(QStringLiteral("Shopping\napples\npears\ndone"));
  QGuiApplication::clipboard()->setMimeData(html);
  testwait::turn();

  const QString windowID = QString::number(host.window.winId());
  const bool pastedOnX = testing::xdotool({QStringLiteral("windowfocus"), QStringLiteral("--sync"), windowID}) &&
                         QTest::qWaitForWindowActive(&host.window) &&
                         testing::xdotool({QStringLiteral("key"), QStringLiteral("ctrl+v")});
  if (!pastedOnX) {
    std::cerr << "xdotool could not press the keys; sending them through QTest\n";
    QTest::keyClick(&view, Qt::Key_V, Qt::ControlModifier);
  }
  ASSERT_TRUE(testwait::until([&] { return view.string() != original; }, 5000));
  const QString pasted = view.string();
  EXPECT_TRUE(pasted.contains(QStringLiteral("Intro line.\n\n## Shopping\n\n- apples\n- **pears**\n\ndone\n\nend")))
      << pasted.toStdString();
  EXPECT_EQ(view.undoManager()->undoActionName(), QStringLiteral("Paste"));
  testshot::save(host.window, QStringLiteral("paste-html.png"));

  // An image file dropped before "done".
  QMimeData image;
  image.setUrls({QUrl::fromLocalFile(QStringLiteral("/tmp/photo.png"))});
  const qsizetype done = pasted.indexOf(QStringLiteral("done"));
  const QPointF at = view.widgetFromView(view.caretRectForLocation(done + 2, platform::Affinity::downstream).center());
  QDragEnterEvent enter(at.toPoint(), Qt::CopyAction, &image, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(&view, &enter);
  EXPECT_EQ(view.selectedRange(), Range(done + 2, 0));
  QDropEvent drop(at, Qt::CopyAction, &image, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(&view, &drop);
  EXPECT_TRUE(drop.isAccepted());
  EXPECT_TRUE(view.string().contains(QStringLiteral("\n\ndo\n![photo.png](images/photo.png)\nne\n\nend")))
      << view.string().toStdString();
  EXPECT_TRUE(testwait::until([&] { return host.hostText.contains(QStringLiteral("images/photo.png")); }));
  testshot::save(host.window, QStringLiteral("paste-image-drop.png"));

  // Two undos: the drop, then the paste.
  view.undoManager()->undo();
  EXPECT_EQ(view.string(), pasted);
  view.undoManager()->undo();
  EXPECT_EQ(view.string(), original);
}

}  // namespace
}  // namespace nv
