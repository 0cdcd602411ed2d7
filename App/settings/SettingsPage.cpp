// SPDX-License-Identifier: GPL-3.0-or-later
#include "App/settings/SettingsPage.h"

#include <QCoreApplication>

namespace nv {

// Gives each settings page its translated title and the name of its tab symbol, through two
// switches that have no default case, so a compiler that warns about unhandled enumerators points
// here when a page is added.
QString settingsPageTitle(SettingsPage page) {
  switch (page) {
    case SettingsPage::general:
      return QCoreApplication::translate("SettingsPage", "General");
    case SettingsPage::appearance:
      return QCoreApplication::translate("SettingsPage", "Appearance");
    case SettingsPage::editing:
      return QCoreApplication::translate("SettingsPage", "Editing");
    case SettingsPage::files:
      return QCoreApplication::translate("SettingsPage", "Files");
  }
  // Reached only by a value outside the enumerators, which then gets an empty title.
  return {};
}

QString settingsPageSymbol(SettingsPage page) {
  switch (page) {
    case SettingsPage::general:
      return QStringLiteral("gearshape");
    case SettingsPage::appearance:
      return QStringLiteral("paintpalette");
    case SettingsPage::editing:
      return QStringLiteral("pencil.and.outline");
    case SettingsPage::files:
      return QStringLiteral("folder");
  }
  return {};
}

}  // namespace nv
