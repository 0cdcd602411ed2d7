// SPDX-License-Identifier: GPL-3.0-or-later
// A host showing two documents of its own model in one editor window: the
// user types, scrolls and selects in one, looks at the other and comes back
// to find the offset, the selection and the undo history of the first.
#include <QGuiApplication>
#include <QTest>

#include "Platform/runtime/UndoManager.h"
#include "tests/support/EventLoopWait.h"
#include "tests/support/WindowScreenshot.h"
#include "tests/support/WrapperHost.h"

namespace nv {
namespace {

using platform::Range;

// Each arg call fills its marker everywhere it occurs, so word lands in both %1 places and i in
// both %2 places: with "alpha" and 0 the section reads "## alpha section 0" and "Some **alpha**
// words and `code` in section 0." Each section therefore holds the plain word "words" once, which
// the selection test searches for.
QString switchWindowDocument(const QString& title, const QString& word, int sections) {
  QString text = QStringLiteral("# %1\n\n").arg(title);
  for (int i = 0; i < sections; ++i)
    text += QStringLiteral("## %1 section %2\n\nSome **%1** words and `code` in section %2.\n\n").arg(word).arg(i);
  return text;
}

class DocumentSwitchWindowTest : public ::testing::Test {
 protected:
  // Both documents and the persist callback are in place before open() calls host.make(). The body
  // runs after all members are constructed, so the callback can already append to persisted.
  DocumentSwitchWindowTest() : host(QString()) {
    host.documents = {{QStringLiteral("A"), switchWindowDocument(QStringLiteral("Alpha notes"), "alpha", 120)},
                      {QStringLiteral("B"), switchWindowDocument(QStringLiteral("Beta notes"), "beta", 40)}};
    host.wrapper.onPersistScrollOffset = [this](const QString& id, double y) { persisted.append({id, y}); };
    host.bindDocument(QStringLiteral("A"));
  }
  // The window shown and active, with the host's first render done.
  void open() {
    // GTEST_SKIP returns from open() only, so a test has to check IsSkipped() after calling it or
    // it would go on without a window.
    if (QGuiApplication::platformName() != QLatin1String("xcb")) GTEST_SKIP() << "needs an X server (xcb)";
    host.make();
    ASSERT_TRUE(host.showActive(QSize(800, 600)));
    host.update();
    testwait::run(100);
  }
  // Typed keys at a clicked spot; the host renders again after the write-back, as it does.
  void typeAt(QPoint point, const QString& keys) {
    QTest::mouseClick(&host.view(), Qt::LeftButton, Qt::NoModifier, point);
    QTest::keyClicks(&host.view(), keys);
    testwait::turn();
    host.update();
  }
  // The top of the clip bounds, which is negative at rest when the scroll view has a top inset: an
  // inset of 30 gives -30.
  double scrollY() const { return host.scroll->clipBounds().top(); }

  test::WrapperHost host;
  QList<std::pair<QString, double>> persisted;
};

TEST_F(DocumentSwitchWindowTest, ComingBackToADocumentBringsBackItsOffsetSelectionAndHistory) {
  open();
  if (IsSkipped()) return;
  NativeTextView& view = host.view();
  const QString originalA = host.documents.value(QStringLiteral("A"));
  typeAt(QPoint(40, 60), QStringLiteral("Typed in A. "));
  EXPECT_TRUE(host.documents.value(QStringLiteral("A")).contains(QStringLiteral("Typed in A. ")));

  for (int i = 0; i < 6; ++i) host.wheel(240);
  testwait::run(200);
  const double offsetA = scrollY();
  // Far enough from the top that a switch resetting the scroll position could not pass for a
  // restored one.
  ASSERT_GT(offsetA, 300);
  // A word in the middle of the window: a click into it, then the word keys.
  const QPointF middle(0, host.scroll->clipBounds().center().y() - view.frame().top());
  // Searches forward from the character at the window's middle, so the word lies on screen or just
  // after it; -1 for no match fails the check below.
  const qsizetype word = view.string().indexOf(QStringLiteral("words"), view.characterIndexForInsertionAtPoint(middle));
  ASSERT_GT(word, 0);
  const QRectF wordRect = view.firstRectForCharacterRange(Range(word, 5));
  // The rectangle comes in screen coordinates, hence the mapping back to the widget before the
  // click.
  QTest::mouseClick(&view, Qt::LeftButton, Qt::NoModifier, view.mapFromGlobal(wordRect.center().toPoint()));
  // Ctrl+Left goes to the start of the clicked word and Ctrl+Shift+Right extends to its end,
  // giving exactly the five letters of "words".
  QTest::keyClick(&view, Qt::Key_Left, Qt::ControlModifier);
  QTest::keyClick(&view, Qt::Key_Right, Qt::ControlModifier | Qt::ShiftModifier);
  testwait::turn();
  host.update();
  const Range selectionA = view.selectedRange();
  ASSERT_EQ(selectionA, Range(word, 5));
  testshot::save(host.window, QStringLiteral("document-switch-a.png"));

  host.showDocument(QStringLiteral("B"));
  testwait::run(100);
  EXPECT_EQ(view.string(), host.documents.value(QStringLiteral("B")));
  // B has no earlier offset, so it opens at its resting position, just under the top inset.
  EXPECT_EQ(scrollY(), -host.scroll->contentInsets().top);
  ASSERT_FALSE(persisted.isEmpty());
  EXPECT_EQ(persisted.last().first, QStringLiteral("A"));
  EXPECT_NEAR(persisted.last().second, offsetA, 1);
  testshot::save(host.window, QStringLiteral("document-switch-b.png"));

  host.showDocument(QStringLiteral("A"));
  testwait::run(100);
  EXPECT_NEAR(scrollY(), offsetA, 1);
  EXPECT_EQ(view.selectedRange(), selectionA);
  testshot::save(host.window, QStringLiteral("document-switch-a-again.png"));

  // One undo must take out the whole typed run, although clicks, a selection and a switch to B
  // came after it.
  QTest::keyClick(&view, Qt::Key_Z, Qt::ControlModifier);
  testwait::turn();
  host.update();
  EXPECT_EQ(view.string(), originalA);
  EXPECT_EQ(host.documents.value(QStringLiteral("A")), originalA);
}

TEST_F(DocumentSwitchWindowTest, WithTheHostsUndoManagerUndoNeverChangesTheOtherDocument) {
  platform::UndoManager hostUndo;
  // Set before open(), because host.make() builds the editor from the wrapper.
  host.wrapper.undoManager = &hostUndo;
  open();
  if (IsSkipped()) return;
  NativeTextView& view = host.view();
  typeAt(QPoint(40, 60), QStringLiteral("Typed in A. "));
  // Without a step on the host's manager, the undo presses below would prove nothing.
  ASSERT_TRUE(hostUndo.canUndo());

  host.showDocument(QStringLiteral("B"));
  const QString textB = host.documents.value(QStringLiteral("B"));
  // Several presses, so that undo is also tried once A's typed step may be used up.
  for (int i = 0; i < 3; ++i) {
    QTest::keyClick(&view, Qt::Key_Z, Qt::ControlModifier);
    testwait::turn();
    host.update();
  }
  EXPECT_EQ(view.string(), textB);
  EXPECT_EQ(host.documents.value(QStringLiteral("B")), textB);
  testshot::save(host.window, QStringLiteral("document-switch-host-undo.png"));
}

}  // namespace
}  // namespace nv
