// SPDX-License-Identifier: GPL-3.0-or-later
#include "Platform/window/ToolbarLayout.h"

#include <QHash>
#include <QPointer>

#include "Platform/files/UserDefaults.h"
#include "Platform/runtime/MainThread.h"

namespace nv::platform {

// Hands out one layout per pair of store and toolbar name, and keeps the user's order in that
// store. Edits work on a copy of items(), announce additions through willAddItem, then go through
// store(), which writes and emits changed(). Reading falls back to the declared defaults while
// nothing is stored, so a window should declare them before it reads the items.
ToolbarLayout& ToolbarLayout::shared(const QString& identifier, UserDefaults& store) {
  Q_ASSERT(isMainThread());
  // Layouts are children of their store; the table forgets them with it.
  static QHash<std::pair<const UserDefaults*, QString>, QPointer<ToolbarLayout>> layouts;
  QPointer<ToolbarLayout>& held = layouts[{&store, identifier}];
  if (!held) {
    held = new ToolbarLayout(identifier, store);
    // The key is captured by value, because the arguments of this call are gone by the time the
    // layout is destroyed.
    QObject::connect(held.data(), &QObject::destroyed,
                     [key = std::pair<const UserDefaults*, QString>(&store, identifier)] { layouts.remove(key); });
  }
  return *held;
}

ToolbarLayout::ToolbarLayout(QString identifier, UserDefaults& store)
    : QObject(&store), identifier_(std::move(identifier)), store_(store) {}

bool ToolbarLayout::isSplitViewSeparator(const QString& identifier) {
  return identifier.startsWith(splitViewSeparator());
}

bool ToolbarLayout::isMarker(const QString& identifier) {
  return isSplitViewSeparator(identifier) || identifier == trackingSeparator() || identifier == flexibleSpace();
}

QString ToolbarLayout::key() const { return QStringLiteral("toolbarLayout.") + identifier_; }

QStringList ToolbarLayout::items() const {
  const std::optional<QVariant> stored = store_.object(key());
  // A stored value that cannot become a string list is passed over in favour of the defaults.
  if (stored && stored->canConvert<QStringList>()) return stored->toStringList();
  return defaults_;
}

bool ToolbarLayout::isCustomized() const { return store_.contains(key()); }

void ToolbarLayout::setDefaultItems(const QStringList& ids) { defaults_ = ids; }

void ToolbarLayout::store(const QStringList& ids) {
  // Equal lists alone are not enough to skip the write: an arrangement that matches the defaults
  // is still stored the first time, and so no longer follows later changes of the defaults.
  if (isCustomized() && items() == ids) return;
  store_.set(QVariant(ids), key());
  emit changed();
}

void ToolbarLayout::insertItem(const QString& id, qsizetype index) {
  QStringList ids = items();
  // Clamped before the announcement, so listeners get the index really used: with three items, -1
  // becomes 0 and 9 becomes 3, the end.
  index = std::clamp<qsizetype>(index, 0, ids.size());
  emit willAddItem(id, index);
  ids.insert(index, id);
  store(ids);
}

void ToolbarLayout::removeItem(qsizetype index) {
  QStringList ids = items();
  if (index < 0 || index >= ids.size()) return;
  ids.removeAt(index);
  store(ids);
}

void ToolbarLayout::setItems(const QStringList& ids) {
  const QStringList before = items();
  for (qsizetype i = 0; i < ids.size(); ++i) {
    // The index is the place in the new list: going from a, b to c, a, b announces c at 0, and a
    // mere reordering announces nothing.
    if (!before.contains(ids[i])) emit willAddItem(ids[i], i);
  }
  store(ids);
}

void ToolbarLayout::restoreDefaults() {
  // With nothing stored the defaults already show, so there is neither an announcement nor a
  // change signal.
  if (!isCustomized()) return;
  // The toolbar is filled afresh with its default items.
  for (qsizetype i = 0; i < defaults_.size(); ++i) emit willAddItem(defaults_[i], i);
  store_.remove(key());
  emit changed();
}

}  // namespace nv::platform
