// SPDX-License-Identifier: GPL-3.0-or-later
// A plugin's workspace writes from its result to the disk: reviewed in the
// panel, staged and published after Apply, never over a document open in the
// application or a file changed since the review, and nothing left behind
// whatever the outcome.
#include <QJsonArray>

#include "App/notes/EditorSide.h"
#include "App/plugincontrol/PluginControllerWorkspaceWrites.h"
#include "App/plugincontrol/PluginRunnerEnvironment.h"
#include "Editor/plugins/PluginKitError.h"
#include "Editor/plugins/PluginWorkspaceWrite.h"
#include "Editor/workspaceui/WorkspaceTab.h"
#include "tests/App/plugincontrol/PluginControllerWorkspaceWritesFixture.h"

namespace nv {
namespace {

using Event = PluginNativePanel::Event;
using Content = PluginNativePanel::Model::Content;
using testing::WorkspaceWritesTest;

// Follows a batch of workspace writes from the plugin's answer through the review panel and the
// staging job to the files on disk. Most tests put a ready-made result in with answering(), script
// the user's reply with reviewPanels(), start the run with runWriter() and wait for ended(), then
// compare the status, the alerts, the files and the leftover temporaries. Where the moment
// matters, a callback acts during the review or a gate holds the staging job. The last tests call
// the preparation of writes and the lookup of open documents directly.
const QString revised = QStringLiteral("# A\n\nNew line.\n");
const QString openDocumentSentence = QStringLiteral("Close the target documents before applying workspace changes.");

PluginWorkspaceWrite documentWrite(const QString& path, const QString& text) {
  return PluginWorkspaceWrite::make(path, PluginWorkspaceWrite::Document{text});
}
// One existing file and one new one: a refusal over notes/a.md must also keep notes/new.md from
// appearing, which shows that the batch is published whole or not at all.
PluginResult twoWrites() {
  return PluginResult::WorkspaceWrites{
      {documentWrite(QStringLiteral("notes/a.md"), revised), documentWrite(QStringLiteral("notes/new.md"), "# New\n")}};
}

TEST_F(WorkspaceWritesTest, AReviewedBatchIsPublishedWithTheReviewedBytes) {
  // The crop needs a script that is really run, first to send a request and then to use its
  // response, so this test cannot do without the runner.
  if (PluginRunnerEnvironment::defaults().runnerPath.isEmpty())
    GTEST_SKIP() << "the plugin runner is not built beside this program";
  testing::CommandWindow document(index);
  ASSERT_TRUE(document.bound());
  bind(document.window);
  reviewPanels({Event{Event::Kind::apply}});
  PluginController& controller = PluginController::shared();

  // First a crop of the photo, then three files from it.
  runWriter(document, R"(function run(s) {
    if (s.responses.length === 0)
      return {kind: "request", request: {id: "crop", kind: "attachment.crop", path: "assets/photo.png",
                                         x: 2, y: 3, width: 8, height: 4}};
    return {kind: "workspaceWrites", writes: [
      {path: "notes/a.md", kind: "document", text: "# A\n\nNew line.\n"},
      {path: "notes/new.md", kind: "document", text: "# New\n"},
      {path: "assets/crop.png", kind: "attachment", response: "crop"}]};
  })");
  ASSERT_TRUE(ended());

  EXPECT_EQ(controller.status(), QStringLiteral("Plugin changes applied."));
  EXPECT_TRUE(dialogs->sheets.empty()) << "success is told in the status only";
  const QList<PluginWorkspaceAccess::Review> reviews = shownReviews();
  ASSERT_EQ(reviews.size(), 3);
  EXPECT_EQ(reviews[0].path, QStringLiteral("notes/a.md"));
  EXPECT_EQ(reviews[0].beforeText, QStringLiteral("# A\n\nOld line.\n"));
  ASSERT_TRUE(reviews[0].documentDiff);
  // The removed line is marked with U+2212, the minus sign, and not with an ASCII hyphen; a plain
  // "-" in the expected text would not match.
  EXPECT_TRUE(reviews[0].documentDiff->contains(QStringLiteral("\u2212 Old line.\n+ New line.")))
      << reviews[0].documentDiff->toStdString();
  EXPECT_FALSE(reviews[1].beforeBytes) << "a new file";
  // The script asks for a crop of width 8 and height 4, so the review must show 8 by 4 before
  // anything is written; the published PNG is decoded below and must have the same size.
  ASSERT_TRUE(reviews[2].afterImageSize);
  EXPECT_EQ(*reviews[2].afterImageSize, (PluginWorkspaceAccess::Review::ImageSize{8, 4}));

  // Compared with the text the review showed and not with the script's literal: what the user
  // approved has to be what reaches the disk.
  EXPECT_EQ(bytes(QStringLiteral("notes/a.md")), reviews[0].afterText->toUtf8());
  EXPECT_EQ(bytes(QStringLiteral("notes/new.md")), reviews[1].afterText->toUtf8());
  const QByteArray crop = bytes(QStringLiteral("assets/crop.png"));
  EXPECT_EQ(crop.size(), reviews[2].afterBytes);
  EXPECT_EQ(QImage::fromData(crop, "PNG").size(), QSize(8, 4));
  EXPECT_TRUE(temporaries().isEmpty());
  EXPECT_FALSE(controller.stagingWorkspaceWrites());
  // The batch does not name the document the command was started from, so its text stays as it
  // was.
  EXPECT_EQ(document.editor.text, index);
}

TEST_F(WorkspaceWritesTest, NothingIsWrittenUnlessTheUserApplies) {
  testing::CommandWindow document(index);
  ASSERT_TRUE(document.bound());
  bind(document.window);
  answering(twoWrites());
  PluginController& controller = PluginController::shared();

  // Both ways of leaving the review count as a refusal. The second pass starts from the same
  // files, which holds only because the first wrote nothing.
  for (const Event::Kind answer : {Event::Kind::cancel, Event::Kind::back}) {
    SCOPED_TRACE(int(answer));
    reviewPanels({Event{answer}});
    runWriter(document);
    ASSERT_TRUE(ended());
    EXPECT_TRUE(panels.back()->contents.size() >= 2u);
    EXPECT_EQ(bytes(QStringLiteral("notes/a.md")), "# A\n\nOld line.\n");
    EXPECT_FALSE(QFileInfo::exists(root + QStringLiteral("/notes/new.md")));
    EXPECT_TRUE(temporaries().isEmpty());
    EXPECT_FALSE(controller.stagingWorkspaceWrites());
    // Declining is the user's own choice and not a failure, so no alert follows.
    EXPECT_TRUE(dialogs->sheets.empty());
  }

  // The same text as on disk: nothing to review and nothing written.
  answering(PluginResult::WorkspaceWrites{{documentWrite(QStringLiteral("notes/a.md"), "# A\n\nOld line.\n")}});
  // Cancel is the scripted reply, yet the status must speak of no changes and not of a cancelled
  // run: a batch without differences never becomes a question to the user.
  reviewPanels({Event{Event::Kind::cancel}});
  // Rewriting the file with the same text would leave its bytes equal, so only the modification
  // time can show that it was not touched.
  const QDateTime modified = QFileInfo(root + QStringLiteral("/notes/a.md")).lastModified();
  runWriter(document);
  ASSERT_TRUE(ended());
  EXPECT_EQ(controller.status(), QStringLiteral("No changes needed."));
  ASSERT_FALSE(panels.back()->contents.empty());
  EXPECT_TRUE(panels.back()->contents.back() == Content::message);
  EXPECT_EQ(panels.back()->texts.back(), QStringLiteral("No changes needed."));
  EXPECT_EQ(QFileInfo(root + QStringLiteral("/notes/a.md")).lastModified(), modified);
}

TEST_F(WorkspaceWritesTest, ATargetOpenedDuringTheReviewBlocksTheWrite) {
  testing::CommandWindow document(index);
  ASSERT_TRUE(document.bound());
  bind(document.window);
  answering(twoWrites());
  // Gives the workspace a second path beside it: linked-ws/notes/a.md is then the same file as
  // notes/a.md below the root, though the two paths differ as text.
  ASSERT_TRUE(QFile::link(root, QFileInfo(root).path() + QStringLiteral("/linked-ws")));
  struct Case {
    const char* name;
    std::function<void()> open;
  };
  // Each case opens notes/a.md by another route, and the result must be the same, so the check has
  // to cover document windows, workspace windows and paths that lead through a link.
  const Case cases[] = {
      {"a document window", [&] { documentWindows.add(root + QStringLiteral("/notes/a.md")); }},
      {"another workspace window", [&] { workspaceWindowDocuments().append(root + QStringLiteral("/notes/a.md")); }},
      {"a document window through a link to the folder",
       [&] { documentWindows.add(QFileInfo(root).path() + QStringLiteral("/linked-ws/notes/a.md")); }},
  };
  PluginController& controller = PluginController::shared();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The callback opens the target once the review is under way, so a check made only when the
    // run starts would miss it.
    reviewPanels({Event{Event::Kind::apply}}, c.open);
    runWriter(document);
    ASSERT_TRUE(ended());
    EXPECT_EQ(controller.status(), openDocumentSentence);
    ASSERT_EQ(dialogs->sheets.size(), 1u);
    EXPECT_EQ(dialogs->sheets[0].first.informativeText, openDocumentSentence);
    EXPECT_EQ(bytes(QStringLiteral("notes/a.md")), "# A\n\nOld line.\n");
    EXPECT_FALSE(QFileInfo::exists(root + QStringLiteral("/notes/new.md")));
    EXPECT_TRUE(temporaries().isEmpty());
    EXPECT_FALSE(controller.stagingWorkspaceWrites());
    // Each pass expects exactly one sheet, and a document left open would block the next case for
    // the wrong reason.
    dialogs->sheets.clear();
    documentWindows.clear();
    workspaceWindowDocuments().clear();
  }
}

TEST_F(WorkspaceWritesTest, ADocumentOpenedWhileStagingStillBlocksThePublish) {
  testing::CommandWindow document(index);
  ASSERT_TRUE(document.bound());
  bind(document.window);
  answering(twoWrites());
  reviewPanels({Event{Event::Kind::apply}});
  PluginController& controller = PluginController::shared();
  controller.setStagingPauseForTesting(gate.pause());

  runWriter(document);
  ASSERT_TRUE(testwait::runUntil([&] { return gate.reached(); }, std::chrono::seconds(20)));
  // The flag has to be up while the job is held here; the check after ended() then shows that it
  // goes down again.
  EXPECT_TRUE(controller.stagingWorkspaceWrites());
  // Apply was already accepted when this document opens, so the open documents must be looked up
  // once more between staging and publishing.
  documentWindows.add(root + QStringLiteral("/notes/a.md"));
  gate.release();
  ASSERT_TRUE(ended());
  EXPECT_EQ(controller.status(), openDocumentSentence);
  EXPECT_EQ(bytes(QStringLiteral("notes/a.md")), "# A\n\nOld line.\n");
  EXPECT_FALSE(QFileInfo::exists(root + QStringLiteral("/notes/new.md")));
  EXPECT_TRUE(temporaries().isEmpty()) << "the staged files are discarded";
  EXPECT_FALSE(controller.stagingWorkspaceWrites());
}

TEST_F(WorkspaceWritesTest, AFileChangedAfterTheReviewIsStaleAndMayBeRunAgain) {
  testing::CommandWindow document(index);
  ASSERT_TRUE(document.bound());
  bind(document.window);
  answering(twoWrites());
  PluginController& controller = PluginController::shared();
  std::shared_ptr<PluginController::Invocation> run;
  // Runs during the review. The run is kept here because its failure is read after it has ended,
  // and the file is changed behind the text the panel has already shown.
  reviewPanels({Event{Event::Kind::apply}}, [&] {
    run = controller.pending();
    write(root + QStringLiteral("/notes/a.md"), "# A\n\nTheirs.\n");
  });

  runWriter(document);
  ASSERT_TRUE(ended());
  const QString stale = QStringLiteral("A workspace file changed during review. Run the plugin again.");
  EXPECT_EQ(controller.status(), stale);
  ASSERT_EQ(dialogs->sheets.size(), 1u);
  EXPECT_EQ(dialogs->sheets[0].first.informativeText, stale);
  // Offered again (the alert shows "Run Again" while the editor still holds the document).
  ASSERT_TRUE(run && run->failure);
  EXPECT_TRUE(run->failure->retryable);
  // The other writer's text survives: a stale review must not overwrite it, nor put back the old
  // line.
  EXPECT_EQ(bytes(QStringLiteral("notes/a.md")), "# A\n\nTheirs.\n");
  EXPECT_FALSE(QFileInfo::exists(root + QStringLiteral("/notes/new.md")));
  EXPECT_TRUE(temporaries().isEmpty());
}

TEST_F(WorkspaceWritesTest, CancellingWhileStagingWaitsDiscardsAndClearsTheFlag) {
  testing::CommandWindow document(index);
  ASSERT_TRUE(document.bound());
  bind(document.window);
  answering(twoWrites());
  reviewPanels({Event{Event::Kind::apply}});
  PluginController& controller = PluginController::shared();
  controller.setStagingPauseForTesting(gate.pause());

  runWriter(document);
  ASSERT_TRUE(testwait::runUntil([&] { return gate.reached(); }, std::chrono::seconds(20)));
  controller.cancel();
  // Only passes time: 100 ms in which a run that did not wait for its held job would end and fail
  // the two checks below.
  testwait::runUntil([] { return false; }, std::chrono::milliseconds(100));
  EXPECT_TRUE(controller.runningID()) << "the run waits for its staging job";
  EXPECT_TRUE(controller.stagingWorkspaceWrites());
  gate.release();
  ASSERT_TRUE(ended());
  EXPECT_FALSE(controller.stagingWorkspaceWrites());
  // The cancel came after Apply, but nothing was published yet, so it still wins: the status
  // reports a cancellation and the staged files are discarded.
  EXPECT_EQ(controller.status(), QStringLiteral("Plugin changes cancelled."));
  EXPECT_EQ(bytes(QStringLiteral("notes/a.md")), "# A\n\nOld line.\n");
  EXPECT_FALSE(QFileInfo::exists(root + QStringLiteral("/notes/new.md")));
  EXPECT_TRUE(temporaries().isEmpty());
  EXPECT_TRUE(dialogs->sheets.empty());
}

TEST_F(WorkspaceWritesTest, AnAttachmentNamingNoImageOfTheRunIsRefusedBeforeAnythingIsRead) {
  const PluginWorkspaceAccess access(QUrl::fromLocalFile(root));
  // The first write is valid by itself. The second refers to a response named "crop", and that one
  // bad reference must refuse the whole batch.
  const std::vector<PluginWorkspaceWrite> writes = {
      documentWrite(QStringLiteral("notes/a.md"), revised),
      PluginWorkspaceWrite::make(QStringLiteral("assets/crop.png"),
                                 PluginWorkspaceWrite::AttachmentResult{QStringLiteral("crop")})};
  // Tried with no images at all and then with one under another name, so that the lookup has to go
  // by the name and not merely find the map filled.
  for (const std::map<QString, QByteArray>& assets :
       {std::map<QString, QByteArray>{}, std::map<QString, QByteArray>{{QStringLiteral("other"), "x"}}}) {
    try {
      prepareWorkspaceWrites(writes, assets, {}, access);
      // Reached only if nothing was thrown, as the exception is the expected result.
      ADD_FAILURE() << "prepared";
    } catch (const PluginKitError& error) {
      EXPECT_EQ(error.code(), QStringLiteral("invalid-workspace-writes"));
      // The error carries its code alone, with no text of its own to show.
      EXPECT_TRUE(error.message().isEmpty());
    }
  }
  // With the image, the batch is prepared in order, the image as an attachment.
  QFile photo(root + QStringLiteral("/assets/photo.png"));
  ASSERT_TRUE(photo.open(QIODevice::ReadOnly));
  // The photo's bytes serve as the response named "crop", so the same writes that were refused
  // above now pass.
  const PluginWorkspaceAccess::Prepared prepared =
      prepareWorkspaceWrites(writes, {{QStringLiteral("crop"), photo.readAll()}}, {}, access);
  ASSERT_EQ(prepared.reviews().size(), 2);
  EXPECT_EQ(prepared.reviews()[1].path, QStringLiteral("assets/crop.png"));
  EXPECT_TRUE(prepared.reviews()[1].afterThumbnail);
}

TEST_F(WorkspaceWritesTest, OpenDocumentPathsAreTheOpenFilesBelowTheRoot) {
  const QString outside = QFileInfo(root).path();
  ASSERT_TRUE(QFile::link(root, outside + QStringLiteral("/linked-ws")));
  documentWindows.add(root + QStringLiteral("/notes/a.md"));
  documentWindows.add(QString());                                    // untitled
  documentWindows.add(root);                                         // the root itself
  documentWindows.add(outside + QStringLiteral("/elsewhere.md"));    // outside
  documentWindows.add(outside + QStringLiteral("/ws2/notes/b.md"));  // a sibling sharing a prefix
  documentWindows.add(outside + QStringLiteral("/WS/notes/c.md"));   // another case
  documentWindows.add(QUrl::fromLocalFile(root + QStringLiteral("/index.md")).toString());
  // Paths are resolved before they are compared: linked-ws/notes/d.md becomes notes/d.md, and
  // notes/../e.md becomes e.md.
  workspaceWindowDocuments() = {outside + QStringLiteral("/linked-ws/notes/d.md"),
                                root + QStringLiteral("/notes/../e.md")};
  // Nine documents are open and four remain. The untitled one, the root itself and the three
  // outside it drop out, while the file URL for index.md counts like a plain path.
  const QSet<QString> expected{QStringLiteral("notes/a.md"), QStringLiteral("index.md"), QStringLiteral("notes/d.md"),
                               QStringLiteral("e.md")};
  EXPECT_EQ(PluginController::openDocumentPaths(QUrl::fromLocalFile(root)), expected);
  // The root through its link gives the same paths.
  EXPECT_EQ(PluginController::openDocumentPaths(QUrl::fromLocalFile(outside + QStringLiteral("/linked-ws"))), expected);
}

TEST_F(WorkspaceWritesTest, WorkspaceWindowsTellTheirDocumentsOnceRegistered) {
  auto other = std::make_shared<WorkspaceSession>(root, WorkspaceFileOperations(), false);
  other->saveDelay = 3600;
  ASSERT_TRUE(other->open(root + QStringLiteral("/notes/a.md"), false));
  // Takes away the lookup in place, so the session, though it has a.md open, goes unseen until its
  // window is registered.
  PluginController::installOpenDocumentsLookup(nullptr);
  EXPECT_TRUE(PluginController::openDocumentPaths(QUrl::fromLocalFile(root)).isEmpty());
  {
    // The window lives only inside this block. Its document is listed while it exists and must be
    // gone from the answer after its destruction, or a closed window would go on blocking writes.
    platform::SceneWindow window(QStringLiteral("workspace"), QSize(400, 300));
    WorkspaceWindows::registerWindow(window, other, std::make_shared<EditorSide>(), std::nullopt);
    EXPECT_EQ(PluginController::openDocumentPaths(QUrl::fromLocalFile(root)),
              QSet<QString>{QStringLiteral("notes/a.md")});
  }
  EXPECT_TRUE(PluginController::openDocumentPaths(QUrl::fromLocalFile(root)).isEmpty());
  // Registering put the registry's own lookups back; the test's come again.
  PluginController::installWindowLookups(&lookedUpSession, &lookedUpEditable);
}

}  // namespace
}  // namespace nv
