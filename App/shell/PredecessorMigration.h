// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Launch maintenance of the released build, run once per windowed launch on
// the main thread before any window exists: the formula cache shared by
// every build is removed in the background, and the settings, themes and
// documents folder of the earlier product, Lumeno, are carried over once
// per user (the "migratedFromLumeno" flag is set before anything is tried).
// A build with any other identifier does nothing.
#include <QString>
#include <functional>
#include <optional>

namespace nv {

namespace platform {
class UserDefaults;
}

// Where the maintenance looks; current() is the running application's.
struct PredecessorMigrationInputs {
  // The application's desktop file name; empty for none.
  QString identifier;
  // The store written into and whose persistentDomain() finds the earlier
  // product's suite; the standard suite when null.
  platform::UserDefaults* defaults = nullptr;
  // The user's data folder (where both products keep their themes) and the
  // documents folder; none when the user has no such folder.
  std::optional<QString> applicationSupport;
  std::optional<QString> documents;
  // The caches folder holding the shared formula cache.
  std::function<std::optional<QString>()> cachesFolder;

  static PredecessorMigrationInputs current();
};

// "app.norvel.Norvel", "migratedFromLumeno", "app.lumeno.macos", "Lumeno".
QString releaseIdentifier();
QString migratedFromPredecessorKey();
QString predecessorSuite();
QString predecessorName();

void migrateFromPredecessor(const PredecessorMigrationInputs& inputs = PredecessorMigrationInputs::current());

}  // namespace nv
