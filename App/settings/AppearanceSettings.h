// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The Appearance page of the settings window: the theme grid, the eight
// typography rows (body, heading and code fonts, size, line width, line
// spacing, first-line indent, paragraph spacing) and a button that restores
// the typography defaults, in a scroll area whose height is fixed when the
// page is made. Every control writes its key of the appearance suite the
// moment it changes; the page keeps no state of its own, and every control
// shows the stored value again whenever one of the keys or the current
// theme changes, whoever wrote it. Main thread only.
#include <QList>
#include <QWidget>
#include <memory>
#include <optional>

class QLabel;
class QScrollArea;

namespace nv {

namespace platform {
class UserDefaults;
}

class CurrentTheme;
class SettingsButton;
class SettingsMenu;
class SettingsSlider;
class ThemeGrid;
class ThemeStore;

class AppearanceSettings : public QWidget {
 public:
  static constexpr int itemSpacing = 22;
  static constexpr int spaceBelow = 2;
  static constexpr double smallestSize = 11;
  static constexpr double largestSize = 32;
  static constexpr double sliderKnob = 16;
  static constexpr int sliderWidth = 180;
  static constexpr int sizeSpacing = 12;
  static constexpr int sizeTextWidth = 40;

  // What the page reads and writes; null members: the appearance suite, the
  // standard suite and the shared theme store, each outliving the page.
  struct Sources {
    platform::UserDefaults* appearance = nullptr;
    platform::UserDefaults* standard = nullptr;
    ThemeStore* store = nullptr;
  };

  explicit AppearanceSettings(QWidget* parent = nullptr);
  explicit AppearanceSettings(const Sources& sources, QWidget* parent = nullptr);
  ~AppearanceSettings() override;

  // The scroll area's height for a screen whose visible height is
  // `visibleHeight` (none: no screen): that height less 200, at least 240,
  // at most 620; 600 without a screen.
  static int scrollHeight(std::optional<double> visibleHeight);
  // The size the page shows for what `appearance` stores under
  // "editorFontSize", read as the editor reads it: a number within 11 to
  // 32; 16 for none, anything but a number, or a number that is not finite.
  static double shownFontSize(const platform::UserDefaults& appearance);
  // "16 pt": the size truncated toward zero.
  static QString sizeText(double size);

  QScrollArea* scrollArea() const { return scroll_; }
  ThemeGrid* themeGrid() const { return grid_; }
  // The seven menus in the order of their rows.
  const QList<SettingsMenu*>& menus() const { return menus_; }
  SettingsSlider* sizeSlider() const { return slider_; }
  QLabel* sizeLabel() const { return sizeLabel_; }
  SettingsButton* restoreButton() const { return restore_; }

  // Shows the stored values again.
  void refresh();

 protected:
  bool event(QEvent* event) override;

 private:
  struct Bindings;

  void build();
  void fixScrollHeight();
  void restoreDefaults();
  void applyTheme();

  Sources sources_;
  std::unique_ptr<Bindings> bindings_;
  CurrentTheme* current_;
  QScrollArea* scroll_ = nullptr;
  ThemeGrid* grid_ = nullptr;
  QList<SettingsMenu*> menus_;
  SettingsMenu* codeMenu_ = nullptr;
  SettingsSlider* slider_ = nullptr;
  QLabel* sizeLabel_ = nullptr;
  SettingsButton* restore_ = nullptr;
};

}  // namespace nv
