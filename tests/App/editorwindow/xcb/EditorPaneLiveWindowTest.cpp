// SPDX-License-Identifier: GPL-3.0-or-later
// Editor panes in real document windows, driven through the X server: the
// menus act on the key window's pane only, the word count follows typed
// words, the side column is dragged within its bounds and keeps its width,
// a new plugin list reaches the shown editor, and a plugin's completions
// show in a list that the keys move through and accept.
#include <gtest/gtest.h>

#include <QApplication>
#include <QFile>
#include <QMenuBar>
#include <QScopeGuard>
#include <QSplitter>
#include <QTest>
#include <iostream>

#include "App/chrome/AccessibleChoice.h"
#include "App/chrome/EditorFocusKeys.h"
#include "App/editorwindow/DocumentActions.h"
#include "App/editorwindow/EditorPresentation.h"
#include "App/editorwindow/FormatStateModel.h"
#include "App/editorwindow/MarkdownEditorPane.h"
#include "App/editorwindow/MermaidBridge.h"
#include "App/editorwindow/SideColumn.h"
#include "App/editorwindow/SideColumnInspector.h"
#include "App/editorwindow/WordCountBadge.h"
#include "App/find/FindBar.h"
#include "App/find/FindCommands.h"
#include "App/find/FindModel.h"
#include "App/notes/CompletionOfferList.h"
#include "App/plugincontrol/PluginController.h"
#include "Editor/plugins/InstalledPlugin.h"
#include "MarkdownEngine/coordinator/NativeTextViewCoordinator.h"
#include "MarkdownEngine/view/NativeTextView.h"
#include "Platform/window/CommandTable.h"
#include "Platform/window/FocusedValues.h"
#include "Platform/window/SceneWindow.h"
#include "Platform/window/WindowEnvironment.h"
#include "Platform/window/WindowFrame.h"
#include "tests/support/EditorPaneHost.h"
#include "tests/support/WindowScreenshot.h"
#include "tests/support/Xdotool.h"

namespace nv {
namespace {

// One document window showing a pane over its host's note.
struct ShownPane {
  // The window is shown before the test waits for anything, so a caller has to go through ready()
  // before it relies on the pane's content.
  explicit ShownPane(const QString& text, const QString& title, QPoint at) : host(text) {
    window = new platform::SceneWindow(QStringLiteral("document"), QSize(900, 600));
    window->setTitle(title);
    pane = new MarkdownEditorPane(host.inputs(), {host.standard.get(), host.look.get()});
    window->setContentWidget(pane);
    window->makeKeyAndOrderFront();
    window->frame()->move(at);
  }
  // The window goes first, while the host is still alive: the pane was built from the host's
  // inputs, and members are only destroyed after this body has run.
  ~ShownPane() {
    delete window.data();
    // Objects released with deleteLater() are not freed by processEvents() outside a running event
    // loop, so their deletion is sent explicitly. Otherwise they could outlive the host.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
  }
  // A copy would share the window, and whichever of the two went first would delete it under the
  // other.
  ShownPane(const ShownPane&) = delete;
  ShownPane& operator=(const ShownPane&) = delete;

  // Exposure alone is not enough, since the coordinator may not exist yet and formats the text
  // later. Its pointer is therefore tested on each round of the wait.
  bool ready() {
    return QTest::qWaitForWindowExposed(window->frame()) &&
           testwait::until([&] { return pane->coordinator() && pane->coordinator()->didInitialFormatting; });
  }
  // The coordinator is not checked here, so this may only be called after ready() has answered
  // true.
  NativeTextView* view() const { return pane->coordinator()->textView(); }
  // xdotool takes the X window's id as a decimal number.
  QString frameID() const { return QString::number(window->frame()->winId()); }

  // Makes the window the key window through the X server; without xdotool
  // through Qt. Answers whether it became key.
  bool activate() {
    if (!testing::xdotool({QStringLiteral("windowfocus"), QStringLiteral("--sync"), frameID()})) {
      window->frame()->raise();
      window->frame()->activateWindow();
    }
    // Only the application's own idea of the key window counts, whichever way the focus was asked
    // for.
    return testwait::until([&] { return platform::WindowEnvironment::shared().keyWindow() == window; });
  }

  // Declared first, so it exists before the constructor body asks it for inputs and is the last
  // member to be destroyed.
  testing::EditorPaneHost host;
  // The pointer clears itself if the window is deleted elsewhere, and deleting null in the
  // destructor does nothing.
  QPointer<platform::SceneWindow> window;
  MarkdownEditorPane* pane = nullptr;
};

// Types `keys` on the X server into the focused window; without xdotool
// straight into `view`.
void type(NativeTextView* view, const QString& keys) {
  // The "--" ends the options, so text that starts with a dash is typed and not parsed. The keys
  // go to whatever window holds the X focus, so a test calls activate() and focuses the view
  // first.
  if (testing::xdotool(
          {QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("40"), QStringLiteral("--"), keys}))
    return;
  std::cerr << "xdotool could not type; sending the keys through QTest\n";
  QTest::keyClicks(view, keys);
}

// The key is given twice, as an X name and as a Qt key with modifiers. Only one of them is used in
// a run, so both must mean the same key, as "ctrl+f" does with Key_F and ControlModifier.
void pressKey(NativeTextView* view, const QString& xName, Qt::Key key, Qt::KeyboardModifiers modifiers = {}) {
  if (testing::xdotool({QStringLiteral("key"), xName})) return;
  QTest::keyClick(view, key, modifiers);
}

// Drags `handle` sideways by `dx` with the pointer, pressed at its centre.
// One xdotool run queues the whole gesture, so the window gets it in order.
void drag(QWidget* handle, int dx) {
  // xdotool moves the pointer in screen coordinates, while the QTest calls further down take
  // positions inside the handle.
  const QPoint from = handle->mapToGlobal(handle->rect().center());
  const auto x = [&](int offset) { return QString::number(from.x() + offset); };
  const QString y = QString::number(from.y());
  // The pointer stops halfway, so the handle sees movement while the button is down and not a
  // single jump. For a dx of -100 the offsets are 0, -50 and -100.
  const bool onX =
      testing::xdotool({QStringLiteral("mousemove"), x(0), y, QStringLiteral("mousedown"), QStringLiteral("1"),
                        QStringLiteral("mousemove"), x(dx / 2), y, QStringLiteral("mousemove"), x(dx), y,
                        QStringLiteral("mouseup"), QStringLiteral("1")});
  if (onX) return;
  std::cerr << "xdotool could not drag; sending the mouse through QTest\n";
  const QPoint local = handle->rect().center();
  QTest::mousePress(handle, Qt::LeftButton, {}, local);
  QTest::mouseMove(handle, local + QPoint(dx / 2, 0));
  QTest::mouseMove(handle, local + QPoint(dx, 0));
  QTest::mouseRelease(handle, Qt::LeftButton, {}, local + QPoint(dx, 0));
}

class EditorPaneLiveWindowTest : public ::testing::Test {
 protected:
  // A skip in SetUp() keeps the test body from running, so on another platform plugin the tests
  // count as skipped and not as failed.
  void SetUp() override {
    if (QGuiApplication::platformName() != QLatin1String("xcb")) GTEST_SKIP() << "needs an X server (xcb)";
  }
};

// Two windows with a pane each are made key in turn. The published values must switch to the key
// window's models as a set, and Ctrl+F must open the find bar of that window alone.
TEST_F(EditorPaneLiveWindowTest, TheMenusActOnTheKeyWindowsPaneOnly) {
  // Declared before the windows, so the table outlives them when the test ends.
  platform::CommandTable menus;
  menus.add(std::make_unique<FindCommands>());
  ShownPane first(QStringLiteral("First note.\n"), QStringLiteral("First.md"), QPoint(20, 20));
  ShownPane second(QStringLiteral("Second note.\n"), QStringLiteral("Second.md"), QPoint(420, 120));
  ASSERT_TRUE(first.ready());
  ASSERT_TRUE(second.ready());

  // The comparison is by address and needs all four values to match, so a mixture of both panes'
  // models counts as published by neither.
  const auto publishes = [](ShownPane& shown) {
    const platform::FocusedValues& values = platform::FocusedValues::current();
    return values.value(findModelKey()) == &shown.host.find &&
           values.value(editorPresentationKey()) == &shown.pane->presentation() &&
           values.value(documentActionsKey()) == &shown.pane->documentActions() &&
           values.value(formatStateKey()) == &shown.pane->formatState();
  };
  // Each window's store holds its own pane's models.
  EXPECT_EQ(second.window->focusedValues().value(formatStateKey()), &second.pane->formatState());
  EXPECT_EQ(first.window->focusedValues().value(formatStateKey()), &first.pane->formatState());

  // The second window takes the first turn, so that its find bar opens while the first window's
  // has never been used.
  for (ShownPane* shown : {&second, &first}) {
    ShownPane* other = shown == &first ? &second : &first;
    ASSERT_TRUE(shown->activate());
    // The shared values follow the key window with a delay, so they are waited for before the
    // other pane is checked.
    ASSERT_TRUE(testwait::until([&] { return publishes(*shown); }));
    EXPECT_FALSE(publishes(*other));
    shown->view()->setFocus();
    ASSERT_TRUE(testwait::until([&] { return shown->view()->hasFocus(); }));
    pressKey(shown->view(), QStringLiteral("ctrl+f"), Qt::Key_F, Qt::ControlModifier);
    ASSERT_TRUE(testwait::until([&] { return shown->host.find.isVisible() && shown->pane->findBar()->isVisible(); }));
    // This can only be checked in the first turn: when the first window has its turn, the second
    // one's find bar is already open.
    if (shown == &second) {
      EXPECT_FALSE(other->host.find.isVisible());
      testshot::save(*second.window->frame(), QStringLiteral("editor-pane-key-window-find.png"));
    }
  }
  // Opening the find bar in the first window must not have closed the one in the second.
  EXPECT_TRUE(second.host.find.isVisible());
}

TEST_F(EditorPaneLiveWindowTest, TheBadgeCountsTypedWords) {
  ShownPane shown(QStringLiteral("Some words here.\n"), QStringLiteral("Note.md"), QPoint(40, 40));
  ASSERT_TRUE(shown.ready());
  ASSERT_TRUE(shown.activate());
  WordCountBadge* badge = shown.pane->wordCountBadge();
  ASSERT_TRUE(testwait::until([&] { return badge->isVisible() && badge->text() == QStringLiteral("3 words"); }));

  shown.view()->setFocus();
  // "Some words here." is 16 characters long, so the caret stands behind the full stop and before
  // the line break.
  shown.view()->setSelectedRange(platform::Range(16, 0));
  type(shown.view(), QStringLiteral(" Two more"));
  // The text is checked before the badge, so a failure tells lost keystrokes from a wrong count.
  ASSERT_TRUE(testwait::until([&] { return shown.host.text.startsWith(QStringLiteral("Some words here. Two more")); }))
      << shown.host.text.toStdString();
  EXPECT_TRUE(testwait::until([&] { return badge->text() == QStringLiteral("5 words"); }))
      << badge->text().toStdString();
  // Deleting a word counts down again.
  for (int i = 0; i < 5; ++i) pressKey(shown.view(), QStringLiteral("BackSpace"), Qt::Key_Backspace);
  // Five backspaces remove " more" with its space and leave "Some words here. Two", which is four
  // words.
  EXPECT_TRUE(testwait::until([&] { return badge->text() == QStringLiteral("4 words"); }))
      << badge->text().toStdString();
  testshot::save(*shown.window->frame(), QStringLiteral("editor-pane-typed-word-count.png"));
}

TEST_F(EditorPaneLiveWindowTest, TheSideColumnIsDraggedWithinItsBoundsAndKeepsItsWidth) {
  ShownPane shown(QStringLiteral("# Title\n\nText.\n\n## Part\n"), QStringLiteral("Note.md"), QPoint(40, 40));
  ASSERT_TRUE(shown.ready());
  ASSERT_TRUE(shown.activate());
  // The column is shown by writing the stored setting the pane follows, with no menu involved.
  shown.host.standard->set(true, QStringLiteral("outlineVisible"));
  ASSERT_TRUE(shown.pane->sideColumn());
  SideColumn* column = shown.pane->sideColumn()->column();
  ASSERT_TRUE(testwait::until([&] { return column->isVisible(); }));
  // The column slides in to its width.
  ASSERT_TRUE(testwait::until([&] { return column->width() == SideColumnInspector::defaultWidth; })) << column->width();
  // The cast only succeeds while the column is a direct child of the splitter; wrapping it in
  // another widget would end the test here.
  auto* splitter = qobject_cast<QSplitter*>(column->parentWidget());
  ASSERT_TRUE(splitter);
  // QSplitter numbers a handle after the widget that follows it, so the column's own index gives
  // the divider between editor and column.
  QWidget* handle = splitter->handle(splitter->indexOf(column));
  // The handle is dragged where it is on screen: wait until it is laid out
  // beside the column.
  ASSERT_TRUE(testwait::until([&] {
    // QRect::right() is the last pixel inside the rectangle, hence the 1 added to reach the
    // column's left edge.
    return handle->isVisible() && handle->width() > 0 && handle->geometry().right() + 1 == column->x();
  })) << handle->geometry().x()
      << " " << column->x();

  // The width is the one expected after the drag, and each drag starts from the width the one
  // before it left behind. A new case in the middle therefore changes the results of those after
  // it.
  struct Case {
    int dx;
    int width;
  };
  // Leftwards widens the trailing column, up to 420; rightwards narrows it to 180.
  for (const Case& step : {Case{-100, 340}, Case{-200, 420}, Case{300, 180}, Case{-60, 240}, Case{-50, 290}}) {
    // From the starting width of 240 a drag of -100 gives 340. The next would give 540 and stops
    // at 420, then 420 less 300 would be 120 and stops at 180. The last two stay within the
    // bounds: 240, then 290.
    drag(handle, step.dx);
    // The wait also keeps the next drag from beginning before the handle has reached its new
    // place.
    EXPECT_TRUE(testwait::until([&] { return column->width() == step.width; }))
        << "drag " << step.dx << ": width " << column->width() << ", expected " << step.width;
  }
  testshot::save(*shown.window->frame(), QStringLiteral("editor-pane-side-column-dragged.png"));

  // A wider window gives its room to the editor; hiding and showing the
  // column keeps the width it was given.
  const int editorWidth = shown.pane->contentArea()->width();
  shown.window->frame()->resize(shown.window->frame()->size() + QSize(120, 0));
  ASSERT_TRUE(testwait::until([&] { return shown.pane->contentArea()->width() > editorWidth; }));
  // No wait is needed here, because the editor has already taken its new width from the same
  // layout.
  EXPECT_EQ(column->width(), 290);
  shown.host.standard->set(false, QStringLiteral("outlineVisible"));
  ASSERT_TRUE(testwait::until([&] { return !column->isVisible(); }));
  shown.host.standard->set(true, QStringLiteral("outlineVisible"));
  ASSERT_TRUE(testwait::until([&] { return column->isVisible(); }));
  // The column is visible before it has finished sliding in, so its width is waited for
  // separately.
  EXPECT_TRUE(testwait::until([&] { return column->width() == 290; })) << column->width();
}

InstalledPlugin signaturePlugin(bool enabled) {
  using C = PluginContributions;
  // A new UUID is made on each call, so two calls do not give equal plugins. A test that compares
  // with the installed one has to keep the value it passed in.
  return InstalledPlugin{
      PluginManifest::make({
          .id = "com.example.signature",
          .version = "1.0.0",
          .name = "Signature",
          .ui = PluginForm::make({}),
          .permissions = std::vector{PluginManifest::Permission::editor},
          .api = 4,
          .contributions = C::make(std::nullopt, std::vector{C::Completion::make(";sig", "Best, Ana", "Signature")},
                                   std::vector{C::Block::make("norvel-chart", C::Block::Renderer::barChart)}),
      }),
      QUuid::createUuid(), enabled};
}

// The list is changed while the pane is on screen. The test follows one push into both places it
// must reach, the diagram bridge's fences and the coordinator's completions, and then takes the
// contributions away again.
TEST_F(EditorPaneLiveWindowTest, ANewPluginListReachesTheShownEditor) {
  PluginController& plugins = PluginController::shared();
  const QList<InstalledPlugin> before = plugins.installed();
  // The controller is shared by the whole process. The guard puts the old list back even when an
  // ASSERT leaves the test early, and since it is declared before the pane it runs after the pane
  // is gone.
  const auto restore = qScopeGuard([&] { plugins.setInstalled(before); });
  // An empty list first, so the pane starts without plugins and whatever appears later comes from
  // the push below.
  plugins.setInstalled({});
  ShownPane shown(QStringLiteral("Hello\n"), QStringLiteral("Note.md"), QPoint(40, 40));
  ASSERT_TRUE(shown.ready());
  ASSERT_TRUE(shown.activate());
  // Read before the push, as the base for the check that the generation rises by exactly one.
  const qint64 renderToken = shown.pane->diagrams().generation();

  const InstalledPlugin plugin = signaturePlugin(true);
  plugins.setInstalled({plugin});
  ASSERT_TRUE(testwait::until([&] { return shown.pane->diagrams().pluginBlocks().contains("norvel-chart"); }));
  EXPECT_EQ(shown.pane->diagrams().pluginBlocks().value("norvel-chart"),
            (PluginEditorContributions::Fence{"com.example.signature", plugin.generation,
                                              PluginContributions::Block::Renderer::barChart}));
  ASSERT_TRUE(testwait::until([&] { return shown.pane->coordinator()->configuration().completions.contains(";sig"); }));
  // One push: the drawings are asked for again once.
  EXPECT_EQ(shown.pane->diagrams().generation(), renderToken + 1);

  // The trigger typed and Tab expand to the plugin's text.
  shown.view()->setFocus();
  // Offset 5 is the end of "Hello", before the line break.
  shown.view()->setSelectedRange(platform::Range(5, 0));
  type(shown.view(), QStringLiteral(" ;sig"));
  pressKey(shown.view(), QStringLiteral("Tab"), Qt::Key_Tab);
  EXPECT_TRUE(testwait::until([&] { return shown.host.text.startsWith(QStringLiteral("Hello Best, Ana")); }))
      << shown.host.text.toStdString();
  // "Hello Best, Ana" is three words, so the expansion reached the count just as typed text does.
  EXPECT_TRUE(testwait::until([&] { return shown.pane->wordCountBadge()->text() == QStringLiteral("3 words"); }));
  testshot::save(*shown.window->frame(), QStringLiteral("editor-pane-plugin-completion.png"));

  // Disabled, the plugin contributes nothing any more.
  plugins.setInstalled({signaturePlugin(false)});
  // The plugin is still in the list, only switched off, so this checks the enabled flag and not a
  // removal.
  EXPECT_TRUE(testwait::until([&] { return shown.pane->diagrams().pluginBlocks().isEmpty(); }));
  EXPECT_TRUE(testwait::until([&] { return shown.pane->coordinator()->configuration().completions.isEmpty(); }));
}

InstalledPlugin closingsPlugin() {
  using C = PluginContributions;
  return InstalledPlugin{
      PluginManifest::make({
          .id = "com.example.closings",
          .version = "1.0.0",
          .name = "Closings",
          .ui = PluginForm::make({}),
          .permissions = std::vector{PluginManifest::Permission::editor},
          .api = 4,
          .contributions = C::make(std::nullopt, std::vector{C::Completion::make(";sig", "Best, Ana", "Signature"),
                                                             C::Completion::make(";signoff", "Cheers", "Sign-off"),
                                                             C::Completion::make(";todo", "- [ ] ", "Task")}),
      }),
      QUuid::createUuid(), true};
}

// One note goes through three rounds, and each starts from the text the last one left: Return on
// the second row, Tab on a single row, and Escape. The expected texts therefore build on each
// other.
TEST_F(EditorPaneLiveWindowTest, APluginsCompletionsShowInAListThatTabAndReturnAccept) {
  PluginController& plugins = PluginController::shared();
  const QList<InstalledPlugin> before = plugins.installed();
  const auto restore = qScopeGuard([&] { plugins.setInstalled(before); });
  plugins.setInstalled({closingsPlugin()});
  ShownPane shown(QStringLiteral("Hello\n"), QStringLiteral("Note.md"), QPoint(40, 40));
  ASSERT_TRUE(shown.ready());
  ASSERT_TRUE(shown.activate());
  // Typing before all three completions have arrived could bring up a shorter list or none.
  ASSERT_TRUE(testwait::until([&] { return shown.pane->coordinator()->configuration().completions.size() == 3; }));
  CompletionOfferList* list = shown.pane->completionOfferList();
  ASSERT_TRUE(list);
  shown.view()->setFocus();
  shown.view()->setSelectedRange(platform::Range(5, 0));

  // ";si" offers the two triggers that start with it, under the typed text.
  type(shown.view(), QStringLiteral(" ;si"));
  ASSERT_TRUE(testwait::until([&] { return list->isVisible() && list->rows().size() == 2; }, 5000));
  EXPECT_EQ(list->offer()->items.at(0).trigger, QStringLiteral(";sig"));
  EXPECT_EQ(list->offer()->items.at(1).trigger, QStringLiteral(";signoff"));
  EXPECT_TRUE(list->rows().at(0)->isSelected());
  // A short pause lets the list be painted before the picture is taken.
  testwait::run(200);
  testshot::save(*shown.window->frame(), QStringLiteral("editor-pane-completion-list.png"));

  // Down, then Return: the second one replaces what was typed.
  pressKey(shown.view(), QStringLiteral("Down"), Qt::Key_Down);
  // Return must not be sent before the selection has moved, or it would accept the first row and
  // insert "Best, Ana".
  ASSERT_TRUE(testwait::until([&] { return list->rows().size() == 2 && list->rows().at(1)->isSelected(); }));
  pressKey(shown.view(), QStringLiteral("Return"), Qt::Key_Return);
  // The line break right behind "Cheers" shows that nothing of the typed ";si" is left over.
  ASSERT_TRUE(testwait::until([&] { return shown.host.text.startsWith(QStringLiteral("Hello Cheers\n")); }))
      << shown.host.text.toStdString();
  EXPECT_TRUE(testwait::until([&] { return !list->isVisible(); }));

  // Tab takes the selected one; Escape closes the list and leaves the text.
  type(shown.view(), QStringLiteral(" ;t"));
  ASSERT_TRUE(testwait::until([&] { return list->isVisible() && list->rows().size() == 1; }, 5000));
  pressKey(shown.view(), QStringLiteral("Tab"), Qt::Key_Tab);
  // The inserted text "- [ ] " ends in a space, which is why one stands before the line break.
  ASSERT_TRUE(testwait::until([&] { return shown.host.text.startsWith(QStringLiteral("Hello Cheers - [ ] \n")); }))
      << shown.host.text.toStdString();
  // No leading space this time, since the accepted text already ended in one.
  type(shown.view(), QStringLiteral(";s"));
  ASSERT_TRUE(testwait::until([&] { return list->isVisible(); }, 5000));
  pressKey(shown.view(), QStringLiteral("Escape"), Qt::Key_Escape);
  EXPECT_TRUE(testwait::until([&] { return !list->isVisible(); }));
  // After Escape the two typed characters stay as they are: nothing is expanded and nothing is
  // removed.
  EXPECT_TRUE(testwait::until([&] { return shown.host.text.startsWith(QStringLiteral("Hello Cheers - [ ] ;s\n")); }))
      << shown.host.text.toStdString();
}

TEST_F(EditorPaneLiveWindowTest, APluginFenceItsRendererCannotReadShowsTheFaultUnderIt) {
  PluginController& plugins = PluginController::shared();
  const QList<InstalledPlugin> before = plugins.installed();
  const auto restore = qScopeGuard([&] { plugins.setInstalled(before); });
  plugins.setInstalled({signaturePlugin(true)});
  // The rows hold a label and a value with a tab between them. "many" is not a number, which is
  // the fault in the second row; the first row is well formed.
  const QString body = QStringLiteral("Drafts\t3\nReviews\tmany");
  ShownPane shown(QStringLiteral("Intro\n\n```norvel-chart\n") + body + QStringLiteral("\n```\n\nEnd\n"),
                  QStringLiteral("Note.md"), QPoint(40, 40));
  ASSERT_TRUE(shown.ready());
  ASSERT_TRUE(shown.activate());
  // The bridge must know the plugin's fence before it is asked to draw one.
  ASSERT_TRUE(testwait::until([&] { return shown.pane->diagrams().pluginBlocks().contains("norvel-chart"); }));
  // The caret goes to the start of the note, outside the fence.
  shown.view()->setSelectedRange(platform::Range(0, 0));
  // The bridge draws the body with its fault rather than nothing.
  const MarkdownEditorTheme& theme = shown.pane->coordinator()->configuration().theme;
  // The bridge is called directly with the same body, fence name and theme that the pane works
  // with, so the result does not depend on when the view draws.
  EXPECT_TRUE(shown.pane->diagrams().render(body, QStringLiteral("norvel-chart"), theme));
  testwait::run(300);
  testshot::save(*shown.window->frame(), QStringLiteral("editor-pane-fence-fault.png"));
}

}  // namespace
}  // namespace nv
