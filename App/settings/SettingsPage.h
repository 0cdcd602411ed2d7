// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The pages of the settings window, in the order of their tabs, with their
// titles (translated, the English text as the key) and tab symbols.
#include <QString>
#include <array>

namespace nv {

enum class SettingsPage { general, appearance, editing, files };

inline constexpr std::array<SettingsPage, 4> allSettingsPages{SettingsPage::general, SettingsPage::appearance,
                                                              SettingsPage::editing, SettingsPage::files};

QString settingsPageTitle(SettingsPage page);
// The name of the page's symbol drawing.
QString settingsPageSymbol(SettingsPage page);

}  // namespace nv
