// SPDX-License-Identifier: GPL-3.0-or-later
// Workspace windows that are typed into at once, through the X server with
// real keys: a window made again from a closed one's scene state (as at a
// relaunch) puts the focus in its note at the kept caret, a note chosen in
// Open Quickly takes the keys that follow (a note of many code blocks
// coloured whole, a share a turn), the folder search keeps the
// focus only when the user asked for it, and two windows on one note typed
// into in turn write one file with both edits, no banner and no copy; two
// tabs, or a tab and a document window, on one note undo each other's
// typing from one stack. A document window opened on a note before its
// workspace joins the workspace's document of it, typing and undo steps
// kept, and its Revert, Save As and the note's rename or move in the
// workspace act on that one document. Another program's change of a note a
// document window shares is asked about in the window, alone or beside the
// tab's banner, and a question the window asked before it joined goes on as
// the shared document's (one put off stays put off until the next change);
// whichever view answers, it is answered for all.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QGuiApplication>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QTabBar>
#include <QTest>
#include <functional>

#include "App/documents/DocumentFile.h"
#include "App/editorwindow/EditorScreen.h"
#include "App/editorwindow/MarkdownEditorPane.h"
#include "App/find/FolderSearchField.h"
#include "App/find/FolderSearchModel.h"
#include "App/shell/AppDocumentController.h"
#include "App/shell/DocumentCommands.h"
#include "App/shell/WorkspaceBanner.h"
#include "App/shell/WorkspaceContent.h"
#include "App/shell/WorkspaceDocumentPane.h"
#include "Editor/workspace/QuickOpenModel.h"
#include "Editor/workspace/WorkspaceSession.h"
#include "Editor/workspaceui/WorkspaceOutlineView.h"
#include "Editor/workspaceui/WorkspaceSidebar.h"
#include "MarkdownEngine/coordinator/NativeTextViewCoordinator.h"
#include "MarkdownEngine/view/NativeTextView.h"
#include "Platform/files/Paths.h"
#include "Platform/runtime/UndoManager.h"
#include "Platform/window/CommandTable.h"
#include "Platform/window/WindowFrame.h"
#include "Platform/window/WindowTabGroup.h"
#include "tests/App/shell/DocumentWindowsFixture.h"
#include "tests/App/shell/WorkspaceScreenFixture.h"
#include "tests/support/WindowScreenshot.h"
#include "tests/support/Xdotool.h"

namespace nv::testing {
namespace {

class WorkspaceTypingWindowTest : public WorkspaceScreenTest {
 protected:
  void SetUp() override {
    if (QGuiApplication::platformName() != QLatin1String("xcb")) GTEST_SKIP() << "needs an X server (xcb)";
    if (QStandardPaths::findExecutable(QStringLiteral("xdotool")).isEmpty()) GTEST_SKIP() << "needs xdotool";
    WorkspaceScreenTest::SetUp();
  }
  void TearDown() override {
    menus.reset();
    if (appDocuments) {
      const QList<AppDocument*> open = appDocuments->appDocuments();
      for (AppDocument* document : open) document->close();
      testwait::turn();
    }
    appDocuments.reset();
    WorkspaceScreenTest::TearDown();
  }

  // The document controller of document windows, installed as the shared one on first use.
  AppDocumentController& documents() {
    if (!appDocuments) {
      appDocuments = std::make_unique<AppDocumentController>(standard.get());
      appDocuments->setPromptsFactory([this](QWidget*) { return std::make_unique<SharedPrompts>(scripted); });
      platform::DocumentController::setShared(appDocuments.get());
    }
    return *appDocuments;
  }
  // A document window on `note`, as `norvel note.md` or File > Open make it, once its editor is made.
  struct DocumentWindow {
    AppDocument* document = nullptr;
    platform::SceneWindow* window = nullptr;
    NativeTextView* view = nullptr;
  };
  DocumentWindow openDocumentWindow(const QString& note) {
    auto opened = std::make_shared<AppDocument*>(nullptr);
    documents().open(note, true, [opened](AppDocument* document, bool, const auto&) { *opened = document; });
    EXPECT_TRUE(testwait::until([&] { return *opened != nullptr; }));
    if (!*opened) return {};
    platform::SceneWindow* window = (*opened)->windows().first();
    auto* screen = dynamic_cast<EditorScreen*>(window->contentWidget());
    EXPECT_TRUE(testwait::until([&] { return screen->pane() && screen->pane()->coordinator(); }));
    if (!screen->pane() || !screen->pane()->coordinator()) return {};
    return {*opened, window, screen->pane()->coordinator()->textView()};
  }
  // The File menu's item titled `title` in `window`, as the command table made it.
  QAction* fileMenuItem(const platform::SceneWindow& window, const QString& title) {
    if (!menus) {
      menus = std::make_unique<platform::CommandTable>();
      menus->add(std::make_unique<DocumentCommands>(documents()));
    }
    menus->evaluate();
    QMenuBar* bar = menus->menuBar(window.frame());
    if (!bar || bar->actions().isEmpty()) return nullptr;
    for (QAction* action : bar->actions().first()->menu()->actions()) {
      if (action->text() == title) return action;
    }
    return nullptr;
  }
  // A workspace window on `note` of `root` whose editor is made.
  platform::SceneWindow* workspaceOn(const QString& root, const QString& note) {
    platform::SceneWindow* tab =
        made(WorkspaceScreen::folderScene(), std::any(root),
             {{WorkspaceScreen::documentKey(), note}, {WorkspaceScreen::initializedKey(), true}});
    EXPECT_TRUE(activate(*tab));
    contentOf(*tab);
    return tab;
  }
  // Nothing was asked or shown about the note's file, and the folder holds only `names`.
  void expectNoConflict(platform::SceneWindow& tab, const QString& root, const QStringList& names,
                        size_t questions = 0) {
    testwait::turn();
    EXPECT_EQ(scripted.alerts.size(), questions) << lastQuestion();
    WorkspaceDocumentPane* pane = contentOf(tab).documentPane();
    EXPECT_FALSE(pane->diskBanner()->isVisibleTo(pane));
    EXPECT_FALSE(pane->errorBanner()->isVisibleTo(pane));
    EXPECT_EQ(QDir(root).entryList(QDir::Files, QDir::Name), names);
  }

  // Another program's version of `note`, written as an editor elsewhere would.
  static void writeElsewhere(const QString& note, const QByteArray& bytes) {
    QFile out(note);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
    out.write(bytes);
  }
  static QString changedQuestion() { return QStringLiteral("“Trip plan.md” was changed by another application."); }
  // The window asked about another program's change `count` times in all.
  bool asked(size_t count) const {
    return testwait::until(
        [&] { return scripted.alerts.size() == count && scripted.alerts.back().alert.message == changedQuestion(); });
  }
  // Keys typed into the document window or tab `window`, into `view`, at `at`.
  static void typeInto(platform::SceneWindow& window, NativeTextView* view, const QString& at, const QString& words) {
    ASSERT_TRUE(activate(window));
    view->setFocus(Qt::MouseFocusReason);
    ASSERT_TRUE(testwait::until([&] { return QApplication::focusWidget() == view; }));
    key(at);
    type(words);
  }

  // A document window on `note` ("Start.\n") holding "Mine." typed at its start, not saved.
  DocumentWindow windowTypedInto(const QString& note) {
    const DocumentWindow opened = openDocumentWindow(note);
    if (!opened.view) return {};
    opened.document->file().setAutosaveDelay(3'600'000);
    typeInto(*opened.window, opened.view, QStringLiteral("ctrl+Home"), QStringLiteral("Mine."));
    if (!testwait::until([&] { return opened.view->string() == QStringLiteral("Mine.Start.\n"); })) return {};
    return opened;
  }

  std::string lastQuestion() const {
    return scripted.alerts.empty() ? std::string() : scripted.alerts.back().alert.message.toStdString();
  }

  ScriptedDocumentPrompts scripted;
  std::unique_ptr<AppDocumentController> appDocuments;
  std::unique_ptr<platform::CommandTable> menus;

  // The window's content once its note's editor is made.
  static WorkspaceContent& contentOf(platform::SceneWindow& window) {
    WorkspaceScreen& screen = screenOf(window);
    EXPECT_TRUE(testwait::until([&] {
      return screen.content() && screen.content()->documentPane() &&
             screen.content()->documentPane()->editor().coordinator();
    }));
    return *screen.content();
  }
  static NativeTextView* textViewOf(WorkspaceContent& content) {
    return content.documentPane()->editor().coordinator()->textView();
  }
  // Keys typed as a user types them, 30 ms apart, into the active window.
  static void type(const QString& text) {
    ASSERT_TRUE(
        xdotool({QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("30"), QStringLiteral("--"), text}));
  }
  static void key(const QString& name) { ASSERT_TRUE(xdotool({QStringLiteral("key"), name})); }
  // The file once it holds `part`, after the autosave.
  static QByteArray savedWith(const QString& path, const QByteArray& part) {
    testwait::until([&] { return contents(path).contains(part); }, 10000);
    return contents(path);
  }

  // One step of editing a note shown in several places: keys pressed (and
  // words typed) in one of them, then the file and every view hold `file`.
  struct Step {
    platform::SceneWindow* window;
    NativeTextView* view;
    QString key;
    QString words;
    QByteArray file;
  };
  static void play(const QString& note, const QList<Step>& steps, const QList<NativeTextView*>& views) {
    for (const Step& step : steps) {
      SCOPED_TRACE(step.file.toStdString());
      ASSERT_TRUE(activate(*step.window));
      // As a click into the text would.
      step.view->setFocus(Qt::MouseFocusReason);
      ASSERT_TRUE(testwait::until([&] { return QApplication::focusWidget() == step.view; }));
      if (!step.key.isEmpty()) key(step.key);
      if (!step.words.isEmpty()) type(step.words);
      EXPECT_TRUE(testwait::until([&] { return contents(note) == step.file; }, 10000)) << contents(note).toStdString();
      for (NativeTextView* view : views) {
        EXPECT_TRUE(testwait::until([&] { return view->string() == QString::fromUtf8(step.file); }))
            << view->string().toStdString();
      }
    }
  }
};

TEST_F(WorkspaceTypingWindowTest, RelaunchedWindowTypesIntoItsNoteAtTheKeptCaret) {
  const QString note = file(QStringLiteral("ws/Trip plan.md"), "# Trip\n\nPack the tent.\nBook the ferry.\n");
  file(QStringLiteral("ws/Other.md"), "# Other\n");
  const QString root = folder(QStringLiteral("ws"));
  const QHash<QString, QVariant> opening{{WorkspaceScreen::documentKey(), note},
                                         {WorkspaceScreen::initializedKey(), true}};

  // The first run: the caret put after "Pack the tent." with real keys.
  platform::SceneWindow* first = made(WorkspaceScreen::folderScene(), std::any(root), opening);
  ASSERT_TRUE(activate(*first));
  WorkspaceContent& before = contentOf(*first);
  ASSERT_TRUE(testwait::until([&] { return QApplication::focusWidget() == textViewOf(before); }))
      << "focus in " << (QApplication::focusWidget() ? QApplication::focusWidget()->metaObject()->className() : "none");
  key(QStringLiteral("ctrl+Home"));
  key(QStringLiteral("Down"));
  key(QStringLiteral("Down"));
  key(QStringLiteral("End"));
  const qsizetype caret = QStringLiteral("# Trip\n\nPack the tent.").size();
  ASSERT_TRUE(testwait::until([&] { return textViewOf(before)->selectedRange().location == caret; }));
  ASSERT_TRUE(testwait::until([&] { return text(*first, WorkspaceScreen::positionKey()).contains(u"[[22,0]]"); }))
      << text(*first, WorkspaceScreen::positionKey()).toStdString();
  const QHash<QString, QVariant> kept = first->sceneStorage().values();
  first->close();
  testwait::turn();

  // The next run: the same scene state, and typing goes straight to the caret.
  platform::SceneWindow* again = made(WorkspaceScreen::folderScene(), std::any(root), kept);
  ASSERT_TRUE(activate(*again));
  WorkspaceContent& after = contentOf(*again);
  ASSERT_TRUE(testwait::until([&] { return QApplication::focusWidget() == textViewOf(after); }));
  ASSERT_TRUE(testwait::until([&] { return textViewOf(after)->selectedRange().location == caret; }))
      << textViewOf(after)->selectedRange().location;
  type(QStringLiteral(" And pegs."));
  EXPECT_EQ(savedWith(note, " And pegs."), QByteArray("# Trip\n\nPack the tent. And pegs.\nBook the ferry.\n"));
  EXPECT_TRUE(after.searchField()->textField()->text().isEmpty());
  testshot::save(*again->frame(), QStringLiteral("workspace-relaunch-caret.png"));
}

TEST_F(WorkspaceTypingWindowTest, NoteChosenInOpenQuicklyTakesTheKeys) {
  file(QStringLiteral("ws/Plan.md"), "# Plan\n");
  const QString ideas = file(QStringLiteral("ws/Ideas.md"), "Ideas\n");
  const QString root = folder(QStringLiteral("ws"));
  platform::SceneWindow* window = made(
      WorkspaceScreen::folderScene(), std::any(root),
      {{WorkspaceScreen::documentKey(), root + QStringLiteral("/Plan.md")}, {WorkspaceScreen::initializedKey(), true}});
  ASSERT_TRUE(activate(*window));
  WorkspaceContent& content = contentOf(*window);
  // The user was in the folder search when the palette came up.
  content.searchField()->setFocused(true);
  ASSERT_TRUE(testwait::until([&] { return content.searchField()->isFocused(); }));
  content.quickOpen().show();
  ASSERT_TRUE(testwait::until([&] { return content.quickOpen().isVisible() && !content.quickOpen().isLoading(); }));
  type(QStringLiteral("Ideas"));
  ASSERT_TRUE(testwait::until([&] { return content.quickOpen().matches().size() == 1; }));
  key(QStringLiteral("Return"));
  ASSERT_TRUE(testwait::until([&] { return window->title() == QStringLiteral("Ideas"); }));
  ASSERT_TRUE(testwait::until([&] { return QApplication::focusWidget() == textViewOf(content); }));
  type(QStringLiteral("Typed "));
  EXPECT_EQ(savedWith(ideas, "Typed "), QByteArray("Typed Ideas\n"));
  EXPECT_TRUE(content.searchField()->textField()->text().isEmpty());
  testshot::save(*window->frame(), QStringLiteral("workspace-quick-open-typing.png"));
}

// A note of many code blocks chosen in Open Quickly: the keys typed right
// after Return reach it in order, and every block ends up coloured, those
// its first turn had no time for on the turns after.
TEST_F(WorkspaceTypingWindowTest, NoteOfManyCodeBlocksChosenInOpenQuicklyColoursThemAllAndKeepsTheKeys) {
  QByteArray text = "Examples\n";
  for (int i = 0; i < 24; ++i)
    text += "\n```js\nconst value" + QByteArray::number(i) + " = compute(" + QByteArray::number(i) + ");\n```\n";
  file(QStringLiteral("ws/Plan.md"), "# Plan\n");
  const QString examples = file(QStringLiteral("ws/Examples.md"), text);
  const QString root = folder(QStringLiteral("ws"));
  platform::SceneWindow* window = made(
      WorkspaceScreen::folderScene(), std::any(root),
      {{WorkspaceScreen::documentKey(), root + QStringLiteral("/Plan.md")}, {WorkspaceScreen::initializedKey(), true}});
  ASSERT_TRUE(activate(*window));
  WorkspaceContent& content = contentOf(*window);
  content.quickOpen().show();
  ASSERT_TRUE(testwait::until([&] { return content.quickOpen().isVisible() && !content.quickOpen().isLoading(); }));
  type(QStringLiteral("Examples"));
  ASSERT_TRUE(testwait::until([&] { return content.quickOpen().matches().size() == 1; }));
  key(QStringLiteral("Return"));
  type(QStringLiteral("Typed "));
  EXPECT_EQ(savedWith(examples, "Typed "), "Typed " + text);

  // Each block's keyword has the colour of the first block's, which is not
  // the colour of the name beside it.
  NativeTextView* view = textViewOf(content);
  const auto colourAt = [&](qsizetype at) {
    return view->textStorage().attributedString().attribute(platform::AttrKey::foregroundColor, at);
  };
  const auto allColoured = [&] {
    const QString shown = view->string();
    const qsizetype first = shown.indexOf(QStringLiteral("const "));
    if (first < 0 || colourAt(first) == colourAt(first + 6)) return false;
    int blocks = 0;
    for (qsizetype at = first; at >= 0; at = shown.indexOf(QStringLiteral("const "), at + 1), ++blocks)
      if (colourAt(at) != colourAt(first)) return false;
    return blocks == 24;
  };
  EXPECT_TRUE(testwait::until(allColoured));
  testshot::save(*window->frame(), QStringLiteral("workspace-quick-open-code-blocks.png"));
}

TEST_F(WorkspaceTypingWindowTest, SearchFieldKeepsOnlyAFocusTheUserAskedFor) {
  const QString note = file(QStringLiteral("ws/Plan.md"), "Plan\n");
  const QString root = folder(QStringLiteral("ws"));
  platform::SceneWindow* window =
      made(WorkspaceScreen::folderScene(), std::any(root),
           {{WorkspaceScreen::documentKey(), note}, {WorkspaceScreen::initializedKey(), true}});
  ASSERT_TRUE(activate(*window));
  WorkspaceContent& content = contentOf(*window);
  ASSERT_TRUE(testwait::until([&] { return QApplication::focusWidget() == textViewOf(content); }));

  // Handed on to the field (as a tab moving into a window does): back to the text.
  content.searchField()->textField()->setFocus(Qt::OtherFocusReason);
  ASSERT_TRUE(testwait::until([&] { return QApplication::focusWidget() == textViewOf(content); }));
  type(QStringLiteral("Kept "));
  EXPECT_EQ(savedWith(note, "Kept "), QByteArray("Kept Plan\n"));

  // Asked for with the find command: the field keeps it and takes the keys.
  content.search().requestFocus();
  ASSERT_TRUE(testwait::until([&] { return content.searchField()->isFocused(); }));
  type(QStringLiteral("ferry"));
  EXPECT_TRUE(testwait::until([&] { return content.searchField()->textField()->text() == QStringLiteral("ferry"); }));
  EXPECT_TRUE(content.searchField()->isFocused());
  EXPECT_EQ(contents(note), QByteArray("Kept Plan\n"));
}

TEST_F(WorkspaceTypingWindowTest, TwoWindowsOnOneNoteTypedInTurnWriteOneFile) {
  const QString note = file(QStringLiteral("ws/Trip plan.md"), "Start.\n");
  const QString root = folder(QStringLiteral("ws"));
  const QHash<QString, QVariant> opening{{WorkspaceScreen::documentKey(), note},
                                         {WorkspaceScreen::initializedKey(), true}};
  platform::SceneWindow* one = made(WorkspaceScreen::folderScene(), std::any(root), opening);
  platform::SceneWindow* two = made(WorkspaceScreen::folderScene(), std::any(root), opening);
  ASSERT_TRUE(activate(*one));
  ASSERT_TRUE(activate(*two));
  WorkspaceContent& first = contentOf(*one);
  WorkspaceContent& second = contentOf(*two);
  ASSERT_EQ(first.session().document(), second.session().document());

  // Each turn waits for the other window to show the text and for the
  // save; the last one types at a caret the other window's edit moved.
  struct Turn {
    platform::SceneWindow* window;
    QString key;
    QString words;
    QByteArray file;
  };
  const QList<Turn> turns{{one, QStringLiteral("ctrl+Home"), QStringLiteral("One."), "One.Start.\n"},
                          {two, QStringLiteral("ctrl+Home"), QStringLiteral("Two."), "Two.One.Start.\n"},
                          {one, QString(), QStringLiteral("Three."), "Two.One.Three.Start.\n"}};
  for (const Turn& turn : turns) {
    ASSERT_TRUE(activate(*turn.window));
    WorkspaceContent& content = screenOf(*turn.window).content() == &first ? first : second;
    ASSERT_TRUE(testwait::until([&] { return QApplication::focusWidget() == textViewOf(content); }));
    if (!turn.key.isEmpty()) key(turn.key);
    type(turn.words);
    EXPECT_EQ(savedWith(note, turn.words.toUtf8()), turn.file);
    WorkspaceContent& other = &content == &first ? second : first;
    EXPECT_TRUE(testwait::until([&] { return textViewOf(other)->string() == QString::fromUtf8(turn.file); }))
        << textViewOf(other)->string().toStdString();
  }
  testwait::turn();
  for (WorkspaceContent* content : {&first, &second}) {
    EXPECT_FALSE(content->documentPane()->diskBanner()->isVisibleTo(content->documentPane()));
    EXPECT_FALSE(content->documentPane()->errorBanner()->isVisibleTo(content->documentPane()));
  }
  EXPECT_EQ(QDir(root).entryList(QDir::Files), QStringList{QStringLiteral("Trip plan.md")});
  testshot::save(*one->frame(), QStringLiteral("workspace-shared-note-one.png"));
  testshot::save(*two->frame(), QStringLiteral("workspace-shared-note-two.png"));
}

TEST_F(WorkspaceTypingWindowTest, TwoTabsOnOneNoteTypeAndUndoOnOneStack) {
  const QString note = file(QStringLiteral("ws/Trip plan.md"), "Start.\n");
  const QString root = folder(QStringLiteral("ws"));
  const QHash<QString, QVariant> opening{{WorkspaceScreen::documentKey(), note},
                                         {WorkspaceScreen::initializedKey(), true}};
  platform::SceneWindow* one = made(WorkspaceScreen::folderScene(), std::any(root), opening);
  platform::SceneWindow* two = made(WorkspaceScreen::folderScene(), std::any(root), opening);
  platform::WindowTabGroup::addTabbedWindow(*one, *two, platform::WindowTabGroup::Ordering::above);
  ASSERT_TRUE(activate(*one));
  ASSERT_TRUE(activate(*two));
  ASSERT_EQ(one->frame(), two->frame());
  WorkspaceContent& first = contentOf(*one);
  WorkspaceContent& second = contentOf(*two);
  NativeTextView* a = textViewOf(first);
  NativeTextView* b = textViewOf(second);

  // Typed in turn, then each undo taken in the other tab than the change it undoes.
  play(note,
       {{one, a, QStringLiteral("ctrl+Home"), QStringLiteral("One."), "One.Start.\n"},
        {two, b, QStringLiteral("ctrl+End"), QStringLiteral("Two."), "One.Start.\nTwo."},
        {one, a, QString(), QStringLiteral(" Three"), "One. ThreeStart.\nTwo."},
        {two, b, QStringLiteral("ctrl+z"), QString(), "One.Start.\nTwo."},
        {one, a, QStringLiteral("ctrl+z"), QString(), "One.Start.\n"},
        {two, b, QStringLiteral("ctrl+z"), QString(), "Start.\n"},
        {one, a, QStringLiteral("ctrl+shift+z"), QString(), "One.Start.\n"}},
       {a, b});
  testwait::turn();
  for (WorkspaceContent* content : {&first, &second}) {
    EXPECT_FALSE(content->documentPane()->diskBanner()->isVisibleTo(content->documentPane()));
  }
  EXPECT_EQ(QDir(root).entryList(QDir::Files), QStringList{QStringLiteral("Trip plan.md")});
  testshot::save(*one->frame(), QStringLiteral("workspace-shared-note-tabs.png"));
}

// The focus left in a tab's sidebar does not come back with a click on the
// tab: the letters that follow go into that tab's note, not to the sidebar
// (whose type-ahead would open another note).
TEST_F(WorkspaceTypingWindowTest, ClickOnATabLeavesTheFocusInItsNote) {
  const QString trip = file(QStringLiteral("ws/Trip plan.md"), "Trip.\n");
  file(QStringLiteral("ws/Books.md"), "Books.\n");
  const QString root = folder(QStringLiteral("ws"));
  platform::SceneWindow* one = workspaceOn(root, trip);
  platform::SceneWindow* two = workspaceOn(root, file(QStringLiteral("ws/Other.md"), "Other.\n"));
  platform::WindowTabGroup::addTabbedWindow(*one, *two, platform::WindowTabGroup::Ordering::above);
  ASSERT_TRUE(activate(*one));
  ASSERT_EQ(one->frame(), two->frame());
  WorkspaceContent& first = contentOf(*one);
  WorkspaceOutlineView& outline = *first.sidebar()->controller().outlineView;
  outline.setFocus(Qt::MouseFocusReason);
  ASSERT_TRUE(testwait::until([&] { return QApplication::focusWidget() == &outline; }));

  QTabBar* tabs = one->frame()->tabBar();
  const auto clickTab = [&](platform::SceneWindow& page) {
    const int index = int(one->frame()->pages().indexOf(&page));
    const QPoint at = tabs->mapToGlobal(tabs->tabRect(index).center());
    ASSERT_TRUE(xdotool({QStringLiteral("mousemove"), QStringLiteral("--sync"), QString::number(at.x()),
                         QString::number(at.y()), QStringLiteral("click"), QStringLiteral("1")}));
    ASSERT_TRUE(testwait::until([&] { return one->frame()->selectedPage() == &page; }));
  };
  clickTab(*two);
  clickTab(*one);
  ASSERT_TRUE(testwait::until([&] { return QApplication::focusWidget() == textViewOf(first); }))
      << "focus in " << (QApplication::focusWidget() ? QApplication::focusWidget()->metaObject()->className() : "none");
  key(QStringLiteral("ctrl+End"));
  type(QStringLiteral("bz"));
  EXPECT_EQ(savedWith(trip, "bz"), QByteArray("Trip.\nbz"));
  EXPECT_EQ(first.session().document()->url(), trip) << "the sidebar's type-ahead opened another note";
  testshot::save(*one->frame(), QStringLiteral("workspace-tab-click-focus.png"));
}

TEST_F(WorkspaceTypingWindowTest, DocumentWindowOnANoteOpenInATabSharesItsDocument) {
  const QString note = file(QStringLiteral("ws/Trip plan.md"), "Start.\n");
  const QString root = folder(QStringLiteral("ws"));
  platform::SceneWindow* tab =
      made(WorkspaceScreen::folderScene(), std::any(root),
           {{WorkspaceScreen::documentKey(), note}, {WorkspaceScreen::initializedKey(), true}});
  ASSERT_TRUE(activate(*tab));
  NativeTextView* a = textViewOf(contentOf(*tab));

  // The note opened again as a document of its own, as `norvel note.md` or File > Open do.
  ScriptedDocumentPrompts prompts;
  AppDocumentController controller(standard.get());
  controller.setPromptsFactory([&prompts](QWidget*) { return std::make_unique<SharedPrompts>(prompts); });
  platform::DocumentController::setShared(&controller);
  AppDocument* opened = nullptr;
  controller.open(note, true, [&](AppDocument* document, bool, const auto&) { opened = document; });
  ASSERT_TRUE(testwait::until([&] { return opened != nullptr; }));
  platform::SceneWindow* window = opened->windows().first();
  auto* screen = dynamic_cast<EditorScreen*>(window->contentWidget());
  ASSERT_TRUE(testwait::until([&] { return screen->pane() && screen->pane()->coordinator(); }));
  NativeTextView* b = screen->pane()->coordinator()->textView();

  play(note,
       {{window, b, QStringLiteral("ctrl+Home"), QStringLiteral("Window."), "Window.Start.\n"},
        {tab, a, QStringLiteral("ctrl+End"), QStringLiteral("Tab."), "Window.Start.\nTab."},
        {window, b, QStringLiteral("ctrl+z"), QString(), "Window.Start.\n"},
        {tab, a, QStringLiteral("ctrl+z"), QString(), "Start.\n"}},
       {a, b});
  testwait::turn();
  EXPECT_TRUE(prompts.alerts.empty()) << prompts.alerts.front().alert.message.toStdString();
  EXPECT_FALSE(contentOf(*tab).documentPane()->diskBanner()->isVisibleTo(contentOf(*tab).documentPane()));
  EXPECT_EQ(QDir(root).entryList(QDir::Files), QStringList{QStringLiteral("Trip plan.md")});
  testshot::save(*window->frame(), QStringLiteral("document-window-shared-note.png"));
  opened->close();
  testwait::turn();
}

TEST_F(WorkspaceTypingWindowTest, DocumentWindowOpenedBeforeItsWorkspaceJoinsTheWorkspacesDocument) {
  const QString note = file(QStringLiteral("ws/Trip plan.md"), "Start.\n");
  const QString root = folder(QStringLiteral("ws"));
  const DocumentWindow opened = openDocumentWindow(note);
  ASSERT_TRUE(opened.view);
  NativeTextView* b = opened.view;

  // Typed before any workspace shows the note, and not saved yet.
  opened.document->file().setAutosaveDelay(3'600'000);
  ASSERT_TRUE(activate(*opened.window));
  b->setFocus(Qt::MouseFocusReason);
  ASSERT_TRUE(testwait::until([&] { return QApplication::focusWidget() == b; }));
  key(QStringLiteral("ctrl+Home"));
  type(QStringLiteral("Window."));
  ASSERT_TRUE(testwait::until([&] { return b->string() == QStringLiteral("Window.Start.\n"); }));
  EXPECT_EQ(contents(note), QByteArray("Start.\n"));

  // The folder opened as a workspace on the note: its tab shows the window's
  // text, which the one document saves, and both undo on the window's stack.
  platform::SceneWindow* tab = workspaceOn(root, note);
  NativeTextView* a = textViewOf(contentOf(*tab));
  EXPECT_TRUE(testwait::until([&] { return a->string() == QStringLiteral("Window.Start.\n"); }));
  EXPECT_TRUE(testwait::until([&] { return contents(note) == "Window.Start.\n"; }, 10000));
  EXPECT_EQ(opened.document->undoManager(), &contentOf(*tab).session().document()->undoManager());

  play(note,
       {{tab, a, QStringLiteral("ctrl+End"), QStringLiteral("Tab."), "Window.Start.\nTab."},
        {opened.window, b, QStringLiteral("ctrl+End"), QStringLiteral(" More."), "Window.Start.\nTab. More."},
        {tab, a, QStringLiteral("ctrl+z"), QString(), "Window.Start.\nTab."},
        {opened.window, b, QStringLiteral("ctrl+z"), QString(), "Window.Start.\n"},
        // The window's typing from before the workspace opened.
        {tab, a, QStringLiteral("ctrl+z"), QString(), "Start.\n"},
        {opened.window, b, QStringLiteral("ctrl+shift+z"), QString(), "Window.Start.\n"}},
       {a, b});
  expectNoConflict(*tab, root, {QStringLiteral("Trip plan.md")});
  EXPECT_TRUE(testwait::until([&] { return !opened.document->hasUnsavedChanges(); }));
  testshot::save(*opened.window->frame(), QStringLiteral("document-window-before-workspace.png"));
  testshot::save(*tab->frame(), QStringLiteral("workspace-after-document-window.png"));
}

TEST_F(WorkspaceTypingWindowTest, RevertInADocumentWindowReadsTheSharedNoteAgainForEveryView) {
  const QString note = file(QStringLiteral("ws/Trip plan.md"), "Start.\n");
  const QString root = folder(QStringLiteral("ws"));
  platform::SceneWindow* tab = workspaceOn(root, note);
  NativeTextView* a = textViewOf(contentOf(*tab));
  WorkspaceDocument* shared = contentOf(*tab).session().document();
  const DocumentWindow opened = openDocumentWindow(note);
  ASSERT_TRUE(opened.view);
  ASSERT_EQ(opened.document->undoManager(), &shared->undoManager());

  // Typed in the window and kept unsaved: the one document is edited.
  shared->setSaveDelay(3600);
  ASSERT_TRUE(activate(*opened.window));
  opened.view->setFocus(Qt::MouseFocusReason);
  ASSERT_TRUE(testwait::until([&] { return QApplication::focusWidget() == opened.view; }));
  key(QStringLiteral("ctrl+Home"));
  type(QStringLiteral("Unsaved."));
  ASSERT_TRUE(testwait::until([&] { return a->string() == QStringLiteral("Unsaved.Start.\n"); }));
  ASSERT_TRUE(shared->isDirty());

  QAction* revert = fileMenuItem(*opened.window, QStringLiteral("Revert to Saved"));
  ASSERT_TRUE(revert);
  ASSERT_TRUE(revert->isEnabled());
  revert->trigger();
  ASSERT_EQ(scripted.alerts.size(), 1u);
  scripted.answer(QStringLiteral("Revert"));
  for (NativeTextView* view : {a, opened.view}) {
    EXPECT_TRUE(testwait::until([&] { return view->string() == QStringLiteral("Start.\n"); }))
        << view->string().toStdString();
  }
  EXPECT_FALSE(shared->isDirty());
  EXPECT_FALSE(opened.document->hasUnsavedChanges());

  // Typing after it is saved as before.
  shared->setSaveDelay(0.05);
  play(note, {{tab, a, QStringLiteral("ctrl+End"), QStringLiteral("After."), "Start.\nAfter."}}, {a, opened.view});
  expectNoConflict(*tab, root, {QStringLiteral("Trip plan.md")}, 1);
}

TEST_F(WorkspaceTypingWindowTest, SaveAsInADocumentWindowLeavesTheSharedNoteToItsTab) {
  const QString note = file(QStringLiteral("ws/Trip plan.md"), "Start.\n");
  const QString root = folder(QStringLiteral("ws"));
  platform::SceneWindow* tab = workspaceOn(root, note);
  NativeTextView* a = textViewOf(contentOf(*tab));
  const DocumentWindow opened = openDocumentWindow(note);
  ASSERT_TRUE(opened.view);
  NativeTextView* b = opened.view;
  play(note, {{opened.window, b, QStringLiteral("ctrl+Home"), QStringLiteral("Typed."), "Typed.Start.\n"}}, {a, b});

  // The note keeps what was typed; the window goes on in the new file.
  const QString copy = root + QStringLiteral("/Copy.md");
  scripted.panelAnswer = copy;
  QAction* saveAs = fileMenuItem(*opened.window, QStringLiteral("Save As\u2026"));
  ASSERT_TRUE(saveAs);
  saveAs->trigger();
  ASSERT_TRUE(testwait::until([&] { return contents(copy) == "Typed.Start.\n"; }));
  EXPECT_TRUE(testwait::until([&] { return opened.window->title() == QStringLiteral("Copy.md"); }));
  EXPECT_EQ(contents(note), QByteArray("Typed.Start.\n"));

  play(copy, {{opened.window, b, QStringLiteral("ctrl+End"), QStringLiteral("Copied."), "Typed.Start.\nCopied."}}, {b});
  play(note, {{tab, a, QStringLiteral("ctrl+End"), QStringLiteral("Tab."), "Typed.Start.\nTab."}}, {a});
  EXPECT_EQ(b->string(), QStringLiteral("Typed.Start.\nCopied."));
  EXPECT_EQ(contents(copy), QByteArray("Typed.Start.\nCopied."));
  // Undo in the window undoes only what was typed in the new file.
  play(copy,
       {{opened.window, b, QStringLiteral("ctrl+z"), QString(), "Typed.Start.\n"},
        {opened.window, b, QStringLiteral("ctrl+z"), QString(), "Typed.Start.\n"}},
       {b});
  EXPECT_EQ(contents(note), QByteArray("Typed.Start.\nTab."));
  expectNoConflict(*tab, root, {QStringLiteral("Copy.md"), QStringLiteral("Trip plan.md")});
  testshot::save(*opened.window->frame(), QStringLiteral("document-window-save-as-shared.png"));
}

TEST_F(WorkspaceTypingWindowTest, NoteRenamedOrMovedInItsWorkspaceTakesItsDocumentWindowAlong) {
  struct Case {
    const char* name;
    // Renames or moves the note in `session`; its new path.
    std::function<QString(WorkspaceSession& session, const QString& note, const QString& root)> relocate;
  };
  const QList<Case> cases{
      {"rename", [](WorkspaceSession& session, const QString& note,
                    const QString&) { return session.rename(note, QStringLiteral("Renamed")).value_or(QString()); }},
      {"move",
       [](WorkspaceSession& session, const QString& note, const QString& root) {
         const QList<QString> moved = session.move({note}, root + QStringLiteral("/sub"));
         return moved.isEmpty() ? QString() : moved.first();
       }},
  };
  int round = 0;
  for (const Case& each : cases) {
    SCOPED_TRACE(each.name);
    const QString base = QStringLiteral("ws%1").arg(++round);
    const QString note = file(base + QStringLiteral("/Trip plan.md"), "Start.\n");
    file(base + QStringLiteral("/sub/Other.md"), "Other\n");
    const QString root = folder(base);
    platform::SceneWindow* tab = workspaceOn(root, note);
    NativeTextView* a = textViewOf(contentOf(*tab));
    const DocumentWindow opened = openDocumentWindow(note);
    ASSERT_TRUE(opened.view);

    const QString moved = platform::paths::canonical(each.relocate(contentOf(*tab).session(), note, root));
    ASSERT_FALSE(moved.isEmpty());
    ASSERT_TRUE(QFile::exists(moved));
    EXPECT_TRUE(testwait::until([&] { return opened.document->fileURL() == moved; }))
        << opened.document->fileURL().value_or(QString()).toStdString();
    EXPECT_EQ(opened.window->title(), platform::paths::lastComponent(moved));

    play(moved, {{opened.window, opened.view, QStringLiteral("ctrl+End"), QStringLiteral("Moved."), "Start.\nMoved."}},
         {a, opened.view});
    EXPECT_FALSE(QFile::exists(note));
    testwait::turn();
    EXPECT_TRUE(scripted.alerts.empty()) << lastQuestion();
    WorkspaceDocumentPane* pane = contentOf(*tab).documentPane();
    EXPECT_FALSE(pane->diskBanner()->isVisibleTo(pane));
    opened.document->close();
    tab->close();
    testwait::turn();
  }
}

TEST_F(WorkspaceTypingWindowTest, DocumentWindowLeftAloneOnASharedNoteAsksAboutAnotherProgramsChange) {
  struct Case {
    const char* answer;
    QByteArray file;    // the note once answered
    QString shown;      // the window's text once answered
    QByteArray copied;  // the numbered copy beside the note, when one is made
  };
  const QList<Case> cases{
      {"Keep My Version", "Mine.Start.\n", QStringLiteral("Mine.Start.\n"), "Theirs.\n"},
      {"Revert to the File", "Theirs.\n", QStringLiteral("Theirs.\n"), "Mine.Start.\n"},
      {"Decide Later", "Theirs.\n", QStringLiteral("Mine.Start.\n"), {}},
  };
  int round = 0;
  for (const Case& each : cases) {
    SCOPED_TRACE(each.answer);
    scripted.alerts.clear();
    const QString base = QStringLiteral("ws%1").arg(++round);
    const QString note = file(base + QStringLiteral("/Trip plan.md"), "Start.\n");
    const QString root = folder(base);
    platform::SceneWindow* tab = workspaceOn(root, note);
    const DocumentWindow opened = openDocumentWindow(note);
    ASSERT_TRUE(opened.view);
    WorkspaceDocument* shared = contentOf(*tab).session().document();
    ASSERT_EQ(opened.document->undoManager(), &shared->undoManager());

    // The tab closed: the window is the note's only view, and holds unsaved typing.
    const QPointer<platform::SceneWindow> closing = tab;
    tab->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_TRUE(testwait::until([&] { return closing.isNull(); }));
    shared->setSaveDelay(3600);
    typeInto(*opened.window, opened.view, QStringLiteral("ctrl+Home"), QStringLiteral("Mine."));
    ASSERT_TRUE(testwait::until([&] { return opened.view->string() == QStringLiteral("Mine.Start.\n"); }));
    EXPECT_EQ(contents(note), QByteArray("Start.\n"));

    writeElsewhere(note, "Theirs.\n");
    ASSERT_TRUE(asked(1)) << lastQuestion();
    EXPECT_EQ(scripted.alerts.back().alert.buttons,
              (QStringList{QStringLiteral("Keep My Version"), QStringLiteral("Revert to the File"),
                           QStringLiteral("Decide Later")}));
    EXPECT_EQ(contents(note), QByteArray("Theirs.\n"));
    scripted.answer(QString::fromUtf8(each.answer));

    EXPECT_TRUE(testwait::until([&] { return opened.view->string() == each.shown; }))
        << opened.view->string().toStdString();
    EXPECT_EQ(contents(note), each.file);
    const QString copy = root + QStringLiteral("/Trip plan 2.md");
    EXPECT_EQ(QFile::exists(copy), !each.copied.isEmpty());
    if (!each.copied.isEmpty()) EXPECT_EQ(contents(copy), each.copied);
    if (each.copied.isEmpty()) {
      // Put off, the choice is asked again as the application quits, and as
      // the window closes, each of which waits for it.
      std::optional<bool> mayQuit;
      documents().reviewUnsavedDocuments([&](bool answer) { mayQuit = answer; });
      ASSERT_TRUE(testwait::until([&] { return mayQuit.has_value(); }));
      EXPECT_FALSE(*mayQuit);
      ASSERT_TRUE(asked(2)) << lastQuestion();
      scripted.answer(QStringLiteral("Decide Later"));
      EXPECT_EQ(contents(note), QByteArray("Theirs.\n"));
      opened.window->performClose();
      ASSERT_TRUE(asked(3)) << lastQuestion();
      EXPECT_TRUE(opened.document->hasUnsavedChanges());
      EXPECT_EQ(opened.document->windows().size(), 1);
      scripted.answer(QStringLiteral("Keep My Version"));
      EXPECT_TRUE(testwait::until([&] { return contents(note) == "Mine.Start.\n"; }));
      EXPECT_EQ(contents(copy), QByteArray("Theirs.\n"));
    } else {
      // Typing goes on into the chosen version, saved as before.
      shared->setSaveDelay(0.05);
      play(note, {{opened.window, opened.view, QStringLiteral("ctrl+End"), QStringLiteral("On."), each.file + "On."}},
           {opened.view});
    }
    if (round == 1) testshot::save(*opened.window->frame(), QStringLiteral("document-window-alone-outside-change.png"));
    opened.document->close();
    testwait::turn();
    EXPECT_EQ(QDir(root).entryList(QDir::Files).size(), 2);
  }
}

TEST_F(WorkspaceTypingWindowTest, QuestionAskedBeforeAWindowJoinsItsWorkspaceGoesOnForEveryView) {
  struct Case {
    const char* name;
    bool answerInTab;  // the tab's banner answers, else the window's question
    QByteArray file;
    QString shown;
    QByteArray copied;
  };
  const QList<Case> cases{
      {"window keeps mine", false, "Mine.Start.\nTab.", QStringLiteral("Mine.Start.\nTab."), "Theirs.\n"},
      {"tab reverts", true, "Theirs.\n", QStringLiteral("Theirs.\n"), "Mine.Start.\nTab."},
  };
  int round = 0;
  for (const Case& each : cases) {
    SCOPED_TRACE(each.name);
    scripted.alerts.clear();
    scripted.dismissed.clear();
    const QString base = QStringLiteral("ws%1").arg(++round);
    const QString note = file(base + QStringLiteral("/Trip plan.md"), "Start.\n");
    const QString root = folder(base);
    const DocumentWindow opened = windowTypedInto(note);
    ASSERT_TRUE(opened.view);

    // Another program's version, asked about in the window and not answered yet.
    writeElsewhere(note, "Theirs.\n");
    ASSERT_TRUE(asked(1)) << lastQuestion();

    // The workspace opens the note: the window joins its document with the
    // question still open; nothing is written over the other version, and the
    // tab shows the kept text under its banner.
    platform::SceneWindow* tab = workspaceOn(root, note);
    NativeTextView* a = textViewOf(contentOf(*tab));
    WorkspaceDocumentPane* pane = contentOf(*tab).documentPane();
    ASSERT_TRUE(testwait::until([&] { return a->string() == QStringLiteral("Mine.Start.\n"); }))
        << a->string().toStdString();
    EXPECT_TRUE(testwait::until([&] { return pane->diskBanner()->isVisibleTo(pane); }));
    EXPECT_EQ(scripted.alerts.size(), 1u);
    EXPECT_TRUE(scripted.dismissed.empty());

    // Typed in the tab meanwhile: kept, and not saved over the other version either.
    typeInto(*tab, a, QStringLiteral("ctrl+End"), QStringLiteral("Tab."));
    ASSERT_TRUE(testwait::until([&] { return opened.view->string() == QStringLiteral("Mine.Start.\nTab."); }));
    testwait::turn();
    EXPECT_EQ(contents(note), QByteArray("Theirs.\n"));
    if (round == 1) testshot::save(*tab->frame(), QStringLiteral("workspace-banner-after-window-question.png"));

    if (each.answerInTab) {
      pane->takeTheirs();
      // The window's question ends unanswered: it was answered for all.
      EXPECT_TRUE(testwait::until([&] { return scripted.dismissed.size() == 1; }));
      EXPECT_EQ(scripted.dismissed.front().message, changedQuestion());
    } else {
      scripted.answer(QStringLiteral("Keep My Version"));
    }
    for (NativeTextView* view : {a, opened.view}) {
      EXPECT_TRUE(testwait::until([&] { return view->string() == each.shown; })) << view->string().toStdString();
    }
    EXPECT_EQ(contents(note), each.file);
    EXPECT_EQ(contents(root + QStringLiteral("/Trip plan 2.md")), each.copied);
    EXPECT_TRUE(testwait::until([&] { return !pane->diskBanner()->isVisibleTo(pane); }));
    EXPECT_EQ(scripted.alerts.size(), 1u);
    EXPECT_FALSE(opened.document->hasUnsavedChanges());
    opened.document->close();
    tab->close();
    testwait::turn();
  }
}

TEST_F(WorkspaceTypingWindowTest, QuestionPutOffBeforeAWindowJoinsItsWorkspaceStaysPutOffUntilTheNextChange) {
  const QString note = file(QStringLiteral("ws/Trip plan.md"), "Start.\n");
  const QString root = folder(QStringLiteral("ws"));
  const DocumentWindow opened = windowTypedInto(note);
  ASSERT_TRUE(opened.view);
  writeElsewhere(note, "Theirs.\n");
  ASSERT_TRUE(asked(1)) << lastQuestion();
  scripted.answer(QStringLiteral("Decide Later"));

  // Joined, the choice stays put off: no banner, no question, nothing written.
  platform::SceneWindow* tab = workspaceOn(root, note);
  NativeTextView* a = textViewOf(contentOf(*tab));
  WorkspaceDocumentPane* pane = contentOf(*tab).documentPane();
  ASSERT_TRUE(testwait::until([&] { return a->string() == QStringLiteral("Mine.Start.\n"); }));
  typeInto(*tab, a, QStringLiteral("ctrl+End"), QStringLiteral("Tab."));
  ASSERT_TRUE(testwait::until([&] { return opened.view->string() == QStringLiteral("Mine.Start.\nTab."); }));
  testwait::run(300);
  EXPECT_FALSE(pane->diskBanner()->isVisibleTo(pane));
  EXPECT_EQ(scripted.alerts.size(), 1u);
  EXPECT_EQ(contents(note), QByteArray("Theirs.\n"));

  // The next change is asked about in every view; the window's answer goes for all.
  writeElsewhere(note, "Theirs again.\n");
  ASSERT_TRUE(asked(2)) << lastQuestion();
  EXPECT_TRUE(testwait::until([&] { return pane->diskBanner()->isVisibleTo(pane); }));
  scripted.answer(QStringLiteral("Revert to the File"));
  for (NativeTextView* view : {a, opened.view}) {
    EXPECT_TRUE(testwait::until([&] { return view->string() == QStringLiteral("Theirs again.\n"); }))
        << view->string().toStdString();
  }
  EXPECT_EQ(contents(note), QByteArray("Theirs again.\n"));
  EXPECT_EQ(contents(root + QStringLiteral("/Trip plan 2.md")), QByteArray("Mine.Start.\nTab."));
  EXPECT_TRUE(testwait::until([&] { return !pane->diskBanner()->isVisibleTo(pane); }));
}

TEST_F(WorkspaceTypingWindowTest, DocumentWindowOpenedOnANoteWhoseTabHoldsAnOutsideChangeAsksAboutIt) {
  const QString note = file(QStringLiteral("ws/Trip plan.md"), "Start.\n");
  const QString root = folder(QStringLiteral("ws"));
  platform::SceneWindow* tab = workspaceOn(root, note);
  NativeTextView* a = textViewOf(contentOf(*tab));
  WorkspaceDocumentPane* pane = contentOf(*tab).documentPane();
  contentOf(*tab).session().document()->setSaveDelay(3600);
  typeInto(*tab, a, QStringLiteral("ctrl+End"), QStringLiteral("Tab."));
  ASSERT_TRUE(testwait::until([&] { return a->string() == QStringLiteral("Start.\nTab."); }));
  writeElsewhere(note, "Theirs.\n");
  ASSERT_TRUE(testwait::until([&] { return pane->diskBanner()->isVisibleTo(pane); }));

  const DocumentWindow opened = openDocumentWindow(note);
  ASSERT_TRUE(opened.view);
  ASSERT_TRUE(asked(1)) << lastQuestion();
  EXPECT_TRUE(opened.window->isVisible());
  EXPECT_EQ(opened.view->string(), QStringLiteral("Start.\nTab."));
  scripted.answer(QStringLiteral("Keep My Version"));
  EXPECT_TRUE(testwait::until([&] { return contents(note) == "Start.\nTab."; }));
  EXPECT_EQ(contents(root + QStringLiteral("/Trip plan 2.md")), QByteArray("Theirs.\n"));
  EXPECT_TRUE(testwait::until([&] { return !pane->diskBanner()->isVisibleTo(pane); }));
}

}  // namespace
}  // namespace nv::testing
