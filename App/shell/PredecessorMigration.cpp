// SPDX-License-Identifier: GPL-3.0-or-later
#include "App/shell/PredecessorMigration.h"

#include <QGuiApplication>
#include <QStandardPaths>
#include <QThreadPool>

#include "App/editorwindow/SettingsVocabulary.h"
#include "App/shell/DefaultFolder.h"
#include "Editor/workspace/AppRename.h"
#include "MarkdownEngineLatex/MathTypesetterBridge.h"
#include "Platform/files/Paths.h"
#include "Platform/files/StoredValues.h"
#include "Platform/files/UserDefaults.h"
#include "Platform/runtime/MainThread.h"

namespace nv {

namespace {
// Below the pool's ordinary work: nothing waits for the removal.
constexpr int cacheRemovalPriority = -1;
}  // namespace

QString releaseIdentifier() { return QStringLiteral("app.norvel.Norvel"); }
QString migratedFromPredecessorKey() { return settingskeys::migratedFromPredecessor().key(); }
QString predecessorSuite() { return QStringLiteral("app.lumeno.macos"); }
QString predecessorName() { return QStringLiteral("Lumeno"); }

// Leaves `defaults` null, which `migrateFromPredecessor` takes as the standard store.
// `applicationSupport` stays unset when Qt names no data location, and the settings are then not
// carried over.
PredecessorMigrationInputs PredecessorMigrationInputs::current() {
  PredecessorMigrationInputs inputs;
  inputs.identifier = QGuiApplication::desktopFileName();
  if (const QString data = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation); !data.isEmpty()) {
    inputs.applicationSupport = data;
  }
  // The folder that holds the default folder.
  inputs.documents = platform::paths::deletingLastComponent(DefaultFolder::standardURL());
  // Stored as a function and not called here, so whatever lookup it does is left to the cache
  // removal.
  inputs.cachesFolder = MathTypesetterBridge::defaultCachesFolder;
  return inputs;
}

void migrateFromPredecessor(const PredecessorMigrationInputs& inputs) {
  Q_ASSERT(platform::isMainThread());
  // The match is exact and comes before all other work, so a build with another identifier neither
  // removes the cache nor sets the flag in its store.
  if (inputs.identifier != releaseIdentifier()) return;

  // Queued before the flag is checked, so the removal is repeated on every launch of the released
  // build, while the settings are carried over once. The function is captured by copy because
  // `inputs` may be the temporary default argument, gone before the pool runs the task.
  QThreadPool::globalInstance()->start(
      [cachesFolder = inputs.cachesFolder] {
        MathTypesetterBridge::removeSharedDiskCache(cachesFolder ? cachesFolder
                                                                 : MathTypesetterBridge::defaultCachesFolder);
      },
      cacheRemovalPriority);

  platform::UserDefaults& defaults = inputs.defaults ? *inputs.defaults : platform::UserDefaults::standard();
  // A flag that was never stored counts as false, so the first launch goes on.
  if (platform::storedBool(defaults, migratedFromPredecessorKey()).value_or(false)) return;
  // Set first: the migration is tried at most once, whatever happens next.
  defaults.set(true, migratedFromPredecessorKey());

  // An absent or empty suite ends the migration with the flag already set, so old settings that
  // turn up later are not picked up.
  const std::optional<QVariantMap> oldSettings = defaults.persistentDomain(predecessorSuite());
  if (!oldSettings || oldSettings->isEmpty()) return;
  if (!inputs.applicationSupport || !inputs.documents) return;

  // Filled by position: the old name comes before the new one and the data folder before the
  // documents folder. Neighbouring values share a type, so a swap would still compile.
  const AppRename rename{predecessorName(),          DefaultFolder::appName(), *oldSettings,
                         *inputs.applicationSupport, *inputs.documents,        DefaultFolder::pathKey()};
  rename.run(defaults);
}

}  // namespace nv
