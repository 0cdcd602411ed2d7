// SPDX-License-Identifier: GPL-3.0-or-later
// The scene window's toolbar: the items of its contributors, merged in
// column and placement order, each shown with its label, symbol, help text
// and enabled state.
#include <QAbstractButton>
#include <QApplication>
#include <QPalette>
#include <QSet>
#include <QToolBar>
#include <QToolButton>
#include <QWidgetAction>
#include <algorithm>
#include <optional>

#include "Platform/runtime/MainThread.h"
#include "Platform/window/SceneWindow.h"
#include "Platform/window/ToolbarLayout.h"
#include "Platform/window/WindowEnvironment.h"

namespace nv::platform {

namespace {

// Each contributor's list is held separately, flattened by toolbarItems() and turned into the
// bar's actions by rebuildToolbar(), which runs again whenever the contributions, the layout or
// the symbol provider change. An item with an action is shown through that action; a widget is
// wrapped in a QWidgetAction that the window keeps in toolbarWidgetActions_. With a layout, its
// order decides which items show and where markers stand; without one, the declared items follow
// toolbarItems() with a separator between the columns. A rebuild reuses the actions of the one
// before, so repeating it with the same input leaves the bar's action list alone.
void showToolbarItem(const ToolbarItem& item, QAction* shown, const QIcon& icon) {
  if (item.action) {
    shown->setText(item.label);
    shown->setIconText(item.label);
    shown->setToolTip(item.helpText);
    shown->setEnabled(item.enabled);
    // A null icon leaves the present one in place, so an action without a symbol keeps the icon
    // its owner gave it.
    if (!icon.isNull()) shown->setIcon(icon);
    return;
  }
  QWidget* widget = item.widget;
  widget->setToolTip(item.helpText);
  widget->setAccessibleName(item.label);
  widget->setEnabled(item.enabled);
  if (auto* button = qobject_cast<QAbstractButton*>(widget)) {
    button->setText(item.label);
    if (!icon.isNull()) button->setIcon(icon);
  }
  // A QToolButton is also a QAbstractButton, so its text and icon are set by now; the style only
  // picks which of them is seen, the text standing in when there is no symbol.
  if (auto* toolButton = qobject_cast<QToolButton*>(widget)) {
    toolButton->setAutoRaise(true);
    toolButton->setToolButtonStyle(icon.isNull() ? Qt::ToolButtonTextOnly : Qt::ToolButtonIconOnly);
  }
}

}  // namespace

// One provider serves all windows. It starts empty, which is why rebuildToolbar() tests it before
// calling it.
SceneWindow::SymbolProvider& SceneWindow::symbolProvider() {
  static SymbolProvider provider;
  return provider;
}

void SceneWindow::setSymbolProvider(SymbolProvider provider) {
  Q_ASSERT(isMainThread());
  // Stored before the windows rebuild, since each rebuild reads it back through symbolProvider().
  symbolProvider() = std::move(provider);
  for (SceneWindow* window : WindowEnvironment::shared().sceneWindows()) window->rebuildToolbar();
}

void SceneWindow::setToolbarIdentifier(const QString& identifier) {
  toolbarIdentifier_ = identifier;
  toolBar_->setObjectName(identifier);
}

void SceneWindow::setToolbarLayout(ToolbarLayout* layout) {
  Q_ASSERT(isMainThread());
  if (toolbarLayout_ == layout) return;
  // Without this the old layout would go on rebuilding the toolbar. Disconnecting an empty or
  // already broken connection does nothing, so the first layout needs no special case.
  QObject::disconnect(toolbarLayoutWatch_);
  toolbarLayout_ = layout;
  if (layout) toolbarLayoutWatch_ = connect(layout, &ToolbarLayout::changed, this, [this] { rebuildToolbar(); });
  // Rebuilt before the signal, so that listeners find the new layout with its default items
  // declared and the bar already filled.
  rebuildToolbar();
  emit toolbarLayoutChanged();
}

void SceneWindow::setToolbarItems(const QString& contributor, const QList<ToolbarItem>& items) {
  Q_ASSERT(isMainThread());
  const auto held = std::find_if(toolbarContributions_.begin(), toolbarContributions_.end(),
                                 [&](const auto& contribution) { return contribution.first == contributor; });
  if (held != toolbarContributions_.end()) {
    // Replaced in place, so a contributor that updates its items keeps its rank among the others;
    // an empty list keeps the rank too.
    held->second = items;
  } else {
    toolbarContributions_.append({contributor, items});
  }
  rebuildToolbar();
}

QList<ToolbarItem> SceneWindow::toolbarItems() const {
  QList<ToolbarItem> ordered;
  // Four passes over the contributions give sidebar navigation, sidebar automatic, detail
  // navigation, detail automatic; within a pass, contributors keep their rank and items their list
  // order. If A gives a detail item x, and B a detail navigation item y and a sidebar item z, the
  // result is z, y, x.
  for (const ToolbarItem::Column column : {ToolbarItem::Column::sidebar, ToolbarItem::Column::detail}) {
    for (const ToolbarItem::Placement placement :
         {ToolbarItem::Placement::navigation, ToolbarItem::Placement::automatic}) {
      for (const auto& [contributor, items] : toolbarContributions_) {
        for (const ToolbarItem& item : items) {
          if (item.column == column && item.placement == placement) ordered.append(item);
        }
      }
    }
  }
  return ordered;
}

QAction* SceneWindow::toolbarAction(const QString& identifier) const {
  for (const ToolbarItem& item : toolbarItems()) {
    if (item.identifier != identifier) continue;
    if (item.action) return item.action;
    // Null while the widget has no wrapping action, as when the layout has not shown it yet.
    if (item.widget) return toolbarWidgetActions_.value(item.widget);
  }
  return nullptr;
}

void SceneWindow::rebuildToolbar() {
  const SymbolProvider& symbols = symbolProvider();
  // The colour the symbols are drawn in, so that only another one draws them anew.
  toolBar_->setProperty("symbolsTint", QApplication::palette().color(QPalette::ButtonText));
  QList<QAction*> shown;
  // Widgets whose wrapping actions must survive the sweep at the end.
  QSet<const QWidget*> kept;
  const QList<ToolbarItem> declared = toolbarItems();
  // A declared widget the arrangement leaves out waits in the palette.
  for (const ToolbarItem& item : declared) {
    if (item.widget) kept.insert(item.widget);
  }
  // The item's toolbar action, shown with its label, symbol and state.
  const auto present = [&](const ToolbarItem& item) -> QAction* {
    QAction* action = item.action;
    if (!action && item.widget) {
      QPointer<QWidgetAction>& holder = toolbarWidgetActions_[item.widget];
      // A wrapper that was deleted, or whose widget is gone or is another one, is made anew.
      if (!holder || holder->defaultWidget() != item.widget) {
        delete holder.data();
        holder = new QWidgetAction(this);
        // The action takes ownership of the widget, so deleting the wrapper deletes the widget
        // with it.
        holder->setDefaultWidget(item.widget);
      }
      action = holder;
      kept.insert(item.widget);
    }
    // Both pointers are null when the item's action or widget has been deleted elsewhere; the
    // callers skip such an item.
    if (!action) return nullptr;
    const QIcon icon = symbols && !item.symbolName.isEmpty() ? symbols(item.symbolName) : QIcon();
    showToolbarItem(item, action, icon);
    return action;
  };

  if (toolbarLayout_) {
    // The defaults: the items shown by default, the split-view marker between the columns.
    QStringList defaults;
    // Items come sorted by column, so the column changes at most once: sidebar a with detail b and
    // c gives a, marker, b, c. With default items in one column only, there is no marker.
    std::optional<ToolbarItem::Column> column;
    for (const ToolbarItem& item : declared) {
      if (!item.shownByDefault) continue;
      if (column && *column != item.column) defaults.append(ToolbarLayout::splitViewSeparator());
      column = item.column;
      defaults.append(item.identifier);
    }
    // Must come before items() is read, because a layout without a stored arrangement answers with
    // these defaults.
    toolbarLayout_->setDefaultItems(defaults);
    QStringList order = toolbarLayout_->items();
    for (const ToolbarItem& item : declared) {
      // An item the user may not remove goes to the end when the arrangement lacks it, for example
      // one stored before the item was declared.
      if (!item.customizable && !order.contains(item.identifier)) order.append(item.identifier);
    }
    qsizetype separators = 0;
    qsizetype spaces = 0;
    for (const QString& id : order) {
      if (ToolbarLayout::isMarker(id)) {
        if (id == ToolbarLayout::flexibleSpace()) {
          // A toolbar holds a given action only once, so each flexible space needs its own. The
          // pool grows on demand and is reused from the start, so an unchanged arrangement yields
          // the same actions and passes the comparison below.
          if (spaces == markerSpaces_.size()) {
            auto* space = new QWidgetAction(this);
            auto* stretch = new QWidget;
            stretch->setObjectName(QStringLiteral("toolbarFlexibleSpace"));
            stretch->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
            space->setDefaultWidget(stretch);
            markerSpaces_.append(space);
          }
          shown.append(markerSpaces_[spaces++]);
        } else {
          // Every other marker becomes a plain separator, pooled in the same way.
          if (separators == markerSeparators_.size()) {
            auto* separator = new QAction(this);
            separator->setSeparator(true);
            markerSeparators_.append(separator);
          }
          shown.append(markerSeparators_[separators++]);
        }
        continue;
      }
      // An identifier that nobody declares now is passed over but stays in the stored layout, so
      // its item returns to its place once declared again.
      const auto found = std::find_if(declared.begin(), declared.end(),
                                      [&](const ToolbarItem& item) { return item.identifier == id; });
      if (found == declared.end() || shown.contains(found->action)) continue;
      if (QAction* action = present(*found)) shown.append(action);
    }
  } else {
    std::optional<ToolbarItem::Column> lastColumn;
    for (const ToolbarItem& item : declared) {
      QAction* action = present(item);
      if (!action) continue;
      // Tested only after items without an action are skipped, so the separator stands between two
      // shown items. One is enough, as the column changes at most once.
      if (lastColumn && *lastColumn != item.column) {
        if (!columnSeparator_) {
          columnSeparator_ = new QAction(this);
          columnSeparator_->setSeparator(true);
        }
        shown.append(columnSeparator_);
      }
      lastColumn = item.column;
      shown.append(action);
    }
  }
  // Label, symbol and state were already updated on the actions themselves, so the bar is refilled
  // only when the actions or their order differ.
  if (toolBar_->actions() != shown) {
    toolBar_->clear();
    toolBar_->addActions(shown);
  }
  // A widget that no list holds any more goes with its action.
  for (auto it = toolbarWidgetActions_.begin(); it != toolbarWidgetActions_.end();) {
    if (kept.contains(it.key())) {
      ++it;
    } else {
      delete it.value().data();
      it = toolbarWidgetActions_.erase(it);
    }
  }
}

}  // namespace nv::platform
