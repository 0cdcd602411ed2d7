// SPDX-License-Identifier: GPL-3.0-or-later
// The document controller end to end: new untitled documents in their
// windows, saving through the save panel, opening a path once, failures
// shown by the controller's own entry points, dropped files in order, the
// recent list, closing and the review before quitting.
#include <gtest/gtest.h>

#include <QSet>
#include <QTest>
#include <QUuid>
#include <cerrno>

#include "App/documents/DocumentFile.h"
#include "App/editorwindow/EditorScreen.h"
#include "App/notes/EditorReveals.h"
#include "App/notes/EditorSide.h"
#include "App/notes/StandaloneEditors.h"
#include "Editor/documents/MarkdownDrop.h"
#include "MarkdownEngine/commands/MarkdownLinkOpenTarget.h"
#include "MarkdownEngine/coordinator/NativeTextViewCoordinator.h"
#include "MarkdownEngine/view/NativeTextView.h"
#include "Platform/files/FileError.h"
#include "Platform/files/FileWriting.h"
#include "Platform/files/RecoveryCopy.h"
#include "Platform/window/WindowDelegate.h"
#include "Platform/window/WindowEnvironment.h"
#include "Platform/window/WindowFrame.h"
#include "Platform/window/WindowTabGroup.h"
#include "tests/App/shell/DocumentWindowsFixture.h"

namespace nv {
namespace {

using testing::DocumentWindowsTest;
using testing::HeldReads;

// Runs the document controller on real files and windows from the fixture. A test edits a document
// or triggers a command, lets the event loop run until the result is in, then compares the disk,
// the windows and the recent list. Questions and panels go to `prompts` and `dialogs`, which
// record them, so the number of alerts is a result too. Tests using the command table wait for its
// evaluation before their first command. This helper gives an empty string for an untitled
// document, so each document keeps its place in the list.
QList<QString> fileURLs(const AppDocumentController& controller) {
  QList<QString> urls;
  for (const AppDocument* document : controller.appDocuments()) urls.append(document->fileURL().value_or(QString()));
  return urls;
}

TEST_F(DocumentWindowsTest, NewDocumentIsSavedThroughThePanelAndItsPathOpensOnce) {
  // A frame to press Ctrl+N in.
  platform::SceneWindow* start = make(QStringLiteral("start"));
  makeTable();
  ASSERT_TRUE(activate(*start));
  // The commands are evaluated on a later turn; a shortcut pressed earlier could meet an item
  // whose state is out of date.
  ASSERT_TRUE(testwait::until([&] { return !table->needsEvaluation(); }));
  QTest::keyClick(start->frame(), Qt::Key_N, Qt::ControlModifier);

  ASSERT_EQ(controller->appDocuments().size(), 1);
  AppDocument* document = controller->appDocuments().first();
  ASSERT_EQ(document->windows().size(), 1);
  platform::SceneWindow* window = document->windows().first();
  EXPECT_EQ(window->sceneIdentifier(), QStringLiteral("document"));
  EXPECT_EQ(window->title(), QStringLiteral("Untitled"));
  EXPECT_EQ(window->frame()->size(), QSize(960, 720));
  auto* screen = dynamic_cast<EditorScreen*>(window->contentWidget());
  ASSERT_NE(screen, nullptr);
  EXPECT_EQ(screen->fileURL(), std::nullopt);
  // The shortcut below is meant for the new window, so it must have become key.
  ASSERT_TRUE(testwait::until([&] { return window->isKeyWindow(); }));

  // Setting the text counts as an edit and has to reach the document, its window and the native
  // frame's modified mark.
  document->file().setText(QStringLiteral("# Plan\n"));
  EXPECT_TRUE(document->hasUnsavedChanges());
  EXPECT_TRUE(window->isDocumentEdited());
  EXPECT_TRUE(window->frame()->isWindowModified());

  const QString target = path(QStringLiteral("plan.md"));
  // Put in place before the shortcut, so that the save panel finds its answer when it opens.
  prompts.panelAnswer = target;
  // The table needs another evaluation now that a different window is key and its document is
  // edited.
  ASSERT_TRUE(testwait::until([&] { return !table->needsEvaluation(); }));
  QTest::keyClick(window->frame(), Qt::Key_S, Qt::ControlModifier);
  // Waits for both the file and the cleared mark, since the bytes can be on disk before the
  // document has taken note of the save.
  ASSERT_TRUE(testwait::until([&] { return read(target) == "# Plan\n" && !document->hasUnsavedChanges(); }));
  EXPECT_EQ(window->title(), QStringLiteral("plan.md"));
  EXPECT_FALSE(window->frame()->isWindowModified());
  EXPECT_EQ(screen->fileURL(), platform::paths::canonical(target));
  EXPECT_EQ(controller->recentDocumentURLs(), QList<QString>{platform::paths::canonical(target)});

  // The same file by another spelling: the same document and window, brought forward.
  ASSERT_TRUE(activate(*start));
  // The "/./" makes the string differ while the canonical path stays the same, so a comparison of
  // plain strings would open a second document.
  const Answer again = open(home.path() + QStringLiteral("/./plan.md"));
  EXPECT_EQ(again.document, document);
  EXPECT_TRUE(again.wasAlreadyOpen);
  EXPECT_EQ(controller->appDocuments().size(), 1);
  EXPECT_EQ(document->windows(), QList<platform::SceneWindow*>{window});
  EXPECT_TRUE(testwait::until([&] { return window->isKeyWindow(); }));
}

TEST_F(DocumentWindowsTest, FailuresToOpenAreShownOnlyByTheControllersOwnEntryPoints) {
  // The byte 0xFF cannot occur in UTF-8, so a single one makes the file unreadable as text.
  const QString invalid = write(QStringLiteral("bad.md"), QByteArray(1, char(0xFF)));
  platform::SceneWindow* start = make(QStringLiteral("start"));
  makeTable();
  ASSERT_TRUE(activate(*start));
  ASSERT_TRUE(testwait::until([&] { return !table->needsEvaluation(); }));
  // Queued before the command runs, because the open panel takes its answer from here.
  dialogs->chooseNext({invalid});
  item(*start, QStringLiteral("Open\u2026"))->trigger();
  ASSERT_TRUE(testwait::until([&] { return dialogs->alerts.size() == 1; }));
  EXPECT_EQ(dialogs->alerts[0].messageText, QStringLiteral("The document “bad.md” could not be opened."));
  EXPECT_EQ(dialogs->alerts[0].informativeText, QStringLiteral("The file isn’t valid UTF-8."));
  ASSERT_EQ(dialogs->panels.size(), 1u);
  EXPECT_TRUE(dialogs->panels[0].allowsMultipleSelection);
  EXPECT_FALSE(dialogs->panels[0].canChooseDirectories);
  // One more turn gives a late document or window the chance to appear before their absence is
  // checked.
  testwait::turn();
  EXPECT_TRUE(controller->appDocuments().isEmpty());
  EXPECT_EQ(platform::WindowEnvironment::shared().windows().size(), 1) << "no window for the failed file";

  // The plain form hands the error over and shows nothing; a folder is a corrupt file.
  QDir().mkpath(path(QStringLiteral("folder.md")));
  const Answer folder = open(path(QStringLiteral("folder.md")));
  EXPECT_EQ(folder.document, nullptr);
  ASSERT_TRUE(folder.error);
  // The reason is a variant, and std::get below works only if it holds a FileError, its first
  // alternative.
  EXPECT_EQ(folder.error->reason.index(), 0u);
  EXPECT_EQ(std::get<platform::FileError>(folder.error->reason).code,
            int(platform::FileErrorCode::fileReadCorruptFile));
  // Still the one alert from the menu command above, so the plain open added none.
  EXPECT_EQ(dialogs->alerts.size(), 1u);
  EXPECT_TRUE(controller->recentDocumentURLs().isEmpty());
}

TEST_F(DocumentWindowsTest, AShownOpenHasItsWindowBeforeTheTextAndSavesNothingUntilItIsIn) {
  const QString note = write(QStringLiteral("note.md"), "# Kept\n\nBody.\n");
  const QString invalid = write(QStringLiteral("bad.md"), QByteArray("# Bad\n\xFF\n"));
  // Holds the file's read back until release(), so that the state between window and text can be
  // looked at for as long as needed. The reader has to be set before the open that should use it.
  HeldReads held;
  controller->setFileReader(held.reader());
  std::vector<AppDocument*> answers;
  controller->open(note, true, [&](AppDocument* document, bool, const auto&) { answers.push_back(document); });

  // The window and its title at once; the text, the recent list and any save wait.
  ASSERT_EQ(controller->appDocuments().size(), 1);
  AppDocument* document = controller->appDocuments().first();
  ASSERT_EQ(document->windows().size(), 1);
  platform::SceneWindow* window = document->windows().first();
  EXPECT_EQ(window->title(), QStringLiteral("note.md"));
  auto* screen = dynamic_cast<EditorScreen*>(window->contentWidget());
  ASSERT_TRUE(screen);
  ASSERT_TRUE(testwait::until([&] { return screen->pane() && screen->pane()->hasAppeared(); }));
  EXPECT_TRUE(document->file().isLoading());
  EXPECT_TRUE(controller->recentDocumentURLs().isEmpty());
  // An edit during loading is dropped: the text stays empty and the document unedited, so nothing
  // typed here can later replace the file's content.
  document->file().setText(QStringLiteral("typed into nothing"));
  EXPECT_EQ(document->file().text(), QString());
  EXPECT_FALSE(document->hasUnsavedChanges());
  std::optional<bool> saved;
  document->file().save([&](bool succeeded) { saved = succeeded; });
  // Checked without a wait: a save during loading is refused within the call itself. Were it
  // carried out, it would write an empty text over the note.
  EXPECT_EQ(saved, false);
  // Opening it again while it is read joins the same open.
  controller->open(note, true, [&](AppDocument* again, bool, const auto&) { answers.push_back(again); });
  // Long enough for an answer or an editor to turn up if the open did not really wait for the
  // read.
  testwait::run(300);
  EXPECT_TRUE(answers.empty());
  EXPECT_EQ(screen->pane()->coordinator(), nullptr) << "no editor over an empty text";
  EXPECT_EQ(read(note), "# Kept\n\nBody.\n");

  held.release();
  ASSERT_TRUE(testwait::until([&] { return answers.size() == 2; }));
  // Both callers get the same document, though the second call came while the first was still
  // reading.
  EXPECT_EQ(answers, (std::vector<AppDocument*>{document, document}));
  EXPECT_FALSE(document->file().isLoading());
  EXPECT_EQ(document->file().text(), QStringLiteral("# Kept\n\nBody.\n"));
  EXPECT_EQ(document->windows(), QList<platform::SceneWindow*>{window});
  // The file enters the recent list only once its text is in; the list was still empty while the
  // read was held.
  EXPECT_EQ(controller->recentDocumentURLs(), QList<QString>{note});
  ASSERT_TRUE(testwait::until([&] { return screen->pane()->coordinator() != nullptr; }));
  EXPECT_EQ(screen->pane()->coordinator()->textView()->string(), QStringLiteral("# Kept\n\nBody.\n"));

  // A file that cannot be read: its window goes, and the alert says why.
  HeldReads failing;
  // A fresh HeldReads for each part, since the earlier one has already been released.
  controller->setFileReader(failing.reader());
  bool failed = false;
  controller->openPresentingError(
      invalid, true, [&](AppDocument* none, bool, const auto& error) { failed = !none && error.has_value(); });
  ASSERT_EQ(controller->appDocuments().size(), 2);
  // The window exists before the read fails and is deleted afterwards, which the QPointer shows by
  // turning null.
  QPointer<platform::SceneWindow> failingWindow = controller->appDocuments().last()->windows().first();
  failing.release();
  ASSERT_TRUE(testwait::until([&] { return failed; }));
  EXPECT_TRUE(testwait::until([&] { return failingWindow.isNull(); }));
  EXPECT_EQ(controller->appDocuments(), QList<AppDocument*>{document});
  ASSERT_EQ(dialogs->alerts.size(), 1u);
  EXPECT_EQ(dialogs->alerts[0].messageText, QStringLiteral("The document “bad.md” could not be opened."));
  // The bytes on disk are unchanged, so the failed open wrote nothing back.
  EXPECT_EQ(read(invalid), QByteArray("# Bad\n\xFF\n"));

  // A window closed before its text came: the open ends with no document.
  const QString late = write(QStringLiteral("late.md"), "late\n");
  HeldReads closing;
  controller->setFileReader(closing.reader());
  // An optional around the pointer tells "not answered yet" from "answered with no document",
  // which a plain null pointer could not.
  std::optional<AppDocument*> lateAnswer;
  controller->open(late, true, [&](AppDocument* opened, bool, const auto&) { lateAnswer = opened; });
  ASSERT_EQ(controller->appDocuments().size(), 2);
  // Closes at once, without a question or a wait, because a document still loading has nothing to
  // save.
  EXPECT_TRUE(controller->appDocuments().last()->windows().first()->performClose());
  EXPECT_EQ(controller->appDocuments(), QList<AppDocument*>{document});
  // The read finishes after its document has gone. It must still answer the caller, but may
  // neither bring the document back nor touch the file.
  closing.release();
  ASSERT_TRUE(testwait::until([&] { return lateAnswer.has_value(); }));
  EXPECT_EQ(*lateAnswer, nullptr);
  EXPECT_EQ(read(late), "late\n");
}

TEST_F(DocumentWindowsTest, ASmallNoteIsInItsWindowFromTheStartALargeOneIsReadAfter) {
  const QString small = write(QStringLiteral("small.md"), "# Small\n\nBody.\n");
  // One byte more than smallFileBytes is enough for the file to be read after its window shows.
  const QString large = write(QStringLiteral("large.md"), QByteArray(DocumentFile::smallFileBytes + 1, 'a'));
  for (const auto& [file, inAtOnce] : {std::pair{small, true}, std::pair{large, false}}) {
    bool answered = false;
    controller->open(file, true, [&](AppDocument*, bool, const auto&) { answered = true; });
    // The document from the first round stays open, so the newest one is the last in the list.
    AppDocument* document = controller->appDocuments().constLast();
    ASSERT_EQ(document->windows().size(), 1);
    // Its window was made with the text in (so its first frame shows it), or
    // shows the chrome while the file is read.
    EXPECT_EQ(document->file().isLoading(), !inAtOnce) << file.toStdString();
    // Holds for the small file as well: its text is in at once, yet the callback does not run
    // inside open(), so a caller sees the same order in both cases.
    EXPECT_FALSE(answered) << "the opening completes on a later turn";
    ASSERT_TRUE(testwait::until([&] { return answered; }));
    EXPECT_EQ(document->file().text().toUtf8(), read(file));
  }
}

TEST_F(DocumentWindowsTest, OverlappingOpensOfOnePathGiveOneDocument) {
  const QString note = write(QStringLiteral("note.md"));
  std::vector<std::pair<AppDocument*, bool>> answers;
  for (int i = 0; i < 2; ++i) {
    // The second call starts before the first has answered, so it cannot find a finished document
    // and has to join the pending open.
    controller->open(note, false, [&answers](AppDocument* document, bool already, const auto&) {
      answers.emplace_back(document, already);
    });
  }
  ASSERT_TRUE(testwait::until([&] { return answers.size() == 2; }));
  ASSERT_EQ(controller->appDocuments().size(), 1);
  EXPECT_EQ(answers[0], std::make_pair(controller->appDocuments().first(), false));
  // Only the second caller is told that the document was already open; the first one caused it to
  // be made.
  EXPECT_EQ(answers[1], std::make_pair(controller->appDocuments().first(), true));
  EXPECT_TRUE(controller->appDocuments().first()->windows().isEmpty()) << "not displayed";
}

TEST_F(DocumentWindowsTest, DroppedFilesOpenInOrderReplacingAnUntouchedUntitledDocument) {
  const QString a = write(QStringLiteral("a.md"), "A\n");
  const QString b = write(QStringLiteral("b.md"), "B\n");
  AppDocument* untitled = controller->newDocument();
  ASSERT_EQ(untitled->windows().size(), 1);

  MarkdownDrop::openDocuments({a, b});
  // Each file's window shows before its text; the untitled one goes once a's is in.
  ASSERT_TRUE(testwait::until([&] { return controller->recentDocumentURLs().size() == 2; }));
  EXPECT_EQ(fileURLs(*controller), (QList<QString>{a, b}));
  for (const AppDocument* document : controller->appDocuments()) EXPECT_EQ(document->windows().size(), 1);
  // The newest comes first, so the order is the reverse of the drop.
  EXPECT_EQ(controller->recentDocumentURLs(), (QList<QString>{b, a}));

  // Another controller over the same settings reads the same list.
  table.reset();
  controller = makeController();
  EXPECT_EQ(controller->recentDocumentURLs(), (QList<QString>{b, a}));
}

TEST_F(DocumentWindowsTest, UntitledDocumentsAreNumberedAndTheRecentListStaysShortAndUnique) {
  // The first untitled document carries no number, and counting shows from the second one on.
  EXPECT_EQ(controller->newDocument()->displayName(), QStringLiteral("Untitled"));
  AppDocument* second = controller->newDocument();
  EXPECT_EQ(second->displayName(), QStringLiteral("Untitled 2"));
  EXPECT_EQ(second->windows().first()->title(), QStringLiteral("Untitled 2"));

  QList<QString> files;
  // Twelve files, n0 to n11, are more than the recent list holds, so the oldest has to fall out.
  for (int i = 0; i < 12; ++i) files.append(write(QStringLiteral("n%1.md").arg(i)));
  for (const QString& file : files) ASSERT_TRUE(open(file, false).document);
  // Opening n3 again must move its entry rather than add another. The list then begins n3, n11,
  // and n0 is no longer in it.
  ASSERT_TRUE(open(files[3], false).wasAlreadyOpen);
  const QList<QString> recent = controller->recentDocumentURLs();
  ASSERT_EQ(recent.size(), AppDocumentController::recentLimit);
  EXPECT_EQ(recent[0], files[3]) << "a reopened file moves to the front";
  EXPECT_EQ(recent[1], files[11]);
  EXPECT_EQ(QSet<QString>(recent.begin(), recent.end()).size(), recent.size());
  EXPECT_FALSE(recent.contains(files[0]));
}

TEST_F(DocumentWindowsTest, ClosingAnEditedUntitledDocumentAsksAndCancelKeepsIt) {
  makeTable();
  AppDocument* document = controller->newDocument();
  platform::SceneWindow* window = document->windows().first();
  ASSERT_TRUE(activate(*window));
  document->file().setText(QStringLiteral("draft"));
  ASSERT_TRUE(testwait::until([&] { return !table->needsEvaluation(); }));

  // The shortcut and the menu item further down are two ways to the same close, and each must ask.
  QTest::keyClick(window->frame(), Qt::Key_W, Qt::ControlModifier);
  ASSERT_EQ(prompts.alerts.size(), 1u);
  EXPECT_EQ(prompts.alerts[0].alert.message,
            QStringLiteral("Do you want to save the changes made to the document “Untitled”?"));
  EXPECT_EQ(prompts.alerts[0].alert.buttons,
            (QStringList{QStringLiteral("Save…"), QStringLiteral("Don’t Save"), QStringLiteral("Cancel")}));
  prompts.answer(QStringLiteral("Cancel"));
  // A close wrongly left pending by Cancel would get its turn here.
  testwait::turn();
  EXPECT_EQ(document->windows(), QList<platform::SceneWindow*>{window});

  item(*window, QStringLiteral("Close"))->trigger();
  ASSERT_EQ(prompts.alerts.size(), 2u);
  prompts.answer(QStringLiteral("Don’t Save"));
  // The document leaves the list as soon as the answer is given, while its window goes on a later
  // turn and has to be waited for.
  EXPECT_TRUE(controller->appDocuments().isEmpty());
  EXPECT_TRUE(testwait::until([&] { return platform::WindowEnvironment::shared().windows().isEmpty(); }));
}

TEST_F(DocumentWindowsTest, ClosingAFileDocumentSavesFirstAndAFailedSaveKeepsTheWindow) {
  const QString note = write(QStringLiteral("note.md"), "old\n");
  const QString other = write(QStringLiteral("other.md"), "other\n");

  // Unedited: closes without a word.
  AppDocument* quiet = open(other).document;
  ASSERT_TRUE(quiet);
  // True means the window closed straight away; an edited document returns false and closes later,
  // if at all.
  EXPECT_TRUE(quiet->windows().first()->performClose());
  EXPECT_EQ(controller->appDocuments().size(), 0);

  AppDocument* document = open(note).document;
  ASSERT_TRUE(document);
  platform::SceneWindow* window = document->windows().first();
  document->file().setText(QStringLiteral("new\n"));
  // Makes each write fail from here on without touching the disk, so the note must keep its old
  // text.
  document->file().setWriter([](const QString& file, QByteArrayView) -> platform::FileResult<void> {
    return platform::FileError::file(platform::FileErrorCode::fileWriteUnknown, file);
  });
  // Unlike an untitled document, one with a file is saved without a question. The close is refused
  // for now, and only a successful save would complete it.
  EXPECT_FALSE(window->performClose());
  ASSERT_TRUE(testwait::until([&] { return !prompts.alerts.empty(); })) << "the failure is reported";
  testwait::turn();
  EXPECT_EQ(document->windows(), QList<platform::SceneWindow*>{window});
  EXPECT_EQ(read(note), "old\n");

  // The real writer comes back, so the same close can now succeed with the text that was kept.
  document->file().setWriter(
      [](const QString& file, QByteArrayView bytes) { return platform::writeAtomically(file, bytes); });
  QPointer<platform::SceneWindow> closing = window;
  // False here does not mean refused: the window goes by itself once the save is done, which the
  // null QPointer shows.
  EXPECT_FALSE(window->performClose()) << "waits for the save";
  ASSERT_TRUE(testwait::until([&] { return closing.isNull(); }));
  EXPECT_EQ(read(note), "new\n");
  EXPECT_TRUE(controller->appDocuments().isEmpty());
  // The one alert is the earlier failure, so the second close raised none.
  EXPECT_TRUE(prompts.alerts.size() == 1u) << "saved without asking";
}

TEST_F(DocumentWindowsTest, ReviewBeforeQuittingSavesFilesAndAsksAboutUntitledDocuments) {
  const QString note = write(QStringLiteral("note.md"), "old\n");
  AppDocument* file = open(note).document;
  ASSERT_TRUE(file);
  file->file().setText(QStringLiteral("saved at quit\n"));
  AppDocument* untitled = controller->newDocument();
  untitled->file().setText(QStringLiteral("draft"));

  std::optional<bool> answer;
  // The review saves the document that has a file by itself and asks only about the untitled one.
  // By the time the question is up, the note is already written.
  controller->reviewUnsavedDocuments([&](bool mayQuit) { answer = mayQuit; });
  ASSERT_TRUE(testwait::until([&] { return !prompts.alerts.empty(); }));
  EXPECT_EQ(read(note), "saved at quit\n");
  ASSERT_EQ(prompts.alerts.size(), 1u);
  prompts.answer(QStringLiteral("Cancel"));
  // Cancel ends the review with "may not quit", and the answer is there as soon as the button is
  // chosen. The save of the note is not undone.
  EXPECT_EQ(answer, false);

  // Cleared so that the first review's answer cannot pass for the second's.
  answer.reset();
  controller->reviewUnsavedDocuments([&](bool mayQuit) { answer = mayQuit; });
  // Two alerts in total, one for each review, and both for the untitled document.
  ASSERT_TRUE(testwait::until([&] { return prompts.alerts.size() == 2u; })) << "asked once more, the file saved";
  prompts.answer(QStringLiteral("Don’t Save"));
  EXPECT_EQ(answer, true);
}

// A note whose disk refuses it (a full disk here) never dead-ends: closing
// its window offers a recovery copy beside Save As… and Cancel, and a quit
// keeps the text in that copy without a question. The note stays as it was.
TEST_F(DocumentWindowsTest, ANoteTheDiskRefusesIsKeptInARecoveryCopyOnCloseAndQuit) {
  // Moves the data folder into the test's own directory before a copy can be written. The copies
  // counted at the end are then only those made here.
  environment.set("XDG_DATA_HOME", QFile::encodeName(path(QStringLiteral("data"))));
  const QString note = write(QStringLiteral("note.md"), "old\n");
  AppDocument* document = open(note).document;
  ASSERT_TRUE(document);
  // Each write to the note fails with "no space left" for the rest of the test, so neither the
  // autosave nor the close can succeed.
  document->file().setWriter([](const QString& file, QByteArrayView) -> platform::FileResult<void> {
    return platform::FileError::posix(ENOSPC, file);
  });
  document->file().setText(QStringLiteral("kept\n"));
  // No save is called for here; the edit alone leads to an autosave, and its refusal is what the
  // test waits for.
  ASSERT_TRUE(testwait::until([&] { return !document->file().refusal().isEmpty(); })) << "the refused autosave says so";
  EXPECT_TRUE(document->file().refusesSaves());
  EXPECT_TRUE(prompts.alerts.empty()) << "an alert over the typing would take its keys";
  auto* notice = document->windows().first()->findChild<QWidget*>(QStringLiteral("documentRefusalBanner"));
  ASSERT_NE(notice, nullptr);
  // isVisibleTo asks whether the banner would show whenever its window does, so the result does
  // not depend on the window being on screen.
  EXPECT_TRUE(notice->isVisibleTo(document->windows().first()));

  platform::SceneWindow* window = document->windows().first();
  // The close tries to save, is refused by the disk and only then asks, hence the wait for the
  // alert.
  EXPECT_FALSE(window->performClose());
  ASSERT_TRUE(testwait::until([&] { return prompts.alerts.size() == 1u; }));
  EXPECT_EQ(prompts.alerts.back().alert.buttons, (QStringList{QStringLiteral("Keep a Copy and Close"),
                                                              QStringLiteral("Save As…"), QStringLiteral("Cancel")}));
  EXPECT_TRUE(prompts.alerts.back().alert.informativeText.contains(platform::recoveryFolder()))
      << "the alert says where the copy goes";
  prompts.answer(QStringLiteral("Cancel"));
  testwait::turn();
  EXPECT_EQ(document->windows(), QList<platform::SceneWindow*>{window});

  std::optional<bool> answer;
  controller->reviewUnsavedDocuments([&](bool mayQuit) { answer = mayQuit; });
  ASSERT_TRUE(testwait::until([&] { return answer.has_value(); }));
  // Quitting is allowed although the note could not be written, because its text has been kept in
  // the copy.
  EXPECT_EQ(answer, true);
  EXPECT_EQ(prompts.alerts.size(), 1u) << "the quit asked";
  EXPECT_EQ(read(note), "old\n");
  const QStringList copies = platform::recoveryCopies();
  // Exactly one copy: the canceled close made none, and the quit made one.
  ASSERT_EQ(copies.size(), 1);
  EXPECT_EQ(read(copies.first()), "kept\n");
  // The recovery copy counts as keeping the text, so the document no longer holds unsaved changes
  // even though the note itself is still old.
  EXPECT_FALSE(document->hasUnsavedChanges());
}

// With a drafts folder, an untitled document's text is kept a second after
// each edit; a quit keeps it without asking and it comes back edited; saving
// it to a file or closing it without saving removes the draft.
TEST_F(DocumentWindowsTest, UntitledDocumentsAreKeptAsDraftsThroughAQuitAndComeBack) {
  const QString drafts = path(QStringLiteral("drafts"));
  // Set before the document is made, which then has a draft id from the start; the draft's file
  // name is that id with ".md".
  controller->setDraftsFolder(drafts);
  AppDocument* untitled = controller->newDocument();
  const QString id = untitled->draftId();
  ASSERT_FALSE(id.isEmpty());
  const QString draft = QDir(drafts).filePath(id + QStringLiteral(".md"));
  untitled->file().setText(QStringLiteral("first line\nsecond – ünïcode\n"));
  ASSERT_TRUE(testwait::until([&] { return QFile::exists(draft); })) << "written after the autosave interval";
  EXPECT_EQ(QString::fromUtf8(read(draft)), QStringLiteral("first line\nsecond – ünïcode\n"));

  // The last edit before the quit is written by the quit itself.
  untitled->file().setText(QStringLiteral("last words\n"));
  std::optional<bool> answer;
  controller->reviewUnsavedDocuments([&](bool mayQuit) { answer = mayQuit; });
  ASSERT_TRUE(testwait::until([&] { return answer.has_value(); }));
  EXPECT_EQ(answer, true);
  EXPECT_TRUE(prompts.alerts.empty()) << "nothing asked";
  EXPECT_EQ(read(draft), "last words\n");
  // The process ends: its documents go, their drafts stay.
  controller.reset();
  EXPECT_EQ(read(draft), "last words\n");

  // The relaunch.
  controller = makeController();
  // A new controller does not know the folder by itself and needs it before a draft can be
  // restored.
  controller->setDraftsFolder(drafts);
  // Three cases give null: a string that is not an id, a well-formed id with no file behind it
  // and, after the restore, an id whose document is already open.
  EXPECT_EQ(controller->restoreDraft(QStringLiteral("not-an-id")), nullptr);
  EXPECT_EQ(controller->restoreDraft(QUuid::createUuid().toString(QUuid::WithoutBraces)), nullptr) << "missing";
  AppDocument* back = controller->restoreDraft(id);
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(controller->restoreDraft(id), nullptr) << "already open";
  EXPECT_EQ(back->file().text(), QStringLiteral("last words\n"));
  // A restored draft counts as edited and has no file, so closing it will ask again and its text
  // is not taken for saved.
  EXPECT_TRUE(back->hasUnsavedChanges());
  EXPECT_FALSE(back->fileURL());
  EXPECT_EQ(back->draftId(), id);

  // Saved under a name: the file keeps the text, the draft goes.
  const QString saved = path(QStringLiteral("kept.md"));
  bool done = false;
  back->file().saveAs(saved, [&](bool) { done = true; });
  ASSERT_TRUE(testwait::until([&] { return done; }));
  EXPECT_EQ(read(saved), "last words\n");
  EXPECT_FALSE(QFile::exists(draft));
  // With the id gone the document is an ordinary file document, and later edits belong to kept.md.
  EXPECT_TRUE(back->draftId().isEmpty());

  // Closed by the user without saving: the draft goes too.
  AppDocument* other = controller->newDocument();
  other->file().setText(QStringLiteral("scratch"));
  const QString otherDraft = QDir(drafts).filePath(other->draftId() + QStringLiteral(".md"));
  ASSERT_TRUE(testwait::until([&] { return QFile::exists(otherDraft); }));
  // While the program goes on running, a draft on disk does not stand in for a save: the close is
  // held back and the user is asked.
  EXPECT_FALSE(other->windows().first()->performClose());
  ASSERT_EQ(prompts.alerts.size(), 1u);
  prompts.answer(QStringLiteral("Don’t Save"));
  // The remaining document is the one restored and saved above.
  EXPECT_TRUE(testwait::until([&] { return controller->appDocuments().size() == 1; }));
  EXPECT_FALSE(QFile::exists(otherDraft));
}

// Restored back to front, untitled windows keep the names they had.
TEST_F(DocumentWindowsTest, UntitledDraftsComeBackUnderTheirOwnNames) {
  controller->setDraftsFolder(path(QStringLiteral("drafts")));
  AppDocument* first = controller->newDocument();
  AppDocument* second = controller->newDocument();
  ASSERT_EQ(second->displayName(), QStringLiteral("Untitled 2"));
  // The number is kept in the window's scene storage as text, and it is read before the quit
  // because the window goes with its controller.
  const QString storedNumber =
      second->windows().first()->sceneStorage().value(AppDocumentController::untitledNumberKey()).toString();
  EXPECT_EQ(storedNumber, QStringLiteral("2"));
  first->file().setText(QStringLiteral("one"));
  second->file().setText(QStringLiteral("two"));
  const QString firstId = first->draftId();
  const QString secondId = second->draftId();
  std::optional<bool> answer;
  controller->reviewUnsavedDocuments([&](bool mayQuit) { answer = mayQuit; });
  // The drafts are written during the review, so the controller may go only after the answer.
  ASSERT_TRUE(testwait::until([&] { return answer.has_value(); }));
  controller.reset();

  controller = makeController();
  controller->setDraftsFolder(path(QStringLiteral("drafts")));
  // The later document is restored first. Without the number passed in, it would be the first
  // untitled one of this controller and be called "Untitled".
  AppDocument* back = controller->restoreDraft(secondId, storedNumber.toInt());
  AppDocument* front = controller->restoreDraft(firstId, 1);
  ASSERT_TRUE(back && front);
  EXPECT_EQ(back->displayName(), QStringLiteral("Untitled 2"));
  EXPECT_EQ(front->displayName(), QStringLiteral("Untitled"));
  // With 1 and 2 taken by the restored documents, the next new one gets 3.
  EXPECT_EQ(controller->newDocument()->displayName(), QStringLiteral("Untitled 3"))
      << "a taken number is not given twice";
}

TEST_F(DocumentWindowsTest, SaveAsWritesOnlyOnceThePanelConfirms) {
  const QString existing = write(QStringLiteral("existing.md"), "keep\n");
  makeTable();
  AppDocument* document = controller->newDocument();
  platform::SceneWindow* window = document->windows().first();
  ASSERT_TRUE(activate(*window));
  document->file().setText(QStringLiteral("replacement\n"));
  ASSERT_TRUE(testwait::until([&] { return !table->needsEvaluation(); }));
  // No answer is set up in advance, so the panel stays open and its callback waits in
  // prompts.panels until the test calls it.
  item(*window, QStringLiteral("Save As\u2026"))->trigger();
  ASSERT_EQ(prompts.panels.size(), 1u);
  testwait::turn();
  // Checked after a turn with the panel still open: asking for a name must not write to a file
  // yet.
  EXPECT_EQ(read(existing), "keep\n");
  prompts.panels[0](existing);  // the panel's replace question was confirmed
  ASSERT_TRUE(testwait::until([&] { return read(existing) == "replacement\n"; }));
  // The title follows after the bytes are on disk, so it gets a wait of its own.
  EXPECT_TRUE(testwait::until([&] { return window->title() == QStringLiteral("existing.md"); }));
}

TEST_F(DocumentWindowsTest, CloseActsOnTheKeyWindowThroughItsOwnDelegate) {
  // Refuses to close and counts how often it is asked, which shows that the command goes through
  // the window's delegate instead of closing the window directly.
  struct Refusing : platform::WindowDelegate {
    int asked = 0;
    bool windowShouldClose(platform::SceneWindow&) override {
      ++asked;
      return false;
    }
  } refusing;
  platform::SceneWindow* workspace = make(QStringLiteral("workspace"));
  workspace->setDelegate(&refusing);
  makeTable();
  ASSERT_TRUE(activate(*workspace));
  ASSERT_TRUE(testwait::until([&] { return !table->needsEvaluation(); }));
  item(*workspace, QStringLiteral("Close"))->trigger();
  EXPECT_EQ(refusing.asked, 1);
  EXPECT_FALSE(workspace->isClosing());
  // The key window belongs to no document, so there is nothing for Save to act on.
  EXPECT_FALSE(item(*workspace, QStringLiteral("Save\u2026"))->isEnabled()) << "no document is key";
}

TEST_F(DocumentWindowsTest, NewDocumentAsTabJoinsTheGroupRightAfterTheWindow) {
  AppDocument* first = controller->newDocument();
  AppDocument* third = controller->newDocument();
  platform::SceneWindow* a = first->windows().first();
  // The group starts as [a, third], so there is already a tab behind the window.
  platform::WindowTabGroup::addTabbedWindow(*a, *third->windows().first(), platform::WindowTabGroup::Ordering::above);
  AppDocument* tab = controller->newDocumentAsTab(*a);
  ASSERT_NE(a->tabGroup(), nullptr);
  const QList<platform::TabbedWindow*> order = a->tabGroup()->windows();
  // The new tab goes between the two, giving [a, tab, third]; appending it at the end would give
  // another order.
  EXPECT_EQ(order, (QList<platform::TabbedWindow*>{a, tab->windows().first(), third->windows().first()}));
}

TEST_F(DocumentWindowsTest, LinkedDocumentOpensAsATabAfterItsSourceAndReceivesTheReveal) {
  const QString source = write(QStringLiteral("source.md"), "See [far](far.md)\n");
  const QString far = write(QStringLiteral("far.md"), "# Far\n\n## Goal\n");
  AppDocument* origin = open(source).document;
  ASSERT_TRUE(origin);
  platform::SceneWindow* window = origin->windows().first();
  auto* screen = dynamic_cast<EditorScreen*>(window->contentWidget());
  ASSERT_TRUE(activate(*window));
  // The receipt below is made from the screen's side, which has to know its window before a link
  // can be followed from it.
  ASSERT_TRUE(testwait::until([&] { return screen->isMade() && screen->side()->window == window; }));

  const EditorReveal reveal = EditorReveal::heading(QStringLiteral("Goal"));
  // The receipt carries the source side, the target file and the heading together, so the new tab
  // can be placed beside the source and still learn where to scroll.
  StandaloneEditors::open(std::make_shared<StandaloneEditors::Receipt>(screen->side(), far, reveal),
                          MarkdownLinkOpenTarget::newTab, window);
  ASSERT_TRUE(testwait::until([&] { return controller->appDocuments().size() == 2; }));
  AppDocument* opened = controller->appDocuments()[1];
  // The source window has no tab group until the new tab joins it, so the group is part of what is
  // waited for.
  ASSERT_TRUE(testwait::until([&] { return opened->windows().size() == 1 && window->tabGroup(); }));
  platform::SceneWindow* tab = opened->windows().first();
  EXPECT_EQ(window->tabGroup()->windows(), (QList<platform::TabbedWindow*>{window, tab}));
  auto* tabScreen = dynamic_cast<EditorScreen*>(tab->contentWidget());
  ASSERT_TRUE(testwait::until([&] { return tabScreen->isMade() && tabScreen->side()->window == tab; }));
  // The heading's reveal reached the new editor: its caret went to the heading.
  ASSERT_TRUE(testwait::until([&] { return tabScreen->pane()->coordinator(); }));
  const NativeTextView* view = tabScreen->pane()->coordinator()->textView();
  // In far.md the line "# Far" with its break takes characters 0 to 5 and the empty line takes 6,
  // so the heading "## Goal" starts at 7. A caret left at the beginning would be at 0.
  EXPECT_TRUE(testwait::until([&] { return view->selectedRange().location >= 7; })) << view->selectedRange().location;
  // Nothing is left waiting for this tab, so the reveal cannot be applied a second time.
  EXPECT_EQ(StandaloneEditors::receipt(*tab), nullptr);
}

}  // namespace
}  // namespace nv
