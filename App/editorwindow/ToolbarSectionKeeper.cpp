// SPDX-License-Identifier: GPL-3.0-or-later
#include "App/editorwindow/ToolbarSectionKeeper.h"

#include <QEvent>
#include <QPointer>

#include "Platform/runtime/Scheduler.h"
#include "Platform/window/SceneWindow.h"
#include "Platform/window/ToolbarLayout.h"

namespace nv {

namespace {

using platform::ToolbarLayout;

// Repairs the order of a toolbar's identifiers and decides when to do so. The widget finds its
// scene window by walking up its parents, watches that window for a new layout and the layout for
// items about to be added, and queues a pass on the main thread for each such event. A pass reads
// the layout's items, runs them through the static functions, which work on plain lists and touch
// no window, and writes the result back if it differs.
bool isContentItem(const QString& id) {
  return id == QStringLiteral("stylesBar") || id.startsWith(QStringLiteral("format."));
}

// Gives -1 when there is none; fixSections() adds one, so the content section then begins at index
// 0.
qsizetype firstSplitViewSeparator(const QStringList& ids) {
  for (qsizetype i = 0; i < ids.size(); ++i) {
    if (ToolbarLayout::isSplitViewSeparator(ids[i])) return i;
  }
  return -1;
}

// The scene window the widget is in, however deep.
platform::SceneWindow* sceneWindowOf(QWidget* widget) {
  for (QWidget* at = widget; at; at = at->parentWidget()) {
    if (auto* scene = qobject_cast<platform::SceneWindow*>(at)) return scene;
  }
  return nullptr;
}

}  // namespace

ToolbarSectionKeeper::ToolbarSectionKeeper(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("toolbarSectionKeeper"));
  setAttribute(Qt::WA_TransparentForMouseEvents);
  setAttribute(Qt::WA_NoSystemBackground);
  setFocusPolicy(Qt::NoFocus);
}

const QStringList& ToolbarSectionKeeper::keptItemIdentifiers() {
  static const QStringList kept{QStringLiteral("sidebar"), QStringLiteral("documentBack"),
                                QStringLiteral("documentForward"), QStringLiteral("newItem"),
                                QStringLiteral("sideColumn")};
  return kept;
}

QStringList ToolbarSectionKeeper::restoreDefaultItems(QStringList ids, const std::optional<QStringList>& defaults) {
  if (!defaults) return ids;
  const QStringList& wanted = *defaults;
  const QString space = ToolbarLayout::flexibleSpace();
  for (qsizetype i = 0; i < wanted.size(); ++i) {
    if (!keptItemIdentifiers().contains(wanted[i]) || ids.contains(wanted[i])) continue;
    qsizetype at = 0;
    // Example: the defaults are sidebar, documentBack, space, newItem and ids is sidebar,
    // documentBack, X. For newItem the search passes the absent space and finds documentBack at 1,
    // so at is 2; the space goes in at 2 and newItem at 3, before X. If no earlier default is
    // present, at stays 0.
    for (qsizetype back = i - 1; back >= 0; --back) {
      const qsizetype last = ids.lastIndexOf(wanted[back]);
      if (last >= 0) {
        at = last + 1;
        break;
      }
    }
    if (i > 0 && wanted[i - 1] == space && (at == 0 || ids[at - 1] != space)) ids.insert(at++, space);
    ids.insert(at, wanted[i]);
  }
  return ids;
}

QStringList ToolbarSectionKeeper::fixSections(QStringList ids, const std::optional<QStringList>& defaults) {
  ids = restoreDefaultItems(std::move(ids), defaults);
  const QString tracking = ToolbarLayout::trackingSeparator();
  const QString space = ToolbarLayout::flexibleSpace();
  const QString sideColumn = QStringLiteral("sideColumn");
  const qsizetype start = firstSplitViewSeparator(ids) + 1;
  const qsizetype side = ids.indexOf(sideColumn);
  if (side < 0) return ids;
  const qsizetype track = ids.indexOf(tracking);
  // The content section ends at the tracking separator if that comes before the side column,
  // otherwise at the side column itself. In the second case the separator is missing or on the
  // wrong side and is placed anew below.
  const qsizetype end = track >= 0 && track < side ? track : side;
  bool needsSpace = end == side;
  if (!needsSpace) {
    needsSpace = true;
    for (qsizetype i = end + 1; i < side; ++i) {
      if (ids[i] == space) needsSpace = false;
    }
  }
  QList<qsizetype> misplaced;
  for (qsizetype i = 0; i < ids.size(); ++i) {
    if ((i < start || i > end) && isContentItem(ids[i])) misplaced.append(i);
  }
  if (misplaced.isEmpty() && !needsSpace) return ids;

  // Example: format.a, split, newItem, sideColumn has start 2 and end 3. format.a is taken out and
  // put before sideColumn, then the tracking separator and a space follow it: split, newItem,
  // format.a, tracking, space, sideColumn. A second pass leaves that list alone.
  QStringList moved;
  for (qsizetype i : misplaced) moved.append(ids[i]);
  // Removing from the back keeps the smaller indexes still to be removed valid.
  for (auto it = misplaced.crbegin(); it != misplaced.crend(); ++it) ids.removeAt(*it);
  if (end == side) {
    const qsizetype stray = ids.indexOf(tracking);
    if (stray >= 0) ids.removeAt(stray);
  }
  qsizetype anchor = ids.indexOf(tracking);
  if (anchor < 0) anchor = ids.indexOf(sideColumn);
  if (anchor < 0) anchor = ids.size();
  for (qsizetype i = 0; i < moved.size(); ++i) ids.insert(anchor + i, moved[i]);
  if (end == side) ids.insert(anchor + moved.size(), tracking);
  if (needsSpace) {
    const qsizetype at = ids.indexOf(sideColumn);
    if (at >= 0) ids.insert(at, space);
  }
  return ids;
}

bool ToolbarSectionKeeper::event(QEvent* event) {
  const bool handled = QWidget::event(event);
  // Joining a window (or another one) is seen as a parent change or a show.
  if (event->type() == QEvent::ParentChange || event->type() == QEvent::Show) {
    platform::SceneWindow* scene = sceneWindowOf(this);
    // Being shown again in the same window changes nothing; moving to another window, or out of
    // any, drops the old watches.
    if (scene != observedWindow_) {
      observedWindow_ = scene;
      QObject::disconnect(windowWatch_);
      if (scene) {
        windowWatch_ = connect(scene, &platform::SceneWindow::toolbarLayoutChanged, this,
                               [this, scene] { observe(scene->toolbarLayout()); });
      }
      observe(scene ? scene->toolbarLayout() : nullptr);
    }
  }
  return handled;
}

void ToolbarSectionKeeper::observe(platform::ToolbarLayout* layout) {
  // The old layout is let go first, even when there is no new one, so that it can't trigger passes
  // any more.
  QObject::disconnect(layoutWatch_);
  if (!layout) return;
  // Only this window's layout: the one it holds, not one equal to it.
  layoutWatch_ = connect(layout, &platform::ToolbarLayout::willAddItem, this, [this] { schedulePass(); });
  schedulePass();
}

void ToolbarSectionKeeper::schedulePass() {
  // The signal comes before the item is in the layout, so a pass run at once would miss it.
  platform::Scheduler::mainAsync([keeper = QPointer<ToolbarSectionKeeper>(this)] {
    if (keeper) keeper->runPass();
  });
}

void ToolbarSectionKeeper::runPass() {
  if (isFixing_) return;
  // Looked up again, since the widget may have changed windows while the pass was queued.
  platform::SceneWindow* scene = sceneWindowOf(this);
  platform::ToolbarLayout* layout = scene ? scene->toolbarLayout() : nullptr;
  if (!layout) return;
  const QStringList before = layout->items();
  std::optional<QStringList> defaults;
  // An empty default list counts as none, which skips the restore step.
  if (!layout->defaultItems().isEmpty()) defaults = layout->defaultItems();
  const QStringList fixed = fixSections(before, defaults);
  // Writing only a changed list ends the cycle: a pass queued by the write itself stops here once
  // the order holds.
  if (fixed == before) return;
  isFixing_ = true;
  layout->setItems(fixed);
  isFixing_ = false;
}

}  // namespace nv
