// SPDX-License-Identifier: GPL-3.0-or-later
#include "App/shell/WorkspaceCommands.h"

#include <QCoreApplication>
#include <any>

#include "App/find/QuickOpenFocus.h"
#include "App/shell/DefaultFolder.h"
#include "App/shell/WorkspaceHistoryFocus.h"
#include "App/shell/WorkspaceSessionFocus.h"
#include "App/shell/WorkspaceWindows.h"
#include "Editor/workspace/QuickOpenModel.h"
#include "Editor/workspace/WorkspaceSession.h"
#include "Editor/workspaceui/WorkspaceTab.h"
#include "Platform/runtime/MainThread.h"
#include "Platform/window/Dialogs.h"
#include "Platform/window/KeyEquivalent.h"

namespace nv {

namespace {

using platform::KeyEquivalent;
using platform::KeyModifier;

// The one table of the workspace items' key equivalents. A desktop that
// claims one of these is answered here.
struct WorkspaceShortcuts {
  static constexpr KeyEquivalent newDocument{Qt::Key_N, KeyModifier::command | KeyModifier::option};
  static constexpr KeyEquivalent newFolder{Qt::Key_N, KeyModifier::command | KeyModifier::shift};
  static constexpr KeyEquivalent openFolder{Qt::Key_O, KeyModifier::command | KeyModifier::option};
  static constexpr KeyEquivalent openQuickly{Qt::Key_O, KeyModifier::command | KeyModifier::shift};
  static constexpr KeyEquivalent backToNote{Qt::Key_R, KeyModifier::command | KeyModifier::option};
};

const platform::FocusedValues& focused() { return platform::FocusedValues::current(); }

// A value that is not published and a published null pointer both come out as null, so callers
// have one test to make.
WorkspaceSession* focusedSession() { return focused().value(workspaceSessionKey()).value_or(nullptr); }
QuickOpenModel* focusedQuickOpen() { return focused().value(quickOpenKey()).value_or(nullptr); }
std::optional<WorkspaceHistoryStep> focusedHistory() {
  std::optional<WorkspaceHistoryStep> step = focused().value(workspaceHistoryKey());
  // An empty function counts as no value, so whoever gets a step from here can call it without
  // testing it again.
  return step && *step ? step : std::nullopt;
}

// A window that publishes no quick-open model counts as hidden, so the lack of a palette does not
// disable the history items.
bool quickOpenHidden() {
  const QuickOpenModel* quickOpen = focusedQuickOpen();
  return !quickOpen || !quickOpen->isVisible();
}

// Going back or forward needs three things together: a published step function, a session with
// somewhere to go in that direction, and no visible quick-open palette.
bool canStep(WorkspaceHistoryDirection direction) {
  const WorkspaceSession* session = focusedSession();
  if (!focusedHistory() || !session) return false;
  const bool possible = direction == WorkspaceHistoryDirection::back ? session->canGoBack() : session->canGoForward();
  return possible && quickOpenHidden();
}

void step(WorkspaceHistoryDirection direction) {
  // The move goes through the published step function and not straight to the session, so that
  // whoever published it can do its own work around the move, as WorkspaceContent::goInHistory()
  // does with the tree and the reveal.
  if (const std::optional<WorkspaceHistoryStep> history = focusedHistory()) (*history)(direction);
}

}  // namespace

WorkspaceCommands::WorkspaceCommands(platform::OpenWindowAction openWindow) : openWindow_(std::move(openWindow)) {}

void WorkspaceCommands::build(platform::CommandItems& items) {
  Q_ASSERT(platform::isMainThread());
  // The opener holds its own copy of the action, so it does not depend on how long this command
  // group lives.
  WorkspaceWindows::installOpener([openWindow = openWindow_](const WorkspaceTab& tab) {
    // The tab travels as a std::any holding a plain WorkspaceTab, so the receiver has to cast to
    // exactly that type.
    if (openWindow) openWindow(QStringLiteral("workspace-tab"), std::any(tab));
  });

  using platform::CommandItem;
  using platform::keySequence;
  const auto add = [&items](CommandItem item) { items.add(platform::CommandPlace::fileAfterNewItem, std::move(item)); };
  // Used as the condition of the two items that create something in a workspace. It captures
  // nothing and looks up the focused session at the time it is called.
  const auto hasSession = [] { return focusedSession() != nullptr; };

  add(CommandItem::action(QCoreApplication::translate("WorkspaceCommands", "New Document in Folder"),
                          keySequence(WorkspaceShortcuts::newDocument), hasSession, [] {
                            // Looked up again here instead of being captured when the menu is
                            // built: the focus may have moved to another window since, or the
                            // session may be gone.
                            if (WorkspaceSession* session = focusedSession()) session->newDocument();
                          }));
  add(CommandItem::action(QCoreApplication::translate("WorkspaceCommands", "New Folder"),
                          keySequence(WorkspaceShortcuts::newFolder), hasSession, [] {
                            if (WorkspaceSession* session = focusedSession()) session->newFolder();
                          }));
  add(CommandItem::separator());
  // No condition is passed, because choosing a folder does not depend on a focused workspace. The
  // same holds for the default folder below.
  add(CommandItem::action(QCoreApplication::translate("WorkspaceCommands", "Open Folder\u2026"),
                          keySequence(WorkspaceShortcuts::openFolder), {}, &WorkspaceCommands::openFolderFromPanel));
  add(CommandItem::action(QCoreApplication::translate("WorkspaceCommands", "Open Default Folder"), {}, {},
                          [] { DefaultFolder::openDefault(); }));
  add(CommandItem::action(
      QCoreApplication::translate("WorkspaceCommands", "Open Quickly\u2026"),
      keySequence(WorkspaceShortcuts::openQuickly), [] { return focusedQuickOpen() != nullptr; },
      [] {
        if (QuickOpenModel* quickOpen = focusedQuickOpen()) quickOpen->show();
      }));
  add(CommandItem::action(
      QCoreApplication::translate("WorkspaceCommands", "Go Back"), {},
      [] { return canStep(WorkspaceHistoryDirection::back); }, [] { step(WorkspaceHistoryDirection::back); }));
  add(CommandItem::action(
      QCoreApplication::translate("WorkspaceCommands", "Go Forward"), {},
      [] { return canStep(WorkspaceHistoryDirection::forward); }, [] { step(WorkspaceHistoryDirection::forward); }));
  // Offered only while the session shows something other than its working document; with the
  // document already in view there is nothing to return to.
  add(CommandItem::action(
      QCoreApplication::translate("WorkspaceCommands", "Back to Note"), keySequence(WorkspaceShortcuts::backToNote),
      [] {
        const WorkspaceSession* session = focusedSession();
        return session && !session->isShowingWorkingDocument() && quickOpenHidden();
      },
      [] {
        if (WorkspaceSession* session = focusedSession()) session->returnToDocument();
      }));
}

void WorkspaceCommands::openFolderFromPanel() {
  Q_ASSERT(platform::isMainThread());
  platform::OpenPanelSpec spec;
  // These settings limit the panel to a single folder, which is what lets the code below take the
  // first path as the whole answer.
  spec.canChooseFiles = false;
  spec.canChooseDirectories = true;
  spec.allowsMultipleSelection = false;
  spec.prompt = QCoreApplication::translate("WorkspaceCommands", "Open");
  spec.message =
      QCoreApplication::translate("WorkspaceCommands", "Choose a folder to show as a tree on the left of the window.");
  const QStringList chosen = platform::Dialogs::shared().runOpenPanel(spec);
  if (chosen.isEmpty()) return;
  WorkspaceWindows::openFolder(chosen.first());
}

}  // namespace nv
