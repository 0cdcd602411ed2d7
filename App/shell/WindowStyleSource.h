// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The window style of the theme that the "editorTheme" setting names, for
// the workspace window's own views: read anew whenever asked, and `changed`
// when that setting or the effective appearance changes. Main thread only.
#include <QColor>
#include <QObject>
#include <QString>

#include "App/appearance/WindowStyle.h"

class QWidget;

namespace nv {

namespace platform {
class UserDefaults;
}

class WindowStyleSource : public QObject {
  Q_OBJECT

 public:
  // `suite` null: the appearance suite. The suite outlives the source.
  explicit WindowStyleSource(platform::UserDefaults* suite = nullptr, QObject* parent = nullptr);

  platform::UserDefaults& suite() const { return *suite_; }
  // The stored theme id; the theme library's default for none or a value
  // that is not a text.
  QString themeID() const;
  WindowStyle style() const;

  // `color` as `view` draws it in its appearance.
  static QColor resolved(const platform::Color& color, const QWidget* view);

 signals:
  void changed();

 private:
  platform::UserDefaults* suite_;
};

}  // namespace nv
