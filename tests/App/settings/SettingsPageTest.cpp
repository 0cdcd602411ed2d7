// SPDX-License-Identifier: GPL-3.0-or-later
// The settings pages in tab order: titles in English, Simplified Chinese and
// Japanese, and a drawing for every tab symbol and the menu's chevrons.
#include <gtest/gtest.h>

#include "App/chrome/SymbolPixmap.h"
#include "App/settings/SettingsPage.h"
#include "Platform/runtime/Localization.h"

namespace nv {
namespace {

TEST(SettingsPageTest, TitlesInEachLanguageAndTheirSymbols) {
  struct Case {
    const char* language;
    QStringList titles;
  } cases[] = {{"en", {"General", "Appearance", "Editing", "Files"}},
               {"zh-Hans", {"通用", "外观", "编辑", "文件"}},
               {"ja", {"一般", "外観", "編集", "ファイル"}}};
  for (const Case& c : cases) {
    platform::Localization::setLanguage(QString::fromLatin1(c.language));
    QStringList titles;
    for (SettingsPage page : allSettingsPages) titles.append(settingsPageTitle(page));
    EXPECT_EQ(titles, c.titles) << c.language;
  }
  platform::Localization::setLanguage(QStringLiteral("en"));
  QStringList symbols;
  for (SettingsPage page : allSettingsPages) symbols.append(settingsPageSymbol(page));
  EXPECT_EQ(symbols, (QStringList{"gearshape", "paintpalette", "pencil.and.outline", "folder"}));
  symbols.append(QStringLiteral("chevron.up.chevron.down"));
  for (const QString& symbol : symbols)
    EXPECT_FALSE(symbolPixmap(symbol, Qt::black, 18, 1).isNull()) << symbol.toStdString();
}

}  // namespace
}  // namespace nv
