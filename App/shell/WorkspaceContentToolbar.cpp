// SPDX-License-Identifier: GPL-3.0-or-later
// The window's toolbar and focused values: the sidebar, new-item, back and
// forward items, the editor's items held in place while no document shows,
// the title and subtitle, and the session, history, folder search and
// sidebar toggle the window publishes.
#include <QAction>
#include <QCoreApplication>
#include <QMenu>
#include <QToolButton>
#include <tuple>

#include "App/chrome/ToolbarBackground.h"
#include "App/editorwindow/EditorToolbar.h"
#include "App/editorwindow/SettingsVocabulary.h"
#include "App/find/FolderSearchFocus.h"
#include "App/find/FolderSearchModel.h"
#include "App/shell/SidebarToggleFocus.h"
#include "App/shell/WorkspaceContent.h"
#include "App/shell/WorkspaceSessionFocus.h"
#include "Editor/workspace/WorkspaceSession.h"
#include "Platform/files/UserDefaults.h"
#include "Platform/window/SceneWindow.h"
#include "Platform/window/ToolbarLayout.h"

namespace nv {

namespace {

// Which pane's items the window's "editor" toolbar list holds (shared with
// the editor pane, which takes the list over when it shows a document).
const char* editorToolbarOwnerProperty() { return "norvelEditorToolbarPane"; }

}  // namespace

// Creates the toolbar's controls, then brings whichever window the content sits in up to date with
// them. buildToolbar has to come first, because publishing reads the actions, the button and the
// idle editor toolbar it makes. From then on applyWindow is the entry point: it records the window
// in publishedWindow_, hands it the focused values if it is a new one, and republishes the
// toolbar. The publish methods work on that recorded window and return at once while there is
// none. Handlers given to the window change this object's columns or history, and the changed
// state shows after another publish.
void WorkspaceContent::buildToolbar() {
  sidebarAction_ = new QAction(QCoreApplication::translate("WorkspaceContent", "Sidebar"), this);
  connect(sidebarAction_, &QAction::triggered, this, [this] {
    setPendingSearchFocus(false);
    setColumns(columns_ == Columns::all ? Columns::detailOnly : Columns::all);
  });
  newItem_ = new QToolButton;
  newItem_->setObjectName(QStringLiteral("newItem"));
  newItem_->setText(QCoreApplication::translate("WorkspaceContent", "New Document or Folder"));
  newItem_->setToolTip(QCoreApplication::translate("WorkspaceContent", "New Document or Folder"));
  // With a delayed popup a plain click makes a document straight away, and the menu with the
  // folder choice opens only when the button is held down.
  newItem_->setPopupMode(QToolButton::DelayedPopup);
  newItem_->setStyleSheet(QStringLiteral("QToolButton::menu-indicator { image: none; width: 0px; }"));
  auto* menu = new QMenu(newItem_);
  // The handlers hold the session weakly, so the toolbar does not keep it alive; once the session
  // is gone, a click or menu choice does nothing.
  const std::weak_ptr<WorkspaceSession> weakSession = inputs_.session;
  auto newDocument = [weakSession] {
    if (const auto session = weakSession.lock()) (void)session->newDocument();
  };
  menu->addAction(QCoreApplication::translate("WorkspaceContent", "New Document"), newItem_, newDocument);
  menu->addAction(QCoreApplication::translate("WorkspaceContent", "New Folder"), newItem_, [weakSession] {
    if (const auto session = weakSession.lock()) (void)session->newFolder();
  });
  newItem_->setMenu(menu);
  connect(newItem_, &QToolButton::clicked, newItem_, newDocument);
  back_ = new QAction(QCoreApplication::translate("WorkspaceContent", "Go Back"), this);
  connect(back_, &QAction::triggered, this, [this] { goInHistory(WorkspaceHistoryDirection::back); });
  forward_ = new QAction(QCoreApplication::translate("WorkspaceContent", "Go Forward"), this);
  connect(forward_, &QAction::triggered, this, [this] { goInHistory(WorkspaceHistoryDirection::forward); });
  // Both steps start disabled; publishToolbar copies whatever state the actions have when it runs.
  back_->setEnabled(false);
  forward_->setEnabled(false);
  idleToolbar_ = new EditorToolbar(*suites_.standard, this);
}

// Does nothing while the content has no window, so the titles and items wait for a call made once
// there is one.
void WorkspaceContent::applyWindow(const Seen&) {
  platform::SceneWindow* window = reference_->window;
  if (!window) return;
  window->setTitle(title());
  window->setSubtitle(subtitle());
  // Focused values are set again only for a different window, since their closures read this
  // object's state when they run. The toolbar items carry copied state, so they are rebuilt on
  // each call.
  if (publishedWindow_ != window) {
    publishedWindow_ = window;
    publishFocusedValues();
  }
  publishToolbar();
}

// The session and the folder search go out as plain pointers taken now; a window does not learn of
// a replacement until this runs again.
void WorkspaceContent::publishFocusedValues() {
  platform::SceneWindow* window = publishedWindow_;
  if (!window) return;
  publishWorkspaceSession(*window, inputs_.session.get());
  // The closure guards itself with a QPointer, because the window may still hold it after this
  // content is destroyed; a step then does nothing.
  window->focusedValues().set(workspaceHistoryKey(),
                              WorkspaceHistoryStep([self = QPointer(this)](WorkspaceHistoryDirection direction) {
                                if (self) self->goInHistory(direction);
                              }));
  window->focusedValues().set(folderSearchKey(), search_.get());
  publishSidebarToggle();
}

// The published flag is a snapshot of the columns, so it goes stale when they change and needs
// another call. The closure instead reads the columns when it runs, so it toggles from the actual
// state even if the flag is old.
void WorkspaceContent::publishSidebarToggle() {
  platform::SceneWindow* window = publishedWindow_;
  if (!window) return;
  window->focusedValues().set(sidebarToggleKey(), SidebarToggle{columns_ == Columns::all, [self = QPointer(this)] {
                                                                  if (!self) return;
                                                                  self->setPendingSearchFocus(false);
                                                                  self->setColumns(self->columns_ == Columns::all
                                                                                       ? Columns::detailOnly
                                                                                       : Columns::all);
                                                                }});
}

// Builds the whole workspace list afresh, then compares it with the last published one. State that
// varies, such as the sidebar's help text, therefore has to be put into the items before that
// comparison.
void WorkspaceContent::publishToolbar() {
  platform::SceneWindow* window = publishedWindow_;
  if (!window) return;
  const bool hidden = columns_ == Columns::detailOnly;
  QList<platform::ToolbarItem> items;
  platform::ToolbarItem sidebarItem;
  sidebarItem.identifier = QStringLiteral("sidebar");
  sidebarItem.column = platform::ToolbarItem::Column::sidebar;
  sidebarItem.action = sidebarAction_;
  sidebarItem.label = QCoreApplication::translate("WorkspaceContent", "Sidebar");
  sidebarItem.symbolName = QStringLiteral("sidebar.left");
  // The text names what a click will do: with only the detail column showing it reads "Show
  // Sidebar", otherwise "Hide Sidebar".
  sidebarItem.helpText = hidden ? QCoreApplication::translate("WorkspaceContent", "Show Sidebar")
                                : QCoreApplication::translate("WorkspaceContent", "Hide Sidebar");
  sidebarAction_->setToolTip(sidebarItem.helpText);
  items.append(hideSharedBackground(sidebarItem));
  platform::ToolbarItem newItem;
  newItem.identifier = QStringLiteral("newItem");
  newItem.column = platform::ToolbarItem::Column::sidebar;
  newItem.widget = newItem_;
  newItem.label = QCoreApplication::translate("WorkspaceContent", "New Document or Folder");
  newItem.symbolName = QStringLiteral("plus");
  newItem.helpText = QCoreApplication::translate("WorkspaceContent", "New Document or Folder");
  items.append(hideSharedBackground(newItem));
  for (const auto& [action, identifier, label, symbol] :
       {std::tuple{back_, QStringLiteral("documentBack"), QCoreApplication::translate("WorkspaceContent", "Go Back"),
                   QStringLiteral("chevron.left")},
        std::tuple{forward_, QStringLiteral("documentForward"),
                   QCoreApplication::translate("WorkspaceContent", "Go Forward"), QStringLiteral("chevron.right")}}) {
    platform::ToolbarItem item;
    item.identifier = identifier;
    item.column = platform::ToolbarItem::Column::detail;
    item.placement = platform::ToolbarItem::Placement::navigation;
    item.action = action;
    item.label = label;
    item.symbolName = symbol;
    item.helpText = label;
    // The item takes the action's enabled state as it is now, so a later change to the action
    // reaches the item only through another publish.
    item.enabled = action->isEnabled();
    action->setToolTip(label);
    items.append(hideSharedBackground(item));
  }
  window->setToolbarIdentifier(QStringLiteral("main"));
  window->setToolbarLayout(&platform::ToolbarLayout::shared(QStringLiteral("main"), *suites_.standard));
  if (publishedItems_ != items) {
    publishedItems_ = items;
    window->setToolbarItems(QStringLiteral("workspace"), items);
  }

  // With no document the editor's items stay in place, disabled.
  if (!pane_) {
    const platform::UserDefaults& standard = *suites_.standard;
    idleToolbar_->update(false, standard.boolValue(settingskeys::stylesBarVisible().key()),
                         standard.boolValue(settingskeys::outlineVisible().key()));
    const QList<platform::ToolbarItem> idle = idleToolbar_->items();
    // A non-null owner means an editor pane has put its own items in the shared "editor" list. The
    // idle items must then be set again even if they equal the last idle list, or the pane's items
    // would stay in the toolbar.
    const bool owned = window->property(editorToolbarOwnerProperty()).value<QObject*>() != nullptr;
    if (owned || publishedIdle_ != idle) {
      publishedIdle_ = idle;
      window->setProperty(editorToolbarOwnerProperty(), QVariant());
      window->setToolbarItems(QStringLiteral("editor"), idle);
    }
  } else {
    // Forgetting the idle list while a pane shows makes the next publish without a pane see a
    // difference and set the idle items again, even if the owner property has been cleared by
    // then.
    publishedIdle_.clear();
  }
}

}  // namespace nv
