// SPDX-License-Identifier: GPL-3.0-or-later
// A document window's questions on a real X server: the alert opens over its
// window with the first button as default and answers the button chosen by
// keys, and one settled elsewhere ends alone; the save panel takes a typed
// name and answers the path, or nothing when cancelled. Screenshots of the
// whole screen show the sheet over the window.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>

#include "App/documents/DocumentPrompts.h"
#include "tests/support/EventLoopWait.h"

namespace nv {
namespace {

// Drives WidgetDocumentPrompts with key events sent to whichever widget has the focus. A test asks
// its question with a callback that stores the answer in an optional, then lets the event loop run
// until the dialog is up and, later, until the optional is filled. An alert answers with the index
// of a button in the list it was given, counted from 0, whatever the order on screen. The fixture
// supplies the active window that the dialogs open over.
class DocumentPromptsWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Skipping in SetUp also keeps the test body from running, so no test meets the null window.
    if (QGuiApplication::platformName() != QLatin1String("xcb")) GTEST_SKIP() << "needs an X server (xcb)";
    window = std::make_unique<QWidget>();
    window->setWindowTitle(QStringLiteral("Notes.md"));
    window->setGeometry(60, 60, 640, 420);
    window->show();
    window->activateWindow();
    // The window has to be active before a dialog opens over it, because the tests find their key
    // target through the application's focus widget.
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
  }

  // The modal dialog of type T shown over the window, once it has focus.
  template <typename T>
  T* shownDialog() {
    // Holds what the latest probe saw, and stays null if no dialog of type T came up, so callers
    // check it before use.
    T* dialog = nullptr;
    testwait::until([&] {
      // The cast gives null both when nothing is modal and when the modal widget is of another
      // type; either way the wait goes on.
      dialog = qobject_cast<T*>(QApplication::activeModalWidget());
      return dialog && dialog->isVisible() && QApplication::focusWidget() &&
             dialog->isAncestorOf(QApplication::focusWidget());
    });
    return dialog;
  }

  // Runs the event loop briefly first, so that pending painting can reach the screen. A failed
  // ASSERT in here leaves only this helper, and the calling test carries on.
  void saveScreen(const QString& name) {
    testwait::run(100);
    const QPixmap shot = QGuiApplication::primaryScreen()->grabWindow(0);
    ASSERT_TRUE(QDir().mkpath(QStringLiteral(NORVEL_SCREENSHOT_DIR)));
    EXPECT_TRUE(shot.save(QStringLiteral(NORVEL_SCREENSHOT_DIR "/") + name));
  }

  // Outlives the prompts, which are locals of the test bodies and hold a plain pointer to it.
  std::unique_ptr<QWidget> window;
};

// Escape answers the last button, the one that cancels.
TEST_F(DocumentPromptsWindowTest, EscapeAnswersTheLastButton) {
  WidgetDocumentPrompts prompts(window.get());
  // Empty means not answered yet, which a plain int could not tell from button 0.
  std::optional<int> answer;
  prompts.alert({QStringLiteral("Do you want to save the changes made to the document “Untitled”?"),
                 QStringLiteral("Your changes will be lost if you don’t save them."),
                 {QStringLiteral("Save…"), QStringLiteral("Don’t Save"), QStringLiteral("Cancel")}},
                [&](int button) { answer = button; });
  QMessageBox* box = shownDialog<QMessageBox>();
  ASSERT_NE(box, nullptr);
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
  ASSERT_TRUE(testwait::until([&] { return answer.has_value(); }));
  // Three buttons were given, so the last one, Cancel, has index 2.
  EXPECT_EQ(*answer, 2);
}

// An alert settled elsewhere ends as if dismissed; another one stays open.
TEST_F(DocumentPromptsWindowTest, DismissEndsOnlyTheAlertAskingThatQuestion) {
  WidgetDocumentPrompts prompts(window.get());
  const DocumentAlert changed{
      QStringLiteral("“Notes” was changed by another application."),
      {},
      {QStringLiteral("Keep My Version"), QStringLiteral("Revert to the File"), QStringLiteral("Decide Later")}};
  const DocumentAlert other{QStringLiteral("Revert to the last saved version of “Notes”?"),
                            {},
                            {QStringLiteral("Revert"), QStringLiteral("Cancel")}};
  std::optional<int> changedAnswer;
  std::optional<int> otherAnswer;
  // Both alerts are to be open at once, so alert() must return without waiting for its answer.
  prompts.alert(other, [&](int button) { otherAnswer = button; });
  prompts.alert(changed, [&](int button) { changedAnswer = button; });
  // Searches all top-level widgets, since activeModalWidget() names just one dialog while two are
  // open here. A box is recognised by its text, which is the alert's message.
  const auto shown = [](const DocumentAlert& alert) {
    for (QWidget* widget : QApplication::topLevelWidgets()) {
      auto* box = qobject_cast<QMessageBox*>(widget);
      if (box && box->isVisible() && box->text() == alert.message) return true;
    }
    return false;
  };
  ASSERT_TRUE(testwait::until([&] { return shown(changed) && shown(other); }));
  // The alert is picked out by its content; no handle was kept from the call that opened it.
  prompts.dismiss(changed);
  ASSERT_TRUE(testwait::until([&] { return changedAnswer.has_value(); }));
  // Dismissing counts as the last button: index 2 of three here, and index 1 of two for the other
  // alert below.
  EXPECT_EQ(*changedAnswer, 2);
  // The answer may arrive before the box is hidden, so this is waited for as well.
  EXPECT_TRUE(testwait::until([&] { return !shown(changed); }));
  // Checked only after the first box has gone, when a dismissal that closed both would show.
  EXPECT_TRUE(shown(other));
  EXPECT_FALSE(otherAnswer.has_value());
  prompts.dismissAll();
  ASSERT_TRUE(testwait::until([&] { return otherAnswer.has_value(); }));
  EXPECT_EQ(*otherAnswer, 1);
}

TEST_F(DocumentPromptsWindowTest, AlertOverTheWindowAnswersTheButtonChosenByKeys) {
  WidgetDocumentPrompts prompts(window.get());
  std::optional<int> answer;
  prompts.alert(
      {QStringLiteral("“Notes” was changed by another application."),
       QStringLiteral("Keep your version, or revert to the file on disk?"),
       {QStringLiteral("Keep My Version"), QStringLiteral("Revert to the File"), QStringLiteral("Decide Later")}},
      [&](int button) { answer = button; });
  QMessageBox* box = shownDialog<QMessageBox>();
  ASSERT_NE(box, nullptr);
  EXPECT_EQ(box->parentWidget(), window.get());
  // Window modality blocks the note's own window and leaves other windows of the application
  // usable.
  EXPECT_EQ(box->windowModality(), Qt::WindowModal);
  ASSERT_NE(box->defaultButton(), nullptr);
  EXPECT_EQ(box->defaultButton()->text().toStdString(), "Keep My Version");
  saveScreen(QStringLiteral("DocumentPromptsAlert.png"));

  // Tab to the second button and press it with the space bar.
  QWidget* focused = QApplication::focusWidget();
  // Remembered so that the loop below can tell when Tab has gone full circle.
  auto* first = qobject_cast<QPushButton*>(focused);
  ASSERT_NE(first, nullptr);
  // Goes by label and not by a fixed number of Tabs, since the platform style may arrange the
  // buttons in another order than the list. It ends at the wanted button, when the focus leaves
  // the push buttons, or back at the first one.
  while (QApplication::focusWidget() && qobject_cast<QPushButton*>(QApplication::focusWidget()) &&
         qobject_cast<QPushButton*>(QApplication::focusWidget())->text() != QStringLiteral("Revert to the File")) {
    QWidget* before = QApplication::focusWidget();
    QTest::keyClick(before, Qt::Key_Tab);
    testwait::run(20);
    if (QApplication::focusWidget() == first) break;
  }
  ASSERT_EQ(qobject_cast<QPushButton*>(QApplication::focusWidget())->text().toStdString(), "Revert to the File");
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
  ASSERT_TRUE(testwait::until([&] { return answer.has_value(); }));
  EXPECT_EQ(*answer, 1);
  // The old box must be gone before the next alert opens, or shownDialog() could return it again.
  EXPECT_TRUE(testwait::until([] { return QApplication::activeModalWidget() == nullptr; }));

  // Return takes the default button; Escape in a two-button alert cancels.
  for (const auto& [key, expected] : {std::pair{Qt::Key_Return, 0}, std::pair{Qt::Key_Escape, 1}}) {
    // Without the reset, the wait below would end at once on the answer of the previous round.
    answer.reset();
    prompts.alert({QStringLiteral("You don’t have permission to save “Notes”."),
                   QString(),
                   {QStringLiteral("Save As…"), QStringLiteral("Cancel")}},
                  [&](int button) { answer = button; });
    ASSERT_NE(shownDialog<QMessageBox>(), nullptr);
    QTest::keyClick(QApplication::focusWidget(), key);
    ASSERT_TRUE(testwait::until([&] { return answer.has_value(); }));
    // With two buttons, Return gives 0 for the default "Save As…" and Escape gives 1 for "Cancel".
    EXPECT_EQ(*answer, expected);
  }
}

TEST_F(DocumentPromptsWindowTest, SavePanelTakesATypedNameOrNothingWhenCancelled) {
  QTemporaryDir folder;
  ASSERT_TRUE(folder.isValid());
  WidgetDocumentPrompts prompts(window.get());
  // The outer optional tells whether the panel has answered, the inner one whether it gave a path.
  // Cancelling therefore leaves the outer one filled and the inner one empty.
  std::optional<std::optional<QString>> answer;
  prompts.savePanel(folder.filePath(QStringLiteral("Untitled.md")),
                    [&](std::optional<QString> path) { answer = path; });
  auto* dialog = shownDialog<QFileDialog>();
  ASSERT_NE(dialog, nullptr);
  EXPECT_EQ(dialog->windowModality(), Qt::WindowModal);
  // The cast also proves that the name field has the focus from the start, so a user can type at
  // once.
  auto* nameField = qobject_cast<QLineEdit*>(QApplication::focusWidget());
  ASSERT_NE(nameField, nullptr);
  EXPECT_EQ(nameField->text().toStdString(), "Untitled.md");
  // Replace the suggested name by typing, then save with Return.
  QTest::keyClick(nameField, Qt::Key_A, Qt::ControlModifier);
  QTest::keyClicks(nameField, QStringLiteral("Plans.md"));
  saveScreen(QStringLiteral("DocumentPromptsSavePanel.png"));
  QTest::keyClick(nameField, Qt::Key_Return);
  ASSERT_TRUE(testwait::until([&] { return answer.has_value(); }));
  ASSERT_TRUE(answer->has_value());
  // Canonical paths resolve symbolic links, so a temporary folder reached through a link still
  // compares equal. Only the folder is compared this way, because canonicalFilePath() is empty for
  // a file that does not exist, and choosing a name need not create one.
  EXPECT_EQ(QFileInfo(QFileInfo(**answer).path()).canonicalFilePath().toStdString(),
            QFileInfo(folder.path()).canonicalFilePath().toStdString());
  EXPECT_EQ(QFileInfo(**answer).fileName().toStdString(), "Plans.md");

  // Back to unanswered, so that the wait after Escape sees the second panel's answer and not
  // "Plans.md".
  answer.reset();
  prompts.savePanel(folder.filePath(QStringLiteral("Untitled.md")),
                    [&](std::optional<QString> path) { answer = path; });
  dialog = shownDialog<QFileDialog>();
  ASSERT_NE(dialog, nullptr);
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
  ASSERT_TRUE(testwait::until([&] { return answer.has_value(); }));
  // The callback did run, but with no path.
  EXPECT_FALSE(answer->has_value());
}

}  // namespace
}  // namespace nv
