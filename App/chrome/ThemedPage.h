// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A page in the colours of the chosen editor theme: the theme's editor
// background painted behind its one content widget, or nothing when the
// theme has none. Main thread only.
#include <QColor>
#include <QWidget>
#include <optional>

namespace nv {

struct ThemeFile;

class ThemedPage : public QWidget {
 public:
  explicit ThemedPage(QWidget* parent = nullptr);

  // Takes `content`, which fills the page.
  void setContent(QWidget* content);
  void setTheme(const ThemeFile& theme);
  const std::optional<QColor>& background() const { return background_; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  std::optional<QColor> background_;
};

}  // namespace nv
