// SPDX-License-Identifier: GPL-3.0-or-later
// What a plugin run's result does to the document: the preview text, the
// review alert of a run without a panel, small selection edits applied at
// once, the text flow with Insert, Back and Apply, copying the shown text,
// and one undo step named after the plugin for every apply.
#include <QClipboard>
#include <QGuiApplication>
#include <QPlainTextEdit>

#include "App/plugincontrol/PluginRunnerEnvironment.h"
#include "Editor/plugins/PluginEdit.h"
#include "Editor/plugins/PluginKitError.h"
#include "Platform/async/SpawnedTask.h"
#include "Platform/runtime/UndoManager.h"
#include "tests/App/plugincontrol/PluginCommandFixture.h"

namespace nv {
namespace {

using Event = PluginNativePanel::Event;
using Content = PluginNativePanel::Model::Content;

// This sentence and the next are compared word for word with what the controller reports, so a
// change of wording there must be made here as well.
const QString changedSentence =
    QStringLiteral("The document changed or this selection cannot be edited safely. Run the plugin again.");
const QString closedSentence = QStringLiteral("Plugin closed because the document changed. Run it again to continue.");

// From API 2 on every plugin declares a form (here one without fields).
QByteArray manifest(const QString& id, int api, const QString& name, const QString& scope) {
  // The first arg() fills both places of %1; the second fills %2 to %4 in one pass, so a percent
  // sign in a name is not expanded again. The object is left open for the members that depend on
  // the API, and the return closes it.
  QString json = QStringLiteral(R"({"format":%1,"api":%1,"id":"org.example.%2","version":"1.0.0","name":"%3",)"
                                R"("scope":"%4")")
                     .arg(api)
                     .arg(id, name, scope);
  if (api >= 2) json += QStringLiteral(R"(,"ui":{"schema":1,"fields":[]})");
  if (api >= 3) json += QStringLiteral(R"(,"permissions":[])");
  return (json + u'}').toUtf8();
}

// The task writes through expired and uses controller as plain pointers, so both must outlive it.
// A normal return leaves expired as the caller set it, which lets the caller tell it from a thrown
// error.
async::Task<void> presentWithoutPanel(PluginController* controller, std::shared_ptr<PluginController::Invocation> run,
                                      bool* expired) {
  try {
    co_await controller->presentText(QStringLiteral("Note"), run, PluginSnapshot{});
  } catch (MarkdownSourceTransactionError error) {
    *expired = error == MarkdownSourceTransactionError::expired;
  }
}

PluginResult editsResult(std::vector<PluginEdit> edits) { return PluginResult::Edits{std::move(edits)}; }

TEST(PluginPreviewText, HunksShowReplacedAndInsertedLinesInUtf16Units) {
  const QString source = QStringLiteral("xyz\na\nb\n");
  // In "xyz\na\nb\n" the letter a is at 4 and b at 6, so 4..<7 covers "a\nb" and gives two removed
  // lines. An empty side still prints one bare line, as the insertion at 2 and the deletion of
  // "xyz" show. Two hunks are parted by an empty line. The removal sign is U+2212, not a hyphen.
  const struct {
    std::vector<PluginEdit> edits;
    QString source;
    QString preview;
  } cases[] = {
      {{{4, 7, QStringLiteral("c")}}, source, QStringLiteral("@@ 4..<7 @@\n\u2212 a\n\u2212 b\n+ c")},
      {{{2, 2, QStringLiteral("new\nline")}}, source, QStringLiteral("@@ 2..<2 @@\n\u2212 \n+ new\n+ line")},
      {{{0, 3, QString()}}, source, QStringLiteral("@@ 0..<3 @@\n\u2212 xyz\n+ ")},
      {{{0, 1, QStringLiteral("X")}, {4, 5, QStringLiteral("A")}},
       source,
       QStringLiteral("@@ 0..<1 @@\n\u2212 x\n+ X\n\n@@ 4..<5 @@\n\u2212 a\n+ A")},
      // After an emoji (two UTF-16 units) the offsets count units, not characters.
      {{{3, 4, QStringLiteral("B")}}, QStringLiteral("\U0001F600 b"), QStringLiteral("@@ 3..<4 @@\n\u2212 b\n+ B")},
  };
  for (const auto& [edits, text, preview] : cases) {
    SCOPED_TRACE(preview.toStdString());
    EXPECT_EQ(PluginController::previewText(edits, text), preview);
  }
}

// Sheets stay open until a test answers them: it waits for one to appear in dialogs->sheets, then
// calls the stored callback with a button's index, 0 to apply and 1 to cancel.
class PluginReviewApplyTest : public testing::PluginCommandTest {
 protected:
  // The run has shown its review alert.
  bool alertShown(std::size_t count = 1) {
    // Counts every sheet recorded so far, answered ones included. The second alert of a test must
    // therefore be awaited with 2, since 1 would be true at once.
    return testwait::runUntil([&] { return dialogs->sheets.size() >= count; }, std::chrono::seconds(20));
  }
  static QString accessoryText(const platform::AlertSpec& spec) {
    // A missing accessory, or one that is not a text box, gives an empty string, so the comparison
    // fails instead of crashing.
    const auto* box = qobject_cast<const QPlainTextEdit*>(spec.accessory.data());
    return box ? box->toPlainText() : QString();
  }
  // The editor has the text, and its host has had it written back.
  static bool shows(testing::CommandWindow& document, const QString& text) {
    // The two copies need not change together, so both are polled until they agree or ten seconds
    // pass.
    return testwait::runUntil([&] { return document.proxy().text() == text && document.editor.text == text; },
                              std::chrono::seconds(10));
  }
};

TEST_F(PluginReviewApplyTest, ARealPluginEditsASelectionAtOnceAndADocumentAfterReview) {
  if (PluginRunnerEnvironment::defaults().runnerPath.isEmpty())
    GTEST_SKIP() << "the plugin runner is not built beside this program";
  // The script replaces all the text it is handed. For a selection that is "abc", so its edit 0..3
  // is counted from the selection's start and lands at 2..5 of the document; for the whole
  // document it is 0..7.
  const QByteArray upper =
      R"(function run(s){ return {kind: "edits", edits: [{start: 0, end: s.text.length, text: s.text.toUpperCase()}]}; })";
  const QString text = QStringLiteral("x abc y");
  testing::CommandWindow document(text);
  ASSERT_TRUE(document.bound());
  PluginController& controller = PluginController::shared();

  // Selection scope without a form: applied unseen, as one undo step.
  document.textView().setSelectedRange({2, 3});
  controller.run(
      installed(QStringLiteral("upper"),
                manifest(QStringLiteral("upper"), 1, QStringLiteral("Upper"), QStringLiteral("selection")), upper),
      &document.proxy(), document.source());
  ASSERT_TRUE(ended());
  EXPECT_EQ(controller.status(), QStringLiteral("Plugin changes applied."));
  // The status alone would read the same after an approved alert; the empty list shows that nobody
  // was asked.
  EXPECT_TRUE(dialogs->sheets.empty());
  ASSERT_TRUE(shows(document, QStringLiteral("x ABC y")));
  EXPECT_EQ(document.editor.undo.undoActionName(), QStringLiteral("Upper"));
  // A single undo must bring back the whole text, which shows that the apply was one step.
  document.editor.undo.undo();
  ASSERT_TRUE(shows(document, text));

  // Document scope: reviewed first, with exactly the preview in its box.
  const InstalledPlugin whole =
      installed(QStringLiteral("whole"),
                manifest(QStringLiteral("whole"), 1, QStringLiteral("Upper All"), QStringLiteral("document")), upper);
  controller.run(whole, &document.proxy(), document.source());
  ASSERT_TRUE(alertShown());
  const platform::AlertSpec& review = dialogs->sheets[0].first;
  EXPECT_EQ(dialogs->sheetWindows[0], document.window.data());
  EXPECT_EQ(review.messageText, QStringLiteral("Review Plugin Changes"));
  EXPECT_EQ(review.informativeText, QStringLiteral("Upper All"));
  // The order matters: a button's place in this list is the response that the callbacks below
  // pass, and escapeButton 1 makes Escape cancel.
  EXPECT_EQ(platform::alertButtons(review), QStringList({QStringLiteral("Apply Changes"), QStringLiteral("Cancel")}));
  EXPECT_EQ(review.escapeButton, 1);
  EXPECT_EQ(accessoryText(review), QStringLiteral("@@ 0..<7 @@\n\u2212 x abc y\n+ X ABC Y"));
  // Set only while the alert is open; it must be cleared once the sheet has been answered.
  EXPECT_TRUE(controller.previewAlert());
  dialogs->sheets[0].second(1);
  ASSERT_TRUE(ended());
  EXPECT_EQ(controller.status(), QStringLiteral("Plugin changes cancelled."));
  EXPECT_FALSE(controller.previewAlert());
  EXPECT_EQ(document.proxy().text(), text);

  // The cancelled run must leave nothing behind that stops the same plugin from running again.
  controller.run(whole, &document.proxy(), document.source());
  ASSERT_TRUE(alertShown(2));
  dialogs->sheets[1].second(0);
  ASSERT_TRUE(ended());
  EXPECT_EQ(controller.status(), QStringLiteral("Plugin changes applied."));
  ASSERT_TRUE(shows(document, QStringLiteral("X ABC Y")));
  document.editor.undo.undo();
  EXPECT_TRUE(shows(document, text));
}

TEST_F(PluginReviewApplyTest, SelectionEditsAskFirstOnlyPastTheirLimits) {
  // "abc" is replaced: 3 units plus the replacement's length, and its line breaks.
  const struct {
    // The limits lie at 2048 units and 40 line breaks. With the 3 units of "abc", 2045 makes 2048
    // and is applied at once, while 2046 makes 2049 and is reviewed. The 41 line breaks make only
    // 44 units, so there the breaks alone decide.
    QString replacement;
    bool reviewed;
  } cases[] = {
      {QString(2045, u'x'), false},
      {QString(2046, u'x'), true},
      {QString(40, u'\n'), false},
      {QString(41, u'\n'), true},
  };
  const QString text = QStringLiteral("\U0001F600 abc y");
  const InstalledPlugin plugin = installed(
      QStringLiteral("sel"), manifest(QStringLiteral("sel"), 1, QStringLiteral("Sel"), QStringLiteral("selection")));
  for (const auto& [replacement, reviewed] : cases) {
    SCOPED_TRACE(replacement.size());
    SCOPED_TRACE(reviewed);
    // Each case changes the text, so each gets a window of its own.
    testing::CommandWindow document(text);
    ASSERT_TRUE(document.bound());
    // The fixture's list lasts across the loop; without clearing it, sheets[0] and the count would
    // refer to an earlier case.
    dialogs->sheets.clear();
    // The range 0..3 is relative to the selection, so it stands for 3..6 of the document.
    answering(editsResult({{0, 3, replacement}}));
    // After the emoji's two units: the selection is "abc".
    document.textView().setSelectedRange({3, 3});
    PluginController::shared().run(plugin, &document.proxy(), document.source());
    if (reviewed) {
      ASSERT_TRUE(alertShown());
      dialogs->sheets[0].second(0);
    }
    ASSERT_TRUE(ended());
    EXPECT_EQ(dialogs->sheets.size(), reviewed ? 1u : 0u);
    EXPECT_EQ(PluginController::shared().status(), QStringLiteral("Plugin changes applied."));
    // Both routes must end in the same text, with the emoji's two units intact.
    EXPECT_TRUE(shows(document, QStringLiteral("\U0001F600 ") + replacement + QStringLiteral(" y")));
  }
}

TEST_F(PluginReviewApplyTest, CancellingOrChangingTheDocumentDuringReviewAppliesNothing) {
  const QString text = QStringLiteral("x abc y");
  testing::CommandWindow document(text);
  ASSERT_TRUE(document.bound());
  // Set once and used by all three runs below.
  answering(editsResult({{0, 1, QStringLiteral("X")}}));
  const InstalledPlugin plugin = installed(
      QStringLiteral("doc"), manifest(QStringLiteral("doc"), 1, QStringLiteral("Doc"), QStringLiteral("document")));
  PluginController& controller = PluginController::shared();

  // Cancelled from the menu: the sheet ends as aborted and nothing applies.
  controller.run(plugin, &document.proxy(), document.source());
  ASSERT_TRUE(alertShown());
  controller.cancel();
  ASSERT_TRUE(ended());
  // Exactly one sheet was ended from the program's side, and with the abort response rather than a
  // button's index.
  EXPECT_EQ(dialogs->endedResponses, std::vector<int>{platform::Dialogs::abortResponse});
  EXPECT_EQ(controller.status(), QStringLiteral("Plugin changes cancelled."));
  EXPECT_EQ(document.proxy().text(), text);

  // The document changes while the alert is up; "Apply Changes" then applies
  // nothing and says why, offering to run again.
  controller.run(plugin, &document.proxy(), document.source());
  ASSERT_TRUE(alertShown(2));
  // Inserts at the very end, far from the edit at 0..<1. The edit would still fit, but any change
  // since the run began must stop it.
  document.textView().replaceCharacters({7, 0}, QStringLiteral("!"));
  dialogs->sheets[1].second(0);
  ASSERT_TRUE(ended());
  EXPECT_EQ(controller.status(), changedSentence);
  // The third sheet is the one that reports the failure. The run has ended although nobody
  // answered it.
  ASSERT_EQ(dialogs->sheets.size(), 3u);
  EXPECT_EQ(dialogs->sheets[2].first.informativeText, changedSentence);
  EXPECT_TRUE(platform::alertButtons(dialogs->sheets[2].first).contains(QStringLiteral("Run Again")));
  EXPECT_EQ(document.proxy().text(), text + u'!');

  // The window goes with its alert unanswered: the run ends all the same.
  controller.run(plugin, &document.proxy(), document.source());
  // The failure alert took the third place, so this run's alert is the fourth.
  ASSERT_TRUE(alertShown(4));
  document.destroyWindow();
  ASSERT_TRUE(ended());
  EXPECT_EQ(controller.status(), QStringLiteral("Plugin changes cancelled."));
  // The window is destroyed, so the text is read from its host and not through the proxy.
  EXPECT_EQ(document.editor.text, text + u'!');
}

TEST_F(PluginReviewApplyTest, TextNeedsAPanelAndAnApiThatAllowsIt) {
  testing::CommandWindow document(QStringLiteral("x abc y"));
  ASSERT_TRUE(document.bound());
  PluginController& controller = PluginController::shared();

  // Text results came with API 2.
  answering(PluginResult::Text{QStringLiteral("Note")});
  // The manifest declares API 1 while the runner's answer is text, so the result itself is what
  // must be refused.
  controller.run(installed(QStringLiteral("text"),
                           manifest(QStringLiteral("text"), 1, QStringLiteral("Text"), QStringLiteral("document"))),
                 &document.proxy(), document.source());
  ASSERT_TRUE(ended());
  // The expected status comes from the controller's own message for this error, so the wording is
  // not repeated here.
  EXPECT_EQ(
      controller.status(),
      controller.message(std::make_exception_ptr(PluginKitError(QLatin1StringView("incompatible-api"), QString()))));
  EXPECT_EQ(document.proxy().text(), QStringLiteral("x abc y"));

  // Without a panel there is nowhere to show text.
  const auto run = std::make_shared<PluginController::Invocation>(
      QUuid::createUuid(), testing::scriptPlugin(), nullptr, PluginSnapshot{}, 0, document.window, nullptr, nullptr);
  bool expired = false;
  // The task holds pointers to locals of this test, so the wait on the next line must see it
  // finish before the test returns.
  const async::TaskHandle<void> task = async::spawnOnMain(presentWithoutPanel(&controller, run, &expired));
  ASSERT_TRUE(testwait::runUntil([&] { return task.isFinished(); }));
  EXPECT_TRUE(expired);
  // The same error, shown to the user, must read as the changed-document sentence.
  EXPECT_EQ(controller.message(std::make_exception_ptr(MarkdownSourceTransactionError::expired)), changedSentence);
}

TEST_F(PluginReviewApplyTest, TextIsInsertedAfterPreviewAndBackReturnsToIt) {
  const QString text = QStringLiteral("x abc y");
  testing::CommandWindow document(text);
  ASSERT_TRUE(document.bound());
  answering(PluginResult::Text{QStringLiteral("Note")});
  const InstalledPlugin plugin =
      installed(QStringLiteral("note"),
                manifest(QStringLiteral("note"), 2, QStringLiteral("Note Tool"), QStringLiteral("selection")));
  PluginController& controller = PluginController::shared();
  document.textView().setSelectedRange({2, 3});
  // The panel hands these out in order: submit starts the run, insert opens the preview, back
  // returns to the text, and the second insert previews again for apply to confirm.
  answerPanels({Event{Event::Kind::submit}, Event{Event::Kind::insert}, Event{Event::Kind::back},
                Event{Event::Kind::insert}, Event{Event::Kind::apply}});

  controller.run(plugin, &document.proxy(), document.source());
  ASSERT_TRUE(ended());
  EXPECT_EQ(controller.status(), QStringLiteral("Plugin changes applied."));
  // The selection covers 2..<5, and the note goes in behind it at 5, leaving "abc" in place.
  ASSERT_TRUE(shows(document, QStringLiteral("x abcNote y")));
  EXPECT_EQ(document.editor.undo.undoActionName(), QStringLiteral("Note Tool"));
  const testing::ScriptedPluginPanel& panel = *panels.at(0);
  std::vector<QString> shown;
  // contents and texts run in parallel, one entry for each state the panel showed. Only text and
  // preview states are collected, so others may come between them without failing the test.
  for (std::size_t index = 0; index < panel.contents.size(); ++index) {
    const Content& content = panel.contents[index];
    if (content == Content::text) shown.push_back(QStringLiteral("text ") + panel.texts[index]);
    if (const auto* preview = content.get<Content::Preview>()) {
      shown.push_back(QStringLiteral("preview%1 ").arg(preview->canGoBack ? QStringLiteral(" back") : QString()) +
                      preview->text);
    }
  }
  // The offset 3 is the end of the three selected units, not a place in the document. Nothing is
  // removed, hence the bare minus line.
  const QString insertion = QStringLiteral("preview back @@ 3..<3 @@\n\u2212 \n+ Note");
  EXPECT_EQ(shown,
            std::vector<QString>({QStringLiteral("text Note"), insertion, QStringLiteral("text Note"), insertion}));
  document.editor.undo.undo();
  EXPECT_TRUE(shows(document, text));

  // Replacing "abc" by itself changes nothing and says so in the panel.
  answering(PluginResult::Text{QStringLiteral("abc")});
  // Cancel only closes the panel here. The status must stay at the message and not turn into a
  // cancelled one.
  answerPanels({Event{Event::Kind::submit}, Event{Event::Kind::replace}, Event{Event::Kind::cancel}});
  // The earlier apply and undo changed the text, so the selection is set anew.
  document.textView().setSelectedRange({2, 3});
  controller.run(plugin, &document.proxy(), document.source());
  ASSERT_TRUE(ended());
  EXPECT_EQ(controller.status(), QStringLiteral("No changes needed."));
  EXPECT_TRUE(panels.back()->contents.back() == Content::message);
  EXPECT_EQ(panels.back()->texts.back(), QStringLiteral("No changes needed."));
  EXPECT_EQ(document.proxy().text(), text);
}

TEST_F(PluginReviewApplyTest, EditsOfAFormRunArePreviewedWithoutBack) {
  testing::CommandWindow document(QStringLiteral("x abc y"));
  ASSERT_TRUE(document.bound());
  answering(editsResult({{0, 1, QStringLiteral("X")}}));
  // Submit is needed even though the form has no fields; the plugin runs only after it.
  answerPanels({Event{Event::Kind::submit}, Event{Event::Kind::apply}});
  PluginController::shared().run(
      installed(QStringLiteral("form"),
                manifest(QStringLiteral("form"), 2, QStringLiteral("Form"), QStringLiteral("document"))),
      &document.proxy(), document.source());
  ASSERT_TRUE(ended());
  const Content& last = panels.at(0)->contents.back();
  ASSERT_TRUE(last.get<Content::Preview>());
  // Back leads to a shown text, and a result made of edits has none.
  EXPECT_FALSE(last.get<Content::Preview>()->canGoBack);
  EXPECT_EQ(last.get<Content::Preview>()->text, QStringLiteral("@@ 0..<1 @@\n\u2212 x\n+ X"));
  // With a panel open the preview belongs there, so no alert may appear as well.
  EXPECT_TRUE(dialogs->sheets.empty());
  EXPECT_TRUE(shows(document, QStringLiteral("X abc y")));
}

TEST_F(PluginReviewApplyTest, CopyTakesTheShownTextOnlyWhileTheDocumentIsUnchanged) {
  testing::CommandWindow document(QStringLiteral("x abc y"));
  ASSERT_TRUE(document.bound());
  answering(PluginResult::Text{QStringLiteral("Note")});
  // Only submit is scripted, so the panel stays on its result and the run stays open until the
  // document changes.
  answerPanels({Event{Event::Kind::submit}});
  PluginController& controller = PluginController::shared();
  document.textView().setSelectedRange({2, 3});
  controller.run(installed(QStringLiteral("note"),
                           manifest(QStringLiteral("note"), 2, QStringLiteral("Note"), QStringLiteral("selection"))),
                 &document.proxy(), document.source());
  ASSERT_TRUE(testwait::runUntil([&] { return controller.phase() == PluginController::Phase::result; },
                                 std::chrono::seconds(20)));
  // The fixture keeps the panel after the run has ended, which is why its callbacks can still be
  // called at the end of this test.
  const PluginNativePanel::Presentation& panel = panels.at(0)->presentation();
  QClipboard* clipboard = QGuiApplication::clipboard();
  // A known value first, so that the copied text cannot be a leftover.
  clipboard->setText(QStringLiteral("before"));
  EXPECT_TRUE(panel.authorizeCopy());
  EXPECT_TRUE(panel.copy());
  EXPECT_EQ(clipboard->text(), QStringLiteral("Note"));

  clipboard->setText(QStringLiteral("kept"));
  // Goes in before the selection, so the shown text would still be right; the change to the
  // document alone must block the copy.
  document.textView().replaceCharacters({0, 0}, QStringLiteral("z"));
  // Called before waiting for the run to end, so copy has to check the document itself and not
  // rely on the panel being closed.
  EXPECT_FALSE(panel.copy());
  EXPECT_EQ(clipboard->text(), QStringLiteral("kept"));
  // No cancel was scripted; the change to the document is what ends the run.
  ASSERT_TRUE(ended());
  EXPECT_EQ(controller.status(), closedSentence);
  // A callback held past the end of its run must refuse too, both to copy and to allow copying.
  EXPECT_FALSE(panel.copy());
  EXPECT_FALSE(panel.authorizeCopy());
}

}  // namespace
}  // namespace nv
