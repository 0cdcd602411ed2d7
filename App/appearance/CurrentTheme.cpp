// SPDX-License-Identifier: GPL-3.0-or-later
#include "App/appearance/CurrentTheme.h"

#include "App/look/AppearanceSuite.h"
#include "App/look/ThemeStore.h"
#include "Editor/documents/ThemeLibrary.h"
#include "Platform/files/UserDefaults.h"

namespace nv {

namespace {

// Turns the stored theme id into a theme and its window style without caching either: style() asks
// theme(), which asks id(), which reads the setting. Two sources, the setting and the store's
// entries, feed the one changed signal, which carries no value, so a listener has to ask again.
QString currentThemeKey() { return QStringLiteral("editorTheme"); }

}  // namespace

CurrentTheme::CurrentTheme(platform::UserDefaults* suite, ThemeStore* store, QObject* parent)
    : QObject(parent), suite_(suite ? suite : &appearanceSuite()), store_(store ? store : &ThemeStore::shared()) {
  connect(suite_, &platform::UserDefaults::changed, this, [this](const QString& key) {
    // The suite reports each changed key, so the others are filtered out here.
    if (key == currentThemeKey()) emit changed();
  });
  connect(store_, &platform::ObservableObject::didChange, this, [this](const QString& property) {
    if (property == u"entries") emit changed();
  });
}

QString CurrentTheme::id() const {
  const std::optional<QVariant> stored = suite_->object(currentThemeKey());
  // A stored number such as 3 is not converted to "3"; it gives the default id.
  if (stored && stored->typeId() == QMetaType::QString) return stored->toString();
  return ThemeLibrary::defaultID();
}

ThemeFile CurrentTheme::theme() const { return store_->theme(id()); }

WindowStyle CurrentTheme::style() const { return WindowStyle(theme()); }

}  // namespace nv
