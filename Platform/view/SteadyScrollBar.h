// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A scroll bar that repaints on a change of its range or steps only when its
// knob moves or changes size. The range of a long document's bar changes with
// nearly every edit (a line more or less in millions of points) without
// moving the knob by a pixel, and repainting it each time costs as much as a
// good part of the text it sits beside.
#include <QRect>
#include <QScrollBar>
#include <optional>

namespace nv::platform {

class SteadyScrollBar : public QScrollBar {
  Q_OBJECT

 public:
  explicit SteadyScrollBar(Qt::Orientation orientation, QWidget* parent = nullptr);

 protected:
  void sliderChange(SliderChange change) override;
  void paintEvent(QPaintEvent* event) override;

 private:
  // What a paint shows: the knob's rectangle and whether the value is at
  // either end (the arrows' enabled look).
  struct Look {
    QRect knob;
    bool atMinimum = false, atMaximum = false;
    bool operator==(const Look&) const = default;
  };
  Look look() const;
  // The look as last painted; none before the first paint.
  std::optional<Look> painted_;
};

}  // namespace nv::platform
