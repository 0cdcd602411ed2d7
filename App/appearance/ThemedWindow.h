// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Gives the scene window it lies in the look of the chosen editor theme
// (the "editorTheme" setting of the appearance suite): the theme's light or
// dark appearance for the whole application, its palette, dialogs and title
// bars (light when the theme names none, whatever the desktop's; see
// WindowAppearance), the window's background and accent from the theme's
// window style, and its frame's background from the theme's own window
// background when it sets one (left as it was otherwise).
// Applied when the window is shown, whenever the setting changes and when
// the window moves to another frame. An invisible widget that takes no
// clicks and no focus.
//
// Its plain form (placeOverTopLevel) serves a top-level widget outside any
// scene window, such as a sheet or a tool window: it gives that widget the
// theme's window colours (background, text, accent) and follows the setting,
// leaving the application's appearance to the scene windows. Main thread only.
#include <QPointer>
#include <QWidget>
#include <memory>

namespace nv {

class ThemeStore;
struct ThemeFile;

namespace platform {
class SceneWindow;
class UserDefaults;
class WindowAppearance;
}  // namespace platform

class ThemedWindow : public QWidget {
 public:
  // Reads `suite` (by default the appearance suite) and resolves the theme
  // in `store` (by default the shared one).
  explicit ThemedWindow(platform::UserDefaults* suite = nullptr, ThemeStore* store = nullptr,
                        QWidget* parent = nullptr);
  ~ThemedWindow() override;

  // Lays it behind `host`'s other children.
  void placeOver(QWidget& host);
  // The plain form: a themed window laid behind the children of the
  // top-level widget `window`, giving that widget itself the theme's colours.
  static ThemedWindow* placeOverTopLevel(QWidget& window, platform::UserDefaults* suite = nullptr,
                                         ThemeStore* store = nullptr);

  ThemeFile theme() const;
  // Gives the scene window it is in the theme's look; nothing outside one.
  void apply();

 protected:
  bool event(QEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void followWindow();
  void applyToTopLevel();

  platform::UserDefaults* suite_;
  ThemeStore* store_;
  QPointer<platform::SceneWindow> window_;
  std::unique_ptr<platform::WindowAppearance> appearance_;
  // The plain form's top-level widget; null in the scene-window form.
  QPointer<QWidget> topLevel_;
};

}  // namespace nv
