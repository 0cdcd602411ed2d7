// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The Open Quickly palette over a window's content. While the model shows
// it: a backdrop over the whole content that paints nothing (a click on it
// closes the palette) and, 60 below the top and centred, a new panel that
// takes its own clicks and the keyboard focus. The palette closes when its
// window stops being key, and the focus goes back where it was. The overlay
// publishes the model as its scene window's focused value quickOpen. Main
// thread only.
#include <QPointer>
#include <QWidget>

namespace nv {

class CurrentTheme;
class QuickOpenModel;
class QuickOpenPanel;

namespace platform {
class SceneWindow;
}

class QuickOpenOverlay : public QWidget {
 public:
  static constexpr int panelTop = 60;

  // Lies over `host`'s whole area, above its other children; the model
  // outlives the overlay. `theme` null: the palette follows the appearance
  // suite's own setting.
  QuickOpenOverlay(QuickOpenModel& model, QWidget& host, CurrentTheme* theme = nullptr);
  ~QuickOpenOverlay() override;

  QuickOpenModel& model() const { return model_; }
  // The panel while the palette shows, else null.
  QuickOpenPanel* panel() const;

 protected:
  bool event(QEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;

 private:
  void showOrHide();
  void placePanel();
  void followWindow();
  void keyWindowChanged();

  QuickOpenModel& model_;
  QPointer<QWidget> host_;
  CurrentTheme* theme_ = nullptr;
  QPointer<QuickOpenPanel> panel_;
  QPointer<QWidget> focusBefore_;
  QPointer<platform::SceneWindow> window_;
  bool wasKey_ = false;
};

}  // namespace nv
