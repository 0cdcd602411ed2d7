// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Remembers which tab group every registered window belongs to, the order of
// the group's windows and the selected one, and puts the windows back into
// those groups after a relaunch. Each window keeps one snapshot text with
// its restorable state: the application hands it over at registration
// together with a closure that stores a new one, and the registry writes a
// new text whenever the window's grouping changes. Regrouping goes on for
// windows that register late until the user arranges windows; from then on
// the registry only records.
//
// One per process, main thread only. Windows and groups are held weakly,
// the save closures strongly.
#include <QHash>
#include <QList>
#include <QMetaObject>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QUuid>
#include <functional>
#include <optional>

namespace nv::platform {
class TabbedWindow;
class WindowTabGroup;
}  // namespace nv::platform

namespace nv {

class NativeTabRestoration : public QObject {
 public:
  enum class Phase {
    collecting,  // the windows are still being restored: snapshots are collected only
    restoring,   // windows are regrouped from the snapshots, and texts are saved
    live,        // recording only
    frozen,      // terminating: nothing changes any more
  };

  // One tab group: its identity, its registered windows in tab order, the
  // selected one, a revision (higher is newer) and the run that wrote it.
  struct Snapshot {
    QUuid groupUUID;
    QList<QUuid> members;
    std::optional<QUuid> selected;
    quint64 revision = 0;
    std::optional<QUuid> writer;
    bool operator==(const Snapshot&) const = default;
  };

  using Save = std::function<void(const QString& text)>;

  NativeTabRestoration();
  ~NativeTabRestoration() override;
  // The process's registry, made on first use.
  static NativeTabRestoration& shared();

  // Tracks `window` under `id`, adopts its stored `snapshot` text for
  // regrouping while that is still possible, and synchronises.
  void registerWindow(const QUuid& id, platform::TabbedWindow& window, const QString& snapshot, Save save);
  // The window system has restored its windows: regroup them.
  void finishRestoring();
  // The user arranges windows: stop regrouping for good.
  void beginUserInteraction();
  // Saves every group's current state once more and stops all tracking.
  void freezeForTermination();

  // Whether a window is tracked under `id`.
  bool isRegistered(const QUuid& id) const { return entries_.contains(id); }

  Phase phase() const { return phase_; }
  const QHash<QUuid, Snapshot>& pendingGroups() const { return descriptors_; }
  const QHash<QUuid, Snapshot>& completedGroups() const { return completedGroups_; }
  quint64 revision() const { return revision_; }
  const QUuid& writer() const { return writer_; }

  // Compact JSON, keys in ascending order, upper-case UUIDs, the revision as
  // exact decimal digits; "selected" and "writer" only when set.
  static QString snapshotText(const Snapshot& snapshot);
  // Nothing for a text that is not such an object: a missing key, a wrong
  // type, a bad UUID, a revision that is not an unsigned 64-bit integer or a
  // repeated member. Other keys are ignored; null optional keys are none.
  static std::optional<Snapshot> decodeSnapshot(const QString& text);

 private:
  struct Entry {
    QPointer<platform::TabbedWindow> window;
    Save save;
    QString lastSaved;
    std::optional<QUuid> restoreGroup;
    QUuid standaloneGroup;
    QMetaObject::Connection observation;
    QMetaObject::Connection closeObserver;
  };
  struct Group {
    QPointer<platform::WindowTabGroup> windowGroup;
    QUuid id;
    std::optional<Snapshot> lastSnapshot;
    QList<QMetaObject::Connection> observations;
  };

  std::optional<Snapshot> restorableSnapshot(const QString& text, const QUuid& id);
  void synchronize(bool restoring);
  void refreshGroups();
  void saveSnapshots();
  void restoreGroups();
  void tabGroupsDidChange();
  void handleWindowClose(const QUuid& id);
  void pruneEntries();
  static void endTracking(Entry& entry);
  static void endTracking(Group& group);
  void nextRevision();

  Phase phase_ = Phase::collecting;
  QHash<QUuid, Entry> entries_;
  QHash<const platform::WindowTabGroup*, Group> groups_;
  QHash<QUuid, Snapshot> descriptors_;
  QHash<QUuid, Snapshot> completedGroups_;
  QSet<QUuid> closedIDs_;
  quint64 revision_ = 0;
  bool updating_ = false;
  const QUuid writer_;
};

}  // namespace nv
