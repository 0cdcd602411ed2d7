// SPDX-License-Identifier: GPL-3.0-or-later
// The content of a document window: the pane over the document with its
// folder's index, Open Quickly over the folder and the recent documents, the
// window's tab identity filled once, restoration and the editor registry
// told on the right turn, and the registration following the screen from
// window to window.
#include <gtest/gtest.h>

#include "App/editorwindow/EditorWindowAttachment.h"
#include "App/find/QuickOpenFocus.h"
#include "App/look/Typography.h"
#include "App/notes/DocumentIndex.h"
#include "App/notes/EditorReveals.h"
#include "App/notes/EditorSide.h"
#include "App/notes/StandaloneEditors.h"
#include "Editor/workspace/QuickOpenModel.h"
#include "MarkdownEngine/commands/MarkdownLinkOpenTarget.h"
#include "MarkdownEngine/configuration/MarkdownEditorConfiguration.h"
#include "Platform/text/Uuid.h"
#include "Platform/window/WindowEnvironment.h"
#include "Platform/window/WindowFrame.h"
#include "Platform/window/WindowTabGroup.h"
#include "tests/App/editorwindow/EditorScreenFixture.h"

namespace nv {
namespace {

using platform::SceneWindow;

// The palette's rows as "name|folder", once the list has arrived.
QStringList screenQuickOpenRows(QuickOpenModel& model) {
  // An earlier call leaves the palette open. Closing it first makes the show below a fresh
  // showing, so the rows reflect the present file and recent list.
  model.close();
  model.show();
  // The list arrives on a later turn; matches read before that could be incomplete.
  EXPECT_TRUE(testwait::until([&] { return !model.isLoading(); }));
  QStringList rows;
  // A file beside the document has an empty folder, as in "Sibling|", while one from elsewhere
  // carries its folder, as in "Far|~/elsewhere".
  for (const QuickOpenRanking::Match& match : model.matches()) rows << match.file.name() + u'|' + match.file.folder();
  return rows;
}

bool screenLinkExists(MarkdownEditorPane& pane, const QString& name) {
  // The resolver comes from the configuration the pane itself builds, so the answer depends on the
  // index the screen gave that pane.
  const TypographySettings typography = pane.typography();
  const MarkdownEditorConfiguration configuration = pane.configuration(typography, typography.fontSize);
  const std::optional<WikiLinkResolution> resolution = configuration.services.wikiLinks->resolve(name, {});
  // No resolution at all and a resolution to a file that does not exist both count as a missing
  // link.
  return resolution && resolution->exists;
}

using EditorScreenFlowTest = nv::testing::EditorScreenTest;

TEST_F(EditorScreenFlowTest, ADocumentWindowGetsItsFolderRecentDocumentsAndItsPlace) {
  const QString note = write(QStringLiteral("notes/note.md"));
  const QString sibling = write(QStringLiteral("notes/Sibling.md"));
  write(QStringLiteral("notes/Three.md"));
  write(QStringLiteral("notes/Two.md"));
  write(QStringLiteral("notes/picture.png"), "png");
  write(QStringLiteral("notes/inner/Deep.md"));
  const QString far = write(QStringLiteral("elsewhere/Far.md"));
  // This must be set before the window is shown, because the screen reads the list once, when it
  // is made. The order and the overlap matter below: one entry is a sibling and one is the
  // document itself.
  controller.recent = {sibling, far, note};
  text = QStringLiteral("See [[Sibling]] and [[Nowhere]].\n");
  savedGroup = QStringLiteral("group text");

  EditorScreen* screen = screenFor(note);
  // Construction alone makes nothing; the content is made once the screen is shown in a window.
  EXPECT_FALSE(screen->isMade());
  SceneWindow* window = windowFor(screen);
  ASSERT_TRUE(screen->isMade());
  EXPECT_EQ(controller.recentReads, 1);

  // Identity: the provisional one, written once.
  ASSERT_TRUE(screen->provisionalIdentity());
  // The saved identity was blank before, so the screen filled it through the binding.
  EXPECT_EQ(savedIdentity, uuidString(*screen->provisionalIdentity()));
  EXPECT_EQ(screen->identity(), *screen->provisionalIdentity());
  EXPECT_TRUE(parseStrictUuid(screen->documentID()));

  // The editor registry knows the window at once; restoration on the next turn.
  EXPECT_EQ(StandaloneEditors::editor(*window), screen->side());
  // These checks run without waiting, while the restoration below needs the event loop. The two
  // registrations happen at different times.
  EXPECT_EQ(screen->side()->window, window);
  EXPECT_EQ(screen->side()->fileURL, note);
  ASSERT_TRUE(testwait::until([&] { return !registrations.isEmpty(); }));
  ASSERT_EQ(registrations.size(), 1);
  EXPECT_EQ(registrations[0].identity, *screen->provisionalIdentity());
  EXPECT_EQ(registrations[0].window, window);
  EXPECT_EQ(registrations[0].snapshot, QStringLiteral("group text"));
  // Calling the stored function as restoration would shows that it writes through the binding into
  // this fixture's saved group.
  registrations[0].save(QStringLiteral("new group"));
  EXPECT_EQ(savedGroup, QStringLiteral("new group"));

  // The index lists the folder; the wiki link to a sibling exists.
  DocumentIndex& index = *screen->index();
  // Not refreshing is also true before the first listing starts, so the wait asks for a finished
  // generation as well.
  ASSERT_TRUE(testwait::until([&] { return index.generation() > 0 && !index.isRefreshing(); }));
  // The five are note, Sibling, Three, Two and inner/Deep: the listing goes into subfolders and
  // leaves the picture out.
  EXPECT_EQ(index.files().size(), 5);
  EXPECT_TRUE(screenLinkExists(*screen->pane(), QStringLiteral("Sibling")));
  EXPECT_FALSE(screenLinkExists(*screen->pane(), QStringLiteral("Nowhere")));

  // Open Quickly: the siblings by file name, then the other recent document
  // from "~"; never the document itself.
  EXPECT_EQ(platform::FocusedValues::current().value(quickOpenKey()), screen->quickOpen());
  QuickOpenModel& quickOpen = *screen->quickOpen();
  // Deep is missing because only files directly beside the document are offered. Of the recent
  // documents, Sibling is already listed and note is the document itself, which leaves Far.
  EXPECT_EQ(screenQuickOpenRows(quickOpen), (QStringList{QStringLiteral("Sibling|"), QStringLiteral("Three|"),
                                                         QStringLiteral("Two|"), QStringLiteral("Far|~/elsewhere")}));
  EXPECT_EQ(controller.recentReads, 1) << "read once per file change, not per showing";
  // The last row is Far. Opening it goes to the document controller with display set to true, and
  // closes the palette.
  quickOpen.open(quickOpen.matches().last());
  ASSERT_EQ(controller.opened.size(), 1);
  EXPECT_EQ(controller.opened[0], std::make_pair(far, true));
  EXPECT_FALSE(quickOpen.isVisible());

  // Shown again, nothing is made anew.
  QuickOpenModel* const model = screen->quickOpen();
  const QString identity = savedIdentity;
  // Hiding and showing sends the screen through its show handling again. The same model pointer
  // and the same identity show that the setup runs only once.
  screen->hide();
  screen->show();
  EXPECT_EQ(screen->quickOpen(), model);
  EXPECT_EQ(savedIdentity, identity);
}

TEST_F(EditorScreenFlowTest, AStoredTabIdentityIsNeverRewritten) {
  const QString note = write(QStringLiteral("notes/note.md"));
  const QString stored = uuidString(QUuid::createUuid());
  struct Case {
    QString saved;
    bool usesSaved;
  };
  // The second value cannot be parsed, so the provisional identity is used, yet the stored text
  // stays. The third is valid in lower case and must be kept in that spelling, not normalised.
  for (const Case& c : {Case{stored, true}, Case{QStringLiteral("not a uuid"), false}, Case{stored.toLower(), true}}) {
    SCOPED_TRACE(c.saved.toStdString());
    // The value has to be in place before the screen is shown, since that is when a blank one
    // would be filled.
    savedIdentity = c.saved;
    EditorScreen* screen = screenFor(note);
    windowFor(screen);
    EXPECT_EQ(savedIdentity, c.saved);
    EXPECT_EQ(screen->identity(), c.usesSaved ? *parseStrictUuid(c.saved) : *screen->provisionalIdentity());
    ASSERT_TRUE(testwait::until([&] { return !registrations.isEmpty(); }));
    EXPECT_EQ(registrations.last().identity, screen->identity());
    // Without this the next round's wait would end at once on the registration of this round.
    registrations.clear();
  }
}

TEST_F(EditorScreenFlowTest, AnUntitledDocumentSavedToAFileTakesItsFolder) {
  const QString far = write(QStringLiteral("elsewhere/Far.md"));
  const QString gone = write(QStringLiteral("elsewhere/Gone.md"));
  // The file is written first so that its canonical path can be had, then removed, leaving a
  // recent entry that points at nothing.
  QFile::remove(gone);
  // Of these three only Far can be offered: Gone no longer exists and picture.txt is not a
  // Markdown file.
  controller.recent = {far, gone, write(QStringLiteral("elsewhere/picture.txt"))};
  EditorScreen* screen = screenFor(std::nullopt);
  windowFor(screen);

  // Without a file there is no folder to list, so the index stays idle and the rows come from the
  // recent documents alone.
  EXPECT_FALSE(screen->index()->isWatching());
  EXPECT_TRUE(screen->index()->files().isEmpty());
  EXPECT_EQ(screenQuickOpenRows(*screen->quickOpen()), QStringList{QStringLiteral("Far|~/elsewhere")});
  EXPECT_EQ(screen->side()->fileURL, std::nullopt);

  // Saved: the index watches the new folder; the list is made again from
  // the recent documents read anew.
  const QString saved = write(QStringLiteral("saved/Doc.md"));
  write(QStringLiteral("saved/Mate.md"));
  // The new list must be set before setFileURL(), which reads it during the call. The count
  // becomes 2: one read when the screen was made and one for this change.
  controller.recent = {saved, far};
  screen->setFileURL(saved);
  EXPECT_EQ(controller.recentReads, 2);
  EXPECT_TRUE(screen->index()->isWatching());
  ASSERT_TRUE(testwait::until([&] { return screen->index()->files().size() == 2; }));
  // Doc is in the folder and in the recent list but is now the document itself, so it appears in
  // neither part.
  EXPECT_EQ(screenQuickOpenRows(*screen->quickOpen()),
            (QStringList{QStringLiteral("Mate|"), QStringLiteral("Far|~/elsewhere")}));
  EXPECT_EQ(screen->side()->fileURL, saved);
}

TEST_F(EditorScreenFlowTest, ALinkOpenedInTheWindowDeliversItsRevealOnceTheScreenRegisters) {
  const QString target = write(QStringLiteral("notes/target.md"), "# Target\n");
  SceneWindow* source = make(QStringLiteral("source"));
  auto sourceSide = std::make_shared<EditorSide>();
  sourceSide->window = source;
  const EditorReveal heading = EditorReveal::heading(QStringLiteral("Target"));

  // The document's window exists before its editor does.
  SceneWindow* opened = make(QStringLiteral("target"), QStringLiteral("Norvel.document"));
  // The receipt carries the reveal from the link to the target's editor, and has to wait on the
  // window until that editor exists.
  auto receipt = std::make_shared<StandaloneEditors::Receipt>(sourceSide, target, heading);
  struct Held final : platform::DocumentController::Document {
    std::optional<QString> fileURL() const override { return file; }
    bool hasUnsavedChanges() const override { return false; }
    void close() override {}
    QString file;
  } document;
  document.file = target;
  // Answers for any document with the one window above, which gives the receipt a window to be
  // left on.
  struct OneWindow final : platform::DocumentController {
    void openDocument(const QString&, bool, OpenCompletion) override {}
    QList<Document*> documents() const override { return {held}; }
    QList<SceneWindow*> windows(Document&) const override { return {window}; }
    SceneWindow* window = nullptr;
    Document* held = nullptr;
  } windows;
  windows.window = opened;
  windows.held = &document;
  // Swapped in only around documentOpened(). The screen made later needs the fixture's controller,
  // and this local one must not remain shared after the test.
  platform::DocumentController::setShared(&windows);
  // Called directly in place of a real open, because both controllers here ignore requests to
  // open.
  StandaloneEditors::documentOpened(&document, false, receipt, {}, MarkdownLinkOpenTarget::currentTab, source);
  platform::DocumentController::setShared(&controller);
  ASSERT_EQ(StandaloneEditors::receipt(*opened), receipt);

  EditorScreen* screen = screenFor(target);
  opened->setContentWidget(screen);
  ASSERT_TRUE(activate(*opened));
  ASSERT_TRUE(testwait::until([&] { return screen->isMade(); }));
  // The screen took the receipt off the window, so it cannot be delivered twice, and the raised
  // reveal generation shows that it arrived.
  EXPECT_EQ(StandaloneEditors::receipt(*opened), nullptr);
  EXPECT_GT(screen->side()->reveals().generation(), 0);
}

TEST_F(EditorScreenFlowTest, TheRegistrationFollowsTheScreenBetweenWindows) {
  const QString note = write(QStringLiteral("notes/note.md"));
  EditorScreen* screen = screenFor(note);
  SceneWindow* first = windowFor(screen, QStringLiteral("first"));
  // This copy keeps the side alive after the screen is gone, so that the owners left can be
  // counted at the end.
  const std::shared_ptr<EditorSide> side = screen->side();
  ASSERT_TRUE(testwait::until([&] { return registrations.size() == 1; }));

  // Into another window: the old one is forgotten, the new one registered.
  SceneWindow* second = make(QStringLiteral("second"), QStringLiteral("Norvel.document"));
  // Setting the screen as content here takes it out of the first window without destroying it, so
  // the same side must move along.
  second->setContentWidget(screen);
  ASSERT_TRUE(activate(*second));
  EXPECT_EQ(StandaloneEditors::editor(*first), nullptr);
  EXPECT_EQ(StandaloneEditors::editor(*second), side);
  EXPECT_EQ(side->window, second);
  ASSERT_TRUE(testwait::until([&] { return registrations.size() == 2; }));
  EXPECT_EQ(registrations[1].window, second);

  // A page moved into another frame keeps its window and its registration.
  SceneWindow* neighbour = make(QStringLiteral("neighbour"), QStringLiteral("Norvel.document"));
  // The tab is joined to a neighbour and then moved out to a frame of its own. The screen's window
  // stays the same throughout, so nothing should be registered again.
  platform::WindowTabGroup::addTabbedWindow(*neighbour, *second, platform::WindowTabGroup::Ordering::above);
  ASSERT_TRUE(activate(*second));
  platform::WindowFrame::moveTabToNewWindow(*second);
  ASSERT_TRUE(activate(*second));
  // One more turn gives a wrongly deferred registration the chance to run; without it the count of
  // 2 would prove little.
  testwait::turn();
  EXPECT_EQ(StandaloneEditors::editor(*second), side);
  EXPECT_EQ(registrations.size(), 2);

  // Gone with its window: the side is let go.
  const QPointer<EditorScreen> held = screen;
  second->close();
  ASSERT_TRUE(testwait::until([&] { return held.isNull(); }));
  // The only owner left is the local copy, so neither the registry nor the screen still holds the
  // side.
  EXPECT_EQ(side.use_count(), 1);
}

TEST_F(EditorScreenFlowTest, ADeferredRegistrationForAWindowLeftOrClosedIsDropped) {
  const QString note = write(QStringLiteral("notes/note.md"));
  EditorScreen* screen = screenFor(note);
  SceneWindow* first = make(QStringLiteral("first"), QStringLiteral("Norvel.document"));
  first->setContentWidget(screen);
  // Ordered front directly instead of through windowFor(), because the deferred registration must
  // still be pending when the screen moves on.
  first->makeKeyAndOrderFront();
  ASSERT_TRUE(screen->isMade());
  EXPECT_EQ(StandaloneEditors::editor(*first), screen->side());
  // Moved on before the turn came: only the second window is registered.
  SceneWindow* second = make(QStringLiteral("second"), QStringLiteral("Norvel.document"));
  second->setContentWidget(screen);
  second->makeKeyAndOrderFront();
  // Confirms that no turn has run yet, which is what makes this a test of a dropped registration.
  EXPECT_TRUE(registrations.isEmpty());
  ASSERT_TRUE(testwait::until([&] { return !registrations.isEmpty(); }));
  // The second window's registration may arrive first. Another turn lets one for the first window
  // show itself, had it not been dropped.
  testwait::turn();
  ASSERT_EQ(registrations.size(), 1);
  EXPECT_EQ(registrations[0].window, second);
  EXPECT_EQ(StandaloneEditors::editor(*first), nullptr);

  // A window closed before its turn: nothing.
  registrations.clear();
  EditorScreen* other = screenFor(note);
  SceneWindow* closing = make(QStringLiteral("closing"), QStringLiteral("Norvel.document"));
  closing->setContentWidget(other);
  closing->makeKeyAndOrderFront();
  ASSERT_TRUE(other->isMade());
  // The delete destroys the screen with its window at once, while the registration is still
  // waiting for its turn.
  delete closing;
  // Nothing is expected to happen, so there is no condition to wait for; the event loop simply
  // runs for a while.
  testwait::run(50);
  EXPECT_TRUE(registrations.isEmpty());

  // Destroying the screen forgets its window.
  delete second->contentWidget();
  EXPECT_EQ(StandaloneEditors::editor(*second), nullptr);
}

}  // namespace
}  // namespace nv
