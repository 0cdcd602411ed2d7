#pragma once
// The content of the settings window: a bar of the four pages (General,
// Appearance, Editing, Files) above the selected page, General whenever the
// view is made. This form's pages are empty; their settings come with them.
// Main thread only.
#include <QWidget>

class QTabBar;

namespace nv {

class SettingsView : public QWidget {
 public:
  static constexpr int width = 620;

  explicit SettingsView(QWidget* parent = nullptr);

  QTabBar* tabs() const { return tabs_; }

 private:
  QTabBar* tabs_;
};

}  // namespace nv
