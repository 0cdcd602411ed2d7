// SPDX-License-Identifier: GPL-3.0-or-later
// A form run waits with the user; whatever changes its document meanwhile
// closes it: typed characters (not restyling), its window closing (without
// an alert, as the window is gone) or its workspace showing something else,
// whose transaction is cancelled at once.
#include <QImage>

#include "Platform/files/Paths.h"
#include "tests/App/plugincontrol/PluginCommandFixture.h"

namespace nv {
namespace {

// Starts a plugin whose form waits for the user, changes something about its document and checks
// whether the run survives. startForm() begins the run and returns it once the form waits; the
// tests then restyle or type, close the window, or turn the workspace to an image. ended() waits
// for the run to finish, after which the status tells the reason and the recorded dialogs show
// whether an alert came up.
const QString note = QStringLiteral("# A\n\nFirst note.\n");
const QString closedSentence = QStringLiteral("Plugin closed because the document changed. Run it again to continue.");
// The form has no fields, yet it still waits for an answer, and that pause is all the tests need.
const QByteArray formTool =
    R"({"format":2,"api":2,"id":"org.example.form","version":"1.0.0","name":"Form","scope":"document",)"
    R"("ui":{"schema":1,"fields":[]}})";

class PluginDocumentChangeGuardTest : public testing::PluginCommandTest {
 protected:
  // Starts the form run and waits until its form shows.
  std::shared_ptr<PluginController::Invocation> startForm(testing::CommandWindow& document) {
    PluginController& controller = PluginController::shared();
    controller.run(installed(QStringLiteral("form"), formTool), &document.proxy(), document.source());
    // Taken while the run is pending, so a test can still look into it after the controller has
    // finished with it.
    std::shared_ptr<PluginController::Invocation> run = controller.pending();
    // EXPECT and not ASSERT, since an ASSERT returns without a value and this method must return
    // the run.
    EXPECT_TRUE(testwait::until([&] { return !panels.empty() && panels.back()->isWaiting(); }));
    return run;
  }
};

TEST_F(PluginDocumentChangeGuardTest, TypingClosesThePendingRunButRestylingDoesNot) {
  testing::CommandWindow document(note);
  ASSERT_TRUE(document.bound());
  PluginController& controller = PluginController::shared();
  ASSERT_TRUE(startForm(document));

  // Changes an attribute of the first three characters and no text, so the run must stay open.
  document.textView().textStorage().addAttribute(platform::AttrKey::kern, 1.5, {0, 3});
  // Gives a close that was merely queued time to happen before the checks.
  testwait::run(50);
  EXPECT_TRUE(controller.pending());
  EXPECT_TRUE(panels.back()->isWaiting());

  document.textView().replaceCharacters({0, 0}, QStringLiteral("z"));
  ASSERT_TRUE(ended());
  EXPECT_EQ(controller.status(), closedSentence);
  ASSERT_EQ(dialogs->sheets.size(), 1u);
  EXPECT_EQ(dialogs->sheets[0].first.informativeText, closedSentence);
  EXPECT_TRUE(platform::alertButtons(dialogs->sheets[0].first).contains(QStringLiteral("Run Again")));
  // The panel must be closed exactly once, not again when the run ends.
  EXPECT_EQ(panels.back()->closes, 1);
}

TEST_F(PluginDocumentChangeGuardTest, ClosingTheWindowClosesTheRunWithoutAnAlert) {
  testing::CommandWindow document(note);
  ASSERT_TRUE(document.bound());
  PluginController& controller = PluginController::shared();
  const std::shared_ptr<PluginController::Invocation> run = startForm(document);
  ASSERT_TRUE(run);

  document.window->close();
  // The closed window deletes the editor pane with itself.
  (void)document.editor.pane.release();
  // The run outlives its window and must let go of it, which leaves no window to put a sheet on.
  EXPECT_FALSE(run->window);
  ASSERT_TRUE(ended());
  EXPECT_EQ(controller.status(), closedSentence);
  EXPECT_TRUE(dialogs->alerts.empty());
}

TEST_F(PluginDocumentChangeGuardTest, AWorkspaceShowingAnImageCancelsTheTransactionAtOnce) {
  testing::CommandWindow document(note);
  ASSERT_TRUE(document.bound());
  WorkspaceSession& workspace = workspaceFor(document.window, note.toUtf8());
  const QString image = workspace.root() + QStringLiteral("/picture.png");
  QImage pixels(4, 4, QImage::Format_RGB32);
  pixels.fill(Qt::blue);
  ASSERT_TRUE(pixels.save(image));
  PluginController& controller = PluginController::shared();
  const std::shared_ptr<PluginController::Invocation> run = startForm(document);
  ASSERT_TRUE(run);
  // Needed for the check after activate(): a transaction that was never active would pass it
  // without being cancelled.
  ASSERT_EQ(run->transaction->state(), MarkdownSourceTransaction::State::active);

  ASSERT_TRUE(workspace.activate(image));
  // Comes before ended() does any waiting, so the cancellation has to happen within activate() and
  // not in a later event.
  EXPECT_NE(run->transaction->state(), MarkdownSourceTransaction::State::active);
  ASSERT_TRUE(ended());
  EXPECT_EQ(controller.status(), closedSentence);
}

}  // namespace
}  // namespace nv
