// SPDX-License-Identifier: GPL-3.0-or-later
// The workspace session over a temporary workspace: what activation opens or
// previews, the back and forward history, editor identities, the image
// decode pipeline with a decoder the test finishes by hand, changes on disk
// through a real watcher, editing validity and shutting down.
#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <condition_variable>
#include <deque>
#include <mutex>

#include "Editor/workspace/ImagePreviewDecoder.h"
#include "Editor/workspace/MediaBackend.h"
#include "Editor/workspace/WorkspaceDocument.h"
#include "Editor/workspace/WorkspaceSession.h"
#include "Editor/workspace/WorkspaceTree.h"
#include "Editor/workspace/WorkspaceVideoPreview.h"
#include "Platform/files/FileManager.h"
#include "Platform/files/Paths.h"
#include "tests/support/EventLoopWait.h"
#include "tests/support/WorkspaceSessionSandbox.h"

namespace nv {
namespace {

using Kind = WorkspaceDisplay::Kind;
using PhaseKind = WorkspaceImagePreview::Phase::Kind;

// Decodes that wait on the decoder's thread until the test answers them.
struct DecodeGate {
  // Guards the other members: decode() runs on the decoder's thread while the test calls the rest
  // from its own.
  std::mutex mutex;
  std::condition_variable changed;
  // Local paths in the order their decodes began. Finished and cancelled ones stay, so count()
  // never falls.
  QList<QString> started;
  std::deque<ImageDecodeResult> answers;
  bool open = false;  // every decode ends at once as cancelled

  // Records the start before it waits, so a test can wait for the decode to begin and only then
  // change the session or answer. Answers go out in the order they were queued, whatever file is
  // being decoded.
  ImageDecodeResult decode(const QUrl& url) {
    std::unique_lock lock(mutex);
    started.append(url.toLocalFile());
    changed.notify_all();
    // The predicate is checked before sleeping, so an answer queued ahead of the decode is taken
    // without a wakeup.
    changed.wait(lock, [&] { return open || !answers.empty(); });
    // Reached only through release(). An answer still queued at that point is handed out before
    // any decode ends as cancelled.
    if (answers.empty()) return ImageDecodeError::cancelled();
    ImageDecodeResult answer = answers.front();
    answers.pop_front();
    return answer;
  }
  void answer(ImageDecodeResult result) {
    std::lock_guard lock(mutex);
    answers.push_back(std::move(result));
    changed.notify_all();
  }
  // Nothing sets open back to false: after this, decodes that start later no longer wait either.
  void release() {
    std::lock_guard lock(mutex);
    open = true;
    changed.notify_all();
  }
  qsizetype count() {
    std::lock_guard lock(mutex);
    return started.size();
  }
  QString last() {
    std::lock_guard lock(mutex);
    return started.isEmpty() ? QString() : started.constLast();
  }
};

// A player that never answers: the video stays loading.
class SilentBackend final : public MediaBackend {
 public:
  // There is no player, and load() drops its handler without calling it, so neither success nor
  // failure is ever reported.
  QMediaPlayer* player() override { return nullptr; }
  void openAsset(std::unique_ptr<QFile>) override {}
  void load(LoadHandler) override {}
  void cancelLoading() override {}
  ItemId makeItem() override { return 1; }
  void setCurrentItem(ItemId) override {}
  ItemId currentItem() const override { return 0; }
  std::optional<MediaError> itemError(ItemId) const override { return std::nullopt; }
  void observe(ItemId, StatusHandler, FailureHandler) override {}
  void stopObserving() override {}
  void pause() override {}
};

// One red pixel, so a test can tell a delivered image by its size of 1 by 1.
QImage pixel() {
  QImage image(1, 1, QImage::Format_RGB32);
  image.fill(Qt::red);
  return image;
}

// Holds a workspace folder "ws" with four notes and three media files. Tests get their session
// from make() and answer its image decodes through gate.
class WorkspaceSessionTest : public testing::WorkspaceSessionSandbox {
 protected:
  void SetUp() override {
    WorkspaceSessionSandbox::SetUp();
    ASSERT_TRUE(QDir().mkpath(path("ws/sub")));
    // Each note holds its own name as a heading, "# a.md" for a.md, so the texts differ.
    for (const char* name : {"a.md", "b.md", "c.md", "sub/d.md"}) write(ws(name), QByteArray("# ") + name + '\n');
    // The content is no real image or video. That is enough because the gate answers in place of a
    // real decoder and the silent backend never loads.
    for (const char* name : {"pic.png", "other.png", "clip.mov"}) write(ws(name), "bytes");
  }
  void TearDown() override {
    // Must come before the base class tears down: a decode still waiting for an answer would
    // otherwise block its thread for good.
    gate->release();
    WorkspaceSessionSandbox::TearDown();
  }
  // Replaces the session held by the fixture, so a reference from an earlier call is dead once
  // this returns. Without `watch`, changes on disk are not reported and the test decides when the
  // session meets them.
  WorkspaceSession& make(bool watch = false) {
    WorkspaceSession::Media media;
    // The lambda holds its own share of the gate, so a decode that outlasts the fixture still has
    // a valid mutex to wait on.
    media.imageDecoder = std::make_shared<ImagePreviewDecoder>(
        [gate = gate](const QUrl& url, const QUrl&, const ImagePreviewDecoder::IsCancelled&) {
          return gate->decode(url);
        });
    media.videoBackend = [] { return std::make_unique<SilentBackend>(); };
    session = std::make_unique<WorkspaceSession>(path("ws"), WorkspaceFileOperations(), watch, std::move(media));
    // Each capture gives the next hash, so an entry tells when it was taken.
    session->captureNavigationPosition = [this] {
      WorkspaceNavigationPosition position;
      // Incremented before use, so the first place recorded has hash 1 and `captures` equals the
      // hash of the newest one.
      position.textHash = ++captures;
      return std::optional(position);
    };
    return *session;
  }
  // Waits for at least n starts. A test that must rule out extra decodes compares gate->count()
  // afterwards.
  bool decodesStarted(qsizetype n) {
    return testwait::until([&] { return gate->count() >= n; });
  }
  PhaseKind imagePhase() const { return session->display().image.phase.kind; }

  std::shared_ptr<DecodeGate> gate = std::make_shared<DecodeGate>();
  qint64 captures = 0;
};

TEST_F(WorkspaceSessionTest, EndToEndOpenPreviewNavigateDeleteAndShutDown) {
  WorkspaceSession& s = make(true);
  ASSERT_TRUE(s.open(ws("a.md"), false));
  EXPECT_TRUE(s.backHistory().isEmpty());
  const QString idA = s.editorID();
  // 36 characters is a UUID with its hyphens and without braces; the next check wants it in upper
  // case.
  EXPECT_EQ(idA.size(), 36);
  EXPECT_EQ(idA, idA.toUpper());
  WorkspaceDocument* a = s.document();
  // Left unsaved on purpose: opening b has to write it out first.
  a->setText(QStringLiteral("edited a\n"));
  const auto valid = s.editingValidity(*a);
  EXPECT_TRUE(valid());

  ASSERT_TRUE(s.open(ws("b.md"), false));
  EXPECT_EQ(read(ws("a.md")), "edited a\n");  // saved before it was replaced
  ASSERT_EQ(urls(s.backHistory()), QList<QString>{ws("a.md")});
  // Leaving a took the first capture, hence 1.
  EXPECT_EQ(s.backHistory().constFirst().position->textHash, 1);
  EXPECT_NE(s.editorID(), idA);
  EXPECT_FALSE(valid());

  // Showing the picture leaves b as the working document and takes no capture, as the 2 stored for
  // b further down proves.
  ASSERT_TRUE(s.activate(ws("pic.png")));
  EXPECT_EQ(s.display().kind, Kind::image);
  EXPECT_EQ(imagePhase(), PhaseKind::loading);
  EXPECT_EQ(s.displayedURL(), ws("pic.png"));
  EXPECT_EQ(s.selection, ws("pic.png"));
  ASSERT_TRUE(decodesStarted(1));
  gate->answer(pixel());
  ASSERT_TRUE(testwait::until([&] { return imagePhase() == PhaseKind::ready; }));
  EXPECT_EQ(s.display().image.phase.image.size(), QSize(1, 1));

  // From the preview, back leads to the entry before b and not to b itself. b moves to the forward
  // list with the second capture, and the preview closes.
  const auto back = s.goBack();
  ASSERT_TRUE(back);
  EXPECT_EQ(back->url, ws("a.md"));
  EXPECT_EQ(back->position->textHash, 1);
  EXPECT_TRUE(s.isShowingWorkingDocument());
  EXPECT_EQ(s.document()->text(), QStringLiteral("edited a\n"));
  // The identity from the first visit comes back with the document.
  EXPECT_EQ(s.editorID(), idA);
  ASSERT_EQ(urls(s.forwardHistory()), QList<QString>{ws("b.md")});
  EXPECT_FALSE(s.canGoBack());
  EXPECT_TRUE(s.canGoForward());

  const auto forward = s.goForward();
  ASSERT_TRUE(forward);
  EXPECT_EQ(forward->url, ws("b.md"));
  EXPECT_EQ(forward->position->textHash, 2);
  EXPECT_EQ(urls(s.backHistory()), QList<QString>{ws("a.md")});
  EXPECT_FALSE(s.canGoForward());

  // The clean document goes when its file does; the rest stays.
  const QString idB = s.editorID();
  // b has no unsaved text. ADirtyDocumentWhoseFileVanishedStaysOpen covers the opposite case.
  ASSERT_TRUE(QFile::remove(ws("b.md")));
  ASSERT_TRUE(testwait::until([&] { return s.document() == nullptr; }));
  EXPECT_EQ(s.editorID(), idB);
  EXPECT_TRUE(s.canGoBack());

  ASSERT_TRUE(s.open(ws("c.md"), false));
  s.document()->setText(QStringLiteral("unsaved c\n"));
  // The save happens inside the call: the file is read right after it, with no turn of the event
  // loop between.
  s.shutDown();
  EXPECT_EQ(read(ws("c.md")), "unsaved c\n");
  EXPECT_FALSE(s.tree().watchesChanges());
  EXPECT_FALSE(s.activate(ws("a.md")));
  EXPECT_FALSE(s.open(ws("a.md"), false));
  EXPECT_FALSE(s.goBack());
  EXPECT_FALSE(s.goForward());
  // This was true before c was opened, so shutting down closes the history as well as refusing to
  // move through it.
  EXPECT_FALSE(s.canGoBack());
  EXPECT_EQ(s.document()->url(), ws("c.md"));
  // The document survives the shutdown and can still be edited and saved by hand; only moving to
  // another one is refused.
  s.document()->setText(QStringLiteral("after shutdown\n"));
  EXPECT_TRUE(s.saveNow());
  EXPECT_EQ(read(ws("c.md")), "after shutdown\n");
}

TEST_F(WorkspaceSessionTest, BackHistoryKeepsTheFiftyNewestPlaces) {
  for (int i = 1; i <= 52; ++i) write(ws(QStringLiteral("doc%1.md").arg(i)), "x");
  WorkspaceSession& s = make();
  // 52 opens leave 51 documents behind, doc1 to doc51, while doc52 stays open. With room for 50,
  // doc1 drops out and doc2 becomes the oldest.
  for (int i = 1; i <= 52; ++i) ASSERT_TRUE(s.open(ws(QStringLiteral("doc%1.md").arg(i)), false));
  const QList<QString> back = urls(s.backHistory());
  ASSERT_EQ(back.size(), 50);
  EXPECT_EQ(back.constFirst(), ws("doc2.md"));
  EXPECT_EQ(back.constLast(), ws("doc51.md"));
}

// The second argument of open() matters when the file is already the working document: false just
// returns to it, true also records the current place.
TEST_F(WorkspaceSessionTest, OpeningTheWorkingDocumentRecordsOnlyWhenAsked) {
  WorkspaceSession& s = make();
  // Opening with nothing open records nothing but still ends the forward list.
  ASSERT_TRUE(s.open(ws("a.md"), false));
  ASSERT_TRUE(s.open(ws("b.md"), false));
  // Sets the start for the checks below: a open, nothing behind it, b ahead.
  ASSERT_TRUE(s.goBack());
  ASSERT_EQ(urls(s.forwardHistory()), QList<QString>{ws("b.md")});

  WorkspaceDocument* a = s.document();
  ASSERT_TRUE(s.activate(ws("pic.png")));
  // Closes the preview and keeps the same document object. Both history lists stay as they were.
  ASSERT_TRUE(s.open(ws("a.md"), false));
  EXPECT_TRUE(s.isShowingWorkingDocument());
  EXPECT_EQ(s.document(), a);
  EXPECT_TRUE(s.backHistory().isEmpty());
  EXPECT_EQ(s.forwardHistory().size(), 1);

  // Now the place in a is recorded as an entry leading back to a itself, and like any new step it
  // ends the forward list.
  ASSERT_TRUE(s.open(ws("a.md"), true));
  EXPECT_EQ(s.document(), a);
  EXPECT_EQ(urls(s.backHistory()), QList<QString>{ws("a.md")});
  EXPECT_FALSE(s.canGoForward());

  // A fresh session: no document, so the forward list empties, nothing recorded.
  WorkspaceSession& fresh = make();
  ASSERT_TRUE(fresh.open(ws("a.md"), true));
  EXPECT_TRUE(fresh.backHistory().isEmpty());
  EXPECT_TRUE(fresh.forwardHistory().isEmpty());
}

TEST_F(WorkspaceSessionTest, GoingBackSkipsVanishedEntriesAndStaysInTheSameDocument) {
  WorkspaceSession& s = make();
  ASSERT_TRUE(s.open(ws("a.md"), false));
  ASSERT_TRUE(s.open(ws("b.md"), false));
  ASSERT_TRUE(s.open(ws("c.md"), false));
  // The back list is a, b at this point. The newest entry, b, has no file any more, so going back
  // drops it and lands on a.
  ASSERT_TRUE(QFile::remove(ws("b.md")));
  const auto back = s.goBack();
  ASSERT_TRUE(back);
  EXPECT_EQ(back->url, ws("a.md"));
  EXPECT_TRUE(s.backHistory().isEmpty());

  // Only vanished entries left: nothing happens to the working document.
  ASSERT_TRUE(s.open(ws("c.md"), false));
  // Opening c again recorded a, the single entry left, and this removes its file. The failed step
  // below still clears that entry out.
  ASSERT_TRUE(QFile::remove(ws("a.md")));
  WorkspaceDocument* c = s.document();
  EXPECT_FALSE(s.goBack());
  EXPECT_EQ(s.document(), c);
  EXPECT_TRUE(s.backHistory().isEmpty());
  EXPECT_FALSE(s.canGoForward());

  // An entry of the working document itself: neither saved nor re-read.
  c->setText(QStringLiteral("dirty c\n"));
  ASSERT_TRUE(s.open(ws("c.md"), true));
  // Read before going back, because goBack() takes another capture for the forward entry. This is
  // the hash stored with the entry for c.
  const qint64 recorded = captures;
  // Makes a re-read or a save visible: a re-read would replace "dirty c", a save would replace
  // this text. No watcher runs here, so the session is not told of it.
  write(ws("c.md"), "changed on disk\n");
  const auto same = s.goBack();
  ASSERT_TRUE(same);
  EXPECT_EQ(same->url, ws("c.md"));
  EXPECT_EQ(same->position->textHash, recorded);
  EXPECT_EQ(s.document(), c);
  EXPECT_EQ(c->text(), QStringLiteral("dirty c\n"));
  EXPECT_TRUE(c->isDirty());
  EXPECT_EQ(read(ws("c.md")), "changed on disk\n");
  EXPECT_EQ(urls(s.forwardHistory()), QList<QString>{ws("c.md")});

  // The outside change holds the dirty text: no other document opens over it
  // until the user keeps one version (the other goes to a numbered copy).
  write(ws("a.md"), "a");
  // Leaving c needs a save, and that save is refused while the file holds text the document has
  // not seen.
  EXPECT_FALSE(s.open(ws("a.md"), false));
  EXPECT_EQ(s.document(), c);
  EXPECT_EQ(read(ws("c.md")), "changed on disk\n");
  ASSERT_TRUE(c->keepMine());
  EXPECT_EQ(read(ws("c 2.md")), "changed on disk\n");

  // Opening another document after going back ends the forward list.
  ASSERT_TRUE(s.open(ws("a.md"), false));
  EXPECT_FALSE(s.canGoForward());
}

TEST_F(WorkspaceSessionTest, AFailedSaveKeepsTheDirtyDocumentAndEverythingElse) {
  // A note in a subfolder, so that its save can be made to fail by taking the folder away.
  write(ws("sub/e.md"), "e");
  WorkspaceSession& s = make();
  ASSERT_TRUE(s.open(ws("a.md"), false));
  ASSERT_TRUE(s.open(ws("sub/e.md"), false));
  WorkspaceDocument* e = s.document();
  const QString id = s.editorID();
  e->setText(QStringLiteral("unsaved\n"));
  // Its folder becomes a file: the save cannot write there.
  ASSERT_TRUE(QDir(ws("sub")).removeRecursively());
  // A missing folder could simply be created again by a save. With a plain file of that name in
  // the way, it cannot.
  write(ws("sub"), "now a file");

  // The save comes before anything else changes, so its failure leaves the document, identity,
  // selection and history untouched and sets a problem text.
  EXPECT_FALSE(s.open(ws("b.md"), false));
  ASSERT_TRUE(s.problem());
  EXPECT_FALSE(s.problem()->isEmpty());
  EXPECT_EQ(s.document(), e);
  EXPECT_EQ(e->text(), QStringLiteral("unsaved\n"));
  EXPECT_EQ(s.editorID(), id);
  EXPECT_EQ(s.selection, ws("sub/e.md"));
  EXPECT_EQ(urls(s.backHistory()), QList<QString>{ws("a.md")});
  // Going back has to save too. It fails the same way, and the entry for a is not used up.
  EXPECT_FALSE(s.goBack());
  EXPECT_EQ(s.backHistory().size(), 1);
  EXPECT_FALSE(s.saveNow());
}

TEST_F(WorkspaceSessionTest, EachDocumentPathKeepsOneEditorIdentity) {
  WorkspaceSession& s = make();
  ASSERT_TRUE(s.open(ws("a.md"), false));
  const QString a = s.editorID();
  ASSERT_TRUE(s.open(ws("b.md"), false));
  const QString b = s.editorID();
  ASSERT_TRUE(s.open(path("ws/sub/../a.md"), false));  // the same path, written otherwise
  EXPECT_EQ(s.editorID(), a);
  // The back list is a, b by now, since reopening a recorded b. So this returns to b.
  ASSERT_TRUE(s.goBack());
  EXPECT_EQ(s.editorID(), b);
  EXPECT_NE(a, b);
  // A string that is no UUID would parse to the null one.
  EXPECT_FALSE(QUuid::fromString(a).isNull());
}

TEST_F(WorkspaceSessionTest, SessionsShowingOneNoteShareItsDocument) {
  WorkspaceSession& s = make();
  // A second session on the same folder, living beside the fixture's and destroyed when the test
  // ends.
  WorkspaceSession other(path("ws"), WorkspaceFileOperations(), false);
  ASSERT_TRUE(s.open(ws("a.md"), false));
  ASSERT_TRUE(other.open(path("ws/sub/../a.md"), false));
  ASSERT_EQ(s.document(), other.document());
  EXPECT_NE(s.editorID(), other.editorID());  // each keeps its own view of it

  // Edits and saves through either are the one document's: no conflict.
  s.document()->setText(QStringLiteral("one\n"));
  EXPECT_EQ(other.document()->text(), QStringLiteral("one\n"));
  // Saves the text typed through the other session, which works because both hold the same
  // document object.
  ASSERT_TRUE(other.saveNow());
  other.document()->setText(QStringLiteral("one\ntwo\n"));
  ASSERT_TRUE(s.saveNow());
  // The document knows its own save, so it neither reloads nor sees a conflict, whichever session
  // asked for it.
  EXPECT_FALSE(other.document()->reloadIfChangedOnDisk());
  EXPECT_EQ(s.document()->diskConflict(), DiskConflict::none);
  EXPECT_EQ(read(ws("a.md")), "one\ntwo\n");

  // The one that moves on lets go; the other keeps the document and its text.
  WorkspaceDocument* shared = s.document();
  // The text was saved above, so leaving has nothing to write, and `shared` stays valid because
  // the other session still holds it.
  ASSERT_TRUE(s.open(ws("b.md"), false));
  EXPECT_EQ(other.document(), shared);
  // With no one holding it, the next open reads the file afresh.
  ASSERT_TRUE(other.open(ws("b.md"), false));
  EXPECT_EQ(other.document(), s.document());
  // Written once both sessions have moved to b. A document kept alive in memory would still show
  // "one, two" here.
  write(ws("a.md"), "outside\n");
  ASSERT_TRUE(s.open(ws("a.md"), false));
  EXPECT_EQ(s.document()->text(), QStringLiteral("outside\n"));
  // A numbered copy would mean that the outside text had been treated as a conflict.
  EXPECT_FALSE(QFileInfo::exists(ws("a 2.md")));
}

TEST_F(WorkspaceSessionTest, ActivationByKind) {
  // The extension is matched without regard to case. Its row below also spells the path as a file
  // URL with "..", which is resolved before it is selected.
  write(ws("LOUD.PNG"), "bytes");
  write(ws("notes.txt"), "text");
  // Lies beside the workspace folder, so its kind is known but it is refused with a message. A
  // folder or text file is refused silently.
  write(path("outside.mov"), "bytes");
  WorkspaceSession& s = make();
  ASSERT_TRUE(s.open(ws("a.md"), false));
  WorkspaceDocument* a = s.document();

  // One row for each activation: what is passed in, the returned value, then the display, problem
  // and selection expected afterwards.
  const struct {
    QString url;
    bool opened;
    Kind shown;
    std::optional<QString> problem;
    QString selected;
  } cases[] = {
      {ws("sub"), false, Kind::workingDocument, std::nullopt, ws("a.md")},
      {ws("notes.txt"), false, Kind::workingDocument, std::nullopt, ws("a.md")},
      {QStringLiteral("https://example.com/a.png"), false, Kind::workingDocument,
       QStringLiteral("The image is outside this workspace."), ws("a.md")},
      {QUrl::fromLocalFile(path("outside.mov")).toString(), false, Kind::workingDocument,
       QStringLiteral("The video is outside this workspace."), ws("a.md")},
      {QUrl::fromLocalFile(path("ws/sub/../LOUD.PNG")).toString(), true, Kind::image, std::nullopt, ws("LOUD.PNG")},
      {ws("clip.mov"), true, Kind::video, std::nullopt, ws("clip.mov")},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.url.toStdString());
    // Clears the preview and the message left by the row before, so that a row cannot pass on old
    // state.
    s.returnToDocument();
    s.setProblem(std::nullopt);
    EXPECT_EQ(s.activate(c.url), c.opened);
    EXPECT_EQ(s.display().kind, c.shown);
    EXPECT_EQ(s.problem(), c.problem);
    // No activation here replaces the working document; previews are shown over it.
    EXPECT_EQ(s.document(), a);
    EXPECT_EQ(s.selection, c.selected);
  }
  // The last row showed the video and nothing has closed it since.
  EXPECT_EQ(s.display().video->url(), QUrl::fromLocalFile(ws("clip.mov")));
}

TEST_F(WorkspaceSessionTest, TheImagePipelineDecodesOnlyWhatIsStillWanted) {
  // Watching is on because one step below depends on a change in the folder reaching the session.
  WorkspaceSession& s = make(true);
  ASSERT_TRUE(s.open(ws("a.md"), false));

  // The image being decoded again: no new decode.
  ASSERT_TRUE(s.activate(ws("pic.png")));
  ASSERT_TRUE(decodesStarted(1));
  ASSERT_TRUE(s.activate(ws("pic.png")));
  gate->answer(ImageDecodeError::of(ImagePreviewFailure::unreadable));
  ASSERT_TRUE(testwait::until([&] { return imagePhase() == PhaseKind::failed; }));
  // Gives an unwanted second decode time to start before the exact count is checked.
  testwait::run(50);
  EXPECT_EQ(gate->count(), 1);

  // An unchanged failure: a change in its folder leaves it, activation retries.
  write(ws("unrelated.txt"), "x");
  // Long enough for the watcher to report the new file beside the picture.
  testwait::run(600);
  EXPECT_EQ(gate->count(), 1);
  EXPECT_EQ(imagePhase(), PhaseKind::failed);
  ASSERT_TRUE(s.activate(ws("pic.png")));
  EXPECT_EQ(imagePhase(), PhaseKind::loading);
  ASSERT_TRUE(decodesStarted(2));
  gate->answer(pixel());
  ASSERT_TRUE(testwait::until([&] { return imagePhase() == PhaseKind::ready; }));

  // A decode that ends after the user moved on is dropped.
  const std::function<void()> moveOn[] = {
      [&] { ASSERT_TRUE(s.activate(ws("other.png"))); },
      [&] { ASSERT_TRUE(s.activate(ws("clip.mov"))); },
      [&] { s.returnToDocument(); },
  };
  // Two so far. The loop adds two for the step to other.png and one for each of the other two,
  // ending at 6.
  qsizetype started = gate->count();
  for (const auto& step : moveOn) {
    s.returnToDocument();
    ASSERT_TRUE(s.activate(ws("pic.png")));
    ASSERT_TRUE(decodesStarted(++started));
    // The decode of pic.png is still held in the gate here, so its result comes after the user has
    // left.
    step();
    const Kind shown = s.display().kind;
    // Answers pic.png, whatever is shown by now. Were the result not dropped, a ready image would
    // appear.
    gate->answer(pixel());
    if (shown == Kind::image) {
      // The waiting job for the other image runs next; it fails here.
      ASSERT_TRUE(decodesStarted(++started));
      EXPECT_EQ(gate->last(), ws("other.png"));
      // A failure, unlike the pixel just given to pic.png, so the two results cannot be mistaken
      // for each other.
      gate->answer(ImageDecodeError::of(ImagePreviewFailure::tooLarge));
      ASSERT_TRUE(testwait::until([&] { return imagePhase() == PhaseKind::failed; }));
      EXPECT_EQ(s.display().image.url, QUrl::fromLocalFile(ws("other.png")));
      EXPECT_EQ(s.display().image.phase.failure, ImagePreviewFailure::tooLarge);
    } else {
      // Lets the late result reach the main thread, where it must change nothing.
      testwait::run(50);
      EXPECT_EQ(s.display().kind, shown);
    }
  }
  EXPECT_EQ(gate->count(), started);
}

// editingValidity() gives a check that can be kept and called later. Once it has turned false it
// stays so.
TEST_F(WorkspaceSessionTest, EditingValidityEndsWithAnyPreviewSwitchOrShutdown) {
  WorkspaceSession& s = make();
  ASSERT_TRUE(s.open(ws("a.md"), false));
  const auto untouched = s.editingValidity(*s.document());
  EXPECT_TRUE(untouched());

  const auto beforeImage = s.editingValidity(*s.document());
  ASSERT_TRUE(s.activate(ws("pic.png")));
  EXPECT_FALSE(beforeImage());
  // Coming back to the same document does not revive the old check; a new one has to be asked for.
  ASSERT_TRUE(s.open(ws("a.md"), false));
  EXPECT_FALSE(beforeImage());

  const auto afterReturn = s.editingValidity(*s.document());
  EXPECT_TRUE(afterReturn());
  s.shutDown();
  EXPECT_FALSE(afterReturn());
  const auto sessionGone = s.editingValidity(*s.document());
  // Destroys the session, so `s` is dead from here. The check must answer without reaching into
  // it.
  session.reset();
  EXPECT_FALSE(sessionGone());
}

TEST_F(WorkspaceSessionTest, ADirtyDocumentWhoseFileVanishedStaysOpen) {
  WorkspaceSession& s = make(true);
  ASSERT_TRUE(s.open(ws("sub/d.md"), false));
  s.document()->setText(QStringLiteral("keep me\n"));
  // Also puts the folder in the tree's cache. Changes in a folder that was not listed do not raise
  // the revision, and the wait below would time out.
  ASSERT_EQ(s.tree().children(ws("sub")).size(), 1);
  const qint64 revision = s.tree().revision();
  ASSERT_TRUE(QFile::remove(ws("sub/d.md")));
  // The session hears of the batch right after the tree applied it.
  ASSERT_TRUE(testwait::until([&] { return s.tree().revision() > revision; }));
  testwait::turn();
  ASSERT_NE(s.document(), nullptr);
  EXPECT_EQ(s.document()->text(), QStringLiteral("keep me\n"));
}

TEST_F(WorkspaceSessionTest, TargetFolderFollowsTheSelectionAndItsRoot) {
  ASSERT_TRUE(QDir().mkpath(path("cloud/notes")));
  write(path("cloud/notes/n.md"), "n");
  // Canonical because the results are compared as plain strings.
  const QString cloud = platform::paths::canonical(path("cloud"));
  WorkspaceSession& s = make();
  // With nothing selected the target is the workspace folder. A selected note gives its folder, a
  // selected folder gives itself.
  EXPECT_EQ(s.targetFolder(), ws());
  s.selection = ws("sub/d.md");
  EXPECT_EQ(s.targetFolder(), ws("sub"));
  s.selection = ws("sub");
  EXPECT_EQ(s.targetFolder(), ws("sub"));

  s.setCloudFolders({cloud});
  ASSERT_TRUE(s.open(cloud + QStringLiteral("/notes/n.md"), false));
  EXPECT_EQ(s.targetFolder(), cloud + QStringLiteral("/notes"));
  s.setRenameRequest(cloud + QStringLiteral("/notes"));
  // The selection and the rename request both lie under the removed root, so they are cleared with
  // it and the target falls back to the workspace.
  s.setCloudFolders({});
  EXPECT_FALSE(s.selection);
  EXPECT_FALSE(s.renameRequest());
  EXPECT_EQ(s.targetFolder(), ws());
}

}  // namespace
}  // namespace nv
