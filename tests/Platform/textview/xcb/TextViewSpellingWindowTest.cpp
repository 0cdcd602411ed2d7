// SPDX-License-Identifier: GPL-3.0-or-later
// Spell checking in a text view in a real window: keys typed through the
// window mark the misspelled words with red wavy underlines, and the context
// menu opened with a right click replaces one with a guess.
#include <QApplication>
#include <QMainWindow>
#include <QMenu>
#include <QTemporaryDir>
#include <QWindow>

#include "Platform/spelling/SpellChecker.h"
#include "tests/support/SpellingFixture.h"
#include "tests/support/TextViewFixture.h"
#include "tests/support/WindowScreenshot.h"

namespace nv::platform {
namespace {

// Types misspelled words into a text view in an active X11 window and follows the marks from the
// checker to the screen. Setting up skips the test without an X server or the dictionary. Checking
// can still be pending after the keys are sent, so settle has to come before marks reads the
// ranges or redUnder counts pixels. The test then picks a guess from the context menu and undoes
// it, checking the marks after each change.
class TextViewSpellingWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (QGuiApplication::platformName() != QLatin1String("xcb")) GTEST_SKIP() << "needs an X server (xcb)";
    checker = testspelling::englishChecker(dir);
    if (!checker) GTEST_SKIP() << "needs the en_US dictionary (hunspell-en-us)";
    view = new TextView;
    QFont font = testing::testFont();
    font.setPixelSize(28);
    view->setTypingAttributes(AttributeDict{{AttrKey::font, font}});
    view->setTextContainerInset(QSizeF(12, 12));
    view->setSpellChecker(checker.get());
    view->setContinuousSpellCheckingEnabled(true);
    window.setCentralWidget(view);
    window.resize(520, 200);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    view->setFocus(Qt::OtherFocusReason);
    testwait::turn();
  }
  void TearDown() override {
    // Runs after a skipped SetUp as well, when there is no central widget and the delete gets a
    // null pointer. Otherwise the view goes first, since it was given a plain pointer to the
    // checker.
    delete window.takeCentralWidget();
    checker.reset();
  }
  void type(const QString& text) {
    // Takes Latin-1 text only, as each character is sent as a single byte.
    for (QChar c : text) QTest::keyClick(window.windowHandle(), c.toLatin1());
    testwait::turn();
  }
  void settle() {
    // A failed assertion here leaves only this helper; the calling test carries on.
    ASSERT_TRUE(testwait::until([&] { return !view->hasPendingSpellChecks(); }));
  }
  QList<Range> marks() const { return testspelling::spellingMarks(*view); }
  // Red pixels under the text of `range` on screen.
  int redUnder(Range range) {
    // Downstream at the start and upstream at the end keep both carets beside the range's own
    // characters, even where a line wraps.
    const QRectF first = view->caretRectForLocation(range.location, Affinity::downstream);
    const QRectF last = view->caretRectForLocation(range.end(), Affinity::upstream);
    const QRect band =
        QRectF(QPointF(first.left(), first.center().y()), QPointF(last.right(), first.bottom() + 6)).toAlignedRect();
    const QImage image = view->grab(band).toImage();
    int red = 0;
    for (int y = 0; y < image.height(); ++y)
      for (int x = 0; x < image.width(); ++x) {
        const QColor c = image.pixelColor(x, y);
        // Adds 1 for a strongly red pixel: (200, 60, 60) counts, while black text and a white
        // background do not.
        red += c.red() > 150 && c.green() < 100 && c.blue() < 100;
      }
    return red;
  }

  QTemporaryDir dir;
  std::unique_ptr<SpellChecker> checker;
  QMainWindow window;
  TextView* view = nullptr;
};

TEST_F(TextViewSpellingWindowTest, TypedMisspellingsGetWavyUnderlinesAndAGuessReplacesOne) {
  type(QStringLiteral("teh wrodg word"));
  settle();
  testwait::run(100);
  // "teh" covers 0 to 2 and "wrodg" 4 to 8; "word" at 10 is spelled correctly and stays unmarked.
  EXPECT_EQ(marks(), (QList<Range>{Range(0, 3), Range(4, 5)}));
  EXPECT_GT(redUnder(Range(0, 3)), 5);
  EXPECT_GT(redUnder(Range(4, 5)), 5);
  EXPECT_EQ(redUnder(Range(10, 4)), 0);
  testshot::save(window, QStringLiteral("textview-spelling-marks.png"));

  const QRectF caret = view->caretRectForLocation(1, Affinity::downstream);
  // Aims a little right of the caret before the "e", so inside "teh". The point goes from view to
  // widget to window coordinates because the click is sent to the window.
  const QPoint at = view->mapTo(&window, view->widgetFromView(QPointF(caret.x() + 4, caret.center().y())).toPoint());
  QTest::mouseClick(window.windowHandle(), Qt::RightButton, Qt::NoModifier, at);
  ASSERT_TRUE(testwait::until([] { return qobject_cast<QMenu*>(QApplication::activePopupWidget()) != nullptr; }));
  auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
  ASSERT_FALSE(menu->actions().isEmpty());
  EXPECT_EQ(menu->actions().first()->text(), QStringLiteral("the"));
  testwait::run(100);
  testshot::save(*menu, QStringLiteral("textview-spelling-menu.png"));
  // Down moves to the first entry, checked above to be "the", and Return triggers it.
  QTest::keyClick(menu, Qt::Key_Down);
  QTest::keyClick(menu, Qt::Key_Return);
  ASSERT_TRUE(testwait::until([&] { return view->string() == QStringLiteral("the wrodg word"); }));
  settle();
  // "the" is as long as "teh", so the other mark keeps its place.
  EXPECT_EQ(marks(), QList<Range>{Range(4, 5)});
  testwait::run(100);
  EXPECT_EQ(redUnder(Range(0, 3)), 0);
  testshot::save(window, QStringLiteral("textview-spelling-replaced.png"));

  // One undo takes back the whole replacement, and the restored word has to be marked again.
  QTest::keyClick(window.windowHandle(), Qt::Key_Z, Qt::ControlModifier);
  ASSERT_TRUE(testwait::until([&] { return view->string() == QStringLiteral("teh wrodg word"); }));
  settle();
  EXPECT_EQ(marks(), (QList<Range>{Range(0, 3), Range(4, 5)}));
}

}  // namespace
}  // namespace nv::platform
