// SPDX-License-Identifier: GPL-3.0-or-later
#include "App/shell/WindowStyleSource.h"

#include "App/editorwindow/SettingsVocabulary.h"
#include "App/look/AppearanceSuite.h"
#include "App/look/ThemeStore.h"
#include "Editor/documents/ThemeFile.h"
#include "Platform/files/UserDefaults.h"
#include "Platform/runtime/EffectiveAppearance.h"

namespace nv {

// Turns the theme id kept in a settings suite into a window style and signals when that style may
// differ. Nothing is cached: style() goes through themeID(), which reads the suite at that moment,
// so a receiver of changed() has to ask again. Writes to other settings are filtered out by key
// name.
WindowStyleSource::WindowStyleSource(platform::UserDefaults* suite, QObject* parent)
    : QObject(parent), suite_(suite ? suite : &appearanceSuite()) {
  connect(suite_, &platform::UserDefaults::changed, this, [this](const QString& key) {
    if (key == settingskeys::editorTheme().name) emit changed();
  });
  // Passed on unfiltered, since the same theme id can resolve to other colours in another
  // appearance.
  connect(&platform::EffectiveAppearance::instance(), &platform::EffectiveAppearance::changed, this,
          &WindowStyleSource::changed);
}

QString WindowStyleSource::themeID() const {
  const std::optional<QVariant> stored = suite_->object(settingskeys::editorTheme().key());
  if (stored && stored->typeId() == QMetaType::QString) return stored->toString();
  return settingskeys::editorTheme().fallback;
}

WindowStyle WindowStyleSource::style() const { return WindowStyle(ThemeStore::shared().theme(themeID())); }

QColor WindowStyleSource::resolved(const platform::Color& color, const QWidget* view) {
  return color.resolved(platform::EffectiveAppearance::instance().of(view));
}

}  // namespace nv
