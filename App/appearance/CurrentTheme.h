// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The theme the "editorTheme" setting of the appearance suite names, for a
// themed view: the theme id (the theme library's default when none or
// something other than a text is stored), the theme the shared store
// resolves for it, and its window style. Read anew whenever asked; `changed`
// after the setting changes or the store's entries do, so the view redraws.
// Main thread only.
#include <QObject>
#include <QString>

#include "App/appearance/WindowStyle.h"
#include "Editor/documents/ThemeFile.h"

namespace nv {

namespace platform {
class UserDefaults;
}

class ThemeStore;

class CurrentTheme : public QObject {
  Q_OBJECT

 public:
  // `suite` null: the appearance suite; `store` null: the shared store. Both
  // outlive this object.
  explicit CurrentTheme(platform::UserDefaults* suite = nullptr, ThemeStore* store = nullptr,
                        QObject* parent = nullptr);

  QString id() const;
  ThemeFile theme() const;
  WindowStyle style() const;

 signals:
  void changed();

 private:
  platform::UserDefaults* suite_;
  ThemeStore* store_;
};

}  // namespace nv
