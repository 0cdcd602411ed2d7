// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The themes the application knows, and a theme id as the settings store it
// turned into a theme, with fallbacks so that every window gets colours.
// Main thread only.
#include <QList>
#include <QString>
#include <optional>

#include "Editor/documents/ThemeEntry.h"
#include "Platform/runtime/Observation.h"

namespace nv {

class ThemeStore : public platform::ObservableObject {
 public:
  explicit ThemeStore(QList<ThemeEntry> entries);

  // The process's store, made on first use from the built-in theme folder;
  // its entries never change afterwards.
  static ThemeStore& shared();

  // Observed as "entries".
  const QList<ThemeEntry>& entries() const { return entries_.get(); }
  platform::ObservationRegistrar& registrar() { return registrar_; }

  // The first entry with exactly this id.
  std::optional<ThemeEntry> entry(const QString& id) const;
  // The entry's theme; else, for no such entry or a theme that failed to
  // load, the default theme's; else the theme that has only the name "Kinari".
  ThemeFile theme(const QString& id) const;

 private:
  platform::ObservationRegistrar registrar_{this};
  platform::Observed<QList<ThemeEntry>> entries_;
};

}  // namespace nv
