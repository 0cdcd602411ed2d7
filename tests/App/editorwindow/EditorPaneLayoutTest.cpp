// SPDX-License-Identifier: GPL-3.0-or-later
// The views around the editor pane's text, where they sit, what the pane
// publishes to its window, and how it reacts to activity, another document,
// plugins, the theme, the index and reveals.
#include <gtest/gtest.h>

#include <QSplitter>
#include <QToolButton>

#include "App/chrome/EditorFocusKeys.h"
#include "App/chrome/ThemedPage.h"
#include "App/editorwindow/DocumentActions.h"
#include "App/editorwindow/EditorPresentation.h"
#include "App/editorwindow/EditorToolbar.h"
#include "App/editorwindow/FormatStateModel.h"
#include "App/editorwindow/MermaidBridge.h"
#include "App/editorwindow/SideColumn.h"
#include "App/editorwindow/SideColumnInspector.h"
#include "App/editorwindow/StylesBar.h"
#include "App/editorwindow/WordCountBadge.h"
#include "App/find/FindBar.h"
#include "App/look/ThemeLook.h"
#include "App/look/ThemeStore.h"
#include "App/notes/BacklinksModel.h"
#include "App/notes/EditorReveals.h"
#include "App/notes/OutlineModel.h"
#include "App/notes/WikiCompletionList.h"
#include "App/notes/WikiCompletionModel.h"
#include "App/plugincontrol/PluginController.h"
#include "App/pluginpanels/PluginToolHost.h"
#include "MarkdownEngine/coordinator/NativeTextViewCoordinator.h"
#include "MarkdownEngine/coordinator/NativeTextViewWrapper.h"
#include "Platform/view/ReduceMotion.h"
#include "Platform/window/SceneWindow.h"
#include "Platform/window/WindowFrame.h"
#include "tests/support/EditorPaneHost.h"

namespace nv::testing {

namespace {

class EditorPaneLayoutTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(host.listFolder()); }
  void TearDown() override {
    delete window.data();
    platform::motion::setReduceMotionOverride(std::nullopt);
  }

  // The pane as the content of a scene window; a workspace side makes it a
  // workspace window's pane.
  MarkdownEditorPane& shownPane(EditorSide* workspaceSide = nullptr, QSize size = {900, 600}) {
    window = new platform::SceneWindow(QStringLiteral("document"), size);
    MarkdownEditorPane::Inputs in = host.inputs();
    in.side = workspaceSide;
    pane = new MarkdownEditorPane(in, {host.standard.get(), host.look.get()});
    window->setContentWidget(pane);
    window->makeKeyAndOrderFront();
    window->frame()->resize(size);
    EXPECT_TRUE(testwait::until([&] { return pane->coordinator() && !pane->isEvaluationScheduled(); }));
    return *pane;
  }
  void settle() {
    testwait::until([&] { return !pane->isEvaluationScheduled(); });
  }
  void setInputs(const std::function<void(MarkdownEditorPane::Inputs&)>& change) {
    MarkdownEditorPane::Inputs in = pane->inputs();
    change(in);
    pane->setInputs(in);
    pane->evaluate();
  }
  static int bottomGap(const QWidget* overlay) {
    return overlay->parentWidget()->height() - overlay->geometry().bottom() - 1;
  }

  EditorPaneHost host{QStringLiteral("# Title\n\nOne two three.\n")};
  QPointer<platform::SceneWindow> window;
  QPointer<MarkdownEditorPane> pane;
};

// The badge sits 54 above the bottom while the styles bar may show over a
// narrow editor, else 18, always 16 from the trailing edge; the bar is
// centred 14 above the bottom; the completion list 4 below its anchor,
// relative to the pane's origin in the window; the find bar shortens the
// editor.
TEST_F(EditorPaneLayoutTest, OverlaysSitWhereTheyBelong) {
  MarkdownEditorPane& p = shownPane();
  QWidget* area = p.contentArea();
  const struct {
    int width;
    bool bar;
    int badgeBottom;
  } cases[] = {{760, true, 54}, {761, true, 18}, {760, false, 18}, {500, false, 18}};
  for (const auto& c : cases) {
    platform::motion::setReduceMotionOverride(true);
    host.standard->set(c.bar, QStringLiteral("stylesBarVisible"));
    p.evaluate();
    QWidget* frame = window->frame();
    frame->resize(frame->width() + c.width - area->width(), 600);
    SCOPED_TRACE(c.width);
    ASSERT_TRUE(testwait::until([&] { return area->width() == c.width; }));
    EXPECT_EQ(p.editorWidth(), c.width);
    EXPECT_TRUE(p.wordCountBadge()->isVisibleTo(&p));
    EXPECT_EQ(bottomGap(p.wordCountBadge()), c.badgeBottom);
    EXPECT_EQ(c.width - p.wordCountBadge()->geometry().right() - 1, 16);
    EXPECT_EQ(p.stylesBar()->isVisibleTo(&p), c.bar);
    if (c.bar) {
      EXPECT_EQ(bottomGap(p.stylesBar()), 14);
      EXPECT_LE(std::abs(p.stylesBar()->geometry().center().x() - c.width / 2), 1);
    }
  }

  const QPointF origin = p.paneOrigin();
  EXPECT_EQ(origin, QPointF(area->mapTo(area->window(), QPoint(0, 0))));
  p.completion().setAnchor(QRectF(origin.x() + 120, origin.y() + 80, 2, 18));
  EXPECT_EQ(p.completionList()->pos(), QPoint(120, 98 + 4));

  const int fullHeight = p.page()->height();
  EXPECT_FALSE(p.findBar()->isVisibleTo(&p));
  host.find.show(false);
  ASSERT_TRUE(testwait::until([&] { return p.findBar()->isVisibleTo(&p) && p.page()->height() < fullHeight; }));
  EXPECT_EQ(area->width() - p.findBar()->parentWidget()->geometry().right() - 1, 0);
  EXPECT_EQ(p.findBar()->parentWidget()->width() - p.findBar()->geometry().right() - 1, 14);
  EXPECT_EQ(p.findBar()->geometry().top(), 10);
  EXPECT_EQ(p.findBar()->parentWidget()->height() - p.findBar()->geometry().bottom() - 1, 6);
  EXPECT_EQ(p.findRegion().view()->size(), p.findBar()->size());
}

// Off with reduced motion the bar goes at once; otherwise it fades out over
// 0.15 s and is then hidden; on again it fades in.
TEST_F(EditorPaneLayoutTest, StylesBarFadesUnlessMotionIsReduced) {
  MarkdownEditorPane& p = shownPane();
  ASSERT_TRUE(p.stylesBar()->isVisible());
  platform::motion::setReduceMotionOverride(true);
  host.standard->set(false, QStringLiteral("stylesBarVisible"));
  p.evaluate();
  EXPECT_FALSE(p.stylesBar()->isVisible());
  EXPECT_FALSE(p.isStylesBarFading());

  platform::motion::setReduceMotionOverride(false);
  host.standard->set(true, QStringLiteral("stylesBarVisible"));
  p.evaluate();
  EXPECT_TRUE(p.stylesBar()->isVisible());
  EXPECT_TRUE(p.isStylesBarFading());
  ASSERT_TRUE(testwait::until([&] { return !p.isStylesBarFading(); }));
  host.standard->set(false, QStringLiteral("stylesBarVisible"));
  p.evaluate();
  EXPECT_TRUE(p.stylesBar()->isVisible()) << "still fading out";
  EXPECT_TRUE(p.isStylesBarFading());
  ASSERT_TRUE(testwait::until([&] { return !p.stylesBar()->isVisible(); }));
}

// The toolbar is "document" with the two toggles and the side column in a
// document window; "main" without the column in a workspace window. The
// window's store holds the four models while the pane is active.
TEST_F(EditorPaneLayoutTest, ToolbarAndFocusedValuesOfTheWindow) {
  MarkdownEditorPane& p = shownPane();
  EXPECT_EQ(window->toolbarIdentifier(), QStringLiteral("document"));
  QStringList ids;
  for (const platform::ToolbarItem& item : window->toolbarItems()) ids << item.identifier;
  ASSERT_EQ(ids.size(), 16) << "the two toggles and the fourteen formatting items";
  EXPECT_EQ(ids.mid(0, 2), (QStringList{EditorToolbar::stylesBarIdentifier(), EditorToolbar::outlineIdentifier()}));
  ASSERT_NE(p.sideColumn(), nullptr);
  SideColumn* column = p.sideColumn()->column();
  EXPECT_FALSE(column->isVisibleTo(&p));
  p.editorToolbar()->outlineToggle()->trigger();
  EXPECT_EQ(host.standard->object(QStringLiteral("outlineVisible")), QVariant(true));
  settle();
  EXPECT_TRUE(column->isVisibleTo(&p));
  ASSERT_TRUE(testwait::until([&] { return !p.sideColumn()->isAnimating(); }));
  EXPECT_GE(column->width(), SideColumnInspector::minimumWidth);
  EXPECT_LE(column->width(), SideColumnInspector::maximumWidth);
  p.editorToolbar()->stylesBarToggle()->trigger();
  settle();
  EXPECT_FALSE(p.stylesBar()->isVisibleTo(&p) && !p.isStylesBarFading());

  const platform::FocusedValues& values = window->focusedValues();
  EXPECT_EQ(values.value(findModelKey()), &host.find);
  EXPECT_EQ(values.value(editorPresentationKey()), &p.presentation());
  EXPECT_EQ(values.value(documentActionsKey()), &p.documentActions());
  EXPECT_EQ(values.value(formatStateKey()), &p.formatState());
  setInputs([](auto& in) { in.isActive = false; });
  EXPECT_EQ(values.value(findModelKey()), std::nullopt);
  EXPECT_EQ(values.value(formatStateKey()), std::nullopt);
  EXPECT_FALSE(window->toolbarAction(EditorToolbar::stylesBarIdentifier())->isEnabled());
  setInputs([](auto& in) { in.isActive = true; });
  EXPECT_EQ(values.value(formatStateKey()), &p.formatState());
  delete pane.data();
  EXPECT_EQ(values.value(formatStateKey()), std::nullopt) << "gone with the pane";
  EXPECT_TRUE(window->toolbarItems().isEmpty());

  delete window.data();
  EditorSide workspaceSide;
  MarkdownEditorPane& inWorkspace = shownPane(&workspaceSide);
  EXPECT_EQ(window->toolbarIdentifier(), QStringLiteral("main"));
  EXPECT_EQ(inWorkspace.sideColumn(), nullptr);
  EXPECT_EQ(inWorkspace.findChild<QWidget*>(QStringLiteral("sideColumn")), nullptr);
}

// Inactive, the pane takes no input, publishes nothing, shows no bar, badge
// or list, has no navigation, dropped its completion and pending
// replacement, and closed its window's plugin tool.
TEST_F(EditorPaneLayoutTest, AnInactivePaneKeepsNothingLive) {
  MarkdownEditorPane& p = shownPane();
  QList<QWidget*> closed;
  PluginToolHost::shared().setCloseHook([&](QWidget* toolWindow) { closed << toolWindow; });
  host.side.window = window;
  p.installNavigation();
  ASSERT_TRUE(host.side.navigate);
  InlineSelectionState typed;
  typed.selection.displayRange = platform::Range(0, 5);
  typed.selection.storageRange = platform::Range(0, 5);
  typed.selection.placeholder = QStringLiteral("[[Oth");
  p.completion().setAnchor(QRectF(5, 5, 1, 12));
  p.editorView().onInlineSelectionChange(typed);
  ASSERT_TRUE(testwait::until([&] { return p.completion().isShowing() && p.completionList()->isVisibleTo(&p); }));
  p.setPendingReplacement(InlineReplacementRequest{});
  host.side.reveals().request(EditorReveal::heading(QStringLiteral("Title")), host.notePath() + QStringLiteral("x"));
  host.find.show(false);

  setInputs([](auto& in) { in.isActive = false; });
  PluginToolHost::shared().setCloseHook({});
  EXPECT_FALSE(p.isEnabled());
  EXPECT_FALSE(p.stylesBar()->isVisibleTo(&p));
  EXPECT_FALSE(p.wordCountBadge()->isVisibleTo(&p));
  EXPECT_FALSE(p.completionList()->isVisibleTo(&p));
  EXPECT_FALSE(p.completion().isShowing());
  EXPECT_TRUE(p.findBar()->isVisibleTo(&p)) << "the find bar follows the model alone";
  EXPECT_FALSE(host.side.navigate);
  EXPECT_EQ(p.pendingReplacement(), std::nullopt);
  EXPECT_FALSE(host.side.reveals().isPending(host.notePath() + QStringLiteral("x")));
  EXPECT_EQ(closed, QList<QWidget*>{window.data()});
}

// Another document in the pane: the outline, the side's file and the
// backlinks follow it, and a reveal meant for the previous one is dropped.
// The index's listing and a refresh start reload the backlinks; a refresh
// end does not.
TEST_F(EditorPaneLayoutTest, AnotherDocumentAndTheIndexMoveTheSide) {
  shownPane();
  EXPECT_EQ(host.side.outline().documentID(), QStringLiteral("note-1"));
  EXPECT_EQ(host.side.fileURL, host.notePath());
  EXPECT_EQ(host.side.backlinks().requestedTarget(), host.notePath());
  host.side.reveals().request(EditorReveal::heading(QStringLiteral("Title")), host.notePath());
  const QString other = QDir(host.folder.path()).filePath(QStringLiteral("Other.md"));
  const int generation = host.side.navigationGeneration;

  setInputs([&](auto& in) {
    in.documentID = QStringLiteral("other-1");
    in.fileURL = other;
  });
  EXPECT_EQ(host.side.outline().documentID(), QStringLiteral("other-1"));
  EXPECT_EQ(host.side.fileURL, other);
  EXPECT_EQ(host.side.backlinks().requestedTarget(), other);
  EXPECT_FALSE(host.side.reveals().isPending(host.notePath()));
  EXPECT_GT(host.side.navigationGeneration, generation);

  const int loads = host.side.backlinks().generation();
  QFile file(QDir(host.folder.path()).filePath(QStringLiteral("Third.md")));
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write("[[Other]]\n");
  file.close();
  const int listed = host.index.generation();
  host.index.refresh();
  ASSERT_TRUE(testwait::until([&] { return host.index.generation() > listed && !host.index.isRefreshing(); }));
  settle();
  // One load for the refresh start and one for the new listing; none for the end.
  EXPECT_EQ(host.side.backlinks().generation(), loads + 2);
}

// An installed-plugin list pushes its blocks once; an equal list nothing. A
// dark theme makes the diagrams dark with its palette; a theme without an
// appearance counts as light.
TEST_F(EditorPaneLayoutTest, PluginsAndThemeReachTheDiagrams) {
  MarkdownEditorPane& p = shownPane();
  int changes = 0;
  QObject::connect(&p.diagrams(), &platform::ObservableObject::didChange, &p, [&] { ++changes; });
  PluginController::shared().setInstalled(PluginController::shared().installed());
  settle();
  EXPECT_EQ(changes, 0);

  std::optional<QString> dark;
  std::optional<QString> plain;
  for (const ThemeEntry& entry : ThemeStore::shared().entries()) {
    const ThemeFile theme = ThemeStore::shared().theme(entry.id());
    const std::optional<platform::Appearance> scheme = colorScheme(theme);
    if (scheme == platform::Appearance::dark && !dark) dark = entry.id();
    if (!scheme && !plain) plain = entry.id();
  }
  ASSERT_TRUE(dark);
  host.look->set(*dark, QStringLiteral("editorTheme"));
  settle();
  EXPECT_TRUE(p.diagrams().isDark());
  EXPECT_EQ(p.diagrams().palette(), diagramPalette(ThemeStore::shared().theme(*dark)));
  if (plain) {
    host.look->set(*plain, QStringLiteral("editorTheme"));
    settle();
    EXPECT_FALSE(p.diagrams().isDark());
  }
}

}  // namespace

}  // namespace nv::testing
