// SPDX-License-Identifier: GPL-3.0-or-later
// Linked documents in document windows of their own, through a document
// controller that makes a scene window per document: placement as a new tab
// or a window of its own, the reveal handed to the editor that registers for
// the window, and requests abandoned by a newer navigation.
#include <gtest/gtest.h>

#include "App/notes/EditorReveals.h"
#include "App/notes/EditorSide.h"
#include "App/notes/StandaloneEditors.h"
#include "MarkdownEngine/commands/MarkdownLinkOpenTarget.h"
#include "Platform/runtime/DocumentController.h"
#include "Platform/runtime/Scheduler.h"
#include "Platform/window/WindowTabGroup.h"
#include "tests/App/shell/WorkspaceWindowsFixture.h"

namespace nv {
namespace {

using platform::DocumentController;
using platform::SceneWindow;
using platform::TabbedWindow;
using platform::WindowTabGroup;

// Opens every file on the next turn; its documents get a window each when
// asked to make them (none while makeWindow answers null), and closing one
// lets it go.
class WindowMakingController final : public DocumentController {
 public:
  struct FakeDocument final : Document {
    FakeDocument(WindowMakingController& owner, QString file) : owner(owner), file(std::move(file)) {}
    std::optional<QString> fileURL() const override { return file; }
    bool hasUnsavedChanges() const override { return edited; }
    void close() override { owner.release(this); }
    WindowMakingController& owner;
    QString file;
    bool edited = false;
    QPointer<SceneWindow> window;
  };

  std::function<SceneWindow*(FakeDocument&)> makeWindow;
  QList<QString> failing;
  QList<bool> displays;
  int shows = 0;

  void openDocument(const QString& path, bool display, OpenCompletion completion) override {
    displays.append(display);
    platform::Scheduler::instance().performNextTurn(platform::RunMode::common, [this, path, completion] {
      if (failing.contains(path)) return completion(nullptr);
      for (const auto& held : held_) {
        if (held->file == path) return completion(held.get());
      }
      held_.push_back(std::make_unique<FakeDocument>(*this, path));
      completion(held_.back().get());
    });
  }
  QList<Document*> documents() const override {
    QList<Document*> all;
    for (const auto& held : held_) all.append(held.get());
    return all;
  }
  QList<SceneWindow*> windows(Document& document) const override {
    auto& fake = static_cast<FakeDocument&>(document);
    return fake.window ? QList<SceneWindow*>{fake.window} : QList<SceneWindow*>{};
  }
  void makeWindows(Document& document) override {
    auto& fake = static_cast<FakeDocument&>(document);
    fake.window = makeWindow(fake);
  }
  void showWindows(Document&) override { ++shows; }

  FakeDocument* held(const QString& file) const {
    for (const auto& each : held_) {
      if (each->file == file) return each.get();
    }
    return nullptr;
  }
  FakeDocument& hold(const QString& file) {
    held_.push_back(std::make_unique<FakeDocument>(*this, file));
    return *held_.back();
  }
  void release(FakeDocument* document) {
    std::erase_if(held_, [document](const auto& each) { return each.get() == document; });
  }

 private:
  std::vector<std::unique_ptr<FakeDocument>> held_;
};

class StandaloneEditorsTest : public nv::testing::WorkspaceWindowsTest {
 protected:
  void SetUp() override {
    WorkspaceWindowsTest::SetUp();
    controller.makeWindow = [this](WindowMakingController::FakeDocument& document) {
      SceneWindow* window = make(document.file, QStringLiteral("Norvel.document"));
      made.append(window);
      return window;
    };
    DocumentController::setShared(&controller);
    source = makeSide();
    source->window = sourceWindow;
  }
  void TearDown() override {
    DocumentController::setShared(nullptr);
    WorkspaceWindowsTest::TearDown();
  }
  // The side of an editor showing `file`.
  static std::shared_ptr<EditorSide> editorFor(const QString& file) {
    auto side = makeSide();
    side->fileURL = file;
    return side;
  }
  std::shared_ptr<StandaloneEditors::Receipt> receiptFor(const QString& url, std::optional<EditorReveal> reveal) {
    return std::make_shared<StandaloneEditors::Receipt>(source, url, std::move(reveal));
  }

  WindowMakingController controller;
  QList<SceneWindow*> made;
  SceneWindow* sourceWindow = make(QStringLiteral("source"));
  std::shared_ptr<EditorSide> source;
};

TEST_F(StandaloneEditorsTest, NewTabFollowsTheSourceAndTheRevealWaitsForTheEditor) {
  const QString outside = file(QStringLiteral("outside/o.md"), "# O\n");
  const QString linked = link(QStringLiteral("o-link.md"), outside);
  SceneWindow* neighbour = make(QStringLiteral("neighbour"));
  WindowTabGroup::addTabbedWindow(*sourceWindow, *neighbour, WindowTabGroup::Ordering::above);
  const auto heading = EditorReveal::heading(QStringLiteral("O"));

  StandaloneEditors::open(receiptFor(linked, heading), MarkdownLinkOpenTarget::newTab, sourceWindow);
  EXPECT_EQ(controller.displays, QList<bool>{false});
  ASSERT_TRUE(testwait::until([&] { return !made.isEmpty(); }));
  SceneWindow* opened = made.first();
  EXPECT_EQ(sourceWindow->tabGroup()->windows(), (QList<TabbedWindow*>{sourceWindow, opened, neighbour}));
  EXPECT_EQ(opened->tabbingMode(), SceneWindow::TabbingMode::automatic);
  ASSERT_NE(StandaloneEditors::receipt(*opened), nullptr);

  // An editor of another document leaves the request waiting; the editor of
  // the linked file, named without the link, takes it.
  const auto stranger = editorFor(file(QStringLiteral("outside/other.md"), "x"));
  StandaloneEditors::registerSide(stranger, *opened);
  EXPECT_FALSE(stranger->reveals().isPending(linked));
  ASSERT_NE(StandaloneEditors::receipt(*opened), nullptr);
  const auto editor = editorFor(outside);
  StandaloneEditors::registerSide(editor, *opened);
  EXPECT_EQ(editor->reveals().pending(outside), heading);
  EXPECT_EQ(StandaloneEditors::receipt(*opened), nullptr);
  EXPECT_EQ(StandaloneEditors::editor(*opened), editor);

  // Forgetting names the side it forgets.
  StandaloneEditors::forget(*stranger, *opened);
  EXPECT_EQ(StandaloneEditors::editor(*opened), editor);
  StandaloneEditors::forget(*editor, *opened);
  EXPECT_EQ(StandaloneEditors::editor(*opened), nullptr);
}

TEST_F(StandaloneEditorsTest, NewWindowLeavesTheGroupItWasPutIn) {
  const QString outside = file(QStringLiteral("outside/o.md"), "# O\n");
  SceneWindow* earlier = make(QStringLiteral("earlier"), QStringLiteral("Norvel.document"));
  std::shared_ptr<EditorSide> editor;
  controller.makeWindow = [&](WindowMakingController::FakeDocument& document) {
    SceneWindow* window = make(document.file, QStringLiteral("Norvel.document"));
    WindowTabGroup::addTabbedWindow(*earlier, *window, WindowTabGroup::Ordering::above);  // as the system might
    editor = editorFor(outside);
    StandaloneEditors::registerSide(editor, *window);  // its editor is there before it is shown
    made.append(window);
    return window;
  };

  StandaloneEditors::open(receiptFor(outside, std::nullopt), MarkdownLinkOpenTarget::newWindow, sourceWindow);
  ASSERT_TRUE(testwait::until([&] { return !made.isEmpty() && controller.shows > 0; }));
  SceneWindow* opened = made.first();
  EXPECT_EQ(opened->tabGroup(), nullptr);
  EXPECT_EQ(sourceWindow->tabGroup(), nullptr);
  EXPECT_EQ(opened->tabbingMode(), SceneWindow::TabbingMode::automatic);
  EXPECT_EQ(StandaloneEditors::receipt(*opened), nullptr) << "delivered at once";
  EXPECT_EQ(editor->reveals().generation(), 1) << "no reveal: cleared";

  // Open already: only brought forward, whatever the target; the reveal still arrives.
  const int shows = controller.shows;
  const auto find = EditorReveal::find(QStringLiteral("O"), 0);
  StandaloneEditors::open(receiptFor(outside, find), MarkdownLinkOpenTarget::newTab, sourceWindow);
  ASSERT_TRUE(testwait::until([&] { return controller.shows > shows; }));
  EXPECT_EQ(made.size(), 1);
  EXPECT_EQ(opened->tabGroup(), nullptr);
  EXPECT_EQ(editor->reveals().pending(outside), find);
}

TEST_F(StandaloneEditorsTest, NewerNavigationAbandonsTheRequest) {
  const QString first = file(QStringLiteral("outside/first.md"), "# 1\n");
  const QString broken = file(QStringLiteral("outside/broken.md"), "# 2\n");
  controller.failing.append(broken);
  int failures = 0;
  const auto failed = [&] { ++failures; };

  // A second link before the first document's window exists.
  StandaloneEditors::open(receiptFor(first, EditorReveal::heading(QStringLiteral("1"))), MarkdownLinkOpenTarget::newTab,
                          sourceWindow, failed);
  ++source->navigationGeneration;
  testwait::run(100);
  EXPECT_TRUE(made.isEmpty());
  EXPECT_EQ(controller.shows, 0);
  EXPECT_EQ(sourceWindow->tabGroup(), nullptr);

  // A failed open is reported only while the request is live.
  StandaloneEditors::open(receiptFor(broken, std::nullopt), MarkdownLinkOpenTarget::currentTab, sourceWindow, failed);
  ASSERT_TRUE(testwait::until([&] { return failures == 1; }));
  StandaloneEditors::open(receiptFor(broken, std::nullopt), MarkdownLinkOpenTarget::currentTab, sourceWindow, failed);
  source->window = nullptr;  // the source's window is gone
  testwait::run(100);
  EXPECT_EQ(failures, 1);
}

// A request that will present no window leaves no hidden document behind,
// unless the user had the document open before it.
TEST_F(StandaloneEditorsTest, AnAbandonedOpenClosesTheDocumentItOpened) {
  const QString first = file(QStringLiteral("outside/first.md"), "# 1\n");
  const QString kept = file(QStringLiteral("outside/kept.md"), "# 2\n");
  controller.hold(kept);
  for (const MarkdownLinkOpenTarget target : {MarkdownLinkOpenTarget::newTab, MarkdownLinkOpenTarget::newWindow}) {
    SCOPED_TRACE(int(target));
    StandaloneEditors::open(receiptFor(first, EditorReveal::heading(QStringLiteral("1"))), target, sourceWindow);
    StandaloneEditors::open(receiptFor(kept, EditorReveal::heading(QStringLiteral("2"))), target, sourceWindow);
    ++source->navigationGeneration;  // the user followed another link meanwhile
    ASSERT_TRUE(
        testwait::until([&] { return controller.held(first) == nullptr && controller.documents().size() == 1; }));
    testwait::run(100);
    EXPECT_TRUE(made.isEmpty());
    EXPECT_EQ(controller.shows, 0);
    EXPECT_NE(controller.held(kept), nullptr) << "open before the request: stays";
  }
}

// The window of a new document may come late: the presentation looks again
// for about a second, places it when it comes, and otherwise gives up and
// closes the document it opened.
TEST_F(StandaloneEditorsTest, TheWindowIsAwaitedForTwentyMoreLooks) {
  const QString late = file(QStringLiteral("outside/late.md"), "# L\n");
  const QString never = file(QStringLiteral("outside/never.md"), "# N\n");
  const auto makeNow = controller.makeWindow;
  controller.makeWindow = [](WindowMakingController::FakeDocument&) { return nullptr; };

  StandaloneEditors::open(receiptFor(late, std::nullopt), MarkdownLinkOpenTarget::newTab, sourceWindow);
  ASSERT_TRUE(testwait::until([&] { return controller.held(late) && controller.shows == 1; }));
  auto* document = controller.held(late);
  testwait::run(200);  // a few looks later
  document->window = makeNow(*document);
  ASSERT_TRUE(testwait::until([&] { return StandaloneEditors::receipt(*document->window) != nullptr; }));
  EXPECT_EQ(sourceWindow->tabGroup()->windows(), (QList<TabbedWindow*>{sourceWindow, document->window}));

  StandaloneEditors::open(receiptFor(never, std::nullopt), MarkdownLinkOpenTarget::newWindow, sourceWindow);
  ASSERT_TRUE(testwait::until([&] { return controller.held(never) != nullptr; }));
  EXPECT_TRUE(testwait::until([&] { return controller.held(never) == nullptr; }, 5000)) << "given up and closed";
  EXPECT_NE(controller.held(late), nullptr);
}

// A hidden document that took the user's edits is not closed with its request.
TEST_F(StandaloneEditorsTest, AnEditedHiddenDocumentStaysOpen) {
  const QString note = file(QStringLiteral("outside/note.md"), "# N\n");
  controller.makeWindow = [](WindowMakingController::FakeDocument& document) {
    document.edited = true;
    return nullptr;
  };
  StandaloneEditors::open(receiptFor(note, std::nullopt), MarkdownLinkOpenTarget::newTab, sourceWindow);
  ASSERT_TRUE(testwait::until([&] { return controller.held(note) != nullptr; }));
  testwait::run(1500);
  EXPECT_NE(controller.held(note), nullptr);
}

// What a waiting request needs of the editor that registers for its window.
TEST_F(StandaloneEditorsTest, OnlyAnEditorOfTheDocumentWhileTheRequestLivesTakesIt) {
  const QString note = file(QStringLiteral("outside/note.md"), "# N\n");
  StandaloneEditors::open(receiptFor(note, EditorReveal::heading(QStringLiteral("N"))),
                          MarkdownLinkOpenTarget::newWindow, sourceWindow);
  ASSERT_TRUE(testwait::until([&] { return !made.isEmpty() && StandaloneEditors::receipt(*made.first()); }));
  SceneWindow* opened = made.first();

  const auto untitled = makeSide();  // no file: never matches
  StandaloneEditors::registerSide(untitled, *opened);
  EXPECT_NE(StandaloneEditors::receipt(*opened), nullptr);
  EXPECT_FALSE(untitled->reveals().pending(note));

  source->window = nullptr;  // the window that asked has closed
  const auto editor = editorFor(note);
  StandaloneEditors::registerSide(editor, *opened);
  EXPECT_EQ(StandaloneEditors::receipt(*opened), nullptr) << "dropped, not delivered";
  EXPECT_FALSE(editor->reveals().pending(note));
  EXPECT_EQ(editor->reveals().generation(), 0);
}

}  // namespace
}  // namespace nv
