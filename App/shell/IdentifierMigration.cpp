// SPDX-License-Identifier: GPL-3.0-or-later
#include "App/shell/IdentifierMigration.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

#include "App/shell/PredecessorMigration.h"
#include "Platform/posix/SystemCalls.h"
#include "Platform/runtime/MainThread.h"

namespace nv {

namespace {

// Moves the user's folders from their earlier names to the ones the current identifier gives,
// without replacing anything. migrateFromEarlierIdentifier() pairs old paths with new ones, and
// moveInto() renames each whole or, where both are folders, merges them entry by entry. No record
// of progress is kept: whatever still lies at an old path is tried again on the next run. A link
// whose target is missing counts as present here, since exists() alone would report it absent and
// leave it behind.
bool isPresent(const QFileInfo& entry) { return entry.exists() || entry.isSymLink(); }
// isDir() follows links, so links are ruled out separately; merging then never descends through
// one into a folder elsewhere.
bool isRealFolder(const QFileInfo& entry) { return entry.isDir() && !entry.isSymLink(); }

// `from` to `to`: renamed when nothing is at `to`; when both are folders,
// each entry of `from` moved into `to` alike, and `from` removed once empty.
void moveInto(const QString& from, const QString& to) {
  const QFileInfo source(from);
  if (!isPresent(source)) return;
  // A rename does not create the missing parents of its target.
  QDir().mkpath(QFileInfo(to).path());
  using platform::posix::RenameMode;
  // The refusal to replace is part of the rename itself, leaving no gap between a check and the
  // move. Any failure, not just a taken name, goes on to the folder test.
  if (platform::posix::rename(from, to, RenameMode::noReplace) == 0) return;
  if (!isRealFolder(source) || !isRealFolder(QFileInfo(to))) return;
  // Hidden and system entries are included so that dot files and broken links move too. Leaving
  // out "." and ".." keeps the recursion from looping.
  const QStringList names = QDir(from).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
  for (const QString& name : names) moveInto(from + u'/' + name, to + u'/' + name);
  // Removes the folder only when it is empty, so entries that could not move keep it in place.
  QDir().rmdir(from);
}

QString under(const QString& base, const QString& name) { return base + u'/' + name; }

}  // namespace

UserBaseFolders UserBaseFolders::current() {
  UserBaseFolders folders;
  folders.config = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
  folders.data = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
  folders.cache = QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation);
  // Qt names no state folder before 6.7: the base directory rule's own.
  folders.state = qEnvironmentVariable("XDG_STATE_HOME");
  // An unset or relative value is passed over in favour of the default under the home folder.
  if (!folders.state.startsWith(u'/')) folders.state = QDir::homePath() + QStringLiteral("/.local/state");
  return folders;
}

QString earlierIdentifier() { return QStringLiteral("app.norvel.macos"); }

void migrateFromEarlierIdentifier(const QString& identifier, const UserBaseFolders& folders) {
  Q_ASSERT(platform::isMainThread());
  if (identifier != releaseIdentifier()) return;
  const QString earlier = earlierIdentifier();
  if (!folders.config.isEmpty()) {
    const QString settings = under(folders.config, identifier);
    // Has to come first, because the suite files are then renamed inside the new settings folder.
    moveInto(under(folders.config, QStringLiteral("norvel")), settings);
    // The standard suite and the appearance suite are named by the identifier.
    for (const QString& suffix : {QStringLiteral(".json"), QStringLiteral(".look.json")})
      moveInto(under(settings, earlier + suffix), under(settings, identifier + suffix));
  }
  if (!folders.data.isEmpty()) {
    // Moved before the spelling words: their move creates the new data folder, and with that in
    // place this one could no longer be renamed whole.
    moveInto(under(folders.data, earlier), under(folders.data, identifier));
    moveInto(under(folders.data, QStringLiteral("norvel/spelling")),
             under(folders.data, identifier + QStringLiteral("/spelling")));
    QDir().rmdir(under(folders.data, QStringLiteral("norvel")));
  }
  for (const QString& base : {folders.state, folders.cache})
    if (!base.isEmpty()) moveInto(under(base, earlier), under(base, identifier));
}

}  // namespace nv
