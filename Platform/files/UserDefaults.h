// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A settings store of typed values by key, one per suite. A named suite lives
// in a JSON file under the user's configuration folder
// ($XDG_CONFIG_HOME/<application identifier>/<suite>.json); values keep their
// types (bool, integer, double, text, bytes, date, list, map). An in-memory
// suite keeps nothing. Main thread only.
//
// Every set or removal that changes a stored value emits changed(key), so a
// reader bound to a key re-reads it; so does a change made to the file from
// outside (by hand, by another process) once it has settled.
//
// Durability (UserDefaultsStorage.cpp):
// - A change marks its key dirty; one flush follows 0.25 s later, at the
//   application's aboutToQuit, at flushAll() and when the suite goes.
// - A flush locks <suite>.json.lock, re-reads the file when someone else
//   changed it, puts only the dirty keys over what is there (keys written
//   elsewhere survive), replaces the file atomically (a link's target when
//   it is a link) and copies the same bytes to <suite>.json.bak. A failed
//   write keeps the file as it was, every value in memory, and the keys dirty.
// - A file that cannot be read in this form (over 4 MiB, not UTF-8, not JSON,
//   not an object) is never overwritten: it moves aside to
//   <suite>.unreadable-<UTC time>.json and the suite starts from the .bak.
//   An entry whose value does not decode reads as absent and is written back
//   as it was.
#include <QByteArrayView>
#include <QJsonObject>
#include <QObject>
#include <QSet>
#include <QString>
#include <QVariant>
#include <QVariantMap>
#include <functional>
#include <memory>
#include <optional>

#include "Platform/files/FileWriting.h"

class QFileSystemWatcher;
class QTimer;

namespace nv::platform {

class UserDefaults : public QObject {
  Q_OBJECT

 public:
  // The suite `name`, read from its file; none for a name that cannot name a
  // file in the folder (empty, ".", "..", with "/") or when the user has no
  // configuration folder.
  static std::unique_ptr<UserDefaults> suite(const QString& name);
  // The suite `name` for reading only: read as suite() does (an unreadable
  // file gives the .bak's values but is not moved), following outside
  // changes; it never writes, locks or creates anything, and set() refuses.
  static std::unique_ptr<UserDefaults> openReadOnly(const QString& name);
  // A suite kept in memory; a name lets persistentDomain() find it.
  static std::unique_ptr<UserDefaults> inMemory(const QString& name = {});
  // The suite named by the application identifier, opened on first use and
  // kept for the life of the process (in memory when it cannot be opened).
  static UserDefaults& standard();
  ~UserDefaults() override;

  const QString& name() const { return name_; }
  bool isReadOnly() const { return readOnly_; }

  std::optional<QVariant> object(const QString& key) const;
  bool contains(const QString& key) const { return values_.contains(key); }
  // Stores `value` (of a supported type; others, non-finite numbers included,
  // are refused with false, and so is any value in a read-only suite).
  bool set(const QVariant& value, const QString& key);
  void remove(const QString& key);
  void removeObject(const QString& key) { remove(key); }
  const QVariantMap& dictionary() const { return values_; }

  // Typed reads. string: a text as stored, a number as its shortest decimal
  // text ("16", "18.5"), a Boolean as "1" or "0"; none for anything else.
  std::optional<QString> string(const QString& key) const;
  // A number or Boolean as a number, a text as its number; 0 for anything
  // else and for a missing key.
  double doubleValue(const QString& key) const;
  // A Boolean; a number other than 0; a text "true" or "yes" in any case or
  // a non-zero number text. False for anything else.
  bool boolValue(const QString& key) const;

  // The stored values of the suite `name`: of an open suite of that name,
  // else of its file. None when that suite holds nothing.
  std::optional<QVariantMap> persistentDomain(const QString& name) const;

  // Writes the changed keys now; nothing when none changed.
  void flush();
  // Whether a change waits for a flush.
  bool hasUnsavedChanges() const { return !dirty_.isEmpty() || rewriteWhole_; }
  // Flushes every open suite.
  static void flushAll();

  // How a flush replaces a file; writeAtomically unless a test hands in
  // another.
  using Writer = std::function<FileResult<void>(const QString& path, QByteArrayView bytes,
                                                const BeforeReplacing& beforeReplacing)>;
  void setWriter(Writer writer);

  // The file of a suite.
  static QString path(const QString& name);
  // Whether `name` may name a suite file.
  static bool isValidName(const QString& name);

 signals:
  // After a set or removal that changed the value stored under `key`, or
  // once an outside change of its file has been read.
  void changed(const QString& key);

 private:
  struct FileIdentity {
    quint64 device = 0;
    quint64 inode = 0;
    qint64 size = -1;
    qint64 modified = 0;  // nanoseconds
    bool operator==(const FileIdentity&) const = default;
  };

  UserDefaults(QString name, QString file, bool readOnly);
  static std::unique_ptr<UserDefaults> open(const QString& name, bool readOnly);
  void load();
  void markDirty(const QString& key);
  void watchFolder();
  void folderChanged();
  void reloadFromDisk();
  // Takes a readable object read from disk: every key not dirty takes its
  // value there, emitting changed() for each that differs.
  void adopt(const QJsonObject& onDisk);
  void warnOnce(const QString& message);
  std::optional<FileIdentity> identity() const;

  QString name_;
  QString file_;  // empty in memory
  bool readOnly_ = false;
  QVariantMap values_;
  QJsonObject disk_;                     // the entries of the file as last read or written
  QSet<QString> dirty_;                  // keys set or removed since the last flush
  bool rewriteWhole_ = false;            // the file must be written even with nothing dirty
  std::optional<FileIdentity> written_;  // of the file as last read or written
  QString lastWarning_;
  Writer writer_;
  QTimer* flushTimer_ = nullptr;
  QTimer* reloadTimer_ = nullptr;
  QFileSystemWatcher* watcher_ = nullptr;
  bool quitConnected_ = false;
};

}  // namespace nv::platform
