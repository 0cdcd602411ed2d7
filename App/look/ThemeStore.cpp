// SPDX-License-Identifier: GPL-3.0-or-later
#include "App/look/ThemeStore.h"

#include "Editor/documents/ThemeLibrary.h"
#include "Platform/runtime/MainThread.h"

namespace nv {

// Holds a list of themes and finds one by its stored id. theme looks up ids through entry, which
// scans the list in order. entries_ is built with registrar_, so registrar_ must stay declared
// first, as members are initialised in declaration order.
ThemeStore::ThemeStore(QList<ThemeEntry> entries)
    : entries_(registrar_, QStringLiteral("entries"), std::move(entries)) {}

ThemeStore& ThemeStore::shared() {
  Q_ASSERT(platform::isMainThread());
  // Never destroyed: themed views may outlive the application object.
  static ThemeStore* const store = new ThemeStore(ThemeLibrary::load(ThemeLibrary::builtInFolder()));
  return *store;
}

std::optional<ThemeEntry> ThemeStore::entry(const QString& id) const {
  Q_ASSERT(platform::isMainThread());
  for (const ThemeEntry& candidate : entries()) {
    if (candidate.id() == id) return candidate;
  }
  return std::nullopt;
}

ThemeFile ThemeStore::theme(const QString& id) const {
  // An entry without a loaded theme is passed over like a missing one.
  for (const QString& candidate : {id, ThemeLibrary::defaultID()}) {
    if (const auto found = entry(candidate); found && found->theme()) return *found->theme();
  }
  return ThemeFile(QStringLiteral("Kinari"));
}

}  // namespace nv
