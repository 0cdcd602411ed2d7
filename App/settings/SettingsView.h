// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The content of the settings window: the page tabs, a 1 pt rule and the
// selected page below, in the colours of the chosen theme; General whenever
// the view is made. The view is 520 wide and as high as the page needs, and
// the window and its frame take that fixed size whenever the page or its
// height changes; the window's title is the page's title. A page is made
// anew each time it is selected, the old one deleted. Main thread only.
#include <QPointer>
#include <QWidget>
#include <functional>

#include "App/settings/SettingsPage.h"

class QVBoxLayout;

namespace nv {

class CurrentTheme;
class SettingsTabs;
class ThemedWindow;

class SettingsView : public QWidget {
 public:
  static constexpr int contentWidth = 520;
  static constexpr int tabsAbove = 6;
  static constexpr int tabsBelow = 10;
  static constexpr QMargins pageInsets{24, 20, 24, 24};

  // Makes a page's content; the view takes it.
  using PageFactory = std::function<QWidget*()>;
  // What every settings view made from now on shows for `page`; none: an empty page.
  static void setPageFactory(SettingsPage page, PageFactory factory);
  static bool hasPageFactory(SettingsPage page);

  explicit SettingsView(QWidget* parent = nullptr);

  SettingsPage page() const { return page_; }
  // Shows `page`, made anew (also when it is the one shown).
  void setPage(SettingsPage page);

  SettingsTabs* tabs() const { return tabs_; }
  QWidget* rule() const { return rule_; }
  QWidget* pageWidget() const { return pageWidget_; }

 protected:
  bool event(QEvent* event) override;

 private:
  static PageFactory& factory(SettingsPage page);
  void applyTheme();
  // Fixes the view's size to its content and the window's to the view.
  void fit();

  SettingsPage page_ = SettingsPage::general;
  CurrentTheme* theme_;
  ThemedWindow* themed_;
  SettingsTabs* tabs_;
  QWidget* rule_;
  QVBoxLayout* pageHolder_;
  QPointer<QWidget> pageWidget_;
  bool fitting_ = false;
};

}  // namespace nv
