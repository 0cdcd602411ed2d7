// SPDX-License-Identifier: GPL-3.0-or-later
// The file behind a suite: loading, unreadable files kept aside, merged and
// coalesced flushes under a lock, and outside changes followed.
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFileSystemWatcher>
#include <QJsonDocument>
#include <QTimer>
#include <cerrno>

#include "Platform/files/SuiteFileFormat.h"
#include "Platform/files/UserDefaults.h"
#include "Platform/posix/SystemCalls.h"

namespace nv::platform {

namespace {

using suiteformat::SuiteRead;

// Measured from the first unsaved change, since markDirty does not restart a running timer.
constexpr int suiteFlushDelayMs = 250;
// Measured from the last change notice, since folderChanged restarts its timer each time.
constexpr int suiteReloadQuietMs = 100;

QString suiteFolder(const QString& file) { return QFileInfo(file).absolutePath(); }

bool suitePathTaken(const QString& path) {
  struct stat info {};
  // lstat does not follow links, so a link whose target is gone still counts as taken.
  return ::lstat(QFile::encodeName(path).constData(), &info) == 0;
}

// Moves the unreadable file of suite `name` to a free name beside it; the
// new path, or none with `error` set.
std::optional<QString> moveUnreadableAside(const QString& file, const QString& name, int& error) {
  const QString stem = suiteFolder(file) + QLatin1Char('/') + name + QStringLiteral(".unreadable-") +
                       QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyyMMdd-HHmmss"));
  // The names run from the bare stem through "-2" up to "-999", for files moved aside within the
  // same second.
  for (int number = 1; number < 1000; ++number) {
    const QString aside =
        stem + (number == 1 ? QString() : QLatin1Char('-') + QString::number(number)) + QStringLiteral(".json");
    if (suitePathTaken(aside)) continue;
    // The rename itself refuses to replace a file, which covers a name taken after the look above.
    // Only that case goes on to the next number; any other error would meet the next name too.
    error = posix::rename(file, aside, posix::RenameMode::noReplace);
    if (error == 0) return aside;
    if (error != EEXIST) return std::nullopt;
  }
  error = EEXIST;
  return std::nullopt;
}

// The file a write replaces: the target of a link, else the file itself.
QString suiteWriteTarget(const QString& file) {
  const QFileInfo info(file);
  // Replacing the link itself would leave a plain file in its place and cut it off from the file
  // it pointed to.
  if (!info.isSymLink()) return file;
  const QString canonical = info.canonicalFilePath();
  // A link whose target does not exist has no canonical path; its recorded target is used, so the
  // write can create it.
  return canonical.isEmpty() ? info.symLinkTarget() : canonical;
}

bool suiteValuesEqual(const std::optional<QVariant>& a, const std::optional<QVariant>& b) {
  if (a.has_value() != b.has_value()) return false;
  // The types are compared as well, because QVariant can call values of different types equal,
  // such as true and the integer 1.
  return !a || (a->typeId() == b->typeId() && *a == *b);
}

}  // namespace

std::optional<UserDefaults::FileIdentity> UserDefaults::identity() const {
  struct stat info {};
  // stat follows a link, so this describes the file holding the values. Replacing a file normally
  // changes the inode, while writing in place shows in the size or the time.
  if (::stat(QFile::encodeName(file_).constData(), &info) != 0) return std::nullopt;
  return FileIdentity{quint64(info.st_dev), quint64(info.st_ino), qint64(info.st_size),
                      qint64(info.st_mtim.tv_sec) * 1000000000 + info.st_mtim.tv_nsec};
}

void UserDefaults::load() {
  if (file_.isEmpty()) return;
  // Taken before the read: if the file changes in between, the remembered identity is the older
  // one and the next comparison notices the difference.
  const std::optional<FileIdentity> before = identity();
  SuiteRead read = suiteformat::readSuiteFile(file_);
  if (read.status != SuiteRead::Status::unreadable) {
    disk_ = read.object;
    values_ = suiteformat::decodeAll(disk_);
    // A missing file is remembered as no identity, which equals what identity() returns for as
    // long as the file stays missing.
    written_ = read.status == SuiteRead::Status::readable ? before : std::nullopt;
    return;
  }
  const QString backup = suiteformat::backupPath(file_);
  const SuiteRead fromBackup = suiteformat::readSuiteFile(backup);
  const bool backupReadable = fromBackup.status == SuiteRead::Status::readable;
  // With no readable backup the suite starts empty.
  disk_ = backupReadable ? fromBackup.object : QJsonObject();
  values_ = suiteformat::decodeAll(disk_);
  const QString source = backupReadable ? backup : QStringLiteral("no settings");
  if (readOnly_) {
    // Read-only: nothing moves; the file is read again when it changes.
    written_ = before;
    qWarning("Settings file %s cannot be read (%s); reading %s", qPrintable(file_), qPrintable(read.problem),
             qPrintable(source));
    return;
  }
  int error = 0;
  const std::optional<QString> aside = moveUnreadableAside(file_, name_, error);
  if (aside) {
    qWarning("Settings file %s cannot be read (%s); kept as %s, starting from %s", qPrintable(file_),
             qPrintable(read.problem), qPrintable(*aside), qPrintable(source));
    written_ = std::nullopt;
  } else {
    // Left in place; the next flush reads it again and tries the move before it writes.
    qWarning("Settings file %s cannot be read (%s) nor moved aside (%s); starting from %s", qPrintable(file_),
             qPrintable(read.problem), qPrintable(QString::fromLocal8Bit(strerror(error))), qPrintable(source));
    written_ = std::nullopt;
  }
  // The backup's values become the file at the next flush.
  rewriteWhole_ = true;
  // The empty key adds nothing to the dirty set and only starts the timer; rewriteWhole_ is what
  // makes that flush write.
  markDirty({});
}

void UserDefaults::markDirty(const QString& key) {
  if (file_.isEmpty() || readOnly_) return;
  if (!key.isEmpty()) dirty_.insert(key);
  QCoreApplication* application = QCoreApplication::instance();
  // Timers need the application object. Without one the key stays dirty until flush() is called or
  // the suite is destroyed.
  if (!application) return;
  // The connection is made once; a second one would run the flush twice at quit.
  if (!quitConnected_) {
    quitConnected_ = true;
    connect(application, &QCoreApplication::aboutToQuit, this, &UserDefaults::flush);
  }
  if (!flushTimer_) {
    flushTimer_ = new QTimer(this);
    flushTimer_->setSingleShot(true);
    flushTimer_->setInterval(suiteFlushDelayMs);
    connect(flushTimer_, &QTimer::timeout, this, &UserDefaults::flush);
  }
  // Coalesced: the changes of the next quarter second go with this one.
  if (!flushTimer_->isActive()) flushTimer_->start();
}

void UserDefaults::setWriter(Writer writer) { writer_ = std::move(writer); }

void UserDefaults::warnOnce(const QString& message) {
  // A failure repeated at each flush is logged once. A successful write clears the memory, so the
  // same trouble is reported again if it returns.
  if (message == lastWarning_) return;
  lastWarning_ = message;
  qWarning("%s", qPrintable(message));
}

void UserDefaults::flush() {
  if (file_.isEmpty() || readOnly_) return;
  if (flushTimer_) flushTimer_->stop();
  // The timer is stopped first, so a flush called directly also takes over the write that was
  // pending.
  if (dirty_.isEmpty() && !rewriteWhole_) return;

  const QString folder = suiteFolder(file_);
  if (!QFileInfo::exists(folder)) {
    // Parent folders get the usual permissions; the suite's own folder is made open to its user
    // alone. Should this fail, opening the lock file below reports it.
    QDir().mkpath(QFileInfo(folder).absolutePath());
    ::mkdir(QFile::encodeName(folder).constData(), 0700);
  }
  int error = 0;
  // The lock is a file of its own because the settings file gets replaced: a lock held on the old
  // file would not stop a process that opens the new one. Failing here leaves the keys dirty.
  const posix::UniqueFd lock = posix::openFile(file_ + QStringLiteral(".lock"), O_RDWR | O_CREAT, 0600, error);
  if (!lock) {
    warnOnce(
        QStringLiteral("Settings file %1 cannot be locked: %2").arg(file_, QString::fromLocal8Bit(strerror(error))));
    return;
  }
  // A signal can interrupt the wait, in which case it starts again.
  while (::flock(lock.get(), LOCK_EX) != 0 && errno == EINTR) {
  }

  // Someone else wrote the file since: their keys are the base.
  const std::optional<FileIdentity> current = identity();
  if (current != written_) {
    const SuiteRead read = suiteformat::readSuiteFile(file_);
    if (read.status == SuiteRead::Status::unreadable) {
      const std::optional<QString> aside = moveUnreadableAside(file_, name_, error);
      if (!aside) {
        warnOnce(QStringLiteral("Settings file %1 cannot be read (%2) nor moved aside: %3")
                     .arg(file_, read.problem, QString::fromLocal8Bit(strerror(error))));
        // Nothing is written over a file that could not be kept; the changes stay dirty for a
        // later flush.
        return;
      }
      qWarning("Settings file %s cannot be read (%s); kept as %s", qPrintable(file_), qPrintable(read.problem),
               qPrintable(*aside));
    } else {
      // Takes the other writer's entries into disk_ and values_ while leaving dirty keys alone, so
      // the merge below starts from what is on disk now.
      adopt(read.object);
    }
  }

  // Starting from the raw entries and not from values_ preserves members that did not decode. With
  // "a" dirty and "b" changed elsewhere, the new object has this suite's "a" and the file's "b".
  QJsonObject object = disk_;
  for (const QString& key : std::as_const(dirty_)) {
    const auto found = values_.constFind(key);
    // A dirty key without a value was removed here, so it has to leave the file too.
    if (found == values_.cend()) {
      object.remove(key);
    } else if (const auto encoded = suiteformat::encode(*found)) {
      object.insert(key, *encoded);
    }
  }
  const QByteArray bytes = QJsonDocument(object).toJson(QJsonDocument::Compact);
  const Writer& write = writer_ ? writer_ : Writer(&writeAtomically);
  const auto privateWhenNew = [](const QString& target) -> BeforeReplacing {
    // Only a new file needs its permissions set. The mode is changed on the temporary file, before
    // it takes the final name, so the settings do not appear there readable by others.
    if (suitePathTaken(target)) return {};
    return [](const QString& temporary) -> FileResult<void> {
      if (::chmod(QFile::encodeName(temporary).constData(), 0600) != 0) return FileError::posix(errno, temporary);
      return {};
    };
  };
  const QString target = suiteWriteTarget(file_);
  if (const FileResult<void> result = write(target, bytes, privateWhenNew(target)); !result) {
    warnOnce(
        QStringLiteral("Settings file %1 cannot be written: %2").arg(file_, result.error().localizedDescription()));
    return;
  }
  // The state moves forward only after a successful write; the return above leaves the dirty keys
  // and rewriteWhole_ set, so a later flush tries again.
  disk_ = object;
  dirty_.clear();
  rewriteWhole_ = false;
  // Remembering the identity of the suite's own write lets reloadFromDisk tell it from an outside
  // change.
  written_ = identity();
  lastWarning_.clear();
  const QString backup = suiteformat::backupPath(file_);
  // The backup is written after the main file has succeeded, so it holds a known good state. Its
  // failure only warns, since the values are already saved.
  if (const FileResult<void> result = write(backup, bytes, privateWhenNew(backup)); !result) {
    warnOnce(
        QStringLiteral("Settings backup %1 cannot be written: %2").arg(backup, result.error().localizedDescription()));
  }
  // The folder may not have existed when the suite was opened, and then no watcher could be set up
  // until this flush made it.
  if (!watcher_) watchFolder();
}

void UserDefaults::watchFolder() {
  if (file_.isEmpty() || !QCoreApplication::instance()) return;
  const QString folder = suiteFolder(file_);
  // A missing folder cannot be watched and is not created here, which also keeps a read-only suite
  // from making anything.
  if (!QFileInfo::exists(folder)) return;
  // The watcher and the reload timer are made together, so folderChanged can rely on the timer
  // being there.
  if (!watcher_) {
    watcher_ = new QFileSystemWatcher(this);
    reloadTimer_ = new QTimer(this);
    reloadTimer_->setSingleShot(true);
    reloadTimer_->setInterval(suiteReloadQuietMs);
    connect(reloadTimer_, &QTimer::timeout, this, &UserDefaults::reloadFromDisk);
    connect(watcher_, &QFileSystemWatcher::directoryChanged, this, &UserDefaults::folderChanged);
    connect(watcher_, &QFileSystemWatcher::fileChanged, this, &UserDefaults::folderChanged);
  }
  if (!watcher_->directories().contains(folder)) watcher_->addPath(folder);
  // The folder tells of files replaced; the file itself of writes in place.
  if (QFileInfo::exists(file_) && !watcher_->files().contains(file_)) watcher_->addPath(file_);
}

void UserDefaults::folderChanged() {
  // QFileSystemWatcher drops a file once it is removed or replaced, so the path is added again at
  // each notice.
  watchFolder();
  // After a quiet spell: an editor may write in several steps.
  reloadTimer_->start();
}

void UserDefaults::reloadFromDisk() {
  const std::optional<FileIdentity> current = identity();
  // The suite's own flushes also wake the watcher; an equal identity ends the matter here without
  // reading the file.
  if (current == written_) return;
  const SuiteRead read = suiteformat::readSuiteFile(file_);
  // An unreadable file stays as it is until the next flush or launch.
  if (read.status == SuiteRead::Status::unreadable) return;
  // A file that has gone is adopted as an empty object, so every key that is not dirty disappears
  // from memory.
  written_ = read.status == SuiteRead::Status::readable ? current : std::nullopt;
  adopt(read.object);
}

void UserDefaults::adopt(const QJsonObject& onDisk) {
  disk_ = onDisk;
  const QVariantMap stored = suiteformat::decodeAll(onDisk);
  // Keys from both sides are needed: those only in memory may have been removed from the file,
  // those only in the file are new.
  QStringList keys = values_.keys() + stored.keys();
  keys.removeDuplicates();
  QStringList changedKeys;
  for (const QString& key : std::as_const(keys)) {
    // A change waiting to be written wins over the file. With "size" set to 5 here and 3 on disk,
    // 5 stays, and a key removed here stays removed.
    if (dirty_.contains(key)) continue;
    const std::optional<QVariant> before = object(key);
    const auto found = stored.constFind(key);
    const std::optional<QVariant> after = found == stored.cend() ? std::nullopt : std::optional(*found);
    if (suiteValuesEqual(before, after)) continue;
    if (after) {
      values_.insert(key, *after);
    } else {
      values_.remove(key);
    }
    changedKeys.append(key);
  }
  // Signals go out after all values are in place, so a handler that reads other keys does not see
  // a half-adopted state.
  for (const QString& key : std::as_const(changedKeys)) emit changed(key);
}

}  // namespace nv::platform
