// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// An editor side's column as the trailing pane of a splitter: shown while
// it is available (a document is shown) and presented (the "outlineVisible"
// setting), 240 points wide at first and kept between 180 and 420. The user
// may drag it to the edge, which collapses it and writes false to the
// binding. Showing and hiding slide its width over a quarter second, at
// once while motion is reduced. The width the user gave survives hiding.
// Main thread only.
#include <QObject>
#include <QPointer>

#include "Platform/runtime/Binding.h"

class QSplitter;
class QVariantAnimation;

namespace nv {

namespace platform {
class UserDefaults;
}

class CurrentTheme;
class EditorSide;
class SideColumn;

class SideColumnInspector : public QObject {
 public:
  static constexpr int defaultWidth = 240;
  static constexpr int minimumWidth = 180;
  static constexpr int maximumWidth = 420;
  static constexpr int animationMilliseconds = 250;

  // Adds the column, hidden, as `splitter`'s last pane. `side` outlives the
  // inspector; `theme` null: the appearance suite's.
  SideColumnInspector(EditorSide& side, QSplitter& splitter, Binding<bool> isPresented, CurrentTheme* theme = nullptr,
                      QObject* parent = nullptr);
  ~SideColumnInspector() override;

  // "outlineVisible" of `standard` (false when unset), which outlives the binding.
  static Binding<bool> outlineVisible(platform::UserDefaults& standard);

  // Shows or hides the column for `available` and the binding's value.
  void update(bool available, bool reduceMotion);

  bool isAvailable() const { return available_; }
  // Whether the column is, or is sliding, in.
  bool isShown() const { return shown_; }
  bool isAnimating() const;
  // The width the column takes while shown.
  int width() const { return width_; }
  SideColumn* column() const { return column_; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void userMoved();
  void setColumnWidth(int width);
  void finish();

  QPointer<QSplitter> splitter_;
  Binding<bool> isPresented_;
  SideColumn* column_;
  QPointer<QVariantAnimation> slide_;
  bool available_ = false;
  bool shown_ = false;
  int width_ = defaultWidth;
  // The width when the user took the divider: a drag to the edge passes
  // the narrowest width on its way, and closing keeps this one.
  int widthBeforeDrag_ = defaultWidth;
};

}  // namespace nv
