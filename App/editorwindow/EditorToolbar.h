#pragma once
// The editor's toolbar content: the styles-bar and side-column toggles,
// bound to the "stylesBarVisible" and "outlineVisible" settings of the
// standard suite, enabled while the pane is active. Its items go into the
// detail column of the window's toolbar. Main thread only.
#include <QAction>
#include <QList>
#include <QObject>

#include "Platform/window/ToolbarItem.h"

namespace nv {

namespace platform {
class UserDefaults;
}

class EditorToolbar : public QObject {
 public:
  EditorToolbar(platform::UserDefaults& standard, QObject* parent = nullptr);

  static QString stylesBarIdentifier() { return QStringLiteral("editor.stylesBar"); }
  static QString outlineIdentifier() { return QStringLiteral("editor.outline"); }

  // Shows the settings and the enabled flag.
  void update(bool enabled, bool stylesBarVisible, bool outlineVisible);
  QList<platform::ToolbarItem> items() const;
  QAction* stylesBarToggle() const { return stylesBar_; }
  QAction* outlineToggle() const { return outline_; }

 private:
  platform::UserDefaults& standard_;
  QAction* stylesBar_;
  QAction* outline_;
};

}  // namespace nv
