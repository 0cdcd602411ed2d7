// SPDX-License-Identifier: GPL-3.0-or-later
#include "Editor/workspaceui/NativeTabRestoration.h"

#include <algorithm>
#include <limits>

#include "Platform/runtime/CurrentEvent.h"
#include "Platform/runtime/MainThread.h"
#include "Platform/text/Uuid.h"
#include "Platform/window/TabbedWindow.h"
#include "Platform/window/WindowTabGroup.h"

namespace nv {

using platform::TabbedWindow;
using platform::WindowTabGroup;

namespace {

// The keys in ascending order of their text.
template <class Map>
QList<QUuid> sortedKeys(const Map& map) {
  // A copy of the keys, so callers can change the map during the walk. Sorting makes the walk's
  // order independent of the hash's.
  QList<QUuid> keys = map.keys();
  std::sort(keys.begin(), keys.end(), [](const QUuid& a, const QUuid& b) { return uuidString(a) < uuidString(b); });
  return keys;
}

void removeClosed(QList<QUuid>& members, const QSet<QUuid>& closed) {
  members.removeIf([&](const QUuid& id) { return closed.contains(id); });
}

}  // namespace

// The fresh `writer_` marks each snapshot this registry writes, which lets `restorableSnapshot`
// tell its own output from that of an earlier run.
NativeTabRestoration::NativeTabRestoration() : writer_(QUuid::createUuid()) {
  // Watching input from the start, so that a user's tab drag is recognised.
  platform::CurrentEvent::instance();
}

NativeTabRestoration::~NativeTabRestoration() {
  for (Entry& entry : entries_) endTracking(entry);
  for (Group& group : groups_) endTracking(group);
}

NativeTabRestoration& NativeTabRestoration::shared() {
  static NativeTabRestoration registry;
  return registry;
}

void NativeTabRestoration::endTracking(Entry& entry) {
  QObject::disconnect(entry.observation);
  QObject::disconnect(entry.closeObserver);
  entry.observation = {};
  entry.closeObserver = {};
}

void NativeTabRestoration::endTracking(Group& group) {
  for (const auto& observation : group.observations) QObject::disconnect(observation);
  group.observations.clear();
}

void NativeTabRestoration::nextRevision() {
  // Saturates: a wrap to 0 would let every stored snapshot win over new ones.
  if (revision_ < std::numeric_limits<quint64>::max()) ++revision_;
}

// Finds the newest known version of the group that `text` names, and returns it only if `id` still
// belongs to it. Nothing is restored once the phase is live, nor from text this registry wrote
// itself.
std::optional<NativeTabRestoration::Snapshot> NativeTabRestoration::restorableSnapshot(const QString& text,
                                                                                       const QUuid& id) {
  if (phase_ == Phase::live) return std::nullopt;
  std::optional<Snapshot> best = decodeSnapshot(text);
  if (!best || best->writer == writer_) return std::nullopt;
  for (const QHash<QUuid, Snapshot>* table : {&descriptors_, &completedGroups_}) {
    const auto candidate = table->constFind(best->groupUUID);
    if (candidate == table->cend()) continue;
    // The higher revision wins: text at revision 4 gives way to a known 6. On equal revisions the
    // greater text wins, so the outcome does not hang on the order in which windows register.
    if (candidate->revision > best->revision ||
        (candidate->revision == best->revision && snapshotText(*best) < snapshotText(*candidate))) {
      best = *candidate;
    }
  }
  removeClosed(best->members, closedIDs_);
  // Tested against the winning version: if the text lists A, B and C but a newer version only A
  // and B, then C is not drawn back into the group.
  if (best->members.isEmpty() || !best->members.contains(id)) return std::nullopt;
  if (best->selected && !best->members.contains(*best->selected)) best->selected = best->members.first();
  // Keeps new snapshots ahead of stored ones: after reading revision 7, the next one written is at
  // least 8, until the counter saturates.
  revision_ = std::max(revision_, best->revision);
  return best;
}

// Handles a new id, a known id with the same window, and a known id with another window. The last
// keeps the entry's saved text and group ids but moves its signals to the new window.
void NativeTabRestoration::registerWindow(const QUuid& id, TabbedWindow& window, const QString& snapshot, Save save) {
  Q_ASSERT(platform::isMainThread());
  if (phase_ == Phase::frozen) return;
  if (phase_ == Phase::collecting || phase_ == Phase::restoring) {
    if (closedIDs_.contains(id)) return;
    // Text from another writer that does not list this id belongs to other windows, so the window
    // is not registered at all. Text that can't be decoded does not stop registration.
    if (const auto stored = decodeSnapshot(snapshot);
        stored && stored->writer != writer_ && !stored->members.contains(id)) {
      return;
    }
  }
  // In the live phase a closed id may come back; before that, the check above keeps it closed.
  if (phase_ == Phase::live) closedIDs_.remove(id);

  for (auto it = entries_.begin(); it != entries_.end();) {
    // A window is held under one id only, as `saveSnapshots` maps each window to a single id.
    if (it.key() != id && it->window == &window) {
      endTracking(*it);
      it = entries_.erase(it);
    } else {
      ++it;
    }
  }

  if (auto existing = entries_.find(id); existing != entries_.end() && existing->window == &window) {
    existing->save = std::move(save);
    // A group already assigned, or text equal to what was last saved, brings nothing new to
    // restore.
    if (existing->restoreGroup || snapshot == existing->lastSaved) return;
    const auto restorable = restorableSnapshot(snapshot, id);
    if (!restorable) return;
    existing->restoreGroup = restorable->groupUUID;
    descriptors_.insert(restorable->groupUUID, *restorable);
    synchronize(phase_ == Phase::restoring);
    return;
  }

  const auto restorable = restorableSnapshot(snapshot, id);
  if (restorable) descriptors_.insert(restorable->groupUUID, *restorable);
  Entry entry;
  if (const auto existing = entries_.constFind(id); existing != entries_.cend()) {
    entry = *existing;
  } else {
    // Starting from the stored text avoids saving the same text back.
    entry.lastSaved = snapshot;
    // Serves as the group id in snapshots while the window has no tab group.
    entry.standaloneGroup = QUuid::createUuid();
  }
  // The copied entry refers to the same connections as the stored one, so this cuts off the old
  // window. Otherwise its closing would still be taken as the closing of `id`.
  endTracking(entry);
  entry.window = &window;
  entry.save = std::move(save);
  if (restorable) entry.restoreGroup = restorable->groupUUID;
  entry.observation = QObject::connect(&window, &TabbedWindow::tabGroupChanged, this, [this] { tabGroupsDidChange(); });
  entry.closeObserver =
      QObject::connect(&window, &TabbedWindow::aboutToClose, this, [this, id] { handleWindowClose(id); });
  entries_.insert(id, std::move(entry));
  // In the restoring phase a late window joins its pending group here; while collecting, only the
  // group records are refreshed.
  synchronize(phase_ == Phase::restoring);
}

// Drops entries whose window is gone without a close having been handled. Unlike
// `handleWindowClose`, this does not mark the id as closed.
void NativeTabRestoration::pruneEntries() {
  for (auto it = entries_.begin(); it != entries_.end();) {
    if (!it->window) {
      endTracking(*it);
      it = entries_.erase(it);
    } else {
      ++it;
    }
  }
}

// Restoring moves tabs, which raises the very signals that lead back here; `updating_` stops that
// recursion. Nothing is saved while collecting, since windows not yet grouped would overwrite
// their stored groups.
void NativeTabRestoration::synchronize(bool restoring) {
  if (updating_ || phase_ == Phase::frozen) return;
  updating_ = true;
  pruneEntries();
  refreshGroups();
  if (restoring) {
    restoreGroups();
    // Restoring can create and dissolve tab groups, so the records are matched again before
    // saving.
    refreshGroups();
  }
  if (phase_ != Phase::collecting) saveSnapshots();
  updating_ = false;
}

void NativeTabRestoration::refreshGroups() {
  QList<WindowTabGroup*> noted;
  for (const Entry& entry : std::as_const(entries_)) {
    if (entry.window && entry.window->tabGroup() && !noted.contains(entry.window->tabGroup())) {
      noted.append(entry.window->tabGroup());
    }
  }
  for (auto it = groups_.begin(); it != groups_.end();) {
    // A record goes once its group is gone or holds no registered window. The survivors keep their
    // id, so a group is saved under the same id while its tabs change.
    if (!it->windowGroup || !noted.contains(it->windowGroup.data()) || it.key() != it->windowGroup.data()) {
      endTracking(*it);
      it = groups_.erase(it);
    } else {
      ++it;
    }
  }
  for (WindowTabGroup* group : noted) {
    if (groups_.contains(group)) continue;
    Group record;
    record.windowGroup = group;
    // Provisional for a group being restored: `restoreGroups` replaces it with the stored id.
    record.id = QUuid::createUuid();
    record.observations = {
        QObject::connect(group, &WindowTabGroup::windowsChanged, this, [this] { tabGroupsDidChange(); }),
        QObject::connect(group, &WindowTabGroup::selectedWindowChanged, this, [this] { tabGroupsDidChange(); })};
    groups_.insert(group, std::move(record));
  }
}

// Builds one snapshot per tab group or lone window and hands its text to every registered member,
// so any one of them can later describe the whole group.
void NativeTabRestoration::saveSnapshots() {
  QHash<const TabbedWindow*, QUuid> registered;
  for (auto it = entries_.cbegin(); it != entries_.cend(); ++it) {
    if (it->window) registered.insert(it->window.data(), it.key());
  }
  QSet<QUuid> handled;
  for (const QUuid& id : sortedKeys(entries_)) {
    const auto found = entries_.constFind(id);
    // Looked up afresh for each key, because a save closure run for an earlier group may have
    // changed the entries.
    if (found == entries_.cend() || handled.contains(id) || !found->window) continue;
    WindowTabGroup* tabGroup = found->window->tabGroup();
    Group* record = nullptr;
    QList<TabbedWindow*> windows{found->window.data()};
    if (tabGroup) {
      const auto r = groups_.find(tabGroup);
      record = r == groups_.end() ? nullptr : &*r;
      windows = tabGroup->windows();
    }
    QList<QUuid> members;
    for (const TabbedWindow* window : windows) {
      // Members follow tab order; windows that are not registered are left out.
      if (const auto member = registered.constFind(window); member != registered.cend()) members.append(*member);
    }
    if (members.isEmpty()) continue;
    for (const QUuid& member : members) handled.insert(member);

    QUuid selected = members.first();
    if (tabGroup) {
      if (const auto chosen = registered.constFind(tabGroup->selectedWindow()); chosen != registered.cend()) {
        selected = *chosen;
      }
    }
    Snapshot snapshot{record ? record->id : found->standaloneGroup, members, selected, revision_, writer_};
    // An unchanged group reuses its last snapshot, revision included. If [A, B] with B selected
    // was saved at revision 5, the text comes out the same again and no member is saved anew.
    if (record && record->lastSnapshot && record->lastSnapshot->groupUUID == snapshot.groupUUID &&
        record->lastSnapshot->members == snapshot.members && record->lastSnapshot->selected == snapshot.selected) {
      snapshot = *record->lastSnapshot;
    } else {
      nextRevision();
      snapshot.revision = revision_;
      if (record) record->lastSnapshot = snapshot;
    }
    const QString text = snapshotText(snapshot);

    for (const QUuid& member : members) {
      const auto entry = entries_.find(member);
      if (entry == entries_.end()) continue;
      QString memberText = text;
      // While the group is still pending, the member keeps the stored snapshot, so a partial
      // arrangement does not replace the full one. Once the group is complete its descriptor is
      // gone and the actual arrangement is saved.
      if (entry->restoreGroup) {
        if (const auto pending = descriptors_.constFind(*entry->restoreGroup); pending != descriptors_.cend()) {
          memberText = snapshotText(*pending);
        }
      }
      if (memberText == entry->lastSaved) continue;
      // Set before the closure runs, since a nested `registerWindow` compares against it.
      entry->lastSaved = memberText;
      const Save save = entry->save;  // the closure may lead back into the registry
      if (save) save(memberText);
    }
  }
}

// Rebuilds each pending group from the windows registered so far. It can run repeatedly, adding
// windows as they arrive.
void NativeTabRestoration::restoreGroups() {
  for (const QUuid& groupUUID : sortedKeys(descriptors_)) {
    const auto pending = descriptors_.constFind(groupUUID);
    if (pending == descriptors_.cend()) continue;
    Snapshot snapshot = *pending;
    removeClosed(snapshot.members, closedIDs_);

    QList<TabbedWindow*> windows;
    for (const QUuid& member : snapshot.members) {
      const auto entry = entries_.constFind(member);
      if (entry != entries_.cend() && entry->restoreGroup == groupUUID && entry->window) {
        windows.append(entry->window.data());
      }
    }
    if (!windows.isEmpty()) {
      for (TabbedWindow* window : windows) {
        WindowTabGroup* group = window->tabGroup();
        if (!group) continue;
        const QList<TabbedWindow*> held = group->windows();
        // A window sharing a group with outsiders is taken out first, so that the rebuilt group
        // holds only its own members.
        if (std::any_of(held.begin(), held.end(), [&](TabbedWindow* w) { return !windows.contains(w); })) {
          group->removeWindow(window);
        }
      }
      TabbedWindow* first = windows.first();
      for (TabbedWindow* window : windows.mid(1)) {
        if (!first->tabGroup() || first->tabGroup() != window->tabGroup()) {
          WindowTabGroup::addTabbedWindow(*first, *window, WindowTabGroup::Ordering::above);
        }
      }
      if (WindowTabGroup* group = first->tabGroup()) {
        // Works from left to right: for [A, B, C] and current tabs [A, C, B], B moves to 1 and C
        // then already stands at 2.
        for (qsizetype j = 0; j < windows.size(); ++j) {
          const QList<TabbedWindow*> current = group->windows();
          // A position the list does not have counts as a mismatch.
          if (j < current.size() && current.at(j) == windows.at(j)) continue;
          // Moves the window within the group: taken out, then put at the
          // smaller of j and the count without it.
          group->insertWindow(windows.at(j), j);
        }
        if (snapshot.selected) {
          const auto entry = entries_.constFind(*snapshot.selected);
          if (entry != entries_.cend() && entry->window && windows.contains(entry->window.data())) {
            group->setSelectedWindow(entry->window.data());
          }
        }
        refreshGroups();
        // Taking over the stored id lets later snapshots continue the same group. The refresh
        // above ensures that a newly made group has a record to carry it.
        if (const auto record = groups_.find(group); record != groups_.end()) record->id = groupUUID;
      }
    }
    // With 2 of 3 members present the two are tabbed now and the descriptor stays for the third. A
    // group whose members have all closed also counts as complete, 0 of 0. Completed snapshots are
    // kept so that `restorableSnapshot` can prefer them to older text.
    if (windows.size() == snapshot.members.size()) {
      descriptors_.remove(groupUUID);
      completedGroups_.insert(groupUUID, snapshot);
    }
  }
}

void NativeTabRestoration::tabGroupsDidChange() {
  if (updating_) return;
  // A change made by the user ends restoration: pending groups are dropped, so the user's
  // arrangement is what gets saved.
  if (phase_ == Phase::restoring && platform::CurrentEvent::instance().isUserAction()) {
    phase_ = Phase::live;
    descriptors_.clear();
  }
  if (phase_ != Phase::frozen) synchronize(false);
}

void NativeTabRestoration::handleWindowClose(const QUuid& id) {
  closedIDs_.insert(id);
  if (const auto entry = entries_.find(id); entry != entries_.end()) {
    endTracking(*entry);
    entries_.erase(entry);
  }
  // Closed members leave the pending groups too, so the rest can complete without them. If B was
  // selected in [A, B, C], closing B selects A.
  for (const QUuid& groupUUID : descriptors_.keys()) {
    Snapshot& snapshot = descriptors_[groupUUID];
    snapshot.members.removeAll(id);
    if (snapshot.selected == id) {
      snapshot.selected = snapshot.members.isEmpty() ? std::nullopt : std::optional(snapshot.members.first());
    }
  }
  synchronize(false);
}

// Works once, from the collecting phase. From then on each registration also tries to restore.
void NativeTabRestoration::finishRestoring() {
  if (phase_ != Phase::collecting) return;
  phase_ = Phase::restoring;
  synchronize(true);
}

// Also valid while collecting: pending groups are given up and saving begins at once.
void NativeTabRestoration::beginUserInteraction() {
  if (phase_ == Phase::frozen) return;
  phase_ = Phase::live;
  descriptors_.clear();
  synchronize(false);
}

void NativeTabRestoration::freezeForTermination() {
  if (phase_ == Phase::frozen) return;
  phase_ = Phase::frozen;
  descriptors_.clear();
  // Set by hand because `synchronize` does nothing once frozen. With the descriptors cleared, this
  // last save records the groups as they stand.
  updating_ = true;
  refreshGroups();
  saveSnapshots();
  // Only after saving, which needs the records' ids. With the signals cut, windows closing during
  // termination no longer shrink the saved groups.
  for (Group& group : groups_) endTracking(group);
  groups_.clear();
  for (Entry& entry : entries_) endTracking(entry);
  updating_ = false;
}

}  // namespace nv
